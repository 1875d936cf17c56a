// The script machine and its commands on scripts assembled for each test.
#include "engine/story/Story.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "engine/story/StoryCommands.h"
#include "engine/story/StoryRig_test.h"
#include "formats/script/OpcodeTable.h"
#include "formats/script/ScriptImage.h"

namespace vn {
namespace {

using test::StoryRig;

// rowsByName's operator[] puts 0 for a table name with no row, so a missing row shows as a count
// of 0, not 1. Each opcode number of a name must find that name's own row.
TEST(StoryCommands, EveryOpcodeOfTheTableHasExactlyOneRow) {
    std::map<std::string, int> rowsByName;
    for (const CommandRow& row : CommandIndex::Rows()) {
        ++rowsByName[row.name];
        EXPECT_TRUE(OpcodeTable::FindName(row.name)) << row.name << " is not a name of the opcode table";
        EXPECT_NE(row.run, nullptr) << row.name;
    }
    const CommandIndex index;
    for (const OpcodeInfo& info : OpcodeTable::All()) {
        EXPECT_EQ(rowsByName[info.name], 1) << info.name;
        for (int i = 0; i < info.opcodeCount; ++i) {
            const CommandRow* row = index.Find(info.opcodes[i]);
            ASSERT_NE(row, nullptr) << info.opcodes[i];
            EXPECT_STREQ(row->name, info.name);
        }
    }
    // Opcodes outside the table have no row.
    for (uint16_t op : {1, 3, 13, 32, 1025, 1031, 1055, 1057, 1071, 1101, 1105, 60000})
        EXPECT_EQ(index.Find(op), nullptr);
}

TEST(Story, CodeStartsAtByte12WithoutALabelTable) {
    StoryRig rig;
    // PushInt and Yield take 6 bytes each, so pc 12 is just past the Yield: the frame stopped
    // there, and the second push never ran.
    ASSERT_TRUE(rig.Start({{"a.bin", ".nolabels\nPushInt 7\nYield\nPushInt 8\n"}}));
    ASSERT_FALSE(rig.Machine().File()->HasLabels());
    rig.Frame();
    EXPECT_EQ(rig.Machine().pc, 12u);
    ASSERT_EQ(rig.Machine().stack.Count(), 1);
    EXPECT_EQ(rig.Machine().stack.Top(0)->value, 7);
}

TEST(Story, PushTextSkipsThePaddingItsOperandCovers) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "PushText \"ab\" tail 00 00 00 00 00\nPushInt 3\nYield\n"}}));
    rig.Frame();
    ASSERT_EQ(rig.Machine().stack.Count(), 2);
    EXPECT_EQ(rig.Machine().stack.Record(0).text, "ab");
    EXPECT_EQ(rig.Machine().stack.Record(0).kind, ArgText);
    EXPECT_EQ(rig.Machine().stack.Record(1).value, 3);
    // The sum follows the instruction sizes: 6 + 8 for the PushText with its padded text, 6 for
    // PushInt and 6 for Yield, leaving pc just past the Yield at 26.
    EXPECT_EQ(rig.Machine().pc, 6u + 8 + 6 + 6);
}

TEST(Story, TestEqualOnIndex12KeepsTheFlagAndClearsTheIndex) {
    StoryRig rig;
    // Word 13 is 0, so testing it for 5 sets the flag to 1 first.
    ASSERT_TRUE(rig.Start({{"a.bin", "SelectIndex(13)\nTestEqual(5)\nSelectIndex(12)\nTestEqual(0)\nYield\n"}}));
    rig.Frame();
    EXPECT_EQ(rig.Machine().conditionFlag, 1);
    EXPECT_EQ(rig.Machine().currentIndex, 0u);
}

TEST(Story, TestsAndConditionalJumpsRunWhatTheyGuard) {
    StoryRig rig;
    // Word 20 is 3, so only the guards "equal 3" and "at least 3" hold, and scene flag 2 is set
    // but flag 3 is not; words 21, 23 and 24 become 1, and 22 and 25 stay 0.
    ASSERT_TRUE(rig.Start({{"a.bin",
                            "SetValue(20, 3)\n"
                            "when var 20 3\n SetValue(21, 1)\nend\n"
                            "when atleast 20 4\n SetValue(22, 1)\nend\n"
                            "when atleast 20 3\n SetValue(23, 1)\nend\n"
                            "SetSceneFlag(2, 1)\n"
                            "when flag 2\n SetValue(24, 1)\nend\n"
                            "when flag 3\n SetValue(25, 1)\nend\n"
                            "Yield\n"}}));
    rig.Frame();
    EXPECT_EQ(rig.Word(21), 1);
    EXPECT_EQ(rig.Word(22), 0);
    EXPECT_EQ(rig.Word(23), 1);
    EXPECT_EQ(rig.Word(24), 1);
    EXPECT_EQ(rig.Word(25), 0);
}

