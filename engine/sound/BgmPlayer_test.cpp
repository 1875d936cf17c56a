// The music player and the volume model over the stand-in decoder.
#include "engine/sound/BgmPlayer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/sound/FakeMp3_test.h"

namespace vn {
namespace {

using namespace test;

// 100 frames whose samples count up, so a restart shows.
Bytes Rising() {
    Bytes out;
    // Each element is one frame of a single value, so bgm01 decodes to 100 frames valued 1 through
    // 100.
    for (int16_t v = 1; v <= 100; ++v) {
        const Bytes f = Sound({v});
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

class BgmPlayerTest : public ::testing::Test, public MixerRig {
protected:
    BgmPlayerTest() {
        // Keys use backslashes, matching a folder that ends in one plus the file name.
        files.memory.Bytes("bgm\\bgm01.mp3") = Rising();
        files.memory.Bytes("bgm\\bgm02.mp3") = Sound({-5});
    }
    nlohmann::json Channel0() {
        const nlohmann::json channels = mixer.Dump()["channels"];
        return channels.empty() || channels[0]["channel"] != 0 ? nlohmann::json() : channels[0];
    }
    // The tick reads the rig's clock now, so RequestTick shows whatever the test set before Play.
    BgmPlayer bgm{mixer, [this] { return now; }};
};

TEST_F(BgmPlayerTest, MusicOffRemembersTheTrackWithoutPlayingIt) {
    bgm.SetMode(1);
    now = 5000;
    bgm.Play("bgm\\", "bgm01.mp3", 80, 0, true);
    EXPECT_TRUE(Channel0().is_null());
    EXPECT_EQ(bgm.CurrentName(), "bgm01.mp3");
    EXPECT_EQ(bgm.CurrentFolder(), "bgm\\");
    EXPECT_TRUE(bgm.Playing());
    // Taken from now at the moment of Play, because the mode was 1.
    EXPECT_EQ(bgm.RequestTick(), 5000u);
    bgm.SetMode(2);
    // Switching from 1 to 2 starts nothing.
    EXPECT_TRUE(Channel0().is_null()) << "the mode alone starts nothing";
}

TEST_F(BgmPlayerTest, SwitchingOffStopsChannelZeroAndKeepsTheName) {
    bgm.SetMode(2);
    bgm.Play("bgm\\", "bgm02.mp3", 100, 0, true);
    // Cycle plays the first queued buffer, whose samples carry bgm02's only value, -5.
    EXPECT_EQ(Cycle()[0], -5);
    bgm.SetMode(1);
    EXPECT_TRUE(Channel0().is_null());
    EXPECT_EQ(bgm.CurrentName(), "bgm02.mp3");
}

TEST_F(BgmPlayerTest, StopAndFadeOutForgetTheTrack) {
    // Both ways of ending run on the same player. The second pass starts from the player the first
    // pass left stopped.
    for (const bool fade : {false, true}) {
        bgm.SetMode(2);
        bgm.Play("bgm\\", "bgm02.mp3", 100, 0, true);
        ASSERT_FALSE(Channel0().is_null());
        if (fade) {
            bgm.FadeOut(300);
            EXPECT_EQ(Channel0()["fade"], "out");
            Cycle();
            Cycle();
            // Each Cycle adds 139 ms to the clock, so three make 417 ms, past the 300 ms fade.
            Cycle();  // past 300 ms: freed in that completion
        } else {
            bgm.Stop();
        }
        EXPECT_TRUE(Channel0().is_null()) << fade;
        EXPECT_EQ(bgm.CurrentName(), "") << fade;
        EXPECT_FALSE(bgm.Playing()) << fade;
    }
}

TEST(Mp3NameTest, TheExtensionBecomesMp3) {
    EXPECT_EQ(Mp3Name("bgm01.wav"), "bgm01.mp3");
    EXPECT_EQ(Mp3Name("bgm01"), "bgm01.mp3");
    // Only the last dot counts.
    EXPECT_EQ(Mp3Name("a.b.ogg"), "a.b.mp3");
}

}  // namespace
}  // namespace vn
