// Messages, choices and save points through the sides.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/story/StandInSides.h"
#include "engine/story/StoryRig_test.h"

namespace vn {
namespace {

using test::StoryRig;

// A window that takes revealFrames frames to reveal each text and
// acknowledges on the first frame of the click wait.
class SlowRevealSide : public StandInMessageSide {
public:
    explicit SlowRevealSide(int revealFrames) : frames_(revealFrames) {}
    void RevealFrame(MessageState& m) override {
        if (!m.active) return;
        if (++m.revealFrames >= frames_) {
            m.active = false;
            m.revealDone = true;
            revealed.push_back(m.text);
        }
    }
    std::vector<std::string> revealed;

private:
    int frames_;
};

TEST(StoryMessages, AMessageWaitsWhileAnotherIsRevealedWithoutCountingFrames) {
    StoryRig rig;
    auto side = std::make_unique<SlowRevealSide>(4);
    SlowRevealSide& window = *side;
    rig.story->UseMessageSide(std::move(side));
    int messageLines = 0;
    rig.story->SetTrace(
        [&](const std::string& line) { messageLines += line.find("\tMessage\t") != std::string::npos; });
    ASSERT_TRUE(rig.Start({{"a.bin", "MessageNoWait(0, -1, \"first\")\nMessage(1, -1, \"second\")\nYield\n"}}));
    const int32_t firstAt = static_cast<int32_t>(rig.At("MessageNoWait"));
    const uint32_t messageAt = rig.At("Message");
    rig.Frame();  // the first starts and is revealed one frame
    EXPECT_EQ(rig.story->message.identity, firstAt);
    for (int frame = 2; frame <= 3; ++frame) {
        rig.Frame();  // the second reaches its command and returns at once
        EXPECT_EQ(rig.Machine().pc, messageAt) << frame;
        EXPECT_EQ(rig.Machine().waitFrames, 0u) << frame;
        EXPECT_EQ(rig.story->message.identity, firstAt) << frame;
    }
    rig.Frame();  // the first is out: the second starts on this frame
    EXPECT_EQ(window.revealed, std::vector<std::string>{"first"});
    EXPECT_EQ(rig.story->message.identity, static_cast<int32_t>(messageAt));
    EXPECT_EQ(rig.story->saveRecord.pc, messageAt);
    EXPECT_EQ(rig.Machine().waitFrames, 1u);
    EXPECT_EQ(messageLines, 1);  // the frames it returned at once are not traced again
}

TEST(StoryMessages, AMessageIsRevealedThenAcknowledgedAndMarkedRead) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin", "Message(2, -1, \"hello\")\nSetValue(20, 1)\nYield\n"}}));
    const int32_t messageAt = static_cast<int32_t>(rig.At("Message"));
    rig.Frame();
    EXPECT_TRUE(rig.story->window.shown);
    EXPECT_TRUE(rig.story->message.revealDone);
    EXPECT_FALSE(rig.story->IsRead("a.bin", messageAt));
    rig.Frame();  // the click wait begins and the stand-in acknowledges it
    EXPECT_TRUE(rig.story->IsRead("a.bin", messageAt));
    EXPECT_EQ(rig.Word(20), 0);  // the message yields
    rig.Frame();
    EXPECT_EQ(rig.Word(20), 1);
    const nlohmann::json side = rig.story->Dump()["messageSide"];
    EXPECT_EQ(side["standIn"], true);
    EXPECT_EQ(side["acknowledged"], 1);
    EXPECT_EQ(side["lastText"], "hello");
}

TEST(StoryMessages, ASavePointAtAMessageStoresItsOffsetAndLoadingShowsItAgain) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin",
                            "SetValue(20, 7)\nMessage(0, -1, \"one\")\nSetValue(20, 8)\nMessage(0, -1, \"two\")\n"
                            "Yield\n"}}));
    const uint32_t oneAt = rig.At("Message");
    rig.Frames(2);  // "one" started and acknowledged
    // Through the bytes a slot file holds.
    std::vector<uint8_t> bytes(kSaveRecordSize, 0);
    WriteRecord(std::span<uint8_t>(bytes), rig.story->saveRecord);
    const SaveRecord saved = ReadRecord<SaveRecord>(bytes);
    EXPECT_EQ(saved.pc, oneAt);
    EXPECT_EQ(saved.waitFrames, 0u);
    EXPECT_EQ(saved.variables[20 - 13], 7);
    EXPECT_STREQ(saved.scriptName, "a.bin");
    EXPECT_EQ(saved.gameMode, 99);
    rig.Frames(3);  // "two" shown
    EXPECT_EQ(rig.Word(20), 8);
    ASSERT_TRUE(rig.story->RestoreSavePoint(saved));
    EXPECT_EQ(rig.Machine().pc, oneAt);
    EXPECT_EQ(rig.Word(20), 7);
    rig.Frame();
    EXPECT_EQ(rig.story->message.text, "one");
    EXPECT_EQ(rig.story->message.identity, static_cast<int32_t>(oneAt));
}

TEST(StoryMessages, TheChapterTitleFollowsDateRouteAndBadEnds) {
    const struct {
        const char* script;
        const char* source;
        const char* title;
    } cases[] = {
        {"a.bin", "EyeCatch(-1, -1, 4, 1)\nSavePoint\nYield\n",
         "-4\x8c\x8e"
         "1\x93\xfa(\x8b\xa4\x92\xca)-"},
        {"a.bin", "EyeCatch(1, 0, 0, 0)\nSavePoint\nYield\n", "-\x93\xb1\x93\xfc(brisa)-"},
        {"a.bin", "EyeCatch(40, 0, 12, 5)\nSavePoint\nYield\n",
         "-12\x8c\x8e"
         "5\x93\xfa(\x8b\xa4\x92\xca)-"},
        {"BADEND02.bin", "EyeCatch(-1, -1, 4, 1)\nSavePoint\nYield\n", "-BADEND-"},
    };
    for (const auto& c : cases) {
        StoryRig rig;
        ASSERT_TRUE(rig.Start({{c.script, c.source}}));
        rig.Frames(2);
        EXPECT_STREQ(rig.story->saveRecord.chapterTitle, c.title) << c.source;
    }
}

TEST(StoryMessages, TheStandInChoiceTakesTheFirstEntry) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin",
                            "choice\n option 5 \"left\"\n option 6 \"right\"\nend\n"
                            "when choice 5\n SetValue(20, 1)\nend\n"
                            "SavePoint\nRunChoice\nSetValue(21, 1)\nYield\n"}}));
    rig.Frames(2);
    EXPECT_EQ(rig.Word(20), 1);
    EXPECT_EQ(rig.story->choices.count, 0u);  // the save point empties the list
    rig.Frames(2);
    EXPECT_EQ(rig.story->choices.last, 0);  // no entries: 0
    EXPECT_EQ(rig.Word(21), 1);
}

}  // namespace
}  // namespace vn