TEST(Story, JumpByLabelZeroUsesLabelWordOne) {
    StoryRig rig;
    // Word 0 points at the first SetValue; label 0 is "first".
    ASSERT_TRUE(rig.Start({{"a.bin",
                            ".label0 wrong\n"
                            "JumpLabel(0)\n"
                            "wrong: SetValue(30, 1)\nYield\n"
                            "*first: SetValue(31, 1)\nYield\n"}}));
    rig.Frame();
    EXPECT_EQ(rig.Word(30), 0);
    EXPECT_EQ(rig.Word(31), 1);
}

TEST(Story, ScriptChangeGoesOnInTheSameFrameAtACodeOffset) {
    StoryRig rig;
    // b.bin: SetValue(40, 1) takes offsets 0-23; 24 is the Nop.
    ASSERT_TRUE(rig.Start({{"a.bin", "PushInt 1\nPushInt 2\nPushInt 3\nChangeScript(\"b.bin\", 24)\n"},
                           {"b.bin", ".nolabels\nSetValue(40, 1)\nNop\nPushInt 9\nYield\n"}}));
    rig.Frame();
    EXPECT_EQ(rig.Machine().scriptName, "b.bin");
    EXPECT_EQ(rig.Word(40), 0);  // offset 0 never ran
    // The arguments of a.bin went with it: only the push of b.bin remains.
    ASSERT_EQ(rig.Machine().stack.Count(), 1);
    EXPECT_EQ(rig.Machine().stack.Top(0)->value, 9);
    // After the change the new script runs from 24 in the same frame: Nop, PushInt and Yield take
    // 6 bytes each, so pc ends at 42.
    EXPECT_EQ(rig.Machine().pc, 24u + 6 + 6 + 6);
    EXPECT_EQ(rig.story->records.VisitedScripts(), (std::vector<std::string>{"a.bin", "b.bin"}));
}

// The save requests a story makes, kept for the test.
class RecordingSaves : public SaveRequests {
public:
    // Save requests are only recorded, and every load request fails.
    void SaveToSlot(int slot) override { saved.push_back(slot); }
    bool LoadSlot(int) override { return false; }
    std::vector<int> saved;
};

// A replay drops the save at its choice and its end ("System.bin") comes
// back to the mode that began it; the same script begun as a story saves
// there and ends at the title.
TEST(Story, AReplaySavesNothingAndEndsWhereItWasBegun) {
    constexpr int kReplayMode = 70;
    // The same script runs once as a story and once as a replay. countDown moves the menu and
    // countC confirms the choice; only the story run asks to save to kChoiceSlot.
    for (const bool replay : {false, true}) {
        StoryRig rig;
        auto saves = std::make_unique<RecordingSaves>();
        const RecordingSaves& recorded = *saves;
        rig.story->UseSaveRequests(std::move(saves));
        rig.WriteScripts({{"a.bin",
                           "    choice\n        option 1 \"one\"\n        option 2 \"two\"\n    end\n"
                           "    nextscript \"System.bin\"\n"}});
        ASSERT_TRUE(replay ? rig.story->BeginReplay("a.bin", kReplayMode) : rig.story->Begin("a.bin"));
        EXPECT_EQ(rig.story->Replaying(), replay);
        rig.Frames(3);
        rig.countDown = 1;
        rig.Frame();
        rig.countC = 1;
        rig.Frames(3);
        EXPECT_EQ(recorded.saved, replay ? std::vector<int>{} : std::vector<int>{SaveRequests::kChoiceSlot}) << replay;
        EXPECT_EQ(rig.gameMode, replay ? kReplayMode : Story::kModeTitle) << replay;
        EXPECT_EQ(rig.modeStep, 0);
        EXPECT_FALSE(rig.story->Replaying());
    }
}

