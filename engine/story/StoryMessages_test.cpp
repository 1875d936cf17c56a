// Messages, choices and save points through the sides.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/story/StoryRig_test.h"

namespace vn {
namespace {

using test::StoryRig;

// A window that takes revealFrames frames to reveal each text and
// acknowledges on the first frame of the click wait.
class SlowRevealSide : public MessageSide {
public:
    // frames_ is how many RevealFrame calls a text needs before it counts as revealed.
    explicit SlowRevealSide(int revealFrames) : frames_(revealFrames) {}
    // created stays true once the window has been shown, while shown follows each call; Reset
    // clears both.
    void ShowWindow(bool on, WindowFlags& flags) override {
        flags.created = flags.created || on;
        flags.shown = on;
    }
    void SetWindowType(int32_t type, WindowFlags& flags) override { flags.type = type; }
    void SetTextOrigin(const TextOrigin&) override {}
    // Each call on an active message counts one frame. With frames_ 4, the fourth call ends the
    // reveal, sets revealDone and appends the text, so revealed lists texts in the order their
    // reveals finished.
    void RevealFrame(MessageState& m) override {
        if (!m.active) return;
        if (++m.revealFrames >= frames_) {
            m.active = false;
            m.revealDone = true;
            revealed.push_back(m.text);
        }
    }
    void BeginClickWait(MessageState& m) override { m.cursorShown = true; }
    bool ClickWaitFrame(MessageState&, uint32_t) override { return true; }
    bool HadVoice() const override { return false; }
    void Reset(WindowFlags& flags) override { flags = {}; }
    nlohmann::json Dump(const Platform&) const override { return nlohmann::json::object(); }
    std::vector<std::string> revealed;

private:
    int frames_;
};

// The reveal takes 4 frames, so "first" is revealed on frames 1 to 4. Message keeps returning at
// once on frames 2 and 3, with pc on itself and no wait frames counted. It starts on frame 4, the
// same frame the first reveal ends.
TEST(StoryMessages, AMessageWaitsWhileAnotherIsRevealedWithoutCountingFrames) {
    StoryRig rig;
    auto side = std::make_unique<SlowRevealSide>(4);
    SlowRevealSide& window = *side;
    rig.story->UseMessageSide(std::move(side));
    int messageLines = 0;
    // Counts trace lines for the Message command, to show the early-return frames are not traced.
    rig.story->SetTrace(
        [&](const std::string& line) { messageLines += line.find("\tMessage\t") != std::string::npos; });
    ASSERT_TRUE(rig.Start({{"a.bin", "MessageNoWait(0, -1, \"first\")\nMessage(1, -1, \"second\")\nYield\n"}}));
    // A message's identity is the code offset of the instruction that started it.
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
    // Starting the message also moves the save record's pc to it.
    EXPECT_EQ(rig.story->saveRecord.pc, messageAt);
    EXPECT_EQ(rig.Machine().waitFrames, 1u);
    EXPECT_EQ(messageLines, 1);  // the frames it returned at once are not traced again
}

// With MESSAGE_SPEED 0 the whole text is revealed on the first frame and the click wait begins on
// the second. A tap on the third acknowledges it, consumes the tap and marks the offset read. The
// next instruction runs only on the following frame.
TEST(StoryMessages, AMessageIsRevealedThenAcknowledgedAndMarkedRead) {
    StoryRig rig;
    rig.settings.Set(Setting::MESSAGE_SPEED, 0);
    ASSERT_TRUE(rig.Start({{"a.bin", "Message(2, -1, \"hello\")\nSetValue(20, 1)\nYield\n"}}));
    const int32_t messageAt = static_cast<int32_t>(rig.At("Message"));
    rig.Frame();
    EXPECT_TRUE(rig.story->window.shown);
    EXPECT_TRUE(rig.story->message.revealDone);
    rig.Frame();  // the click wait begins
    EXPECT_TRUE(rig.story->message.cursorShown);
    EXPECT_FALSE(rig.story->IsRead("a.bin", messageAt));
    rig.tapped = 1;
    rig.Frame();
    EXPECT_TRUE(rig.story->IsRead("a.bin", messageAt));
    EXPECT_EQ(rig.tapped, 0);
    // Message's row yields, so SetValue(20, 1) has not run in the acknowledging frame.
    EXPECT_EQ(rig.Word(20), 0);  // the message yields
    rig.Frame();
    EXPECT_EQ(rig.Word(20), 1);
    ASSERT_EQ(rig.story->backlog.EntryCount(), 1u);
    EXPECT_EQ(rig.story->backlog.GetEntry(0)->speaker, 2);
    const nlohmann::json message = rig.story->DumpMessage();
    EXPECT_EQ(message["text"], "hello");
    EXPECT_EQ(message["clickWait"], false);
}

// Pressing the up key during a click wait switches to backlog mode, consumes the key, hides the
// window and opens the view. The A key closes it, returns to script mode and shows the window with
// the same message still waiting.
TEST(StoryMessages, TheBacklogKeyLeavesForTheViewWhichGivesTheWindowBack) {
    StoryRig rig;
    rig.settings.Set(Setting::MESSAGE_SPEED, 0);
    ASSERT_TRUE(rig.Start({{"a.bin", "Message(0, -1, \"one\")\nMessage(0, -1, \"two\")\nYield\n"}}));
    rig.Frames(2);
    rig.tapped = 1;  // "one" goes to the backlog
    rig.Frames(3);   // "two" shown, its click wait begun
    ASSERT_EQ(rig.story->message.text, "two");
    ASSERT_TRUE(rig.story->message.cursorShown);
    rig.countUp = 1;
    rig.Frame();
    EXPECT_EQ(rig.gameMode, Story::kModeBacklog);
    EXPECT_EQ(rig.countUp, 0);
    EXPECT_FALSE(rig.story->window.shown);
    EXPECT_EQ(rig.story->DumpMessage()["userHidden"], true);
    EXPECT_TRUE(rig.story->View().IsOpen());
    rig.story->BacklogViewFrame();  // the view stays until a key closes it
    EXPECT_EQ(rig.gameMode, Story::kModeBacklog);
    rig.countA = 1;
    rig.story->BacklogViewFrame();
    EXPECT_FALSE(rig.story->View().IsOpen());
    EXPECT_EQ(rig.gameMode, Story::kModeScript);
    EXPECT_TRUE(rig.story->window.shown);
    EXPECT_EQ(rig.story->DumpMessage()["userHidden"], false);
    EXPECT_EQ(rig.story->message.text, "two");  // still waiting for its click
}

// skipping acknowledges each message on its first wait frame. The save record is written to and
// read back from a buffer of kSaveRecordSize bytes, and restoring it rewinds both pc and word 20.
TEST(StoryMessages, ASavePointAtAMessageStoresItsOffsetAndLoadingShowsItAgain) {
    StoryRig rig;
    rig.skipping = true;  // every message acknowledged on its wait's first frame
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
    // The record's variables start at word 13, so word 20 sits at index 7.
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

// The first and third cases expect the same form built from the month and day, and the second ends
// in a route name. The fourth reuses the first's arguments, but its script's name turns the title
// into "-BADEND-".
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
    // A fresh rig for each case; two frames run EyeCatch and then SavePoint, which stores the
    // title in the save record.
    for (const auto& c : cases) {
        StoryRig rig;
        ASSERT_TRUE(rig.Start({{c.script, c.source}}));
        rig.Frames(2);
        EXPECT_STREQ(rig.story->saveRecord.chapterTitle, c.title) << c.source;
    }
}

// The choice block offers two rows valued 5 and 6. The up key followed by the confirm key picks
// the row valued 6, which lets the "when choice 6" block set word 20. A later RunChoice with an
// empty list gives 0.
TEST(StoryMessages, AChoiceIsMadeWithTheKeysAndAnEmptyListGivesZero) {
    StoryRig rig;
    ASSERT_TRUE(rig.Start({{"a.bin",
                            "choice\n option 5 \"left\"\n option 6 \"right\"\nend\n"
                            "when choice 6\n SetValue(20, 1)\nend\n"
                            "SavePoint\nRunChoice\nSetValue(21, 1)\nYield\n"}}));
    rig.Frames(3);  // the menu is built and waits
    EXPECT_EQ(rig.story->DumpChoice()["open"], true);
    EXPECT_EQ(rig.story->DumpChoice()["texts"], (nlohmann::json{"left", "right"}));
    // Both counts are set for the same frame, so the cursor moves and the pick is confirmed within
    // one frame.
    rig.countUp = 1;
    rig.countC = 1;
    rig.Frame();
    EXPECT_EQ(rig.story->choices.last, 6);  // the value of the last row
    rig.Frames(2);
    EXPECT_EQ(rig.Word(20), 1);
    EXPECT_EQ(rig.story->choices.count, 0u);  // the save point empties the list
    rig.Frames(2);
    EXPECT_EQ(rig.story->choices.last, 0);  // no entries: 0
    EXPECT_EQ(rig.Word(21), 1);
}

}  // namespace
}  // namespace vn
