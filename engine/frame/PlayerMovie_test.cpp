// The opening movie of the sample game, which the title plays at start-up,
// through the headless players: frames counted on the virtual clock while
// it plays, the presented picture and the recorded sound pinned beside this
// test, a tap ending it; --movie for a movie of one's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/platform/headless/PlayerRun_test.h"
#include "host/Png.h"

namespace vn::test {
namespace {

std::string Pinned(const std::string& name) { return PinnedHash(VN_MOVIE_PIN, name); }

struct Build {
    const char* name;
    const char* player;
    const char* data;  // the sample data converted for its screen
};
constexpr Build kBuilds[] = {{"sigmarion3", VN_PLAYER_SIGMARION3, "320x240"},
                             {"pocketpc", VN_PLAYER_POCKETPC, "640x480"}};

class PlayerMovieTest : public ::testing::Test {
protected:
    // A root holding the overlay and the converted movie folder.
    std::string Root(const Build& b, const std::string& name) {
        const char* sample = std::getenv("VN_SAMPLE_DATA");
        if (sample == nullptr) return "";
        const auto root = t.path / name;
        std::filesystem::create_directories(root / "data");
        std::filesystem::copy(std::filesystem::path(sample) / b.data / "data" / "jmv", root / "data" / "jmv");
        std::filesystem::copy_file(VN_OPALINE, root / "Opaline.ovl");
        return root.string();
    }
    TempFolder t;
};

// The title's first frame starts the movie; 59 steps of 16 ms later its
// fifth frame or so is on the screen, its sound on channel 0 and in the
// recording; the same bytes in a second run.
TEST_F(PlayerMovieTest, TheMoviePlaysAtStartUpPinnedPictureAndSound) {
    for (const Build& b : kBuilds) {
        std::string outputs[2];
        for (int run = 0; run < 2; ++run) {
            const std::string root = Root(b, std::string(b.name) + std::to_string(run));
            ASSERT_FALSE(root.empty()) << "VN_SAMPLE_DATA is not set";
            ASSERT_EQ(RunCommand(std::string(b.player) + " --headless --root " + root + " --frames 90 --shot 60:" +
                                 root + "/s.png --dump-at 60:" + root + "/d.json --audio-out " + root + "/a.wav"),
                      0);
            outputs[run] = ReadText(root + "/s.png") + ReadText(root + "/a.wav");
            if (run == 1) continue;
            const auto dump = ReadDump(root + "/d.json");
            EXPECT_EQ(At(dump, "/frame"), 60);
            EXPECT_EQ(At(dump, "/titleStep"), 1);  // the title waits for the movie's end
            EXPECT_EQ(At(dump, "/sound/movie/playing"), true);
            EXPECT_EQ(At(dump, "/sound/movie/hasSound"), true);
            EXPECT_EQ(At(dump, "/sound/movie/frameCount"), 96);
            EXPECT_GT(At(dump, "/sound/movie/frame").get<int>(), 3);
            EXPECT_EQ(At(dump, "/sound/channels/0/name"), "Opening.mp3");
            EXPECT_EQ(At(dump, "/sound/channels/0/playing"), true);
            EXPECT_EQ(At(dump, "/platform/framesStarted"), 60);
            const auto image = ReadPngFile(root + "/s.png");
            ASSERT_TRUE(image);
            EXPECT_EQ(Hex(Fnv1a(std::string(image->rgba.begin(), image->rgba.end()))), Pinned(b.name))
                << b.name << " shot, pinned in " << VN_MOVIE_PIN;
            const std::string wav = ReadText(root + "/a.wav");
            EXPECT_EQ(Hex(Fnv1a(wav)), Pinned(std::string(b.name) + "-wav"))
                << b.name << " sound, pinned in " << VN_MOVIE_PIN;
            // The sound track is in the recording: loud samples after the
            // buffers queued before it.
            int16_t loudest = 0;
            for (size_t i = 44; i + 1 < wav.size(); i += 2) {
                const auto s = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | wav[i + 1] << 8);
                loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(s)));
            }
            EXPECT_GT(loudest, 4000) << b.name;
        }
        EXPECT_EQ(outputs[0], outputs[1]) << b.name;
    }
}

// A tap ends the movie at once: channel 0 silent, the title goes on.
TEST_F(PlayerMovieTest, ATapSkipsTheMovie) {
    const Build& b = kBuilds[0];
    const std::string root = Root(b, "tap");
    ASSERT_FALSE(root.empty()) << "VN_SAMPLE_DATA is not set";
    std::ofstream(root + "/events.txt") << "20 tap 100 100\n";
    ASSERT_EQ(RunCommand(std::string(b.player) + " --headless --root " + root + " --events " + root +
                         "/events.txt --frames 30 --dump-at 20:" + root + "/a.json --dump-at 22:" + root + "/b.json"),
              0);
    const auto before = ReadDump(root + "/a.json"), after = ReadDump(root + "/b.json");
    EXPECT_EQ(At(before, "/sound/movie/playing"), true);
    EXPECT_EQ(At(after, "/sound/movie/playing"), false);
    EXPECT_EQ(At(after, "/sound/movie/ending"), "stop");
    EXPECT_EQ(At(after, "/sound/channels"), nlohmann::json::array());
    EXPECT_EQ(At(after, "/gameMode"), 0);
    EXPECT_EQ(At(after, "/titleStep"), 2);  // the intro set up (no music in this root)
}

// The whole opening to its end by the sound track, the title's intro after
// it; --movie with a movie that is not there: one line, and the run fails
// after the title ran.
TEST_F(PlayerMovieTest, TheMovieEndsWithItsSoundAndAMissingOneIsAnError) {
    const Build& b = kBuilds[0];
    const std::string root = Root(b, "end");
    ASSERT_FALSE(root.empty()) << "VN_SAMPLE_DATA is not set";
    ASSERT_EQ(RunCommand(std::string(b.player) + " --headless --root " + root + " --frames 600 " + "--dump-state " +
                         root + "/end.json"),
              0);
    const auto end = ReadDump(root + "/end.json");
    EXPECT_EQ(At(end, "/sound/movie/playing"), false);
    EXPECT_EQ(At(end, "/sound/movie/ending"), "end");
    EXPECT_GT(At(end, "/sound/movie/frame").get<int>(), 85);
    EXPECT_EQ(At(end, "/titleStep"), 2);
    EXPECT_EQ(RunCommand(std::string(b.player) + " --headless --root " + root + " --movie Nothing --frames 3 2>" +
                         root + "/err.txt"),
              1);
    const std::string err = ReadText(root + "/err.txt");
    EXPECT_EQ(err.rfind("player-sigmarion3: --movie Nothing: no such file", 0), 0u) << err;
}

}  // namespace
}  // namespace vn::test