// A replay whose script cannot be read is back at once; the return to the
// title ends a replay like any story.
TEST(Story, AReplayEndsAtItsModeOrAtTheTitle) {
    StoryRig rig;
    rig.WriteScripts({{"a.bin", "Yield\n"}});
    // A replay of a missing script fails but still sets gameMode to the replay's mode at once.
    EXPECT_FALSE(rig.story->BeginReplay("missing.bin", 70));
    EXPECT_EQ(rig.gameMode, 70);
    EXPECT_FALSE(rig.story->Replaying());
    ASSERT_TRUE(rig.story->BeginReplay("a.bin", 70));
    rig.modeStep = 5;
    // ResetStory during a replay sends the story to the title with modeStep 0 and clears the
    // replay.
    rig.story->ResetStory();
    EXPECT_EQ(rig.gameMode, Story::kModeTitle);
    EXPECT_EQ(rig.modeStep, 0);
    EXPECT_FALSE(rig.story->Replaying());
    EXPECT_EQ(rig.story->Dump()["endMode"], Story::kModeTitle);
}

TEST(Story, LoadingAScriptEmptiesTheArgumentStack) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "PushInt 1\nPushInt 2\nYield\n"}}));
    rig.Frame();
    EXPECT_EQ(rig.Machine().stack.Count(), 2);
    // RestoreSavePoint depends on this: after LoadScript the stack is empty and pc is 0.
    ASSERT_TRUE(rig.story->LoadScript("a.bin"));
    EXPECT_EQ(rig.Machine().stack.Count(), 0);
    EXPECT_EQ(rig.Machine().pc, 0u);
}

TEST(Story, SetValue47ChangesNothing) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "Yield\nSetValue(47, 5)\nYield\n"}}));
    rig.Frame();
    // The variables are compared as Dump shows them, before and after the SetValue(47, 5).
    const nlohmann::json before = rig.story->Dump()["variables"];
    rig.Frame();
    EXPECT_EQ(rig.story->Dump()["variables"], before);
}

TEST(Story, SetValueSetsVariablesCountersAndTint) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin",
                            "SetValue(13, -4)\nSetValue(46, 9)\n"
                            "SelectIndex(3)\nSetValue(50, 0)\nSetValue(100, 0)\n"
                            "SelectIndex(13)\nSetValue(100, 0)\n"
                            "SetValue(49, 1)\nYield\n"}}));
    // On index 3, SetValue(50) and SetValue(100) bring word 3 to 150; the same on index 13 leaves
    // word 13 at -4. SetValue(49, 1) changes the picture tint.
    rig.Frame();
    EXPECT_EQ(rig.Word(13), -4);
    EXPECT_EQ(rig.Word(46), 9);
    EXPECT_EQ(rig.Word(3), 150);
    EXPECT_EQ(rig.Word(13), -4);  // 50 and 100 only raise the counters 1-12
    EXPECT_EQ(rig.story->pictures.State().tint, 0xFFFFCCu);
}

TEST(Story, WaitTicks16OfZeroGoesOnAtItsSecondRun) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "WaitTicks16(0)\nSetValue(20, 1)\nYield\n"}}));
    // The first run of a zero wait sets waitFrames to 1 and stays on the wait; the second run
    // moves on and ends the frame, and the SetValue runs on the third frame.
    rig.Frame();
    EXPECT_EQ(rig.Machine().pc, 12u);  // after ClearArgs and PushInt, on the wait
    EXPECT_EQ(rig.Machine().waitFrames, 1u);
    rig.Frame();
    EXPECT_EQ(rig.Machine().pc, 18u);  // next, and the frame ends
    EXPECT_EQ(rig.Machine().waitFrames, 0u);
    rig.Frame();
    EXPECT_EQ(rig.Word(20), 1);
}

TEST(Story, WaitTicksCountsTimeOrEndsOnKeyC) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "WaitTicks15(10)\nSetValue(20, 1)\nWaitTicks16(100)\nSetValue(21, 1)\nYield\n"}}));
    // The first wait lets go at the frame where 160 ms have passed since it first ran, not at 144.
    rig.Frames(10);  // 144 ms since the first run
    EXPECT_EQ(rig.Machine().pc, 12u);
    rig.Frame();  // 160 ms
    EXPECT_EQ(rig.Machine().pc, 18u);
    rig.Frame();
    EXPECT_EQ(rig.Word(20), 1);
    EXPECT_EQ(rig.Machine().pc, 54u);  // on the second wait
    // The second wait ends early on key C, and the story sets the counter back to 0.
    rig.countC = 1;
    rig.Frame();
    EXPECT_EQ(rig.Machine().pc, 60u);
    EXPECT_EQ(rig.countC, 0);
    rig.Frame();
    EXPECT_EQ(rig.Word(21), 1);
}

