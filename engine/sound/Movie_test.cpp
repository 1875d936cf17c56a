// Movies made in the test, played on the headless driver's frame buffer and
// clocked device.
#include "engine/sound/Movie.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/sound/MovieRig_test.h"
#include "formats/io/RecordFields.h"

namespace vn {
namespace {

using namespace test;
using MovieTest = MovieRig;

// frames stand-in frames of one value: 100 sample frames (4.5 ms) each.
Bytes Track(int frames, int16_t value) {
    Bytes out;
    for (int i = 0; i < frames; ++i) {
        const Bytes f = Sound({value});
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

TEST_F(MovieTest, WithoutASoundTrackTheTickKeepsTime) {
    MakeMovie("quiet.jmv", 6, 10);
    ASSERT_EQ(movie.Open(JmvFolder(), "movies/quiet.avi", 100, false, false), 1) << movie.LastError();
    EXPECT_EQ(ShownFrame(), 0);
    const nlohmann::json start = movie.Dump();
    EXPECT_EQ(start["hasSound"], false);
    EXPECT_EQ(start["frameCount"], 6);
    EXPECT_EQ(start["name"], "quiet.avi");
    for (const int frame : {0, 1, 2, 3, 4, 5}) {
        PlayOut(frame * 100 + 50);
        EXPECT_EQ(ShownFrame(), frame) << "at " << platform.Tick();
        EXPECT_EQ(movie.Dump()["frame"], frame);
    }
    // Due 6 of 6 frames: over.
    EXPECT_EQ(PlayOut(), 600u);
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.Dump()["ending"], "end");
    EXPECT_EQ(movie.Dump()["skipped"], 0);
    EXPECT_EQ(movie.Dump()["drawn"], 6);
}

TEST_F(MovieTest, FramesDueWhileAnotherWasDrawnAreSkipped) {
    MakeMovie("fast.jmv", 20, 100);
    ASSERT_EQ(movie.Open(JmvFolder(), "fast", 100, false, false), 1);
    platform.Sleep(55);  // a slow frame: 1 to 4 never drawn
    movie.Update();
    EXPECT_EQ(ShownFrame(), 5);
    EXPECT_EQ(movie.Dump()["skipped"], 4);
    PlayOut();
    EXPECT_EQ(movie.Dump()["drawn"].get<int>() + movie.Dump()["skipped"].get<int>(), 20);
}

TEST_F(MovieTest, TheSoundTrackSetsTheClockAndEndingFirstEndsTheMovie) {
    MakeMovie("talk.jmv", 25, 10);           // 2.5 s of pictures
    Write("jmv/talk.mp3", Track(60, 1000));  // 6,000 sample frames, 272 ms
    ASSERT_EQ(movie.Open(JmvFolder(), "talk", 70, false, false), 1);
    EXPECT_EQ(movie.Dump()["hasSound"], true);
    const nlohmann::json channel = mixer.Dump()["channels"][0];
    EXPECT_EQ(channel["channel"], 0);
    EXPECT_EQ(channel["name"], "talk.mp3");
    EXPECT_EQ(channel["volume"], 70);
    EXPECT_EQ(channel["loop"], false);
    // The position moves a device buffer (139 ms) at a time: frame 1 is
    // due only once the first buffer after the sound's first mix played.
    PlayOut(130);
    EXPECT_EQ(ShownFrame(), 0);
    const uint32_t end = PlayOut();
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_LT(end, 1000u);
    EXPECT_LT(movie.Dump()["frame"].get<int>(), 10);
    EXPECT_TRUE(mixer.Dump()["channels"].empty()) << "channel 0 stopped with the movie";
}

TEST_F(MovieTest, NoFramesShowBlackUntilTheClockReachesFrameOne) {
    const DisplayProperties p = platform.GetDisplayProperties();
    const MovieTarget white{platform.BeginDraw(), p.xPitch, p.yPitch, 320, 240};
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) white.Put(x, y, 0xFFFF);
    }
    platform.EndDraw();
    MakeMovie("none.jmv", 0, 4);
    ASSERT_EQ(movie.Open(JmvFolder(), "none", 100, false, false), 1);
    EXPECT_EQ(ShownFrame(), -1);
    EXPECT_EQ(platform.Display().LogicalPixel(0, 0), 0);
    EXPECT_EQ(platform.Display().LogicalPixel(319, 239), 0);
    EXPECT_EQ(PlayOut(), 250u);
}

TEST_F(MovieTest, StopEndsItAtOnceAndSilencesChannelZero) {
    MakeMovie("long.jmv", 10, 2);
    Write("jmv/long.mp3", Track(400, 7));
    ASSERT_EQ(movie.Open(JmvFolder(), "long", 100, true, false), 1);
    PlayOut(300);
    EXPECT_EQ(movie.Stop(), 1);
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.Dump()["ending"], "stop");
    EXPECT_TRUE(mixer.Dump()["channels"].empty());
    EXPECT_EQ(movie.Stop(), 0);
    EXPECT_EQ(movie.Update(), 0);
}

// What cannot be played is refused at the start, before anything is drawn.
TEST_F(MovieTest, UnplayableFilesAreRefused) {
    MakeMovie("ok.jmv", 2, 10);
    std::vector<uint8_t> big = *JmvWriter::Build(64, 48, 10, {SolidFrame(64, 48, 3)}, nullptr);
    const uint32_t size = GetU32(&big[48 + 4]);
    PutU32(&big[48 + 4], 65537);  // one byte past a read buffer, the file long enough
    big.resize(big.size() + 65537 - size, 0);
    Write("jmv/big.jmv", big);
    std::vector<uint8_t> huge = *JmvWriter::Build(64, 48, 10, {}, nullptr);
    PutU32(&huge[20], 5000);
    Write("jmv/huge.jmv", huge);
    Write("jmv/short.jmv", std::vector<uint8_t>(30, 0));
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"missing", "no such file"},
        {"big", "larger than the read buffer"},
        {"huge", "5000 x 48"},
        {"short", "48-byte header"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movie.Open(JmvFolder(), c.name, 100, false, false), 0) << c.name;
        EXPECT_NE(movie.LastError().find(c.says), std::string::npos) << c.name << ": " << movie.LastError();
        EXPECT_FALSE(movie.IsPlaying());
    }
    EXPECT_EQ(movie.Open(JmvFolder(), "ok", 100, false, false), 1);
}

// Frames are read two at a time, ahead of the game, and a jump (forward
// or back) reads from the frame asked for.
TEST_F(MovieTest, TheReaderReadsAheadTwoFramesAtATime) {
    MakeMovie("nine.jmv", 9, 10);
    MovieReader reader(platform.Files());
    ASSERT_TRUE(reader.Open(platform.ProgramFolder() + "jmv\\nine.jmv", nullptr));
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 9; ++i) frames.push_back(SolidFrame(64, 48, i));
    const auto check = [&](uint32_t i) {
        const auto bytes = reader.GetFrame(i);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), frames[i].begin(), frames[i].end())) << i;
    };
    for (uint32_t i = 0; i < 9; ++i) check(i);
    EXPECT_EQ(reader.Reads(), 5u);
    for (const uint32_t i : {3u, 8u, 0u, 1u, 2u}) check(i);
    EXPECT_TRUE(reader.GetFrame(9).empty());
}

}  // namespace
}  // namespace vn
