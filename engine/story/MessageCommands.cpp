// The message commands, the waits, the choices and the eye catch. The
// message window, the choice menu and the eye catch themselves are sides
// (StorySides.h); what happens around them is here.
#include <algorithm>

#include "engine/story/CommandHandlers.h"
#include "engine/story/Story.h"

namespace vn::commands {
namespace {

constexpr uint32_t kAutoAdvanceMs = 999;  // a message without a voice stays this long, and a frame more

// A tap, or a fresh press of KEY_C or KEY_RIGHT.
bool AdvanceKey(const EffectKeys& k) { return k.tapped != 0 || k.countC == 1 || k.countRight == 1; }
void ClearAdvanceKeys(const EffectKeys& k) {
    k.tapped = 0;
    k.countC = 0;
    k.countRight = 0;
}

uint32_t Now(Command& c) { return c.story.links.tick.Tick(); }

// A message shown by another instruction is still being revealed.
bool OtherRevealing(Command& c) {
    const MessageState& m = c.story.message;
    return m.active && m.identity != static_cast<int32_t>(c.Machine().pc);
}

// Save point, window, message state, face, the first reveal frame.
void StartMessage(Command& c) {
    Story& s = c.story;
    const int32_t speaker = c.Value(2), face = c.Value(1);
    const std::string text = c.Text(0);
    s.TakeSavePoint();
    if (!s.window.shown) s.Message().ShowWindow(true, s.window);
    s.message = {};
    s.message.active = true;
    s.message.identity = static_cast<int32_t>(c.Machine().pc);
    s.message.speaker = speaker;
    s.message.face = face;
    s.message.text = text;
    s.CheckFace(face);
    const TextOrigin origin = s.pictures.ShowFace(face, s.links.fatalFlags);
    if (s.window.type >= 0 && s.window.type <= 2) s.Message().SetTextOrigin(origin);
    s.Message().RevealFrame(s.message);
}

// Begins the click wait once, then waits for the acknowledgement; the
// acknowledged message is marked read.
Step ClickWait(Command& c) {
    Story& s = c.story;
    MessageState& m = s.message;
    if (!m.clickWaitStarted) {
        m.clickWaitStarted = true;
        c.Machine().waitFrames = 2;  // the window's timers and keys read this
        s.Message().BeginClickWait(m);
    }
    if (!s.Message().ClickWaitFrame(m, c.Machine().waitFrames)) return Step::Wait;
    m.clickWaitStarted = false;
    s.MarkRead(c.Machine().scriptName, m.identity);
    return Step::Next;
}

// The automatic advance after the reveal: a key, the end of the voice, or
// a second without one.
Step AutoAdvance(Command& c) {
    Story& s = c.story;
    if (s.message.active) {
        s.waitStartTick = Now(c);
        return Step::Wait;
    }
    const EffectKeys keys = s.Keys();
    if (s.Skipping() || AdvanceKey(keys)) {
        ClearAdvanceKeys(keys);
        return Step::Next;
    }
    if (s.sound.VoicePlaying()) {
        s.waitStartTick = Now(c);
        return Step::Wait;
    }
    if (s.Message().HadVoice()) return Step::Next;
    return Now(c) - s.waitStartTick > kAutoAdvanceMs ? Step::Next : Step::Wait;
}

Step WaitTicks(Command& c, uint32_t msPerTick) {
    Story& s = c.story;
    if (c.FirstRun()) {
        s.waitStartTick = Now(c);
        return Step::Wait;
    }
    const int64_t wanted = std::max<int64_t>(0, int64_t{c.Value(0)} * msPerTick);
    const EffectKeys keys = s.Keys();
    if (int64_t{Now(c) - s.waitStartTick} >= wanted || s.Skipping() || keys.countC == 1) {
        keys.countC = 0;
        return Step::Next;
    }
    return Step::Wait;
}

}  // namespace

Step Message(Command& c) {
    if (OtherRevealing(c)) return Step::Return;
    if (c.FirstRun()) {
        StartMessage(c);
        return Step::Wait;
    }
    if (c.story.message.active) return Step::Wait;
    return ClickWait(c);
}

Step MessageNoWait(Command& c) {
    if (OtherRevealing(c)) return Step::Return;
    StartMessage(c);
    return Step::Next;
}

Step MessageAuto(Command& c) {
    if (OtherRevealing(c)) return Step::Return;
    if (c.FirstRun()) {
        StartMessage(c);
        c.story.waitStartTick = Now(c);
        return Step::Wait;
    }
    return AutoAdvance(c);
}

Step MessageReveal(Command& c) {
    if (OtherRevealing(c)) return Step::Return;
    if (c.FirstRun()) {
        StartMessage(c);
        return Step::Wait;
    }
    return c.story.message.active ? Step::Wait : Step::Next;
}

Step WaitVoice(Command& c) {
    Story& s = c.story;
    const EffectKeys keys = s.Keys();
    if (!s.sound.VoicePlaying() || s.Skipping()) {
        s.sound.StopVoice();
        return Step::Next;
    }
    if (AdvanceKey(keys)) {
        ClearAdvanceKeys(keys);
        s.sound.StopVoice();
        return Step::Next;
    }
    return Step::Wait;
}

Step WaitTicks16(Command& c) { return WaitTicks(c, 16); }
Step WaitTicks15(Command& c) { return WaitTicks(c, 15); }

Step WaitMessageAuto(Command& c) {
    if (c.story.message.active) {
        c.story.waitStartTick = Now(c);
        return Step::Return;
    }
    if (c.FirstRun()) c.story.waitStartTick = Now(c);
    return AutoAdvance(c);
}

Step WaitClick(Command& c) {
    if (c.story.message.active) return Step::Return;
    return ClickWait(c);
}

Step ShowWindow(Command& c) {
    if (!c.story.window.shown) c.story.Message().ShowWindow(true, c.story.window);
    return Step::Next;
}

Step HideWindow(Command& c) {
    Story& s = c.story;
    if (s.window.shown) s.Message().ShowWindow(false, s.window);
    s.pictures.ShowFace(-1, s.links.fatalFlags);  // no face: removes the face picture
    return Step::Next;
}

Step AddChoice(Command& c) {
    ChoiceList& list = c.story.choices;
    if (list.count >= ChoiceList::kMax) {
        c.story.faults.Report(StoryFault::ChoiceFull, c.story.Where());
        return Step::Next;
    }
    list.values[list.count] = c.Value(1);
    list.texts[list.count] = c.Text(0).substr(0, ChoiceList::kMaxText);
    ++list.count;
    return Step::Next;
}

Step RunChoice(Command& c) {
    const std::optional<int32_t> chosen = c.story.Choice().RunChoiceFrame(c.story.choices, c.FirstRun());
    if (!chosen) return Step::Wait;
    c.story.choices.last = *chosen;
    return Step::Next;
}

Step EyeCatch(Command& c) {
    ScriptMachine& m = c.Machine();
    const EyeCatchCall call{c.Value(3), c.Value(2), c.Value(1), c.Value(0)};
    if (call.route == -1) {
        // No show: the date alone, and the script goes on this frame.
        if (call.month >= 1 && call.month <= 12) {
            m.SetWord(RowMonth, call.month);
            m.SetWord(RowDay, call.day);
        }
        m.SetWord(RowRoute, 0);
        return Step::NextContinue;
    }
    ChapterDate date{*m.Word(RowMonth), *m.Word(RowDay), *m.Word(RowRoute)};
    const bool finished = c.story.EyeCatch().Step(call, c.FirstRun(), date);
    m.SetWord(RowMonth, date.month);
    m.SetWord(RowDay, date.day);
    m.SetWord(RowRoute, date.route);
    return finished ? Step::Next : Step::Wait;
}

}  // namespace vn::commands
