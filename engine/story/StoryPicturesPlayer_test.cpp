// The picture commands through the headless player, on the sample game's
// converted pictures and tables (fixture sample_data) with a script
// assembled by vnscript: the effects follow one another with their own
// durations, the state dump shows what each one leaves, and a tap cuts a
// strip sweep short on its frame.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

#include "engine/story/StoryRig_test.h"

namespace vn::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFrames = 330;
constexpr uint32_t kDumpEvery = 2;

const char* const kScript =
    "    ShowVisual(1)\n"
    "    ShowStand(1, 0)\n"
    "    ShowStand(0, 3)\n"
    "    DarkOverlayOn\n"
    "    FadeInBlack(0)\n"
    "    VisualTransition(6, 0)\n"
    "    Transition(0)\n"
    "    FilterTransition(3, 0)\n"
    "    ClearScene\n"
    "rest:\n"
    "    Yield\n"
    "    Jump rest\n";

std::string ReadText(const fs::path& p) {
    const auto bytes = ReadBytes(p);
    return {bytes.begin(), bytes.end()};
}

class StoryPicturesPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        const char* data = std::getenv("VN_SAMPLE_DATA");
        ASSERT_NE(data, nullptr) << "run through ctest (fixture sample_data)";
        root = fs::temp_directory_path() / ("vn_story_pictures_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // A copy: the player writes its configuration and save folder beside the data.
        fs::copy(fs::path(data) / "320x240" / "data", root / "data", fs::copy_options::recursive);
        WriteArchive(root / "data" / "Script.mlz", {{"a.bin", Assemble(root, kScript)}});
    }
    void TearDown() override { fs::remove_all(root); }

    // The player for kFrames frames with a trace; extra arguments as given.
    void Play(const std::string& args) {
        const std::string command = std::string(VN_PLAYER_SIGMARION3) + " --headless --root " + root.string() +
                                    " --start-script a.bin --frames " + std::to_string(kFrames) + " --trace " +
                                    (root / "trace.txt").string() + " " + args + " 2>" + (root / "err.txt").string();
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(root / "err.txt");
    }
    // The frame in which each command of the script first ran.
    std::map<std::string, uint32_t> FirstRuns() {
        std::map<std::string, uint32_t> first;
        std::istringstream in(ReadText(root / "trace.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream f(line);
            std::string frame, script, offset, name;
            std::getline(f, frame, '\t');
            std::getline(f, script, '\t');
            std::getline(f, offset, '\t');
            std::getline(f, name, '\t');
            first.emplace(name, static_cast<uint32_t>(std::stoul(frame)));
        }
        return first;
    }
    nlohmann::json Dump(uint32_t frame) {
        return nlohmann::json::parse(ReadText(root / ("d" + std::to_string(frame) + ".json")));
    }

    fs::path root;
};

