// The SDL build in a real window, under Xvfb.
#include <gtest/gtest.h>

#include "engine/platform/headless/PlayerRun_test.h"
#include "host/Png.h"

namespace vn::test {
namespace {

constexpr const char* kSigmarion3 = VN_PLAYER_SIGMARION3;
constexpr const char* kPocketPc = VN_PLAYER_POCKETPC;

class PlayerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (RunCommand("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    }
    // A shell script run under its own X server.
    int UnderXvfb(const std::string& script) {
        std::ofstream(t / "run.sh") << "unset SDL_VIDEODRIVER WAYLAND_DISPLAY\n" << script << "\n";
        return RunCommand("xvfb-run -a -s '-screen 0 1280x1024x24' sh " + (t / "run.sh") + " 2>" + (t / "err.txt"));
    }
    TempFolder t;
};

TEST_F(PlayerWindow, TitlesAndSizesOfBothBuilds) {
    const struct {
        const char* player;
        const char* args;
        const char* title;
        int width, height;
        const char* says;  // on standard error, "" for nothing
    } cases[] = {
        {kSigmarion3, "--scale 2", "Varnek for sigmarion3", 640, 480, ""},
        {kSigmarion3, "--scale 1", "Varnek for sigmarion3", 320, 240, ""},
        {kPocketPc, "--scale 1", "Varnek", 640, 480, ""},
        {kPocketPc, "--scale 1 --portrait", "Varnek", 480, 640, ""},
        // 1280 × 1024 less the window's frame holds three times 320 × 240.
        {kSigmarion3, "--scale 16", "Varnek for sigmarion3", 960, 720,
         "player-sigmarion3: --scale 16 does not fit the display; using 3\n"},
        {kPocketPc, "--scale 5", "Varnek", 640, 480, "player-pocketpc: --scale 5 does not fit the display; using 1\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(UnderXvfb(std::string(c.player) + " " + c.args + " --root " + t.path.string() +
                            " --frames 10 --dump-state " + (t / "s.json")),
                  0)
            << ReadText(t / "err.txt");
        const auto dump = ReadDump(t / "s.json");
        EXPECT_EQ(At(dump, "/platform/title"), c.title);
        EXPECT_EQ(At(dump, "/platform/windowWidth"), c.width) << c.args;
        EXPECT_EQ(At(dump, "/platform/windowHeight"), c.height) << c.args;
        EXPECT_EQ(At(dump, "/platform/framesStarted"), 10);
        const std::string err = ReadText(t / "err.txt");
        EXPECT_EQ(err.find(*c.says == '\0' ? "--scale" : c.says) != std::string::npos, *c.says != '\0') << err;
    }
}

TEST_F(PlayerWindow, TheWindowShowsTheFrameAsTheHeadlessShot) {
    for (const char* player : {kSigmarion3, kPocketPc}) {
        ASSERT_EQ(RunCommand(std::string(player) + " --headless --test-pattern --root " + t.path.string() +
                             " --frames 3 --shot 2:" + (t / "headless.png")),
                  0);
        ASSERT_EQ(UnderXvfb(std::string(player) + " --test-pattern --scale 1 --root " + t.path.string() +
                            " --frames 6 --window-shot 3:" + (t / "window.png")),
                  0)
            << ReadText(t / "err.txt");
        const auto headless = ReadPngFile(t / "headless.png");
        const auto window = ReadPngFile(t / "window.png");
        ASSERT_TRUE(headless && window);
        EXPECT_EQ(window->width, headless->width);
        EXPECT_EQ(window->height, headless->height);
        EXPECT_TRUE(window->rgba == headless->rgba) << player;
    }
}

TEST_F(PlayerWindow, SecondStartRaisesTheFirstAndExitsZero) {
    // The first runs about five seconds of frames; the second starts meanwhile.
    const std::string first =
        std::string(kSigmarion3) + " --root " + t.path.string() + " --frames 300 --dump-state " + (t / "first.json");
    const std::string second =
        std::string(kSigmarion3) + " --root " + t.path.string() + " --frames 300 --dump-state " + (t / "second.json");
    ASSERT_EQ(UnderXvfb(first + " &\nsleep 1.5\n" + second + "\necho $? > " + (t / "rc.txt") + "\nwait\n"), 0)
        << ReadText(t / "err.txt");
    EXPECT_EQ(ReadText(t / "rc.txt"), "0\n");
    EXPECT_NE(ReadText(t / "err.txt").find("player-sigmarion3: already running; raised its window\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(t.path / "second.json"));  // it left before creating anything
    EXPECT_EQ(At(ReadDump(t / "first.json"), "/platform/raiseRequests"), 1);
}

// The window's scale and full-screen choice are kept for the next run in a
// file of their own beside varnek.cfg; the command line wins for its run,
// and a damaged file is said once and written anew.
TEST_F(PlayerWindow, ScaleAndFullScreenAreKeptForTheNextRun) {
    const std::string file = t / "player-sigmarion3.window";
    const auto run = [this](const std::string& args) {
        EXPECT_EQ(UnderXvfb(std::string(kSigmarion3) + " --root " + t.path.string() + " " + args +
                            " --frames 5 --dump-state " + (t / "s.json")),
                  0)
            << ReadText(t / "err.txt");
        return ReadDump(t / "s.json");
    };
    const struct {
        const char* args;
        const char* fileBefore;  // nullptr: as the last run left it
        int scale;
        bool fullscreen;
        const char* says;  // on standard error, "" for nothing
    } cases[] = {
        {"--scale 2", "", 2, false, ""},
        {"", nullptr, 2, false, ""},  // the last run's scale
        {"--fullscreen", nullptr, 2, true, ""},
        {"", nullptr, 2, true, ""},                                       // still full screen
        {"", "scale=1\nfullscreen=0\n", 1, false, ""},                    // as a user wrote it
        {"--scale 2", "scale=1\n", 2, false, ""},                         // the command line wins
        {"", "scale=9\n", 3, false, ""},                                  // no longer fits: smaller
        {"", "scale=zwei\nfullscreen=1\n", 3, true, "line 1: scale is"},  // the largest that fits
    };
    for (const auto& c : cases) {
        if (c.fileBefore != nullptr) std::ofstream(file) << c.fileBefore;
        const auto dump = run(c.args);
        EXPECT_EQ(At(dump, "/platform/scale"), c.scale) << c.args << " " << (c.fileBefore ? c.fileBefore : "");
        EXPECT_EQ(At(dump, "/platform/fullscreen"), c.fullscreen) << c.args;
        const std::string err = ReadText(t / "err.txt");
        EXPECT_EQ(err.find(*c.says == '\0' ? "player-sigmarion3.window" : c.says) != std::string::npos, *c.says != '\0')
            << err;
        // What the next run reads back: this run's window.
        const std::string kept = ReadText(file);
        EXPECT_NE(kept.find("scale=" + std::to_string(c.scale) + "\n"), std::string::npos) << kept;
        EXPECT_NE(kept.find(std::string("fullscreen=") + (c.fullscreen ? "1" : "0") + "\n"), std::string::npos) << kept;
    }
    // The headless driver has no window and leaves the file alone.
    const std::string before = ReadText(file);
    ASSERT_EQ(RunCommand(std::string(kSigmarion3) + " --headless --scale 1 --root " + t.path.string() + " --frames 2"),
              0);
    EXPECT_EQ(ReadText(file), before);
}

}  // namespace
}  // namespace vn::test
