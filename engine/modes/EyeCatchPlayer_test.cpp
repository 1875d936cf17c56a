// The eye catch through the headless player on the sample game's pictures
// (fixture sample_data), with a script assembled by vnscript: its steps on
// the virtual clock, the chapter words, the date glyphs, a tap ending it,
// and a frame of it with the date on both screens pinned beside this test.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

#include "engine/modes/EyeCatch.h"
#include "engine/platform/headless/PlayerRun_test.h"
#include "engine/story/StoryRig_test.h"
#include "host/Png.h"

namespace vn::test {
namespace {

namespace fs = std::filesystem;

// Month 4 day 1 first, so that an eye catch without a month shows it is kept.
const char* const kScript =
    "    EyeCatch(-1, -1, 4, 1)\n"
    "    EyeCatch(12, -1, MONTH, 5)\n"
    "    SetValue(20, 1)\n"
    "rest:\n"
    "    Yield\n"
    "    Jump rest\n";

struct Build {
    const char* name;
    const char* player;
};
constexpr Build kSmall{"320x240", VN_PLAYER_SIGMARION3};
constexpr Build kLarge{"640x480", VN_PLAYER_POCKETPC};

class EyeCatchPlayer : public ::testing::Test {
protected:
    void Prepare(int month, const Build& b = kSmall) {
        build = &b;
        const char* data = std::getenv("VN_SAMPLE_DATA");
        ASSERT_NE(data, nullptr) << "run through ctest (fixture sample_data)";
        root = fs::temp_directory_path() / ("vn_eyecatch_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fs::path(data) / b.name / "data", root / "data", fs::copy_options::recursive);
        std::string script = kScript;
        script.replace(script.find("MONTH"), 5, std::to_string(month));
        WriteArchive(root / "data" / "Script.mlz", {{"a.bin", Assemble(root, script)}});
    }
    void TearDown() override { fs::remove_all(root); }

    void Play(uint32_t frames, const std::string& args) {
        const std::string command = std::string(build->player) + " --headless --root " + root.string() +
                                    " --start-script a.bin --frames " + std::to_string(frames) + " " + args + " 2>" +
                                    (root / "err.txt").string();
        ASSERT_EQ(RunCommand(command), 0) << ReadText(root / "err.txt");
    }
    std::string DumpAt(uint32_t frame) {
        return " --dump-at " + std::to_string(frame) + ":" + (root / ("d" + std::to_string(frame) + ".json")).string();
    }
    nlohmann::json Dump(uint32_t frame) { return ReadDump(root / ("d" + std::to_string(frame) + ".json")); }
    static int Word(const nlohmann::json& dump, int index) { return dump["story"]["variables"][index]; }
    static bool HasSprite(const nlohmann::json& dump, int index) {
        for (const auto& s : dump["graphics"]["sprites"])
            if (s["slot"] == index) return true;
        return false;
    }

    const Build* build = nullptr;
    fs::path root;
};

TEST(EyeCatchLayout, DateRowsAreCentredAndAsWideAsTheirGlyphs) {
    const struct {
        int month, day, count, width;
    } cases[] = {{12, 5, 5, 432}, {4, 1, 4, 352}, {11, 23, 6, 512}, {1, 30, 5, 432}};
    for (const auto& c : cases) {
        int count = 0;
        const auto glyphs = EyeCatch::LayoutDate(c.month, c.day, count);
        ASSERT_EQ(count, c.count) << c.month << "/" << c.day;
        const int left = glyphs[0].x, right = glyphs[count - 1].x + glyphs[count - 1].w;
        EXPECT_EQ(right - left, c.width) << c.month << "/" << c.day;
        EXPECT_EQ(left + right, 640) << c.month << "/" << c.day;  // centred on 320
        for (int i = 1; i < count; ++i) EXPECT_EQ(glyphs[i].x, glyphs[i - 1].x + glyphs[i - 1].w);
    }
    int count = 0;
    const auto g = EyeCatch::LayoutDate(12, 5, count);
    // "1", "2", the month sign, "5", the day sign.
    EXPECT_EQ(g[0].sx, 8 + 88);
    EXPECT_EQ(g[1].sx, 8 + 88 * 2);
    EXPECT_EQ(g[2].sx, 8);
    EXPECT_EQ(g[2].y, 214);
    EXPECT_EQ(g[3].sy, 8 + 88);  // 5 is the first of the second row
    EXPECT_EQ(g[4].sx, 112);
}

// The whole show: tiles flipping in, the date until the voice's start at
// four seconds, the fade out from eight, and the script going on after it.
TEST_F(EyeCatchPlayer, RunsItsStepsAndSetsTheChapter) {
    Prepare(12);
    // Frame 1 runs the first story frame; the eye catch starts there.
    const uint32_t frames[] = {40, 200, 300, 560, 580};
    std::string args;
    for (uint32_t f : frames) args += DumpAt(f);
    // Kept outside the root, to be looked at when the pin fails.
    const fs::path shot = fs::temp_directory_path() / "vn_eyecatch_date-320x240.png";
    args += " --shot 200:" + shot.string();
    Play(600, args);
    const auto early = Dump(40);  // faded in after half a second
    EXPECT_EQ(early["story"]["eyeCatchSide"]["step"], 2);
    EXPECT_EQ(early["story"]["eyeCatchSide"]["glyphs"], 5);
    EXPECT_EQ(Word(early, 52), 13);
    EXPECT_EQ(Word(early, 50), 12);
    EXPECT_EQ(Word(early, 51), 5);
    EXPECT_EQ(Word(early, 20), 0);
    EXPECT_TRUE(HasSprite(early, 52));
    EXPECT_EQ(early["sound"]["bgm"]["name"], "EyeCatch1.mp3");
    const auto seen = early["story"]["records"]["seenPictures"];
    EXPECT_NE(std::find(seen.begin(), seen.end(), "s13_party.bmp"), seen.end());

    const auto assembled = Dump(200);
    EXPECT_TRUE(assembled["story"]["eyeCatchSide"]["assembled"]);  // 48 tiles by 2.35 s, each 0.7 s
    EXPECT_FALSE(HasSprite(assembled, 64));
    EXPECT_TRUE(HasSprite(assembled, 128 + 47));

    const auto afterVoice = Dump(300);  // past 4.5 s: the date is gone
    EXPECT_EQ(afterVoice["story"]["eyeCatchSide"]["step"], 4);
    EXPECT_FALSE(HasSprite(afterVoice, 52));

    const auto fading = Dump(560);
    EXPECT_EQ(fading["story"]["eyeCatchSide"]["step"], 5);
    EXPECT_LT(fading["graphics"]["level"], 256);

    const auto after = Dump(580);
    EXPECT_EQ(after["story"]["eyeCatchSide"]["step"], 6);
    EXPECT_EQ(Word(after, 20), 1);
    EXPECT_EQ(after["graphics"]["level"], 256);
    EXPECT_FALSE(HasSprite(after, 128));

    const auto image = ReadPngFile(shot.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(Hex(Fnv1a(std::string(image->rgba.begin(), image->rgba.end()))),
              PinnedHash(VN_EYECATCH_PIN, "date-320x240"))
        << "pinned in " << VN_EYECATCH_PIN << ", shot " << shot;
}

// The date at 640 × 480: its glyphs at their design size, pinned.
TEST_F(EyeCatchPlayer, TheDateOnTheLargeScreenIsPinned) {
    Prepare(12, kLarge);
    const fs::path shot = fs::temp_directory_path() / "vn_eyecatch_date-640x480.png";
    Play(210, " --shot 200:" + shot.string() + DumpAt(200));
    EXPECT_EQ(Dump(200)["story"]["eyeCatchSide"]["glyphs"], 5);
    EXPECT_TRUE(Dump(200)["story"]["eyeCatchSide"]["assembled"]);
    const auto image = ReadPngFile(shot.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(Hex(Fnv1a(std::string(image->rgba.begin(), image->rgba.end()))),
              PinnedHash(VN_EYECATCH_PIN, "date-640x480"))
        << "pinned in " << VN_EYECATCH_PIN << ", shot " << shot;
}

TEST_F(EyeCatchPlayer, MonthZeroShowsNoDateAndKeepsTheChapterDate) {
    Prepare(0);
    Play(40, DumpAt(30));
    const auto d = Dump(30);
    EXPECT_EQ(d["story"]["eyeCatchSide"]["glyphs"], 0);
    EXPECT_FALSE(HasSprite(d, 52));
    EXPECT_EQ(Word(d, 50), 4);
    EXPECT_EQ(Word(d, 51), 1);
    EXPECT_EQ(Word(d, 52), 13);
}

// Voices are off by default (VOICE_PLAY 1): the route's voice is not even
// prepared, the jingle plays. A tap ends the show at once and the script
// goes on in the next frame.
TEST_F(EyeCatchPlayer, ATapEndsItAndVoicesOffLeaveOnlyTheJingle) {
    Prepare(12);
    std::ofstream(root / "events.txt") << "59 tap 100 100\n";
    Play(70, "--events " + (root / "events.txt").string() + DumpAt(59) + DumpAt(60) + DumpAt(61));
    const auto before = Dump(59);
    EXPECT_EQ(before["story"]["eyeCatchSide"]["step"], 2);
    EXPECT_EQ(before["sound"]["bgm"]["name"], "EyeCatch1.mp3");
    for (const auto& c : before["sound"]["channels"]) EXPECT_NE(c["channel"], EyeCatch::kVoiceChannel);
    const auto at = Dump(60);
    EXPECT_EQ(at["story"]["eyeCatchSide"]["step"], 6);
    EXPECT_TRUE(at["story"]["eyeCatchSide"]["skipped"]);
    EXPECT_EQ(at["graphics"]["level"], 256);
    EXPECT_FALSE(HasSprite(at, 128));
    EXPECT_FALSE(HasSprite(at, 52));
    EXPECT_EQ(Word(Dump(61), 20), 1);
}

}  // namespace
}  // namespace vn::test
