// The message window's behaviour on the virtual clock: the reveal and its
// keys, the layout rules, voices, the click wait with skipping, automatic
// advance and the hide and backlog keys, and the hand-over to the backlog.
#include "engine/story/MessageWindow.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/story/MessageStage_test.h"

namespace vn::test {
namespace {

// Shift-JIS: あ, い, 」, 、, 。
const std::string kA = "\x82\xa0", kI = "\x82\xa2";
// Marks used by NoLineStartsWithAClosingMark, per the comment above.
const std::string kClose = "\x81\x76", kComma = "\x81\x41", kStop = "\x81\x42";

// For example, Repeat(kA, 6) gives six double-byte characters, 12 bytes.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Tests set fields of in before a frame and read them afterwards to see which presses the window
// used up.
class MessageTest : public ::testing::Test {
protected:
    MessageStage stage{640, 480};
    FrameInput& in = stage.in;
    MessageWindow& window = stage.window;

    // Defaults: no face, identity 600, speaker 13. The empty-text test shows that starting a
    // message already runs its first reveal frame and shows the window.
    void Start(const std::string& text, int face = -1, int32_t identity = 600, int speaker = 13) {
        stage.StartMessage(text, face, identity, speaker);
    }
    // Moves the virtual clock by ms and then runs one reveal frame.
    void Reveal(uint32_t ms) {
        stage.Advance(ms);
        window.RevealFrame(stage.message);
    }
    bool Revealing() const { return stage.message.active; }
    // Glyphs laid out by the renderer so far; it returns to 0 after an acknowledgement.
    size_t Shown() const { return window.Renderer()->Glyphs().size(); }
    // One frame of the click wait; waitFrames 2 on the first.
    bool Wait(uint32_t waitFrames, uint32_t ms = 16) {
        stage.Advance(ms);
        return window.ClickWaitFrame(stage.message, waitFrames);
    }
};

// With no text, the first frame finishes the reveal with nothing laid out.
TEST_F(MessageTest, EmptyTextIsRevealedOnItsFirstFrame) {
    Start("");
    EXPECT_FALSE(Revealing());
    EXPECT_TRUE(stage.message.revealDone);
    EXPECT_EQ(Shown(), 0u);
    EXPECT_TRUE(stage.flags.shown);  // starting a message shows the window
}

// MESSAGE_SPEED 0 shows all six at once; 1 shows two after 50 ms and 2 shows one, and 1000 ms more
// finishes every speed.
TEST_F(MessageTest, RevealFollowsTheClockAtEachSpeed) {
    const struct {
        int speed;
        size_t atStart, after50ms;
    } cases[] = {{0, 6, 6}, {1, 0, 2}, {2, 0, 1}};
    for (const auto& c : cases) {
        stage.settings.Set(Setting::MESSAGE_SPEED, c.speed);
        Start(Repeat(kA, 6));
        EXPECT_EQ(Shown(), c.atStart) << c.speed;
        Reveal(50);
        EXPECT_EQ(Shown(), c.after50ms) << c.speed;
        Reveal(1000);
        EXPECT_FALSE(Revealing());
    }
}

// The leading spaces and the backslash-space add no glyph and no wait: after 61 ms the third glyph
// is already the first kI.
TEST_F(MessageTest, ASlowFrameRevealsSeveralCharactersAndSpacesTakeNoTime) {
    Start("  " + Repeat(kA, 2) + "\\ " + Repeat(kI, 3));
    Reveal(61);  // due at 20, 40, 60
    ASSERT_EQ(Shown(), 3u);
    EXPECT_EQ(window.Renderer()->Glyphs()[2].character, kI);
}

// The tap finishes the reveal and is consumed, so the wait's first frame does not acknowledge;
// only a second tap hands the message to the backlog.
TEST_F(MessageTest, ATapDuringTheRevealCompletesItAndIsUsedUp) {
    Start(Repeat(kA, 10));
    in.tapped = 1;
    Reveal(16);
    EXPECT_EQ(Shown(), 10u);
    EXPECT_EQ(in.tapped, 0);
    EXPECT_FALSE(Wait(2));
    EXPECT_EQ(stage.backlog.EntryCount(), 0u);
    in.tapped = 1;
    EXPECT_TRUE(Wait(3));
    EXPECT_EQ(stage.backlog.EntryCount(), 1u);
    EXPECT_EQ(Shown(), 0u);
}

// C goes from fresh (1) to held (2) during the reveal, so the click wait does not take it as a new
// press.
TEST_F(MessageTest, AFreshKeyDuringTheRevealStaysHeldButIsNoLongerFresh) {
    Start(Repeat(kA, 10));
    in.c = 1;
    Reveal(16);
    EXPECT_EQ(Shown(), 10u);
    EXPECT_EQ(in.c, 2);
    EXPECT_FALSE(Wait(2));
}

// Twenty-five glyphs fill a line; a closing mark at index 25 stays on it 22 further right, and the
// next glyph starts line two at the first glyph's x. A plain kI at index 25 wraps.
TEST_F(MessageTest, NoLineStartsWithAClosingMark) {
    for (const std::string& mark : {kClose, kComma, kStop}) {
        Start(Repeat(kA, 25) + mark + kI);
        Reveal(5000);
        const auto& g = window.Renderer()->Glyphs();
        ASSERT_EQ(g.size(), 27u);
        EXPECT_EQ(g[25].y, g[0].y) << "the mark stays on the first line";
        EXPECT_EQ(g[25].x, g[24].x + 22);
        EXPECT_EQ(g[26].y, g[0].y + 22);
        EXPECT_EQ(g[26].x, g[0].x);
    }
    Start(Repeat(kA, 25) + kI);
    Reveal(5000);
    EXPECT_EQ(window.Renderer()->Glyphs()[25].y, window.Renderer()->Glyphs()[0].y + 22);
}

// A face moves the text to x 162 and y 374 with 21 glyphs per line, and five lines go past the
// origin's three; without a face index 25 wraps back to x 64.
TEST_F(MessageTest, AFaceLeavesTwentyOneGlyphsPerLineAndLinesAreNotLimited) {
    Start(Repeat(kA, 21 * 5), 3);
    Reveal(5000);
    const auto& g = window.Renderer()->Glyphs();
    ASSERT_EQ(g.size(), 105u);
    EXPECT_EQ(g[0].x, 162);
    EXPECT_EQ(g[0].y, 318 + 56);
    for (int line = 0; line < 5; ++line) {
        EXPECT_EQ(g[21 * line].x, 162) << line;
        EXPECT_EQ(g[21 * line + 20].y, 374 + 22 * line) << line;
    }
    Start(Repeat(kA, 26));
    Reveal(5000);
    EXPECT_EQ(window.Renderer()->Glyphs()[25].x, 64);  // without a face: 25 per line from x 64
}

// @V0123 plays 0123.mp3 at 50 × 80 / 100 = 40 and adds no glyph.
TEST_F(MessageTest, AVoiceControlPlaysItsFileAndShowsNoGlyph) {
    stage.settings.Set(Setting::VOICE_PLAY, 2);
    stage.settings.Set(Setting::VOICE_VOL, 50);
    stage.settings.Set(Setting::MASTER_VOL, 80);
    Start("@V0123" + kA);
    Reveal(100);
    EXPECT_EQ(Shown(), 1u);
    EXPECT_EQ(stage.voice.played, std::vector<std::string>{"0123.mp3"});
    EXPECT_EQ(stage.voice.lastVolume, 40);
    EXPECT_EQ(window.Renderer()->VoiceName(), "0123.mp3");
    // A second "v" is skipped; other letters name nothing.
    Start("@vv77@X12" + kA);
    Reveal(100);
    EXPECT_EQ(stage.voice.played.back(), "77.mp3");
    EXPECT_EQ(Shown(), 1u);
}

// Each row sets VOICE_PLAY, MANA_VOICE_CUT, the mask, skipping and held left. Only the first row
// and the masked row without the manner cut play.
TEST_F(MessageTest, VoicesStaySilentWhenOffSkippingOrMasked) {
    const struct {
        int play, mannerCut;
        bool masked, skipping;
        int32_t left;
        bool plays;
    } cases[] = {
        {2, 0, false, false, 0, true},  {1, 0, false, false, 0, false}, {2, 0, false, true, 0, false},
        {2, 0, false, false, 1, false}, {2, 1, true, false, 0, false},  {2, 0, true, false, 0, true},
    };
    for (const auto& c : cases) {
        stage.voice.played.clear();
        stage.settings.Set(Setting::VOICE_PLAY, c.play);
        stage.settings.Set(Setting::MANA_VOICE_CUT, c.mannerCut);
        stage.host.masked = c.masked;
        in.skipping = c.skipping;
        in.left = c.left;
        Start("@V1" + kA);
        EXPECT_EQ(stage.voice.played.size(), c.plays ? 1u : 0u) << c.play << c.mannerCut << c.masked << c.skipping;
    }
}

// One C press acknowledges: speaker 2 and the voice go to the backlog, the face and cursor go, C
// is cleared and VOICE_CUT_MODE 0 stops the voice.
TEST_F(MessageTest, AcknowledgingHandsTheMessageOn) {
    stage.settings.Set(Setting::VOICE_PLAY, 2);
    Start("@V0123" + kA + "x" + kI, 4, 1234, 2);
    Reveal(1000);
    window.BeginClickWait(stage.message);
    ASSERT_NE(stage.graphics.sprites.Get(MessageWindow::kCursorSprite), nullptr);
    EXPECT_TRUE(stage.message.cursorShown);
    in.c = 1;
    EXPECT_TRUE(Wait(2));
    ASSERT_EQ(stage.backlog.EntryCount(), 1u);
    const Backlog::Entry* e = stage.backlog.GetEntry(0);
    EXPECT_EQ(e->speaker, 2);
    EXPECT_EQ(e->voice, "0123.mp3");
    EXPECT_EQ(e->text, kA + kI);
    EXPECT_EQ(stage.host.facesRemoved, 1);
    EXPECT_EQ(stage.graphics.sprites.Get(MessageWindow::kCursorSprite), nullptr);
    EXPECT_FALSE(stage.message.cursorShown);
    EXPECT_EQ(in.c, 0);
    EXPECT_EQ(stage.voice.stops, 1);  // VOICE_CUT_MODE 0
    EXPECT_EQ(Shown(), 0u);
}

// Mode 0 stops the voice, 2 fades it over 1500 ms, and 1 leaves it alone.
TEST_F(MessageTest, VoiceCutModes) {
    for (int mode : {0, 1, 2}) {
        stage.voice = {};
        stage.settings.Set(Setting::VOICE_CUT_MODE, mode);
        Start(kA);
        Reveal(100);
        in.c = 1;
        ASSERT_TRUE(Wait(2));
        EXPECT_EQ(stage.voice.stops, mode == 0 ? 1 : 0) << mode;
        EXPECT_EQ(stage.voice.fades, mode == 2 ? std::vector<int>{1500} : std::vector<int>{}) << mode;
    }
}

// Read message 100 goes by at once. Unread 200 stops and turns skipping off, and it stays stopped
// until READ_SKIP is 0 and skipping is set again.
TEST_F(MessageTest, ReadSkipStopsAtTheFirstUnreadMessage) {
    stage.settings.Set(Setting::READ_SKIP, 1);
    stage.host.read = {100};
    in.skipping = true;
    Start(Repeat(kA, 30), -1, 100);
    EXPECT_EQ(Shown(), 30u);  // skipping reveals at once
    EXPECT_TRUE(Wait(2));
    Start(Repeat(kA, 30), -1, 200);
    EXPECT_FALSE(Wait(2));
    EXPECT_FALSE(in.skipping);
    EXPECT_FALSE(Wait(3));
    // Without READ_SKIP every message goes by.
    stage.settings.Set(Setting::READ_SKIP, 0);
    in.skipping = true;
    EXPECT_TRUE(Wait(4));
}

// A held left skips read message 100 but stops at unread 200.
TEST_F(MessageTest, HeldLeftSkipsReadMessagesOnly) {
    stage.settings.Set(Setting::READ_SKIP, 1);
    stage.host.read = {100};
    in.left = 5;
    Start(kA, -1, 200);
    EXPECT_FALSE(Wait(2));
    Start(kA, -1, 100);
    EXPECT_TRUE(Wait(2));
}

TEST_F(MessageTest, AutomaticAdvance) {
    // MESSAGE_AUTO_BASE, MESSAGE_AUTO_ONE, VOICE_AUTOLOCK, whether the
    // voice plays for the first 300 ms, and when the wait ends.
    const struct {
        int base, one, lock;
        bool voice;
        uint32_t endsAfterMs;
    } cases[] = {
        {0, 0, 0, false, 200},  // (0 + 0 + 20) × 10
        {2, 3, 0, false, 720},  // (4 glyphs × 3 + 2 × 20 + 20) × 10
        // The voice is last heard at 290 ms: 100 ms with the lock, the
        // full wait without it.
        {0, 0, 1, true, 290 + 100},
        {1, 0, 0, true, 290 + 400},
    };
    stage.settings.Set(Setting::MESSAGE_AUTO, 1);
    for (const auto& c : cases) {
        stage.settings.Set(Setting::MESSAGE_AUTO_BASE, c.base);
        stage.settings.Set(Setting::MESSAGE_AUTO_ONE, c.one);
        stage.settings.Set(Setting::VOICE_AUTOLOCK, c.lock);
        Start(Repeat(kA, 4));
        Reveal(1000);
        stage.voice.playing = c.voice;
        uint32_t elapsed = 0;
        // Frame 2 runs at 0 ms to start the timer; later frames each add 10 ms.
        bool done = Wait(2, 0);
        for (uint32_t frame = 3; !done && elapsed < 5000; ++frame) {
            elapsed += 10;
            // The voice is last seen playing at 290 ms, so the timer counts from there.
            if (elapsed == 300) stage.voice.playing = false;
            done = Wait(frame, 10);
        }
        EXPECT_EQ(elapsed, c.endsAfterMs) << c.base << " " << c.one << " " << c.lock;
    }
}

// Up waits for frame 3. Opening the backlog hides the window, an A press hides it again, and the
// next A brings it back and is used up.
TEST_F(MessageTest, LogStartZeroOpensTheBacklogWithUpAndHidesWithA) {
    stage.backlog.AddEntry(0, "", kA);
    Start(kA);
    in.up = 1;
    EXPECT_FALSE(Wait(2));  // not on the wait's first frame
    EXPECT_EQ(stage.host.backlogOpened, 0);
    EXPECT_FALSE(Wait(3));
    EXPECT_EQ(stage.host.backlogOpened, 1);
    EXPECT_TRUE(window.UserHidden());
    EXPECT_FALSE(stage.flags.shown);
    window.ReturnFromBacklog();
    EXPECT_FALSE(window.UserHidden());
    in.a = 1;
    EXPECT_FALSE(Wait(4));
    EXPECT_TRUE(window.UserHidden());
    in.a = 1;
    EXPECT_FALSE(Wait(5));
    EXPECT_FALSE(window.UserHidden());
    EXPECT_TRUE(stage.flags.shown);
    EXPECT_EQ(in.a, 0);
    EXPECT_EQ(stage.host.backlogOpened, 1);
}

// With MES_LOG_START 1, Up does nothing. The first A hides the window and the second opens the
// backlog; after returning, a tap restores a hidden window without acknowledging.
TEST_F(MessageTest, LogStartOneOpensTheBacklogWithASecondA) {
    stage.settings.Set(Setting::MES_LOG_START, 1);
    stage.backlog.AddEntry(0, "", kA);
    Start(kA);
    in.up = 1;
    EXPECT_FALSE(Wait(3));
    EXPECT_EQ(stage.host.backlogOpened, 0);
    in.up = 0;
    in.a = 1;
    EXPECT_FALSE(Wait(4));
    EXPECT_TRUE(window.UserHidden());
    EXPECT_EQ(stage.host.backlogOpened, 0);
    in.a = 1;
    EXPECT_FALSE(Wait(5));
    EXPECT_EQ(stage.host.backlogOpened, 1);
    // A tap brings the window back and does not acknowledge.
    window.ReturnFromBacklog();
    in.a = 1;
    EXPECT_FALSE(Wait(6));
    in.tapped = 1;
    EXPECT_FALSE(Wait(7));
    EXPECT_FALSE(window.UserHidden());
    EXPECT_EQ(in.tapped, 0);
}

// For KEY_CEN_CTRL 0 to 5, a start press on frame 3 does nothing, nothing, hides, opens the
// backlog, quick-saves or quick-loads.
TEST_F(MessageTest, TheStartKeyByCentreSetting) {
    stage.backlog.AddEntry(0, "", kA);
    const struct {
        int centre;
        std::vector<int> saved, loaded;
        bool hidden;
        int backlog;
    } cases[] = {
        {0, {}, {}, false, 0}, {1, {}, {}, false, 0},  {2, {}, {}, true, 0},
        {3, {}, {}, true, 1},  {4, {0}, {}, false, 0}, {5, {}, {0}, false, 0},
    };
    for (const auto& c : cases) {
        stage.saves = {};
        stage.host.backlogOpened = 0;
        stage.settings.Set(Setting::KEY_CEN_CTRL, c.centre);
        window.ReturnFromBacklog();
        Start(kA);
        in.start = 1;
        EXPECT_FALSE(Wait(3)) << c.centre;
        EXPECT_EQ(stage.saves.saved, c.saved) << c.centre;
        EXPECT_EQ(stage.saves.loaded, c.loaded) << c.centre;
        EXPECT_EQ(window.UserHidden(), c.hidden) << c.centre;
        EXPECT_EQ(stage.host.backlogOpened, c.backlog) << c.centre;
        in.start = 0;
    }
}

// Hidden for 1000 ms, nothing comes out; 41 ms after returning, two glyphs show, as though the
// hidden time never passed.
TEST_F(MessageTest, AHiddenWindowRevealsNothingAndLosesNoTime) {
    Start(Repeat(kA, 5));
    in.a = 1;
    Reveal(0);
    EXPECT_FALSE(Wait(3, 0));
    ASSERT_TRUE(window.UserHidden());
    Reveal(1000);
    EXPECT_EQ(Shown(), 0u);
    window.ReturnFromBacklog();
    Reveal(41);
    EXPECT_EQ(Shown(), 2u);
}

// Colour i is 0x100 + i, so each result names its index: speaker 0 reads 0x10C, index 12.
TEST_F(MessageTest, SpeakerColours) {
    stage.settings.Set(Setting::MES_COLOR_USE, 1);
    for (size_t i = 0; i < Settings::kColorCount; ++i) stage.settings.messageColors[i] = 0x100 + static_cast<int>(i);
    const struct {
        int speaker;
        uint32_t colour;
    } cases[] = {{0, 0x10C}, {1, 0x100}, {12, 0x10B}, {13, 0x10E}, {14, 0x10D}, {15, 0x10F}, {-1, 0x10F}};
    for (const auto& c : cases) EXPECT_EQ(window.SpeakerColour(c.speaker), c.colour) << c.speaker;
    stage.settings.Set(Setting::MES_COLOR_USE, 0);
    EXPECT_EQ(window.SpeakerColour(1), 0xFFFFFFu);
}

// Flags claiming created without a renderer still get a full window on ShowWindow(true).
TEST_F(MessageTest, FlagsSayingCreatedWithoutAWindowMakeOne) {
    stage.flags.created = true;
    stage.flags.shown = false;
    window.ShowWindow(true, stage.flags);
    ASSERT_NE(window.Renderer(), nullptr);
    EXPECT_TRUE(stage.flags.shown);
    Start(kA);
    Reveal(100);
    EXPECT_EQ(Shown(), 1u);
}

// With face 2 and 20 ms revealed, three glyphs are laid out from x 162 but only one counts as
// revealed.
TEST_F(MessageTest, TheDumpShowsTheLayoutAndWhatIsRevealed) {
    Start(Repeat(kA, 3), 2, 42, 7);
    Reveal(20);
    const nlohmann::json d = window.Dump(stage.platform);
    ASSERT_EQ(d["glyphs"].size(), 3u);
    EXPECT_EQ(d["glyphs"][1]["x"], 162 + 22);
    EXPECT_EQ(d["glyphs"][1]["char"], "\xe3\x81\x82");
    EXPECT_EQ(d["revealed"], 1);
    EXPECT_EQ(d["userHidden"], false);
}

}  // namespace
}  // namespace vn::test
