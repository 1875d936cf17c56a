// A message over the sample game's background and window, composed and
// drawn as a frame does, at every antialiasing mode with and without the
// shadow, on both screens, with the six marks of Mark.rbp among the text.
// Each back buffer is pinned by its FNV-1a 64 hash in the list beside this
// file (VN_MESSAGE_PINS); set VN_SHOT_DIR to a folder to get the PNGs.
// VN_SAMPLE_DATA names the converted trees (the sample_data fixture). The
// glyphs come from IPAGothic (fonts-ipafont-gothic in packages.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/story/MessageStage_test.h"

namespace vn::test {
namespace {

// 「湊は門の前で、￥＄＃＊；’と書かれた札を見つけた。」ふしぎな記号だ……
const std::string kText =
    "\x81\x75\x96\xa9\x82\xcd\x96\xe5\x82\xcc\x91\x4f\x82\xc5\x81\x41\x81\x8f\x81\x90\x81\x94\x81\x96\x81"
    "\x47\x81\x66\x82\xc6\x8f\x91\x82\xa9\x82\xea\x82\xbd\x8e\x44\x82\xf0\x8c\xa9\x82\xc2\x82\xaf\x82\xbd"
    "\x81\x42\x81\x76\x82\xd3\x82\xb5\x82\xac\x82\xc8\x8b\x4c\x8d\x86\x82\xbe\x81\x63\x81\x63";

std::map<std::string, std::string> ReadPins() {
    std::map<std::string, std::string> pins;
    std::ifstream in(VN_MESSAGE_PINS);
    std::string name, hash;
    while (in >> name >> hash) pins[name] = hash;
    return pins;
}

std::string Hex(uint64_t h) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

TEST(MessageShots, EveryModeWithAndWithoutShadowOnBothScreens) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "VN_SAMPLE_DATA is not set";
    const std::map<std::string, std::string> pins = ReadPins();
    for (const auto& [w, h] : {std::pair{320, 240}, {640, 480}}) {
        for (int mode = 0; mode < 4; ++mode) {
            for (int shadow = 0; shadow < 2; ++shadow) {
                const std::string size = std::to_string(w) + "x" + std::to_string(h);
                const std::string name = "message-" + size + "-aa" + std::to_string(mode) + (shadow ? "-shadow" : "");
                MessageStage stage(w, h, std::string(data) + "/" + size);
                stage.settings.Set(Setting::TRANS_MODE, mode);
                stage.settings.Set(Setting::MESSAGE_SADOW, shadow);
                stage.settings.Set(Setting::MESSAGE_SPEED, 0);
                stage.settings.messageColors[0] = 0xC0E0FF;  // the speaker's colour: a warm white
                ASSERT_TRUE(stage.graphics.pictures.Load(1, stage.archives, "bg", "bg02_grove", 0, stage.fatal));
                stage.graphics.sprites.Show(10, 1, 0, 0, 640, 480, 0, 0, 0, 0, 100, stage.fatal);
                stage.StartMessage(kText, -1, 100, 1);
                stage.window.BeginClickWait(stage.message);
                ASSERT_TRUE(stage.window.Dump(stage.platform)["marksLoaded"]);
                ASSERT_NE(stage.graphics.sprites.Get(MessageWindow::kWindowSprite), nullptr);
                stage.Compose();
                ASSERT_EQ(stage.fatal, 0u);
                ShootBackBuffer(stage.screen, name);
                const std::string got = Hex(Fnv1a64(stage.screen.backBuffer));
                const auto pin = pins.find(name);
                EXPECT_TRUE(pin != pins.end() && pin->second == got)
                    << "pinned in " << VN_MESSAGE_PINS << ": " << name << " " << got;
            }
        }
    }
}

TEST(MessageWindowPictures, EachTypeBuildsItsWindowAndTheMascotShowsOnlyWithTypeZero) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "VN_SAMPLE_DATA is not set";
    MessageStage stage(640, 480, std::string(data) + "/640x480");
    SpriteTable& sprites = stage.graphics.sprites;
    // A mascot as the eye catch's part would put it.
    ASSERT_NE(sprites.Show(MessageWindow::kMascotSprite, 1, 0, 0, 10, 10, 604, 340, 0, 0, 3, stage.fatal), nullptr);
    stage.window.SetWindowType(1, stage.flags);
    EXPECT_EQ(sprites.Get(MessageWindow::kWindowSprite), nullptr);  // not built before the window exists
    stage.window.ShowWindow(true, stage.flags);
    EXPECT_TRUE(stage.flags.created);
    const struct {
        int type;
        int top, height;  // logical pixels; -1: no window picture
        bool mascot;
    } cases[] = {{1, 369, 111, false}, {0, 324, 156, true}, {2, 369, 111, false}, {3, -1, 0, false}};
    for (const auto& c : cases) {
        stage.window.SetWindowType(c.type, stage.flags);
        EXPECT_EQ(stage.flags.type, c.type);
        const Sprite* w = sprites.Get(MessageWindow::kWindowSprite);
        if (c.top < 0) {
            EXPECT_EQ(w, nullptr) << c.type;
        } else {
            ASSERT_NE(w, nullptr) << c.type;
            EXPECT_EQ(w->ScreenRect(), (Rect{0, c.top, 640, c.top + c.height})) << c.type;
            EXPECT_EQ(w->item.flags, DrawItem::kLevelFree);
            EXPECT_EQ(w->priority, 4);
            EXPECT_EQ(w->visible, 1);
        }
        EXPECT_EQ(sprites.Get(MessageWindow::kMascotSprite)->visible, c.mascot ? 1 : 0) << c.type;
    }
    stage.window.ShowWindow(false, stage.flags);
    stage.window.SetWindowType(0, stage.flags);
    EXPECT_EQ(sprites.Get(MessageWindow::kWindowSprite)->visible, 0);  // rebuilt hidden
    EXPECT_EQ(sprites.Get(MessageWindow::kMascotSprite)->visible, 0);
}

TEST(MessageWindowPictures, StringsForTheBacklogCarryColourAndCoverage) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "VN_SAMPLE_DATA is not set";
    MessageStage stage(320, 240, std::string(data) + "/320x240");
    stage.window.ShowWindow(true, stage.flags);  // the marks come with the window
    Surface s;
    ASSERT_TRUE(s.Allocate(320, 24, 320, 240));
    // "あA＄": a full cell, half a cell, a mark; size 24 is 12 pixels here.
    ASSERT_TRUE(
        stage.window.DrawStringToSurface("\x82\xa0"
                                         "A"
                                         "\x81\x90",
                                         s, 0, 0, 24, 0x00102030));
    auto covered = [&](int left, int right) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = left; x < right; ++x) {
                const uint8_t* p = &s.pixels[(static_cast<size_t>(y) * 320 + x) * 4];
                if (p[3] == 0) continue;
                ++n;
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0x10, 0x20, 0x30}));
            }
        return n;
    };
    EXPECT_GT(covered(0, 12), 10);   // あ
    EXPECT_GT(covered(12, 18), 3);   // A, half a cell on
    EXPECT_GT(covered(18, 28), 3);   // ＄ from Mark.rbp
    EXPECT_EQ(covered(28, 320), 0);  // nothing beyond
}

}  // namespace
}  // namespace vn::test