TEST(Story, FadeInBlackWithEffectsOffEndsOnItsFirstFrame) {
    for (const int effects : {0, 1}) {
        SCOPED_TRACE(effects);
        StoryRig rig;
        rig.settings.Set(Setting::EFFECT_USE, effects);
        ASSERT_TRUE(rig.Start({{"a.bin", "DarkOverlayOn\nFadeOutBlack(0)\nFadeInBlack(0)\nSetValue(20, 1)\nYield\n"}}));
        const uint32_t fadeIn = rig.At("FadeInBlack");
        if (effects == 0) {
            // With effects off, each fade ends on its first frame: level 0 after the fade out, 256
            // after the fade in, and the SetValue runs on the frame after.
            rig.Frame();  // the fade out ends at once, and so does the frame
            EXPECT_EQ(rig.graphics->level, 0);
            rig.Frame();
            EXPECT_EQ(rig.graphics->level, 256);
            EXPECT_EQ(rig.Machine().pc, fadeIn + 6);  // next, on the fade's own yield
            EXPECT_EQ(rig.Word(20), 0);
        } else {
            // With effects on, each fade takes about 70 frames. Either way the dark overlay is
            // gone at the fade's end.
            rig.Frames(70);  // the fade out's second
            EXPECT_EQ(rig.Machine().pc, fadeIn);
            EXPECT_LT(rig.graphics->level, 256);
            rig.Frames(70);
            EXPECT_EQ(rig.graphics->level, 256);
        }
        EXPECT_FALSE(rig.story->pictures.State().darkOverlay);  // a fade's end removes it
        rig.Frame();
        EXPECT_EQ(rig.Word(20), 1);
    }
}

TEST(Story, QueueSoundWithOneRecordPlaysThatRecord) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "ClearArgs\nPushText \"se09.wav\"\nQueueSound\nYield\n"}}));
    // The one pushed name plays as its MP3 name, and the pushed record is still on the stack
    // afterwards.
    rig.Frame();
    EXPECT_EQ(rig.story->sound.Dump(*rig.platform)["lastEffect"], "se09.mp3");
    EXPECT_EQ(rig.Machine().stack.Count(), 1);
}

TEST(Story, EyeCatchWithoutPictureSetsTheDateOnlyForAMonthAndGoesOn) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin",
                            "EyeCatch(-1, -1, 4, 1)\nSetValue(20, 1)\nYield\n"
                            "EyeCatch(3, 0, 0, 0)\n"  // route 4 from the eye catch itself
                            "EyeCatch(-1, -1, 0, 9)\nSetValue(21, 1)\nYield\n"}}));
    // A pictureless eye catch with month 4 sets month and day and goes on in the same frame. With
    // picture 3 the route word becomes 4. With month 0 the date stays 4 and 1, and the route reads
    // 0 afterwards.
    rig.Frame();
    EXPECT_EQ(rig.Word(RowMonth), 4);
    EXPECT_EQ(rig.Word(RowDay), 1);
    EXPECT_EQ(rig.Word(20), 1);  // went on in the same frame
    rig.Frame();
    EXPECT_EQ(rig.Word(RowRoute), 4);
    rig.Frame();
    EXPECT_EQ(rig.Word(RowMonth), 4);
    EXPECT_EQ(rig.Word(RowDay), 1);
    EXPECT_EQ(rig.Word(RowRoute), 0);
    EXPECT_EQ(rig.Word(21), 1);
}

TEST(Story, EyeCatchWithAPictureAndNoSideSetsTheDateAndYields) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "EyeCatch(12, 0, 12, 5)\nSetValue(20, 1)\nYield\n"}}));
    // With no side, picture 12 sets route 13 and month 12, then ends the frame before the
    // SetValue.
    rig.Frame();
    EXPECT_EQ(rig.Word(RowRoute), 13);
    EXPECT_EQ(rig.Word(RowMonth), 12);
    EXPECT_EQ(rig.Word(20), 0);  // the finished eye catch ends the frame
    EXPECT_TRUE(rig.story->Dump()["eyeCatchSide"].is_null());
}

}  // namespace
}  // namespace vn
