// The volume model and the music requests over the mixer, with a movie
// taking channel 0 for its sound.
#include "engine/sound/SoundVolumes.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/sound/MovieRig_test.h"

namespace vn {
namespace {

using namespace test;

// 200 frames of stand-in sound: 900 ms.
Bytes Long(int16_t value) {
    // Each frame from Sound holds the one sample value, and the 200 frames are joined back to back
    // into a single buffer.
    Bytes out;
    for (int i = 0; i < 200; ++i) {
        const Bytes f = Sound({value});
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

class SoundVolumesTest : public MovieRig {
protected:
    SoundVolumesTest() {
        // Only .mp3 files exist here. Requests for bgm01.wav or a bare bgm01 reach them because
        // PlayBgm makes the extension .mp3.
        std::filesystem::create_directories(dir / "bgm");
        std::filesystem::create_directories(dir / "se");
        Write("bgm/bgm01.mp3", Long(1000));
        Write("bgm/bgm02.mp3", Long(2000));
        Write("se/a.mp3", Long(3000));
    }
    // The channels' levels by slot.
    std::map<int, int> Levels() {
        std::map<int, int> out;
        const nlohmann::json dump = mixer.Dump();
        for (const auto& c : dump["channels"]) out[c["channel"].get<int>()] = c["volume"].get<int>();
        return out;
    }
    // Reads the first listed channel, which is the music's in the tests that use this.
    int PositionMs() { return mixer.Dump()["channels"][0]["positionMs"].get<int>(); }
    void Wait(uint32_t ms) {
        for (uint32_t i = 0; i < ms; ++i) platform.Sleep(1);
    }

    Settings settings;
    BgmPlayer bgm{mixer, [this] { return platform.Tick(); }};
    SoundVolumes volumes{settings, mixer, bgm, movie, platform.ProgramFolder() + "bgm\\"};
};

TEST_F(SoundVolumesTest, MasterFiftyAndMusicFortyGiveTwenty) {
    settings.Set(Setting::MASTER_VOL, 50);
    // Mode 2 switches the music on, so PlayBgm starts channel 0.
    bgm.SetMode(2);
    volumes.PlayBgm("bgm01.wav", true, 0);
    EXPECT_EQ(Levels()[0], 50);
    // Music 40 under master 50 gives 50 × 40 / 100 = 20, and re-applying master 50 keeps it there.
    settings.Set(Setting::MUSIC_VOL, 40);
    volumes.ApplyVolume(SoundVolumes::Music, 40);
    EXPECT_EQ(Levels()[0], 20);
    settings.Set(Setting::MASTER_VOL, 50);
    volumes.ApplyVolume(SoundVolumes::Master, 50);
    EXPECT_EQ(Levels()[0], 20);
    EXPECT_EQ(volumes.Level(Setting::MUSIC_VOL), 20);
}

TEST_F(SoundVolumesTest, EachCategoryRelevelsItsChannels) {
    settings.Set(Setting::VOICE_VOL, 60);
    settings.Set(Setting::SE_VOL, 30);
    settings.Set(Setting::MOV_VOL, 70);
    bgm.SetMode(2);
    volumes.PlayBgm("bgm01", true, 0);
    const std::string se = platform.ProgramFolder() + "se\\";
    for (int c : {2, 4, 5, 6, 7, 8, 10}) ASSERT_EQ(mixer.Start(c, "a.mp3", se, 100, 0, true, true, false), 1);
    // Master 50 is only passed to ApplyVolume here. Voice 60 gives 30 on channels 2 and 10,
    // effects 30 give 15 on channels 4 to 7, and channel 8 keeps the 100 it started with.
    volumes.ApplyVolume(SoundVolumes::Master, 50);
    EXPECT_EQ(Levels(), (std::map<int, int>{{0, 50}, {2, 30}, {4, 15}, {5, 15}, {6, 15}, {7, 15}, {8, 100}, {10, 30}}));
    volumes.ApplyVolume(SoundVolumes::MovieSound, 10);  // no movie: channel 0 is the music's
    // The voice and effect levels after this come out at their own values, 20 and 40, and channel
    // 0 is not re-levelled by them.
    volumes.ApplyVolume(SoundVolumes::Voice, 20);
    volumes.ApplyVolume(SoundVolumes::Effect, 40);
    EXPECT_EQ(Levels(), (std::map<int, int>{{0, 50}, {2, 20}, {4, 40}, {5, 40}, {6, 40}, {7, 40}, {8, 100}, {10, 20}}));

    MakeMovie("m.jmv", 20, 10);
    // Opened before m.mp3 exists, the movie leaves channel 0 with the music at 50.
    ASSERT_EQ(movie.Open(JmvFolder(), "m", 70, false, false), 1);
    volumes.ApplyVolume(SoundVolumes::Music, 10);  // while a movie plays, music levels wait
    EXPECT_EQ(Levels()[0], 50);
    Write("jmv/m.mp3", Long(5));
    ASSERT_EQ(movie.Open(JmvFolder(), "m", 70, false, false), 1);
    volumes.ApplyVolume(SoundVolumes::Music, 10);
    // Channel 0 now carries the movie's sound, so the music setting is ignored and the level is
    // MOV_VOL 70. Master 50 then gives 70 × 50 / 100 = 35.
    EXPECT_EQ(Levels()[0], 70);
    volumes.ApplyVolume(SoundVolumes::Master, 50);
    EXPECT_EQ(Levels()[0], 35);
    volumes.ApplyVolume(SoundVolumes::MovieSound, 40);
    EXPECT_EQ(Levels()[0], 40);
}

TEST_F(SoundVolumesTest, TheSameMusicIsNotRestarted) {
    bgm.SetMode(2);
    volumes.PlayBgm("bgm01.wav", true, 0);
    Wait(600);
    const int position = PositionMs();
    ASSERT_GT(position, 0);
    // A different case and a missing extension both name the current track, so its position keeps
    // running. Another name restarts at 0.
    volumes.PlayBgm("BGM01.WAV", true, 0);
    volumes.PlayBgm("bgm01", true, 0);
    EXPECT_GE(PositionMs(), position);
    volumes.PlayBgm("bgm02", true, 0);
    EXPECT_EQ(PositionMs(), 0);
    EXPECT_EQ(mixer.Dump()["channels"][0]["name"], "bgm02.mp3");
}

TEST_F(SoundVolumesTest, MusicOffRemembersTheTrackAndSwitchingOnPlaysItFromTheStart) {
    bgm.SetMode(2);
    volumes.PlayBgm("bgm02", true, 0);
    Wait(600);
    ASSERT_GT(PositionMs(), 0);
    // With the music off no channel plays, yet PlayBgm still records the track that switching on
    // will start.
    volumes.SetMusicMode(1);
    EXPECT_TRUE(mixer.Dump()["channels"].empty());
    volumes.PlayBgm("bgm01", true, 0);
    EXPECT_TRUE(mixer.Dump()["channels"].empty());
    EXPECT_EQ(bgm.CurrentName(), "bgm01.mp3");
    volumes.SetMusicMode(2);
    const nlohmann::json c = mixer.Dump()["channels"][0];
    EXPECT_EQ(c["name"], "bgm01.mp3");
    EXPECT_EQ(c["positionMs"], 0);
    EXPECT_EQ(c["loop"], true);
    EXPECT_EQ(c["fade"], "none");
}

// The device's own level is left alone at 0 and at the default 65,535.
TEST_F(SoundVolumesTest, DeviceVolumeOnlyBetweenOneAnd65534) {
    auto& device = static_cast<HeadlessWaveOut&>(*platform.WaveOutDevice());
    for (const auto& [setting, expected] :
         {std::pair{65535, 0xFFFFu}, std::pair{0, 0xFFFFu}, std::pair{1, 1u}, std::pair{65534, 65534u}}) {
        // The device is reset before each case, so a setting that is left unapplied reads back as
        // 0xFFFF.
        device.SetVolume(0xFFFF);
        settings.Set(Setting::DEVICE_VOL, setting);
        volumes.ApplyDeviceVolume();
        EXPECT_EQ(device.Volume(), expected) << setting;
    }
}

}  // namespace
}  // namespace vn
