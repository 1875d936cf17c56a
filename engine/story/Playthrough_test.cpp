// The reference playthroughs: the sample game played through the headless
// player with the key presses and taps of the event files beside this test,
// through both menus to each ending (the converted data of the sample_data
// fixture); and the whole game from start-up, both endings in one run or
// in two runs on the same root, then the gallery and the replay list.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/headless/PlayerRun_test.h"

namespace vn::test {
namespace {

namespace fs = std::filesystem;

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

// The whole game: each run plays the endings its whole-game.sh arguments
// name, from start-up, then opens the gallery and the replay list.
struct WholeGame {
    const char* name;
    std::vector<std::string> runs;  // whole-game.sh arguments after the scale
};

const WholeGame kWholeGames[] = {
    {"OneRun", {"good bad"}},
    // The second process finds the first one's system data: the story knows
    // it has been played, and what it opened stays open.
    {"TwoRuns", {"good", "--again bad"}},
};

void PrintTo(const WholeGame& w, std::ostream* out) { *out << w.name; }

// The script each ending ends with.
const std::map<std::string, std::string> kLastScripts = {{"good", "共通03.bin"}, {"bad", "BADEND01.bin"}};

// "#@ NAME FRAME" lines of an event file.
std::map<std::string, int> Marks(const std::string& events) {
    std::map<std::string, int> marks;
    std::istringstream lines(events);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tag, name;
        int frame = 0;
        if (fields >> tag >> name >> frame && tag == "#@") marks[name] = frame;
    }
    return marks;
}

bool Contains(const nlohmann::json& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class WholeGameTest : public ::testing::TestWithParam<WholeGame> {};

TEST_P(WholeGameTest, BothEndingsThenTheGalleryAndReplayShowWhatWasReached) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "run through ctest (fixture sample_data)";
    TempFolder t;
    const fs::path root = t.path / "root";
    fs::create_directories(root);
    fs::copy(fs::path(data) / "320x240" / "data", root / "data", fs::copy_options::recursive);

    std::set<std::string> played;  // the endings, over the runs so far
    for (size_t run = 0; run < GetParam().runs.size(); ++run) {
        const std::string& args = GetParam().runs[run];
        const std::string events = t / ("events" + std::to_string(run) + ".txt");
        ASSERT_EQ(RunCommand(std::string(VN_WHOLE_GAME) + " 1 " + args + " > " + events), 0) << args;
        const auto marks = Marks(ReadText(events));
        ASSERT_TRUE(marks.count("end") && marks.count("gallery") && marks.count("replay")) << args;
        std::string command = std::string(VN_PLAYER_SIGMARION3) + " --headless --root " + root.string() + " --events " +
                              events + " --frames " + std::to_string(marks.at("end")) + " --dump-state " +
                              (t / "end.json");
        for (const auto& [name, frame] : marks)
            command += " --dump-at " + std::to_string(frame) + ":" + (t / (name + ".json"));
        ASSERT_EQ(RunCommand(command + " 2>" + (t / "err.txt")), 0) << ReadText(t.path / "err.txt");

        // Each ending: begun from the title's "new game", back at the title
        // with its movie.
        for (int n = 1; marks.count("story-" + std::to_string(n)); ++n) {
            const auto story = ReadDump(t / ("story-" + std::to_string(n) + ".json"));
            EXPECT_EQ(At(story, "/gameModeName"), "script") << args << " " << n;
            EXPECT_EQ(At(story, "/story/script"), "共通01.bin") << args << " " << n;
            const auto title = ReadDump(t / ("title-" + std::to_string(n) + ".json"));
            EXPECT_EQ(At(title, "/gameModeName"), "title") << args << " " << n;
            EXPECT_EQ(At(title, "/sound/movie/playing"), true) << args << " " << n;
        }
        // This run's endings reached; the gallery and the replay list show
        // every run's so far.
        const auto end = ReadDump(t / "end.json");
        std::istringstream words(args);
        for (std::string word; words >> word;) {
            if (!kLastScripts.count(word)) continue;
            played.insert(word);
            EXPECT_TRUE(Contains(At(end, "/story/records/visitedScripts"), kLastScripts.at(word))) << args;
        }
        EXPECT_EQ(At(end, "/fatalFlags"), 0) << args;

        // The gallery shows the seen pictures only, each ending's among them.
        const auto gallery = ReadDump(t / "gallery.json");
        EXPECT_EQ(At(gallery, "/gameModeName"), "gallery") << args;
        EXPECT_EQ(At(gallery, "/titleStep"), 2) << args;
        const nlohmann::json seen = At(gallery, "/story/records/seenPictures");
        std::set<std::string> shown;
        for (const nlohmann::json& group : At(gallery, "/gallery/groups")) {
            for (const nlohmann::json& picture : group["pictures"]) {
                EXPECT_TRUE(Contains(seen, picture)) << args << " " << picture;
                shown.insert(picture);
            }
        }
        EXPECT_EQ(shown.count("end_cg01.bmp"), played.count("good")) << args;
        EXPECT_EQ(shown.count("badend_cg01.bmp"), played.count("bad")) << args;

        // The replay list: every scene open once both routes were played,
        // some still locked after the good one alone.
        const auto replay = ReadDump(t / "replay.json");
        EXPECT_EQ(At(replay, "/gameModeName"), "replay") << args;
        EXPECT_EQ(At(replay, "/titleStep"), 2) << args;
        int open = 0, scenes = 0;
        for (const nlohmann::json& scene : At(replay, "/replay/scenes")) {
            open += scene["open"].get<bool>();
            ++scenes;
        }
        EXPECT_EQ(scenes, 12) << args;
        if (played.size() == 2) {
            EXPECT_EQ(open, scenes) << args;
        } else {
            EXPECT_GT(open, 0) << args;
            EXPECT_LT(open, scenes) << args;
        }
    }
    EXPECT_EQ(played.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(SampleGame, WholeGameTest, ::testing::ValuesIn(kWholeGames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vn::test
