// The sample game's story from "共通01.bin" to its end through the headless
// player, with KEY_LEFT held (skipping) and taps for the menus, on the
// converted data of the sample_data fixture.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

TEST(SampleStory, RunsFromTheFirstScriptToTheEndWithoutStopping) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "run through ctest (fixture sample_data)";
    const fs::path root = fs::temp_directory_path() / ("vn_sample_story_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // A copy: the player writes its configuration and save folder beside the data.
    fs::copy(fs::path(data) / "320x240" / "data", root / "data", fs::copy_options::recursive);
    // KEY_LEFT held skips every message; a tap on the first row every 40
    // frames answers each menu (a tap lets go of KEY_LEFT: it is held again).
    std::ofstream events(root / "events.txt");
    events << "1 key_down LEFT\n";
    for (int frame = 40; frame < 3000; frame += 40)
        events << frame << " tap 160 60\n" << frame + 2 << " key_down LEFT\n";
    events.close();
    const std::string command = std::string(VN_PLAYER_SIGMARION3) + " --headless --root " + root.string() +
                                " --events " + (root / "events.txt").string() +
                                " --start-script 共通01.bin --frames 3000 --trace " + (root / "trace.txt").string() +
                                " --dump-at 2:" + (root / "2.json").string() + " --dump-state " +
                                (root / "end.json").string() + " 2>" + (root / "err.txt").string();
    ASSERT_EQ(RunCommand(command), 0) << ReadText(root / "err.txt");

    const auto start = nlohmann::json::parse(ReadText(root / "2.json"));
    EXPECT_EQ(start["gameMode"], 99);
    EXPECT_EQ(start["story"]["script"], "共通01.bin");
    EXPECT_EQ(start["story"]["variables"][50], 4);  // the story's first date

    const auto end = nlohmann::json::parse(ReadText(root / "end.json"));
    const nlohmann::json& story = end["story"];
    EXPECT_EQ(end["gameMode"], 0);  // "System.bin" returned to the title
    EXPECT_EQ(end["fatalFlags"], 0);
    EXPECT_EQ(story["script"], "");
    EXPECT_EQ(story["stopped"], nullptr);
    EXPECT_EQ(story["faults"], nlohmann::json::object()) << story["faults"];
    EXPECT_EQ(story["records"]["visitedScripts"], (nlohmann::json{"共通01.bin", "共通02.bin", "共通03.bin"}));
    for (const char* script : {"共通01.bin", "共通02.bin", "共通03.bin"})
        EXPECT_FALSE(story["records"]["readMarks"][script].empty()) << script;
    EXPECT_FALSE(story["records"]["seenPictures"].empty());
    EXPECT_GT(story["messageSide"]["acknowledged"], 20);
    EXPECT_EQ(story["sceneFlags"][0], 1);  // set just before the end
    EXPECT_EQ(story["markFlags"][1], 1);

    // Every instruction run was one of the table; the last was the change to "System.bin".
    const std::string trace = ReadText(root / "trace.txt");
    EXPECT_EQ(trace.find("\top "), std::string::npos);
    const size_t lastLine = trace.rfind('\n', trace.size() - 2);
    const std::string last = trace.substr(lastLine + 1);
    EXPECT_NE(last.find("\t共通03.bin\t"), std::string::npos) << last;
    EXPECT_NE(last.find("\tChangeScript\t"), std::string::npos) << last;
    fs::remove_all(root);
}

}  // namespace

// A line's voice comes from the voice archive on channel 2 when voices are
// switched on, and is heard in the captured sound.
TEST(SampleStory, AVoicedLinePlaysItsVoiceFromTheArchive) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "run through ctest (fixture sample_data)";
    const fs::path root = fs::temp_directory_path() / ("vn_sample_voice_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::path(data) / "320x240" / "data", root / "data", fs::copy_options::recursive);
    fs::copy_file(VN_OPALINE, root / "Opaline.ovl");
    std::ofstream(root / "varnek.cfg") << "[VOICE_CONFIG]\r\nVOICE_PLAY=2\r\nVOICE_VOL=50\r\n";
    // Two clicks: the third line is the first with a voice ("@V0101").
    std::ofstream(root / "events.txt") << "200 key C\n300 key C\n";
    const std::string command = std::string(VN_PLAYER_SIGMARION3) + " --headless --root " + root.string() +
                                " --events " + (root / "events.txt").string() +
                                " --start-script 共通01.bin --frames 340 --dump-state " + (root / "end.json").string() +
                                " 2>" + (root / "err.txt").string();
    ASSERT_EQ(RunCommand(command), 0) << ReadText(root / "err.txt");

    const auto end = nlohmann::json::parse(ReadText(root / "end.json"));
    nlohmann::json voice;
    for (const auto& channel : end["sound"]["channels"])
        if (channel["channel"] == 2) voice = channel;
    ASSERT_FALSE(voice.is_null()) << end["sound"]["channels"];
    EXPECT_EQ(voice["name"], "0101.mp3");
    EXPECT_EQ(voice["playing"], true);
    EXPECT_EQ(voice["volume"], 50);  // VOICE_VOL × MASTER_VOL ÷ 100
    EXPECT_GT(voice["positionMs"], 0);
    fs::remove_all(root);
}
