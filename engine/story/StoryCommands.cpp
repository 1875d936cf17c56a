/*
 * Builds the script machine's dispatch table and the operand reads its handlers use. kCommands
 * pairs each command name with an operand note, the way it ends the frame and its handler, so
 * several names can share a handler, as the four fades do. They can also share a handler yet end
 * differently, as ShowStand and ShowStandYield do. CommandIndex's constructor resolves each name
 * through the opcode table and files the row under every opcode of that name. Command lets
 * handlers read the argument stack without going past its bottom, and StopHere parks the script on
 * the current instruction.
 */
#include "engine/story/StoryCommands.h"

#include "engine/story/CommandHandlers.h"
#include "engine/story/Story.h"
#include "formats/script/OpcodeTable.h"

namespace vn {
namespace {

namespace c = commands;
using E = Ends;

// One row per name of the opcode table; the opcodes come from there.
constexpr CommandRow kCommands[] = {
    // The machine's own instructions.
    {"Nop", "-", E::Continue, c::Nop},
    {"PushInt", "operand", E::Continue, c::PushInt},
    {"Jump", "operand: code offset", E::Continue, c::Jump},
    {"JumpIfFlag", "operand: code offset", E::Continue, c::JumpIfFlag},
    {"ClearArgs", "-", E::Continue, c::ClearArgs},
    {"PushText", "operand: byte count of the text behind", E::Continue, c::PushText},
    {"PushIndex", "-", E::Continue, c::PushIndex},
    {"TestLess", "T0", E::Continue, c::TestLess},
    {"TestEqual", "T0", E::Continue, c::TestEqual},
    {"SelectIndex", "T0", E::Continue, c::SelectIndex},
    {"ChangeScript", "T1.text file, T0 code offset", E::Continue, c::ChangeScript},
    {"JumpLabel", "T0 label number", E::Continue, c::JumpLabel},
    // State.
    {"SetSpeakerName", "record 0 number, record 1 text", E::Continue, c::SetSpeakerName},
    {"SavePoint", "-", E::Continue, c::SavePoint},
    {"SetValue", "T1 code, T0 value", E::Continue, c::SetValue},
    {"SetSceneFlag", "T1 index, T0 value", E::Continue, c::SetSceneFlag},
    {"SetMark", "T0 index", E::Continue, c::SetMark},
    {"Yield", "-", E::Yield, c::Yield},
    // Messages and waits.
    {"Message", "T2 speaker, T1 face, T0.text", E::Yield, c::Message},
    {"MessageNoWait", "T2 speaker, T1 face, T0.text", E::Yield, c::MessageNoWait},
    {"MessageAuto", "T2 speaker, T1 face, T0.text", E::Yield, c::MessageAuto},
    {"MessageReveal", "T2 speaker, T1 face, T0.text", E::Yield, c::MessageReveal},
    {"WaitVoice", "-", E::YieldWhileWaiting, c::WaitVoice},
    {"WaitTicks16", "T0 × 16 ms", E::Yield, c::WaitTicks16},
    {"WaitTicks15", "T0 × 15 ms", E::Yield, c::WaitTicks15},
    {"WaitMessageAuto", "-", E::Yield, c::WaitMessageAuto},
    {"WaitClick", "-", E::Yield, c::WaitClick},
    {"ShowWindow", "-", E::Yield, c::ShowWindow},
    {"HideWindow", "-", E::Yield, c::HideWindow},
    // Choices.
    {"AddChoice", "T1 value, T0.text", E::Continue, c::AddChoice},
    {"RunChoice", "-", E::Yield, c::RunChoice},
    // Pictures and the screen.
    {"ShowVisual", "T0 visual", E::Continue, c::ShowVisual},
    {"FadeInBlack", "T0 stored", E::Yield, c::ScreenFade},
    {"FadeOutBlack", "T0 stored", E::Yield, c::ScreenFade},
    {"FadeRestore", "T0 stored", E::Yield, c::ScreenFade},
    {"FadeOutWhite", "T0 stored", E::Yield, c::ScreenFade},
    {"DarkOverlayOff", "-", E::Continue, c::DarkOverlayOff},
    {"DarkOverlayOn", "-", E::Continue, c::DarkOverlayOn},
    {"VisualTransition", "T1 visual, T0 stored", E::Yield, c::VisualTransition},
    {"Transition", "T0 stored", E::Yield, c::SnapshotTransition},
    {"TransitionToBlack", "T0 stored", E::Yield, c::SnapshotTransition},
    {"FilterTransition", "T1 filter, T0 stored", E::Yield, c::FilterTransition},
    {"FilterTransitionNoWait", "T1 filter, T0 stored", E::Yield, c::FilterTransitionNoWait},
    {"FilterToBlack", "T1 filter, T0 stored", E::Yield, c::FilterToBlack},
    {"ClearScene", "-", E::Yield, c::ClearScene},
    {"ShakeVertical", "-", E::Yield, c::ShakeVertical},
    {"ShakeHorizontal", "-", E::Yield, c::ShakeHorizontal},
    {"ShowStand", "T1 position, T0 stand", E::Continue, c::ShowStand},
    {"ShowStandYield", "T1 position, T0 stand", E::Yield, c::ShowStand},
    {"RemoveStand", "T0 position", E::Continue, c::RemoveStand},
    // Sound.
    {"QueueSound", "record 0 text when alone, else T2.text", E::YieldWhileWaiting, c::QueueSound},
    {"PlaySound", "T1.text", E::Continue, c::PlaySound},
    {"PlayLoopSound", "T4 slot, T3.text, T0 loop", E::Continue, c::PlayLoopSound},
    {"StopLoopSound2", "T1 slot", E::Continue, c::StopLoopSound2},
    {"StopLoopSound", "T0 slot", E::Continue, c::StopLoopSound},
    {"PlayMusic", "T2 track", E::Continue, c::PlayMusic},
    {"PlayMusicDeep", "T4 track", E::Continue, c::PlayMusicDeep},
    {"FadeMusic", "-", E::Continue, c::FadeMusic},
    {"FadeMusicWaitVoice", "-", E::YieldWhileWaiting, c::FadeMusicWaitVoice},
    // The eye catch: without a route picture (T3 -1) it goes on at once.
    {"EyeCatch", "T3 route, T2 music, T1 month, T0 day", E::Yield, c::EyeCatch},
};

}  // namespace

// The whole static table, including rows whose names the opcode table does not know and which
// therefore no opcode reaches.
std::span<const CommandRow> CommandIndex::Rows() { return kCommands; }

// byOpcode_ starts all null, so any opcode that no row's name claims stays null and Find returns
// null for it.
CommandIndex::CommandIndex() {
    for (const CommandRow& row : kCommands) {
        const auto name = OpcodeTable::FindName(row.name);
        if (!name) continue;  // a row the opcode table does not name runs for no opcode
        // A name may carry several opcodes, and each gets the same row. If two rows named the same
        // opcode, the later row would overwrite the earlier.
        for (int i = 0; i < name->info->opcodeCount; ++i) {
            const uint16_t opcode = name->info->opcodes[i];
            // Opcodes at or above kOpcodeLimit (1105) are dropped here so the array write stays in
            // bounds; Find rejects them the same way.
            if (opcode < kOpcodeLimit) byOpcode_[opcode] = &row;
        }
    }
}

// Handlers always get a valid reference back. It is either the stack record or, when Top(n) finds
// none, a default-constructed record after a StackShort report, so Value and Text read its
// defaults instead of failing.
const ScriptArgument& Command::T(int n) const {
    // Function-local static, so the reference returned for a missing operand outlives this call.
    static const ScriptArgument kEmpty;
    const ScriptArgument* a = Machine().stack.Top(n);
    if (a != nullptr) return *a;
    // Report logs only the first StackShort of the run; later ones only raise its count.
    story.faults.Report(StoryFault::StackShort, story.Where());
    return kEmpty;
}

ScriptMachine& Command::Machine() const { return story.machine; }

Step Command::StopHere(const char* reason) const {
    // Records the stop with the reason, this instruction's opcode and the unchanged pc. Step::Stop
    // then leaves the script on this instruction.
    story.stop = {true, reason, in.opcode, Machine().pc};
    return Step::Stop;
}

}  // namespace vn
