// The machine's own instructions and the state commands.
#include <algorithm>
#include <cstring>

#include "engine/story/CommandHandlers.h"
#include "engine/story/Story.h"
#include "formats/script/ScriptLayout.h"

namespace vn::commands {
namespace {

// The script's own name for the end of the story.
constexpr const char* kSystemScript = "System.bin";

// A full stack drops the argument and reports StackFull; the command itself still goes on.
void Push(Command& c, ScriptArgument a) {
    if (!c.Machine().stack.Push(std::move(a))) c.story.faults.Report(StoryFault::StackFull, c.story.Where());
}

}  // namespace

Step Nop(Command&) { return Step::Next; }

Step PushInt(Command& c) {
    Push(c, {ArgInt, c.in.operand, {}});
    return Step::Next;
}

Step PushText(Command& c) {
    std::span<const uint8_t> bytes = c.in.textBytes;
    // A readable text is used as given. Otherwise the bytes are cut at the first zero or at
    // kScriptMaxTextBytes, whichever comes first: "AB\0C" keeps "AB".
    if (const auto text = c.in.Text()) {
        bytes = *text;
    } else {
        // No zero within its bytes, or longer than a record holds: cut.
        const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
        bytes = bytes.first(std::min<size_t>(static_cast<size_t>(zero - bytes.begin()), kScriptMaxTextBytes));
        c.story.faults.Report(StoryFault::TextUnterminated, c.story.Where());
    }
    Push(c, {ArgText, 0, std::string(bytes.begin(), bytes.end())});
    return Step::Next;
}

Step PushIndex(Command& c) {
    // Pushes the row chosen by SelectIndex, tagged ArgIndex rather than ArgInt.
    Push(c, {ArgIndex, static_cast<int32_t>(c.Machine().currentIndex), {}});
    return Step::Next;
}

Step ClearArgs(Command& c) {
    c.Machine().stack.Clear();
    return Step::Next;
}

// Returning Jumped keeps the caller from moving pc past this instruction.
Step Jump(Command& c) {
    c.Machine().pc = static_cast<uint32_t>(c.in.operand);
    return Step::Jumped;
}

Step JumpIfFlag(Command& c) {
    // Any nonzero flag counts as set.
    if (c.Machine().conditionFlag == 0) return Step::Next;
    return Jump(c);
}

Step JumpLabel(Command& c) {
    // Argument 0 is a label number, looked up in the table; a missing entry stops the machine.
    const auto target = c.Machine().Label(c.Value(0));
    if (!target) {
        c.story.faults.Report(StoryFault::LabelIndex, c.story.Where());
        return c.StopHere("label outside the label table");
    }
    c.Machine().pc = *target;
    return Step::Jumped;
}

Step TestLess(Command& c) {
    ScriptMachine& m = c.Machine();
    // An unreadable row is reported and then compared as 0.
    auto word = m.Word(m.currentIndex);
    if (!word) {
        c.story.faults.Report(StoryFault::RowIndex, c.story.Where());
        word = 0;
    }
    // The comparison is unsigned, so a word of -1 is 0xFFFFFFFF and is never less than 5.
    m.conditionFlag = static_cast<uint32_t>(*word) < static_cast<uint32_t>(c.Value(0)) ? 1 : 0;
    return Step::Next;
}

Step TestEqual(Command& c) {
    ScriptMachine& m = c.Machine();
    const uint32_t index = m.currentIndex;
    // Every branch sets the flag when the values differ, not when they match. Row 51 compares with
    // the last choice, rows up to 11 test whether the scene flag is zero, and the variable rows
    // compare their word.
    if (index == 51) {
        m.conditionFlag = c.Value(0) != c.story.choices.last ? 1 : 0;
    } else if (index <= 11) {
        m.conditionFlag = m.sceneFlags[index] == 0 ? 1 : 0;
    } else if (index >= RowFirstVariable && index <= 47) {
        m.conditionFlag = c.Value(0) != *m.Word(index) ? 1 : 0;
    } else {
        m.currentIndex = 0;  // the flag keeps its value
    }
    return Step::Next;
}

Step SelectIndex(Command& c) {
    c.Machine().currentIndex = static_cast<uint32_t>(c.Value(0));
    return Step::Next;
}

Step ChangeScript(Command& c) {
    // Argument 1 is the script name and argument 0 is the start offset.
    const std::string name = c.Text(1);
    const int32_t offset = c.Value(0);
    if (name == kSystemScript) {
        c.story.EndStory();
        return Step::Return;
    }
    // An unreadable script ends the story as the end of the story does.
    if (!c.story.LoadScript(name)) {
        c.story.EndStory();
        return Step::Return;
    }
    c.Machine().pc = static_cast<uint32_t>(offset);  // a code offset, not a label
    return Step::Jumped;
}

Step SetSpeakerName(Command& c) {
    ScriptMachine& m = c.Machine();
    // Reads the stack records directly: record 0 holds the speaker number and record 1 the name,
    // which is cut to kMaxSpeakerName.
    const int32_t number = m.stack.Record(0).value;
    if (number < 0 || number >= ScriptMachine::kSpeakerNames) {
        c.story.faults.Report(StoryFault::SpeakerIndex, c.story.Where());
        return Step::Next;
    }
    m.speakerNames[number] = m.stack.Record(1).text.substr(0, ScriptMachine::kMaxSpeakerName);
    return Step::Next;
}

Step SavePoint(Command& c) {
    c.story.TakeSavePoint();
    // Each save point also empties the choice list and resets the last choice to 0.
    c.story.choices.count = 0;
    c.story.choices.last = 0;
    return Step::Next;
}

Step SetValue(Command& c) {
    ScriptMachine& m = c.Machine();
    // Argument 1 is the code and argument 0 the value.
    const int32_t code = c.Value(1), value = c.Value(0);
    if (code >= static_cast<int32_t>(RowFirstVariable) && code <= static_cast<int32_t>(RowLastSettable)) {
        m.SetWord(static_cast<uint32_t>(code), value);
    } else if (code == 48) {
        c.story.Message().SetWindowType(value, c.story.window);
    } else if (code == 49) {
        // Values other than 0 and 1 leave the tint as it was.
        if (value == 0) c.story.pictures.SetTint(0);
        if (value == 1) c.story.pictures.SetTint(0xFFFFCC);  // a warm sepia
    } else if (code == 50 || code == 100) {
        // For code 50 or 100, the code itself is added and the value is ignored: a counter at 7
        // with code 100 becomes 107.
        if (m.currentIndex >= RowFirstCounter && m.currentIndex <= RowLastCounter)
            m.SetWord(m.currentIndex, *m.Word(m.currentIndex) + code);
    }
    return Step::Next;
}

Step SetSceneFlag(Command& c) {
    // Argument 1 is the flag index and argument 0 the value stored.
    const int32_t index = c.Value(1);
    if (index < 0 || index >= ScriptMachine::kSceneFlags) {
        c.story.faults.Report(StoryFault::SceneFlagIndex, c.story.Where());
        return Step::Next;
    }
    c.Machine().sceneFlags[index] = c.Value(0);
    return Step::Next;
}

Step SetMark(Command& c) {
    const int32_t index = c.Value(0);
    if (index < 0 || index >= ScriptMachine::kMarkFlags) {
        c.story.faults.Report(StoryFault::MarkIndex, c.story.Where());
        return Step::Next;
    }
    // A mark can only be set to 1 here; argument 0 is only the index.
    c.Machine().markFlags[index] = 1;
    return Step::Next;
}

// Returns Next just as Nop does.
Step Yield(Command&) { return Step::Next; }

}  // namespace vn::commands
