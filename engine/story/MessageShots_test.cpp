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

}  // namespace
}  // namespace vn::test
