// The backlog view's geometry, keys and taps on a screen of its own (the
// frame pictures are missing here, so only the boxes' layout is seen).
#include "engine/story/BacklogView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/headless/HeadlessPlatform.h"

namespace vn {
namespace {

class CountingVoice : public VoiceChannel {
public:
    // Records each replay's file and volume instead of playing, and Playing always reports false.
    void Play(const std::string& file, int volume) override { played.push_back({file, volume}); }
    bool Playing() override { return false; }
    void Stop() override {}
    void FadeOut(int) override {}
    std::vector<std::pair<std::string, int>> played;
};

Screen Vga() {
    Screen s;
    s.Init(640, 480);
    return s;
}

struct Rig {
    Rig()
        : platform(PocketPcProfile(), "\\nowhere\\", {}),
          screen(Vga()),
          tick(platform),
          graphics(platform, screen, tick) {
        // Only speaker 3 has a name, so its entries get a name line.
        speakerNames[3] = "\x83\x41";  // a named speaker
        // MES_LOG_COUNT 3 allows 256 entries, so no entry in these tests is dropped.
        settings.Set(Setting::MES_LOG_COUNT, 3);
    }
    // Entries, oldest first, of the given lines each (a name counts as one).
    void Add(int32_t speaker, int textLines, const std::string& voice = "") {
        // Each text line is 46 bytes, the 23 two-byte characters at which Lines cuts.
        backlog.AddEntry(speaker, voice, std::string(static_cast<size_t>(textLines) * 46, '\x88'));
    }
    bool Step() {
        // Runs one frame with the rig's input, and writes back the tapped flag that Frame clears.
        MessageKeys k{input.countUp, input.countDown, input.countLeft, input.countRight, input.countStart, input.countC,
                      input.countA,  input.tapped,    input.penX,      input.penY,       skipping};
        const bool open = view.Frame(k);
        input.tapped = k.tapped;
        return open;
    }
    HeadlessPlatform platform;
    Screen screen;
    GameTick tick;
    Graphics graphics;
    ArchiveSet archives{platform.Files(), "\\nowhere\\", 640};
    Settings settings;
    Backlog backlog{settings};
    std::array<std::string, 32> speakerNames;
    CountingVoice voice;
    uint32_t fatal = 0;
    int rowsDrawn = 0;
    // drawLine only counts its calls, one per text row, and every speaker's colour is white.
    BacklogView view{{platform, graphics, archives, settings, tick, backlog, speakerNames, voice, fatal,
                      [this](std::string_view, Surface&, int, uint32_t) { return ++rowsDrawn > 0; },
                      [](int32_t) { return 0xFFFFFFu; }}};
    struct {
        int32_t countUp = 0, countDown = 0, countLeft = 0, countRight = 0, countStart = 0, countC = 0, countA = 0,
                tapped = 0, penX = 0, penY = 0;
    } input;
    bool skipping = false;
};

TEST(BacklogView, BoxHeightsFollowNamesAndLines) {
    Rig rig;
    rig.Add(0, 1);                                   // 1 line: 50
    rig.Add(3, 2);                                   // name + 2 lines: 110
    rig.backlog.AddEntry(5, "", "half width only");  // no name, no text: 20
    EXPECT_EQ(rig.view.Lines(*rig.backlog.GetEntry(1)).size(), 3u);
    EXPECT_EQ(rig.view.Lines(*rig.backlog.GetEntry(0)).size(), 0u);
    rig.view.Open();
    EXPECT_EQ(rig.view.TotalHeight(), 50 + 110 + 20 - 4);
    const auto dump = rig.view.Dump();
    ASSERT_EQ(dump["boxes"].size(), 3u);
    // Boxes list from the newest. The zero-line box is 16 tall, so its top is 464.
    EXPECT_EQ(dump["boxes"][0]["top"], 480 - 16);  // the newest at the bottom
    EXPECT_EQ(dump["boxes"][1]["height"], 3 * 30 + 16);
    EXPECT_EQ(dump["boxes"][2]["height"], 46);  // one line
    // One row is drawn per line: 0 + 3 + 1.
    EXPECT_EQ(rig.rowsDrawn, 4);
}

TEST(BacklogView, NoScrollBarBelow480UpDoesNothingAndDownCloses) {
    Rig rig;
    // Six two-line boxes of 80 give 476, which is not above 480, so there is no bar. Up is ignored
    // and Down closes at once.
    for (int i = 0; i < 6; ++i) rig.Add(0, 2);  // 6 x 80 - 4 = 476
    rig.view.Open();
    EXPECT_EQ(rig.view.TotalHeight(), 476);
    EXPECT_FALSE(rig.view.HasScrollBar());
    EXPECT_EQ(rig.graphics.sprites.Get(96), nullptr);
    rig.input.countUp = 1;
    EXPECT_TRUE(rig.Step());
    EXPECT_EQ(rig.view.Offset(), 0);
    rig.input.countDown = 1;
    EXPECT_FALSE(rig.Step());
    EXPECT_EQ(rig.graphics.sprites.Get(64), nullptr);  // the dimming went with the view
}

TEST(BacklogView, DownFromAnOffsetScrollsToZeroBeforeClosing) {
    Rig rig;
    for (int i = 0; i < 5; ++i) rig.Add(0, 2);
    rig.Add(0, 5);  // 4 x... 5 x 80 + 170 - 4 = 566
    rig.Add(0, 1);  // + 50 = 616: scrolls by at most 136
    rig.view.Open();
    ASSERT_TRUE(rig.view.HasScrollBar());
    EXPECT_NE(rig.graphics.sprites.Get(96), nullptr);
    rig.input.countUp = 1;
    rig.Step();
    // Up adds 240, but Draw clamps the offset to 616 − 480 = 136. The first Down returns to 0, and
    // only the second closes.
    EXPECT_EQ(rig.view.Offset(), rig.view.TotalHeight() - 480);  // clamped below 240
    EXPECT_GT(rig.view.Offset(), 100);
    rig.input.countDown = 1;
    EXPECT_TRUE(rig.Step());
    EXPECT_EQ(rig.view.Offset(), 0);
    rig.input.countDown = 1;
    EXPECT_FALSE(rig.Step());
}

TEST(BacklogView, ATapReplaysTheBoxVoiceWhenVoicesPlay) {
    Rig rig;
    rig.settings.Set(Setting::VOICE_PLAY, 2);
    rig.settings.Set(Setting::VOICE_VOL, 50);
    rig.settings.Set(Setting::MASTER_VOL, 80);
    rig.Add(0, 1, "0007.mp3");
    rig.Add(0, 1);  // the newest, at the bottom, has no voice
    rig.view.Open();
    const auto tap = [&](int y) {
        rig.input.tapped = 1;
        rig.input.penX = 100;
        rig.input.penY = y;
        rig.Step();
    };
    // The newest box spans 434 to 480 and has no voice. A tap at 410 falls in the box above, 384
    // to 430, whose voice plays at 50 × 80 / 100 = 40.
    tap(470);
    EXPECT_TRUE(rig.voice.played.empty());
    tap(480 - 50 - 20);
    ASSERT_EQ(rig.voice.played.size(), 1u);
    EXPECT_EQ(rig.voice.played[0], (std::pair<std::string, int>{"0007.mp3", 40}));
    // VOICE_PLAY 1 is not above 1, so the same tap replays nothing.
    rig.settings.Set(Setting::VOICE_PLAY, 1);
    tap(480 - 50 - 20);
    EXPECT_EQ(rig.voice.played.size(), 1u);
}

TEST(BacklogView, TheTextSurfaceHoldsEveryLineOfTheDrawnBoxes) {
    Rig rig;
    // At offset 0 the tops are 284, 84 and −116. Bottom then falls below 0, so 18 rows are drawn
    // on a surface 480 high.
    for (int i = 0; i < 12; ++i) rig.Add(3, 5);  // 6 lines each, 196 high: three boxes reach in
    rig.view.Open();
    const auto dump = rig.view.Dump();
    EXPECT_GT(dump["textRows"].get<int>(), 0);
    const Surface* text = rig.graphics.pictures.Get(66);
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->height, 24 * dump["textRows"].get<int>());
    EXPECT_EQ(rig.rowsDrawn, dump["textRows"].get<int>());
    EXPECT_GT(rig.rowsDrawn, 12);
}

}  // namespace
}  // namespace vn
