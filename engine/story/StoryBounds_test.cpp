// Scripts that break the machine's limits: each fault is bounded where it
// happens, counted, and logged once; unreadable and unknown code stops.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "engine/story/StoryRig_test.h"
#include "formats/script/ScriptImage.h"

namespace vn {
namespace {

using test::StoryRig;

// Concatenates n copies of s; n of 0 or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The script's end: it waits here for good.
const std::string kHold = "hold: Yield\nJump hold\n";

// One limit case: a script stored as a.bin, the fault it must raise, how many times after two
// frames, and an optional check of the state left behind.
struct BoundCase {
    const char* what;
    std::string source;  // breaks a limit twice over two frames at most
    StoryFault fault;
    uint32_t count;
    std::function<void(StoryRig&)> check;
};

TEST(StoryBounds, EveryLimitIsKeptCountedAndLoggedOnce) {
    // For example, the first case pushes 18 times onto a stack the check finds holding 16, so the
    // 17th and 18th push fault; the endless jump loop hits the per-frame cap once in each frame.
    const BoundCase cases[] = {
        {"17th and 18th push", Repeat("PushInt 5\n", 18) + kHold, StoryFault::StackFull, 2,
         [](StoryRig& r) { EXPECT_EQ(r.Machine().stack.Count(), 16); }},
        {"text without its zero", "op 11 4\n.raw 41 42 43 44\nop 11 2\n.raw 43 44\n" + kHold,
         StoryFault::TextUnterminated, 2, [](StoryRig& r) { EXPECT_EQ(r.Machine().stack.Record(0).text, "ABCD"); }},
        {"variable index above 53", "SelectIndex(60)\nTestLess(1)\nTestLess(1)\n" + kHold, StoryFault::RowIndex, 2,
         [](StoryRig& r) { EXPECT_EQ(r.Machine().conditionFlag, 1); }},  // read as 0
        {"speaker name 32", Repeat("SetSpeakerName(32, \"x\")\n", 2) + kHold, StoryFault::SpeakerIndex, 2,
         [](StoryRig& r) { EXPECT_EQ(r.story->Dump()["speakerNames"], nlohmann::json::object()); }},
        {"scene flag 36", "SetSceneFlag(36, 1)\nSetSceneFlag(-1, 1)\n" + kHold, StoryFault::SceneFlagIndex, 2,
         [](StoryRig& r) { EXPECT_EQ(r.story->Dump()["sceneFlags"], std::vector<int>(36, 0)); }},
        {"mark 64", "SetMark(64)\nSetMark(-1)\n" + kHold, StoryFault::MarkIndex, 2,
         [](StoryRig& r) { EXPECT_EQ(r.story->Dump()["markFlags"], std::vector<int>(64, 0)); }},
        {"operand below the stack", "ClearArgs\nTestLess\nTestLess\n" + kHold, StoryFault::StackShort, 2,
         [](StoryRig& r) { EXPECT_EQ(r.Machine().conditionFlag, 0); }},
        {"seventh and eighth choice", Repeat("AddChoice(1, \"c\")\n", 8) + kHold, StoryFault::ChoiceFull, 2,
         [](StoryRig& r) { EXPECT_EQ(r.story->choices.count, 6u); }},
        {"music number outside BgmInfo", "PlayMusic(99, 0, 0)\nPlayMusicDeep(-1, 0, 0, 0, 0)\n" + kHold,
         StoryFault::TrackIndex, 2, [](StoryRig& r) { EXPECT_EQ(r.bgm->CurrentName(), ""); }},
        {"visual outside VisualInfo", "ShowVisual(999)\nShowVisual(-5)\n" + kHold, StoryFault::VisualIndex, 2, {}},
        {"stand outside StandInfo", "ShowStand(0, 999)\nShowStand(1, -3)\n" + kHold, StoryFault::StandIndex, 2, {}},
        {"looping sound slot past the channels", "PlayLoopSound(58, \"a.wav\", 0, 0, 1)\nStopLoopSound(-1)\n" + kHold,
         StoryFault::ChannelIndex, 2, [](StoryRig& r) { EXPECT_EQ(r.story->sound.loopNames[0], ""); }},
        {"label outside the table", "*only: JumpLabel(1)\n", StoryFault::LabelIndex, 2,
         [](StoryRig& r) { EXPECT_EQ(r.story->Dump()["stopped"]["reason"], "label outside the label table"); }},
        {"jump past the code", "Jump 9999\n", StoryFault::CodeEnd, 2,
         [](StoryRig& r) { EXPECT_EQ(r.story->Dump()["stopped"]["offset"], 9999); }},
        {"a loop that never waits", "again: Jump again\n", StoryFault::NoYield, 2, {}},
    };
    // Each case gets its own rig so fault counts and log lines do not carry over.
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        StoryRig rig;
        ASSERT_TRUE(rig.Start({{"a.bin", c.source}}));
        // Two frames, so a case that breaks its limit once per frame, like the jump loop, still
        // reaches its count of 2.
        rig.Frames(2);
        EXPECT_EQ(rig.story->faults.Count(c.fault), c.count);
        // Two faults but one logged line: each fault is logged once, and that line names the
        // script through Where().
        EXPECT_EQ(rig.platform->lines.size(), 1u);
        for (const std::string& line : rig.platform->lines)
            EXPECT_NE(line.find("a.bin at "), std::string::npos) << line;
        // The same count must show in the dump under the fault's name.
        EXPECT_EQ(rig.story->Dump()["faults"][StoryFaults::Name(c.fault)], c.count);
        // Out-of-range input must never raise a fatal flag.
        EXPECT_EQ(rig.fatalFlags, 0u);
        if (c.check) c.check(rig);
    }
}

TEST(StoryBounds, AnUnknownOpcodeStopsTheScriptThere) {
    StoryRig rig;
    // SetValue(20) runs, op 1055 stops the machine at its offset 24, and SetValue(21) never runs.
    ASSERT_TRUE(rig.Start({{"a.bin", "SetValue(20, 1)\nop 1055 7\nSetValue(21, 1)\nYield\n"}}));
    rig.Frames(3);
    EXPECT_EQ(rig.Word(20), 1);
    EXPECT_EQ(rig.Word(21), 0);
    EXPECT_EQ(rig.Machine().pc, 24u);
    // pc never moves past the unknown opcode, so waitFrames grows by one in each of the three
    // frames.
    EXPECT_EQ(rig.Machine().waitFrames, 3u);
    const nlohmann::json dump = rig.story->Dump();
    EXPECT_EQ(dump["stopped"],
              (nlohmann::json{{"reason", "unknown opcode"}, {"opcode", 1055}, {"name", "op 1055"}, {"offset", 24}}));
    // The dump spells an opcode outside the table as op followed by its number.
    EXPECT_EQ(dump["opcode"], "op 1055");
    EXPECT_EQ(dump["variables"][53], 3);
}

TEST(StoryBounds, AnUnreadableScriptReturnsToTheTitle) {
    StoryRig rig;
    // ChangeScript to an entry missing from the archive fails in LoadScript, and the story ends
    // back at the title within one frame.
    ASSERT_TRUE(rig.Start({{"a.bin", "SetSceneFlag(4, 1)\nSetValue(20, 1)\nChangeScript(\"missing.bin\", 0)\n"}}));
    EXPECT_EQ(rig.gameMode, 99);
    rig.Frame();
    EXPECT_EQ(rig.gameMode, 0);
    EXPECT_FALSE(rig.Machine().Loaded());
    EXPECT_EQ(rig.Machine().scriptName, "");
    // Word 20 is story state cleared by the reset; scene flag 4 is not.
    EXPECT_EQ(rig.Word(20), 0);
    EXPECT_EQ(rig.Machine().sceneFlags[4], 1);  // system data outlives the story
    ASSERT_EQ(rig.platform->lines.size(), 1u);
    // The single log line starts with the failed name and a colon, as LoadScript reports it.
    EXPECT_EQ(rig.platform->lines[0].rfind("missing.bin: ", 0), 0u) << rig.platform->lines[0];
    // A direct Begin on a missing script returns false and stays at the title, its default end
    // mode.
    EXPECT_FALSE(rig.story->Begin("nothing.bin"));
    EXPECT_EQ(rig.gameMode, 0);
}

// Both entries are written straight into the rig's Script.mlz and loaded with LoadScript, without
// Start; each refusal counts one UnreadableScript fault and leaves nothing loaded.
TEST(StoryBounds, ScriptsWithTooManyLabelsOrACutLabelTableAreRefused) {
    ScriptImage many;
    many.labelWords.assign(513, 0);  // 512 labels
    many.AddInstruction(1045, 0);
    ScriptImage cut;
    cut.labelWords.assign(4, 0);
    std::vector<uint8_t> cutBytes = cut.Serialize();
    cutBytes.resize(12 + 8);  // two of the four label words
    StoryRig rig;
    test::WriteArchive(rig.dir / "data" / "Script.mlz", {{"many.bin", many.Serialize()}, {"cut.bin", cutBytes}});
    EXPECT_FALSE(rig.story->LoadScript("many.bin"));
    EXPECT_FALSE(rig.story->LoadScript("cut.bin"));
    EXPECT_FALSE(rig.Machine().Loaded());
    EXPECT_EQ(rig.story->faults.Count(StoryFault::UnreadableScript), 2u);
}

TEST(StoryBounds, TheEndOfTheStoryResetsItButKeepsTheSystemData) {
    StoryRig rig;
    rig.skipping = true;  // the message is acknowledged on its wait's first frame
    // After three frames ChangeScript to System.bin has ended the story: words, stack, speaker
    // names and window are reset, while scene flags, marks, read marks and visited scripts stay.
    ASSERT_TRUE(rig.Start({{"a.bin",
                            "SetSceneFlag(2, 5)\nSetMark(3)\nSetValue(20, 1)\nSelectIndex(4)\nSetValue(100, 0)\n"
                            "EyeCatch(-1, -1, 4, 1)\nspeaker 3 \"name\"\n"
                            "Message(0, -1, \"read\")\nChangeScript(\"System.bin\", 0)\n"}}));
    rig.Frames(3);
    EXPECT_EQ(rig.gameMode, 0);
    EXPECT_EQ(rig.Machine().pc, 0u);
    EXPECT_EQ(rig.Machine().stack.Count(), 0);
    EXPECT_EQ(rig.Machine().currentIndex, 0u);
    // Each of these words reads 0 once the reset has run.
    for (uint32_t w : {4u, 20u, 50u, 51u}) EXPECT_EQ(rig.Word(w), 0) << w;
    EXPECT_EQ(rig.Machine().speakerNames[3], "");
    EXPECT_FALSE(rig.story->window.shown);
    EXPECT_EQ(rig.Machine().sceneFlags[2], 5);
    EXPECT_EQ(rig.Machine().markFlags[3], 1);
    // The message's identity, marked as read, is still found read after the reset.
    EXPECT_TRUE(rig.story->IsRead("a.bin", static_cast<int32_t>(rig.story->records.Marks()[0].identities[0])));
    EXPECT_EQ(rig.story->records.VisitedScripts(), std::vector<std::string>{"a.bin"});
    // The graphics level is back at 256, as ResetStory sets it.
    EXPECT_EQ(rig.graphics->level, 256);
}

TEST(StoryBounds, TheTraceNamesEachInstructionAsTheDisassemblerDoes) {
    StoryRig rig;
    std::vector<std::string> lines;
    // The sink is attached before Start so the first instruction is caught; four frames must still
    // give only three lines.
    rig.story->SetTrace([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(rig.Start({{"a.bin", "PushText \"\xe3\x81\x82\"\nFadeInBlack.1 0\nop 1101 3\n"}}));
    rig.settings.Set(Setting::EFFECT_USE, 0);
    rig.Frames(4);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a.bin\t0\tPushText\t4\t\xe3\x81\x82");
    EXPECT_EQ(lines[1], "a.bin\t10\tFadeInBlack.1\t0");
    // op 1101 is outside the table: traced once, then stopped there on the later frames with no
    // further lines.
    EXPECT_EQ(lines[2], "a.bin\t16\top 1101\t3");
    EXPECT_EQ(lines.size(), 3u);  // a waiting or stopped instruction once
}

}  // namespace
}  // namespace vn
