// Where a player keeps its files, and what F12 writes there.
#include <gtest/gtest.h>

#include "engine/platform/headless/PlayerRun_test.h"
#include "host/Png.h"

namespace vn::test {
namespace {

constexpr const char* kSigmarion3 = VN_PLAYER_SIGMARION3;
constexpr const char* kPocketPc = VN_PLAYER_POCKETPC;

// A copy of the player in t/bin, run with the environment given; the root it
// chose is where "varnek.cfg" appears at exit.
TEST(PlayerRoot, TheCommandLineElseDataBesideThePlayerElseThePerUserFolder) {
    const struct {
        const char* what;
        const char* dataBeside;  // a folder made beside the player, "" for none
        const char* args;
        const char* environment;
        const char* root;  // relative to the test's folder
    } cases[] = {
        {"--root wins over data beside the player", "data", "--root given", "XDG_DATA_HOME=XDG", "given"},
        {"data beside the player", "data", "", "XDG_DATA_HOME=XDG", "bin"},
        {"a tree copied from a handheld spells it DATA", "DATA", "", "XDG_DATA_HOME=XDG", "bin"},
        {"no data beside: XDG_DATA_HOME", "", "", "XDG_DATA_HOME=XDG", "xdg/varnek"},
        {"a relative XDG_DATA_HOME is not used", "", "", "XDG_DATA_HOME=xdg", "home/.local/share/varnek"},
        {"XDG_DATA_HOME unset", "", "", "", "home/.local/share/varnek"},
    };
    for (const auto& c : cases) {
        TempFolder t;
        for (const char* folder : {"bin", "given", "home"}) std::filesystem::create_directories(t / folder);
        if (*c.dataBeside != '\0') std::filesystem::create_directories(t / "bin" + "/" + c.dataBeside);
        const std::string copy = t / "bin/player-sigmarion3";
        std::filesystem::copy_file(kSigmarion3, copy);
        std::string environment = c.environment;
        // "=XDG" stands for the test's own absolute folder.
        if (environment.ends_with("=XDG")) environment.replace(environment.size() - 3, 3, t / "xdg");
        std::string args = c.args;
        if (!args.empty()) args = "--root " + (t / "given");
        ASSERT_EQ(RunCommand("cd " + t.path.string() + " && env -u XDG_DATA_HOME HOME=" + (t / "home") + " " +
                             environment + " " + copy + " --headless --frames 2 " + args + " 2>" + (t / "err.txt")),
                  0)
            << c.what << ReadText(t / "err.txt");
        EXPECT_TRUE(std::filesystem::is_regular_file(t / c.root + "/varnek.cfg")) << c.what;
        for (const char* other : {"given", "bin", "xdg/varnek", "home/.local/share/varnek"}) {
            if (std::string(other) != c.root) {
                EXPECT_FALSE(std::filesystem::exists(t / other + "/varnek.cfg")) << c.what << ": " << other;
            }
        }
    }
}

TEST(PlayerRoot, WithoutAnyFolderForTheGameItSaysSo) {
    TempFolder t;
    std::filesystem::create_directories(t / "bin");
    const std::string copy = t / "bin/player-pocketpc";
    std::filesystem::copy_file(kPocketPc, copy);
    // A per-user folder below a file cannot be made.
    std::ofstream(t / "file") << "x";
    EXPECT_EQ(RunCommand("XDG_DATA_HOME=" + (t / "file") + " " + copy + " --headless --frames 2 2>" + (t / "err.txt")),
              1);
    const std::string err = ReadText(t / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("player-pocketpc: cannot make " + (t / "file") + "/varnek: ", 0), 0u) << err;
}

// F12 is the window's key: the logical screen, as --shot writes it, into
// ROOT/screenshots named by the device's clock, -2 and on within a second.
TEST(PlayerRoot, F12WritesTheScreenIntoScreenshotsNamedByDateAndTime) {
    for (const char* player : {kSigmarion3, kPocketPc}) {
        TempFolder t;
        std::ofstream(t / "events.txt") << "10 key F12\n10 key F12\n40 key F12\n";
        ASSERT_EQ(RunCommand(std::string(player) + " --headless --root " + t.path.string() + " --events " +
                             (t / "events.txt") + " --device-clock \"2024-05-01 21:30:05\" --frames 45 --shot 10:" +
                             (t / "at10.png") + " --shot 40:" + (t / "at40.png") + " 2>" + (t / "err.txt")),
                  0)
            << ReadText(t / "err.txt");
        const std::string folder = t / "screenshots/2024-05-01_21-30-05";
        EXPECT_EQ(ReadText(folder + ".png"), ReadText(t / "at10.png")) << player;
        EXPECT_EQ(ReadText(folder + "-2.png"), ReadText(t / "at10.png")) << player;
        EXPECT_EQ(ReadText(folder + "-3.png"), ReadText(t / "at40.png")) << player;
        EXPECT_FALSE(ReadText(t / "at40.png").empty());
        size_t files = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(t / "screenshots")) ++files;
        EXPECT_EQ(files, 3u);
        const std::string err = ReadText(t / "err.txt");
        EXPECT_NE(err.find("screenshot " + folder + "-3.png\n"), std::string::npos) << err;
    }
}

// A screenshot folder that cannot be made costs the shot, not the run.
TEST(PlayerRoot, F12WithoutAWritableFolderSaysSoAndRunsOn) {
    TempFolder t;
    std::ofstream(t / "screenshots") << "a file where the folder would be";
    std::ofstream(t / "events.txt") << "5 key F12\n";
    ASSERT_EQ(
        RunCommand(std::string(kSigmarion3) + " --headless --root " + t.path.string() + " --events " +
                   (t / "events.txt") + " --frames 10 --dump-state " + (t / "end.json") + " 2>" + (t / "err.txt")),
        0);
    EXPECT_EQ(At(ReadDump(t / "end.json"), "/frame"), 10);
    EXPECT_NE(ReadText(t / "err.txt").find("player-sigmarion3: cannot write a screenshot into " + (t / "screenshots")),
              std::string::npos)
        << ReadText(t / "err.txt");
}

}  // namespace
}  // namespace vn::test