TEST_F(StoryPicturesPlayer, EffectsFollowOneAnotherForTheirOwnTime) {
    std::string dumps;
    for (uint32_t f = kDumpEvery; f <= kFrames; f += kDumpEvery)
        dumps += " --dump-at " + std::to_string(f) + ":" + (root / ("d" + std::to_string(f) + ".json")).string();
    Play(dumps);
    const auto first = FirstRuns();
    for (const char* name : {"FadeInBlack", "VisualTransition", "Transition", "FilterTransition", "ClearScene"})
        ASSERT_EQ(first.count(name), 1u) << name;
    // Each effect runs its second (the rule transition one and a half) of 16 ms frames.
    const struct {
        const char* from;
        const char* to;
        int ms;
    } spans[] = {{"FadeInBlack", "VisualTransition", 1000},
                 {"VisualTransition", "Transition", 1000},
                 {"Transition", "FilterTransition", 1000},
                 {"FilterTransition", "ClearScene", 1500}};
    for (const auto& s : spans) {
        const int frames = static_cast<int>(first.at(s.to) - first.at(s.from));
        EXPECT_GE(frames * 16, s.ms) << s.from;
        EXPECT_LE(frames * 16, s.ms + 3 * 16) << s.from;
    }

    // Each effect ends in the frame before the next command first runs (the
    // story frame updates the effect before the command that waits for it).
    const struct {
        const char* command;
        int opcode;
    } phases[] = {{"FadeInBlack", 1046},
                  {"VisualTransition", 1058},
                  {"Transition", 1060},
                  {"FilterTransition", 0xFFFF},
                  {"ClearScene", -1}};
    int lastLevel = -1;
    for (uint32_t f = kDumpEvery; f <= kFrames; f += kDumpEvery) {
        const auto dump = Dump(f);
        const nlohmann::json& story = dump["story"];
        const int level = dump["graphics"]["level"];
        SCOPED_TRACE("frame " + std::to_string(f));
        ASSERT_EQ(dump["fatalFlags"], 0);
        size_t phase = 0;
        while (phase + 1 < std::size(phases) && f >= first.at(phases[phase + 1].command)) ++phase;
        if (phases[phase].opcode >= 0) {
            EXPECT_EQ(story["effect"]["opcode"], phases[phase].opcode);
            EXPECT_EQ(story["effect"]["running"], f + 1 < first.at(phases[phase + 1].command));
        }
        switch (phase) {
            case 0:
                EXPECT_EQ(story["visual"], 1);
                EXPECT_EQ(story["stands"][1]["number"], 0);
                EXPECT_EQ(story["stands"][1]["name"], "arlen_st01.sti");
                EXPECT_EQ(story["darkOverlay"], story["effect"]["running"]);  // the fade's end took it away
                EXPECT_GT(level, lastLevel);                                  // the fade in rises frame by frame
                lastLevel = level;
                break;
            case 1:
                EXPECT_EQ(story["visual"], 6);
                EXPECT_EQ(story["visualName"], "arlen_cg07.bmp");
                EXPECT_FALSE(story["darkOverlay"]);
                EXPECT_EQ(level, 256);
                break;
            case 4:
                EXPECT_FALSE(story["effect"]["running"]);
                EXPECT_EQ(story["visual"], -1);
                EXPECT_EQ(story["stands"][0]["number"], -1);
                EXPECT_EQ(story["stands"][1]["number"], -1);
                EXPECT_EQ(level, 0);
                EXPECT_EQ(dump["graphics"]["sprites"].size(), 0u);
                break;
            default: break;
        }
    }
    EXPECT_EQ(lastLevel, 256);
}

TEST_F(StoryPicturesPlayer, ATapEndsAStripSweepOnItsFrame) {
    Play("");
    const uint32_t sweep = FirstRuns().at("Transition");
    // An event of frame N reaches the frame after it.
    const uint32_t tap = sweep + 10;
    std::ofstream(root / "events.txt") << tap - 1 << " tap 100 100\n";
    Play("--events " + (root / "events.txt").string() + " --dump-at " + std::to_string(tap - 1) + ":" +
         (root / "before.json").string() + " --dump-at " + std::to_string(tap) + ":" + (root / "tap.json").string());
    const auto before = nlohmann::json::parse(ReadText(root / "before.json"));
    EXPECT_TRUE(before["story"]["effect"]["running"]);
    const auto at = nlohmann::json::parse(ReadText(root / "tap.json"));
    EXPECT_EQ(at["story"]["effect"]["opcode"], 1060);
    EXPECT_FALSE(at["story"]["effect"]["running"]);
    EXPECT_EQ(at["story"]["effect"]["frameCount"], tap - sweep + 1);
    EXPECT_EQ(at["input"]["tapped"], 0);  // the sweep took the tap
    for (const auto& sprite : at["graphics"]["sprites"]) EXPECT_NE(sprite["slot"], 0);
    const auto first = FirstRuns();
    EXPECT_EQ(first.at("Transition"), sweep);
    EXPECT_EQ(first.at("FilterTransition"), tap + 1);
}

}  // namespace
}  // namespace vn::test
