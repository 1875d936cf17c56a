// The reference playthroughs: the sample game played through the headless
// player with the key presses and taps of the event files beside this test,
// through both menus to each ending (the converted data of the sample_data
// fixture).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The menu as the dump shows it one frame after a key or tap.
struct MenuCheck {
    int frame;
    bool open;
    int highlight;
    int lastResult;
};

struct Playthrough {
    const char* events;
    int frames;
    std::vector<MenuCheck> menus;
    std::vector<std::string> scripts;  // visited, in order
    bool eyeCatchSkipped;              // the eye catch of "共通02.bin", by the second menu
};

const Playthrough kPlaythroughs[] = {
    {"good-ending.events",
     2480,
     {{763, true, 0, 0}, {769, false, -1, 1}, {1849, true, -1, 0}, {1855, false, -1, 1}},
     {"共通01.bin", "共通02.bin", "共通03.bin"},
     false},
    {"bad-ending.events",
     1524,
     {{763, true, 1, 0}, {769, false, -1, 2}, {1171, true, 2, 0}, {1177, false, -1, 3}},
     {"共通01.bin", "共通02.bin", "BADEND01.bin"},
     true},
};

void PrintTo(const Playthrough& p, std::ostream* out) { *out << p.events; }

class PlaythroughTest : public ::testing::TestWithParam<Playthrough> {};

TEST_P(PlaythroughTest, ReachesItsEndingThroughBothMenus) {
    const Playthrough& p = GetParam();
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "run through ctest (fixture sample_data)";
    const fs::path root = fs::temp_directory_path() / ("vn_playthrough_" + std::to_string(::getpid()) + "_" + p.events);
    fs::remove_all(root);
    fs::create_directories(root);
    // A copy: the player writes its configuration and save folder beside the data.
    fs::copy(fs::path(data) / "320x240" / "data", root / "data", fs::copy_options::recursive);
    std::string command = std::string(VN_PLAYER_SIGMARION3) + " --headless --root " + root.string() + " --events " +
                          VN_PLAYTHROUGHS + std::string("/") + p.events + " --start-script 共通01.bin --frames " +
                          std::to_string(p.frames) + " --trace " + (root / "trace.txt").string() + " --dump-state " +
                          (root / "end.json").string();
    for (const MenuCheck& m : p.menus) {
        command +=
            " --dump-at " + std::to_string(m.frame) + ":" + (root / (std::to_string(m.frame) + ".json")).string();
    }
    ASSERT_EQ(RunCommand(command + " 2>" + (root / "err.txt").string()), 0) << ReadText(root / "err.txt");

    for (const MenuCheck& m : p.menus) {
        const auto dump = nlohmann::json::parse(ReadText(root / (std::to_string(m.frame) + ".json")));
        const nlohmann::json& choice = dump["choice"];
        EXPECT_EQ(choice["open"], m.open) << m.frame;
        EXPECT_EQ(choice["highlight"], m.highlight) << m.frame;
        EXPECT_EQ(choice["lastResult"], m.lastResult) << m.frame;
        EXPECT_EQ(dump["message"]["windowShown"], true) << m.frame;
    }
    // By the second menu the eye catch has run once: all its tiles in
    // when left alone, cut short by a key otherwise.
    const auto second = nlohmann::json::parse(ReadText(root / (std::to_string(p.menus[2].frame) + ".json")));
    const nlohmann::json& eyeCatch = second["story"]["eyeCatchSide"];
    EXPECT_EQ(eyeCatch["shown"], 1);
    EXPECT_EQ(eyeCatch["step"], 6);  // finished
    EXPECT_EQ(eyeCatch["skipped"], p.eyeCatchSkipped);
    EXPECT_EQ(eyeCatch["assembled"], !p.eyeCatchSkipped);

    const auto end = nlohmann::json::parse(ReadText(root / "end.json"));
    EXPECT_EQ(end["gameMode"], 0);  // "System.bin" returned to the title
    EXPECT_EQ(end["fatalFlags"], 0);
    EXPECT_EQ(end["story"]["stopped"], nullptr);
    EXPECT_EQ(end["story"]["records"]["visitedScripts"], nlohmann::json(p.scripts));
    for (const std::string& script : p.scripts) {
        EXPECT_FALSE(end["story"]["records"]["readMarks"][script].empty()) << script;
    }
    EXPECT_EQ(end["message"]["windowCreated"], false);  // the return to the title took the window down

    // Every message that waits for a click was acknowledged: one per
    // instruction of the trace (a waiting one is traced again while
    // another message is still being revealed).
    const std::string trace = ReadText(root / "trace.txt");
    std::set<std::string> waiting;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string frame, script, offset, name;
        std::getline(fields, frame, '\t');
        std::getline(fields, script, '\t');
        std::getline(fields, offset, '\t');
        std::getline(fields, name, '\t');
        if (name == "Message" || name == "WaitClick") waiting.insert(script + ":" + offset);
    }
    EXPECT_EQ(end["message"]["acknowledged"], waiting.size());
    const size_t lastLine = trace.rfind('\n', trace.size() - 2);
    const std::string last = trace.substr(lastLine + 1);
    EXPECT_NE(last.find("\t" + p.scripts.back() + "\t"), std::string::npos) << last;
    EXPECT_NE(last.find("\tChangeScript\t"), std::string::npos) << last;
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(SampleGame, PlaythroughTest, ::testing::ValuesIn(kPlaythroughs),
                         [](const auto& info) { return info.index == 0 ? std::string("Good") : std::string("Bad"); });

}  // namespace
