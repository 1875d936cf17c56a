// The picture gallery, the scene replay and the sound room through the
// headless player (--start-mode) on the sample game's pictures (fixture
// sample_data). What was seen and which scenes are open is set up by a
// script assembled with vnscript that runs first; the gallery and scene
// tables are small ones written here. A frame of each mode at both sizes
// is pinned beside this test.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <sstream>

#include "engine/platform/headless/PlayerRun_test.h"
#include "engine/story/StoryRig_test.h"
#include "formats/info/InfoTables.h"
#include "formats/mlz/MlzArchive.h"
#include "host/HostFileSystem.h"
#include "host/Png.h"

namespace vn::test {
namespace {

namespace fs = std::filesystem;

// Pictures 6, 7, 8 (one group of the gallery's first page) and 9 seen;
// scenes 1 and 3 open.
const char* const kSetup =
    "    ShowVisual(6)\n"
    "    ShowVisual(7)\n"
    "    ShowVisual(8)\n"
    "    ShowVisual(9)\n"
    "    SetSceneFlag(12, 1)\n"
    "    SetSceneFlag(14, 1)\n"
    "    nextscript \"System.bin\"\n";

// The first scene: a picture, half a second, a scene flag, the end.
const char* const kReplay01 =
    "    ShowVisual(11)\n"
    "    WaitTicks16(30)\n"
    "    SetSceneFlag(15, 1)\n"
    "    nextscript \"System.bin\"\n";

struct Build {
    const char* name;
    const char* player;
    const char* data;
    int half;  // design units per logical pixel: 2 on the small screen
};
constexpr Build kSmall{"320x240", VN_PLAYER_SIGMARION3, "320x240", 2};
constexpr Build kLarge{"640x480", VN_PLAYER_POCKETPC, "640x480", 1};

// Gallery page 0: {6, 7, 8}, {9}, {10, 12}, {11}; page 1: {12}. Scenes:
// {6, 7}, {8}, {0}, {1}, … one background each after that.
std::vector<uint8_t> GalleryTable() {
    std::vector<GalleryBlock> pages(13);
    for (auto& page : pages)
        for (auto& group : page.slots) group.fill(-1);
    const std::vector<std::vector<int>> first = {{6, 7, 8}, {9}, {10, 12}, {11}};
    for (size_t g = 0; g < first.size(); ++g)
        for (size_t i = 0; i < first[g].size(); ++i) pages[0].slots[g][i] = first[g][i];
    pages[1].slots[0][0] = 12;
    return TableOf(pages);
}

std::vector<uint8_t> SceneTable() {
    SceneBlock block;
    for (auto& group : block.slots) group.fill(-1);
    block.slots[0][0] = 6;
    block.slots[0][1] = 7;
    block.slots[1][0] = 8;
    for (int k = 2; k < 12; ++k) block.slots[k][0] = k - 2;
    return TableOf(std::vector<SceneBlock>{block});
}

class ExtraModesPlayer : public ::testing::Test {
protected:
    // The sample's data for the build, the overlay, the small tables and
    // scripts, and a configuration.
    void Prepare(const Build& b, const std::string& config = "") {
        build = &b;
        const char* data = std::getenv("VN_SAMPLE_DATA");
        ASSERT_NE(data, nullptr) << "run through ctest (fixture sample_data)";
        root = fs::temp_directory_path() / ("vn_extras_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fs::path(data) / b.data / "data", root / "data", fs::copy_options::recursive);
        fs::copy_file(VN_OPALINE, root / "Opaline.ovl");
        std::ofstream(root / "varnek.cfg", std::ios::binary) << config;

        HostFileSystem files;
        MlzArchive tables(files);
        const std::string path = *InternalPath((root / "data" / "Table.mlz").string());
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        for (const char* name : {"StandInfo.DAT", "VisualInfo.DAT", "BgmInfo.DAT"}) {
            const auto bytes = tables.ReadEntry(path.c_str(), name);
            ASSERT_TRUE(bytes) << name;
            entries.emplace_back(name, *bytes);
        }
        entries.emplace_back("CGInfo.DAT", GalleryTable());
        entries.emplace_back("SceneInfo.DAT", SceneTable());
        WriteArchive(root / "data" / "Table.mlz", entries);
        WriteArchive(root / "data" / "Script.mlz",
                     {{"setup.bin", Assemble(root, kSetup)}, {"Replay01.bin", Assemble(root, kReplay01)}});
    }
    void TearDown() override { fs::remove_all(root); }

    // A sound the sample data leaves out, made from the opening's track.
    void AddSound(const std::string& folder, const std::string& name) {
        fs::create_directories(root / "data" / folder);
        fs::copy_file(root / "data" / "jmv" / "Opening.mp3", root / "data" / folder / name,
                      fs::copy_options::overwrite_existing);
    }

    // Events as lines "FRAME ACTION ARGS"; taps in design units.
    void Play(uint32_t frames, const std::string& mode, bool setup, const std::string& events,
              const std::vector<uint32_t>& dumps, const std::string& more = "") {
        std::ofstream(root / "events.txt") << events;
        std::string args;
        for (uint32_t f : dumps)
            args += " --dump-at " + std::to_string(f) + ":" + (root / ("d" + std::to_string(f) + ".json")).string();
        const std::string command =
            std::string(build->player) + " --headless --root " + root.string() + " --start-mode " + mode +
            (setup ? " --start-script setup.bin" : "") + " --frames " + std::to_string(frames) + " --events " +
            (root / "events.txt").string() + args + " " + more + " 2>" + (root / "err.txt").string();
        ASSERT_EQ(RunCommand(command), 0) << ReadText(root / "err.txt");
    }
    // "FRAME tap X Y" at a design point.
    std::string Tap(uint32_t frame, int x, int y) const {
        return std::to_string(frame) + " tap " + std::to_string(x / build->half) + " " +
               std::to_string(y / build->half) + "\n";
    }
    static std::string Key(uint32_t frame, const char* key) { return std::to_string(frame) + " key " + key + "\n"; }
    nlohmann::json Dump(uint32_t frame) { return ReadDump(root / ("d" + std::to_string(frame) + ".json")); }
    static nlohmann::json SpriteAt(const nlohmann::json& dump, int index) {
        for (const auto& s : dump["graphics"]["sprites"])
            if (s["slot"] == index) return s;
        return nullptr;
    }
    static nlohmann::json PictureAt(const nlohmann::json& dump, int slot) {
        for (const auto& p : dump["graphics"]["pictures"])
            if (p["slot"] == slot) return p;
        return nullptr;
    }
    static nlohmann::json ChannelAt(const nlohmann::json& dump, int channel) {
        for (const auto& c : dump["sound"]["channels"])
            if (c["channel"] == channel) return c;
        return nullptr;
    }
    // A shot checked against its pin; the PNG is kept outside the root to
    // be looked at.
    void CheckShot(const std::string& name) {
        const fs::path shot = fs::temp_directory_path() / ("vn_extras_" + name + ".png");
        fs::copy_file(root / "shot.png", shot, fs::copy_options::overwrite_existing);
        const auto image = ReadPngFile(shot.string());
        ASSERT_TRUE(image) << shot;
        EXPECT_EQ(Hex(Fnv1a(std::string(image->rgba.begin(), image->rgba.end()))), PinnedHash(VN_EXTRAS_PIN, name))
            << "pinned in " << VN_EXTRAS_PIN << ", shot " << shot;
    }

    const Build* build = nullptr;
    fs::path root;
};

// Step 0 on the first frame, a second of fade in: the choice from frame 64.
constexpr uint32_t kReady = 70;

// Nothing seen: every place is empty, the keys go round the buttons only,
// and a tap on an empty place takes the cursor away.
TEST_F(ExtraModesPlayer, GalleryWithNothingSeen) {
    Prepare(kSmall);
    Play(90, "gallery", false,
         Key(kReady, "DOWN") + Key(kReady + 2, "UP") + Key(kReady + 4, "DOWN") + Tap(kReady + 6, 80, 100),
         {kReady - 1, kReady + 1, kReady + 3, kReady + 5, kReady + 7});
    const auto ready = Dump(kReady - 1);
    EXPECT_EQ(ready["gameModeName"], "gallery");
    EXPECT_EQ(ready["titleStep"], 2);
    EXPECT_EQ(ready["graphics"]["level"], 256);
    EXPECT_EQ(ready["gallery"]["cursor"], 100);
    ASSERT_EQ(ready["gallery"]["groups"].size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(ready["gallery"]["groups"][i]["pictures"].empty()) << i;
        EXPECT_EQ(SpriteAt(ready, 32 + i)["picture"], 13) << i;  // "thum_nodata.bmp"
    }
    EXPECT_EQ(SpriteAt(ready, 32 + 12), nullptr);  // twelve places on the first page
    EXPECT_EQ(PictureAt(ready, 13)["entry"], "thum_nodata.rbp");
    EXPECT_EQ(Dump(kReady + 1)["gallery"]["cursor"], 16);  // the first page button
    EXPECT_EQ(Dump(kReady + 3)["gallery"]["cursor"], 29);  // up from it: the return
    EXPECT_EQ(Dump(kReady + 5)["gallery"]["cursor"], 16);  // down from there: past every place
    EXPECT_EQ(SpriteAt(Dump(kReady + 5), 30)["blend"], 1);
    const auto tapped = Dump(kReady + 7);
    EXPECT_EQ(tapped["gallery"]["cursor"], 100);
    EXPECT_EQ(tapped["titleStep"], 2);
    EXPECT_EQ(SpriteAt(tapped, 30), nullptr);
}

// A group with three seen pictures cycles their thumbnails a second each
// and shows the three in index order, one per confirm, then the grid.
TEST_F(ExtraModesPlayer, GalleryGroupOfThreeIsViewedInOrder) {
    Prepare(kSmall);
    const uint32_t view = 150;
    std::string events = Tap(view, 80, 100);
    for (uint32_t i = 1; i <= 3; ++i) events += Key(view + 4 * i, "C");
    // The tap chooses in the frame after it and the picture comes in the next.
    Play(200, "gallery", true, events, {kReady, kReady + 63, kReady + 126, view + 2, view + 6, view + 10, view + 16});
    const auto ready = Dump(kReady);
    EXPECT_EQ(ready["story"]["replaying"], false);
    const auto& groups = ready["gallery"]["groups"];
    EXPECT_EQ(groups[0]["pictures"], nlohmann::json::array({"arlen_cg07.bmp", "brisa_cg07a.bmp", "brisa_cg07b.bmp"}));
    EXPECT_EQ(groups[0]["visuals"], nlohmann::json::array({6, 7, 8}));
    EXPECT_EQ(groups[0]["firstSlot"], 32);
    EXPECT_EQ(groups[0]["thumbnails"], 3);
    EXPECT_EQ(groups[1]["pictures"], nlohmann::json::array({"varnek_cg05.bmp"}));
    EXPECT_EQ(groups[1]["firstSlot"], 35);
    EXPECT_TRUE(groups[2]["pictures"].empty());  // 10 and 12 were not seen
    EXPECT_EQ(PictureAt(ready, 33)["entry"], "Thum_007.rbp");
    // A second apart, the place shows the next thumbnail each time; the
    // single picture's place does not move.
    std::set<int> shown;
    for (uint32_t f : {kReady, kReady + 63, kReady + 126}) {
        const auto d = Dump(f);
        EXPECT_TRUE(SpriteAt(d, 32)["animating"]);
        shown.insert(SpriteAt(d, 32)["picture"].get<int>());
        EXPECT_EQ(SpriteAt(d, 33)["picture"], 35);
        EXPECT_FALSE(SpriteAt(d, 33)["animating"]);
    }
    EXPECT_EQ(shown, (std::set<int>{32, 33, 34}));

    const char* order[] = {"arlen_cg07.rbp", "brisa_cg07a.rbp", "brisa_cg07b.rbp"};
    for (uint32_t i = 0; i < 3; ++i) {
        const auto d = Dump(view + 2 + 4 * i);
        EXPECT_EQ(d["titleStep"], 21) << i;
        EXPECT_EQ(d["gallery"]["viewing"], 0) << i;
        EXPECT_EQ(PictureAt(d, 31)["entry"], order[i]) << i;
        EXPECT_EQ(SpriteAt(d, 31)["priority"], 16) << i;
    }
    const auto back = Dump(view + 16);
    EXPECT_EQ(back["titleStep"], 2);
    EXPECT_EQ(back["gallery"]["viewing"], -1);
    EXPECT_EQ(SpriteAt(back, 31), nullptr);
    EXPECT_EQ(PictureAt(back, 31), nullptr);
}

// The button of the page shown does nothing (the thumbnails go on cycling);
// another page's button builds that page with the cursor on its button;
// the return button fades out to the title's step 40.
TEST_F(ExtraModesPlayer, GalleryPageButtonsAndTheReturn) {
    Prepare(kSmall);
    // Frame 100 lies in the second of the group's thumbnails.
    const std::string events = Tap(100, 620, 60) + Tap(110, 620, 60 + 32 * 2) + Tap(120, 620, 12);
    Play(200, "gallery", true, events, {101, 111, 121, 190});
    const auto same = Dump(101);
    EXPECT_EQ(same["gallery"]["page"], 0);
    EXPECT_EQ(same["gallery"]["cursor"], 16);
    EXPECT_EQ(same["titleStep"], 2);
    EXPECT_EQ(SpriteAt(same, 32)["picture"], 33);  // not built again: the cycle goes on

    const auto other = Dump(111);
    EXPECT_EQ(other["gallery"]["page"], 2);
    EXPECT_EQ(other["gallery"]["cursor"], 18);
    EXPECT_NE(SpriteAt(other, 30), nullptr);
    EXPECT_EQ(SpriteAt(other, 30)["blend"], 1);
    EXPECT_EQ(SpriteAt(other, 32)["picture"], 13);
    // Page buttons: the shown page's face from the top row, the others' from the second.
    EXPECT_EQ(SpriteAt(other, 13)["source"], nlohmann::json::array({32, 0, 48, 16}));
    EXPECT_EQ(SpriteAt(other, 11)["source"], nlohmann::json::array({0, 16, 16, 32}));

    const auto leaving = Dump(121);
    EXPECT_EQ(leaving["titleStep"], 30);
    EXPECT_EQ(leaving["gallery"]["cursor"], 29);
    const auto title = Dump(190);
    // Back at the title's return: it fades in again, without its movie.
    EXPECT_EQ(title["gameMode"], 0);
    EXPECT_EQ(title["titleStep"], 41);
    EXPECT_EQ(title["sound"]["movie"]["playing"], false);
    EXPECT_EQ(title["gallery"]["cursor"], 29);
}

// A locked scene cannot be chosen; an open one plays its script as a
// replay (nothing saved), which comes back to the list when it ends.
TEST_F(ExtraModesPlayer, ReplayPlaysAnOpenSceneAndComesBack) {
    Prepare(kSmall);
    const std::string events = Tap(kReady, 184 + 20, 56 + 20) + Key(kReady + 2, "C") + Key(kReady + 4, "DOWN") +
                               Key(kReady + 6, "DOWN") + Key(kReady + 8, "DOWN") + Tap(kReady + 10, 60, 80);
    Play(280, "replay", true, events,
         {kReady - 1, kReady + 1, kReady + 3, kReady + 5, kReady + 7, kReady + 9, kReady + 11, kReady + 80, 270});
    const auto ready = Dump(kReady - 1);
    EXPECT_EQ(ready["gameModeName"], "replay");
    const auto& scenes = ready["replay"]["scenes"];
    EXPECT_TRUE(scenes[0]["open"]);
    EXPECT_EQ(scenes[0]["visuals"], nlohmann::json::array({6, 7}));
    EXPECT_EQ(scenes[0]["firstSlot"], 24);
    EXPECT_FALSE(scenes[1]["open"]);
    EXPECT_TRUE(scenes[2]["open"]);
    EXPECT_EQ(scenes[2]["firstSlot"], 26);
    EXPECT_TRUE(SpriteAt(ready, 32)["animating"]);
    EXPECT_EQ(SpriteAt(ready, 33)["picture"], 13);  // "thum_nodata.bmp"
    EXPECT_EQ(SpriteAt(ready, 34)["picture"], 26);

    EXPECT_EQ(Dump(kReady + 1)["replay"]["cursor"], 100);  // the locked scene is not taken
    EXPECT_EQ(Dump(kReady + 3)["titleStep"], 2);
    EXPECT_EQ(Dump(kReady + 5)["replay"]["cursor"], 0);
    EXPECT_EQ(Dump(kReady + 7)["replay"]["cursor"], 2);
    EXPECT_EQ(Dump(kReady + 9)["replay"]["cursor"], 12);

    EXPECT_EQ(Dump(kReady + 11)["titleStep"], 20);
    const auto replaying = Dump(kReady + 80);
    EXPECT_EQ(replaying["gameModeName"], "script");
    EXPECT_EQ(replaying["story"]["script"], "Replay01.bin");
    EXPECT_EQ(replaying["story"]["replaying"], true);
    EXPECT_EQ(replaying["replay"]["chosen"], 0);
    EXPECT_EQ(replaying["graphics"]["level"], 256);

    const auto back = Dump(270);
    EXPECT_EQ(back["gameModeName"], "replay");
    EXPECT_EQ(back["titleStep"], 2);
    EXPECT_EQ(back["story"]["replaying"], false);
    EXPECT_TRUE(back["replay"]["scenes"][3]["open"]);  // set by the scene
    const auto seen = back["story"]["records"]["seenPictures"];
    EXPECT_NE(std::find(seen.begin(), seen.end(), "end_cg01.bmp"), seen.end());
}

// The sound room: play with nothing chosen does nothing; a track plays and
// its title runs; choosing it again does not restart it; stop, then play
// starts it again from its beginning; the return stops it.
TEST_F(ExtraModesPlayer, SoundRoomTracksPlayStopAndReturn) {
    Prepare(kSmall, "[MUSIC_CONFIG]\r\nPCM=2\r\n");
    AddSound("bgm", "bgm01.mp3");
    const int trackX = 32 + 40, trackY = 128 + 16;
    const std::string events = Tap(kReady, 500, 20) + Tap(kReady + 2, trackX, trackY) +
                               Tap(kReady + 40, trackX, trackY) + Tap(kReady + 50, 560, 20) +
                               Tap(kReady + 60, 500, 20) + Tap(kReady + 80, 614, 15);
    Play(240, "soundRoom", false, events,
         {kReady + 1, kReady + 4, kReady + 39, kReady + 41, kReady + 51, kReady + 61, kReady + 81, 230});
    const auto none = Dump(kReady + 1);
    EXPECT_EQ(none["soundRoom"]["cursor"], 16);
    EXPECT_EQ(none["soundRoom"]["trackNumber"], 0);
    EXPECT_EQ(none["soundRoom"]["playing"], false);
    EXPECT_EQ(none["sound"]["bgm"]["name"], "");

    const auto playing = Dump(kReady + 4);
    EXPECT_EQ(playing["soundRoom"]["trackNumber"], 1);
    EXPECT_EQ(playing["soundRoom"]["playing"], true);
    EXPECT_EQ(ChannelAt(playing, 0)["name"], "bgm01.mp3");
    EXPECT_EQ(ChannelAt(playing, 0)["loop"], true);
    EXPECT_NE(SpriteAt(playing, 13), nullptr);  // the strip
    EXPECT_EQ(SpriteAt(playing, 13)["priority"], 16);

    const int before = ChannelAt(Dump(kReady + 39), 0)["positionMs"];
    const auto again = Dump(kReady + 41);
    EXPECT_GE(ChannelAt(again, 0)["positionMs"].get<int>(), before);  // not restarted
    EXPECT_EQ(again["soundRoom"]["trackNumber"], 1);

    const auto stopped = Dump(kReady + 51);
    EXPECT_EQ(stopped["soundRoom"]["playing"], false);
    EXPECT_EQ(ChannelAt(stopped, 0), nullptr);
    EXPECT_EQ(stopped["sound"]["bgm"]["name"], "");

    const auto replayed = Dump(kReady + 61);
    EXPECT_EQ(replayed["soundRoom"]["playing"], true);
    EXPECT_EQ(ChannelAt(replayed, 0)["name"], "bgm01.mp3");
    EXPECT_LT(ChannelAt(replayed, 0)["positionMs"].get<int>(), before);  // from its beginning

    const auto leaving = Dump(kReady + 81);
    EXPECT_EQ(leaving["titleStep"], 30);
    EXPECT_EQ(ChannelAt(leaving, 0), nullptr);
    const auto title = Dump(230);
    EXPECT_EQ(title["gameMode"], 0);
    EXPECT_EQ(title["titleStep"], 41);
    EXPECT_EQ(title["sound"]["movie"]["playing"], false);
}

// The return button says the mascot's "back" (voice 7) in every mode, and
// nothing without a mascot or with voices off.
TEST_F(ExtraModesPlayer, TheReturnSaysTheMascotsBack) {
    const struct {
        const char* mode;
        int x, y;  // the return button
        const char* config;
        const char* voice;  // empty: no voice
    } cases[] = {
        {"gallery", 614, 15, "[SYSTEM_CONFIG]\r\nMASCOT_CHAR_MODE=3\r\n[VOICE_CONFIG]\r\nVOICE_PLAY=2\r\n",
         "corvin07.mp3"},
        {"replay", 614, 15, "[SYSTEM_CONFIG]\r\nMASCOT_CHAR_MODE=12\r\n[VOICE_CONFIG]\r\nVOICE_PLAY=2\r\n",
         "varnek07.mp3"},
        {"soundRoom", 614, 15, "[SYSTEM_CONFIG]\r\nMASCOT_CHAR_MODE=1\r\n[VOICE_CONFIG]\r\nVOICE_PLAY=2\r\n",
         "arlen07.mp3"},
        {"gallery", 614, 15, "[SYSTEM_CONFIG]\r\nMASCOT_CHAR_MODE=0\r\n[VOICE_CONFIG]\r\nVOICE_PLAY=2\r\n", ""},
        {"soundRoom", 614, 15, "[SYSTEM_CONFIG]\r\nMASCOT_CHAR_MODE=3\r\n[VOICE_CONFIG]\r\nVOICE_PLAY=1\r\n", ""},
    };
    for (const auto& c : cases) {
        Prepare(kSmall, c.config);
        for (const char* key : {"arlen", "corvin", "varnek"}) AddSound("sys", std::string(key) + "07.mp3");
        Play(kReady + 4, c.mode, false, Tap(kReady, c.x, c.y), {kReady + 2});
        const auto d = Dump(kReady + 2);
        EXPECT_EQ(d["titleStep"], 30) << c.mode << " " << c.voice;
        const auto channel = ChannelAt(d, 10);
        if (*c.voice == '\0') {
            EXPECT_EQ(channel, nullptr) << c.mode << " " << c.config;
        } else {
            ASSERT_NE(channel, nullptr) << c.mode << " " << c.voice;
            EXPECT_EQ(channel["name"], c.voice);
            EXPECT_EQ(channel["loop"], false);
        }
        TearDown();
    }
}

// One frame of each mode at both sizes: the gallery with the cursor on its
// three-picture group, the replay list with the cursor on the first scene,
// the sound room with the third track's title running.
TEST_F(ExtraModesPlayer, PinnedFrames) {
    const struct {
        const char* mode;
        std::string events;
        uint32_t frame;
    } shots[] = {
        {"gallery", Key(kReady, "DOWN"), kReady + 20},
        {"replay", Key(kReady, "DOWN"), kReady + 20},
        {"soundRoom", Key(kReady, "DOWN") + Key(kReady + 2, "DOWN") + Key(kReady + 4, "DOWN") + Key(kReady + 6, "C"),
         kReady + 100},
    };
    for (const Build* b : {&kSmall, &kLarge}) {
        for (const auto& s : shots) {
            Prepare(*b);
            Play(s.frame, s.mode, true, s.events, {},
                 "--shot " + std::to_string(s.frame) + ":" + (root / "shot.png").string());
            CheckShot(std::string(s.mode) + "-" + b->name);
            TearDown();
        }
    }
}

TEST_F(ExtraModesPlayer, AnUnknownStartModeIsNamed) {
    Prepare(kSmall);
    const std::string command = std::string(kSmall.player) + " --headless --root " + root.string() +
                                " --start-mode attic --frames 5 2>" + (root / "err.txt").string();
    EXPECT_EQ(RunCommand(command), 1);
    const std::string err = ReadText(root / "err.txt");
    EXPECT_NE(err.find("--start-mode attic: no such mode"), std::string::npos) << err;
    EXPECT_NE(err.find("soundRoom"), std::string::npos) << err;
}

}  // namespace
}  // namespace vn::test
