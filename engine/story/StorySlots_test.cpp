// A slot's bytes back into the story: the save point, the backlog a
// version '3' slot carries (and a '1' or '2' slot does not), the music
// name, and a slot whose script is gone leaving the story as it was.
#include <gtest/gtest.h>

#include "engine/story/StoryRig_test.h"
#include "formats/save/SlotFile.h"

namespace vn::test {
namespace {

const StoryRig::Scripts kScripts = {
    {"a.bin", "SetValue(20, 7)\nMessage(0, -1, \"あ\")\nMessage(0, -1, \"い\")\nMessage(0, -1, \"う\")\nYield\n"}};

// The story's save point, as a slot file of the given version.
SlotFile Slot(Story& story, char version) {
    SaveRecord r = story.saveRecord;
    r.magic[3] = static_cast<uint8_t>(version);
    const auto bytes = WriteSlotFile(r, {}, story.saveBacklog);
    std::string error;
    auto slot = ReadSlotFile(bytes, error);
    EXPECT_TRUE(slot) << error;
    return *slot;
}

TEST(StorySlots, TheBacklogComesBackFromVersionThreeOnly) {
    for (char version : {'1', '2', '3', '9'}) {
        StoryRig rig;
        rig.skipping = true;  // each message acknowledged into the backlog
        ASSERT_TRUE(rig.Start(kScripts));
        rig.Frames(6);  // the third message's save point holds two entries
        ASSERT_EQ(rig.story->message.text, "\x82\xa4");
        const SlotFile slot = Slot(*rig.story, version);
        rig.Frames(3);
        ASSERT_TRUE(rig.story->RestoreSlot(slot));
        const size_t expected = version >= '3' ? 2 : 0;
        ASSERT_EQ(rig.story->backlog.EntryCount(), expected) << version;
        if (expected != 0) EXPECT_EQ(rig.story->backlog.GetEntry(0)->text, "\x82\xa2");  // newest first, as saved
        EXPECT_EQ(rig.Machine().pc, rig.At("Message", 2));
    }
}

TEST(StorySlots, ASaveWithoutMusicLoadsSilentAndOneWithMusicPlaysIt) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start(kScripts));
    rig.Frames(2);
    SlotFile silent = Slot(*rig.story, '3');
    EXPECT_STREQ(silent.record.musicName, "");
    rig.story->sound.PlayMusic("bgm01.mp3");
    ASSERT_TRUE(rig.story->RestoreSlot(silent));
    EXPECT_FALSE(rig.bgm->Playing());
    SlotFile music = silent;
    std::strcpy(music.record.musicName, "bgm02.wav");
    ASSERT_TRUE(rig.story->RestoreSlot(music));
    EXPECT_EQ(rig.bgm->CurrentName(), "bgm02.mp3");
}

TEST(StorySlots, ASlotWhoseScriptIsGoneLeavesTheStoryAsItWas) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start(kScripts));
    rig.Frames(2);
    SlotFile slot = Slot(*rig.story, '3');
    std::strcpy(slot.record.scriptName, "gone.bin");
    const uint32_t pc = rig.Machine().pc;
    EXPECT_FALSE(rig.story->RestoreSlot(slot));
    EXPECT_EQ(rig.Machine().pc, pc);
    EXPECT_EQ(rig.Machine().scriptName, "a.bin");
    EXPECT_EQ(rig.gameMode, Story::kModeScript);
}

}  // namespace
}  // namespace vn::test
