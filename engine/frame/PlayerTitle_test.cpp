// The title screen through the headless players on the sample game (the
// sample_data fixture): the intro cut short or run out, the selection by
// keys and pen, the entries of both menus, the logo's beat, the locked
// load menu, quitting, the two menus' screens pinned beside this test; and,
// in one process, the return from an extra mode at step 40.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/frame/GameSystem.h"
#include "engine/platform/headless/EventScript.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/headless/PlayerRun_test.h"
#include "host/HostFileSystem.h"
#include "host/Png.h"

namespace vn::test {
namespace {

namespace fs = std::filesystem;

struct Build {
    const char* name;
    const char* player;
    const char* data;  // the sample data converted for its screen
};
constexpr Build kSmall{"320x240", VN_PLAYER_SIGMARION3, "320x240"};
constexpr Build kLarge{"640x480", VN_PLAYER_POCKETPC, "640x480"};

// The opening movie ends at frame 4 (C after frame 3), the intro at frame 9
// (C after frame 8); by frame 60 the buttons have grown and the logo rests.
constexpr const char* kToTheMenu = "3 key C\n8 key C\n";
constexpr uint32_t kMenuUp = 60;

// Logical points of the 320 × 240 screen on the main menu's buttons (their
// middles, away from where neighbours overlap) and on the extras' buttons.
struct Spot {
    int x, y;
};
constexpr Spot kMain[] = {{46, 218}, {122, 218}, {182, 218}, {240, 218}, {290, 218}};
constexpr Spot kExtras[] = {{160, 120}, {160, 144}, {160, 168}, {160, 192}};
constexpr Spot kNowhere{160, 100};

std::string Tap(uint32_t frame, Spot p) {
    return std::to_string(frame) + " tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

const nlohmann::json* SpriteOf(const nlohmann::json& dump, int index) {
    for (const nlohmann::json& s : dump["graphics"]["sprites"])
        if (s["slot"] == index) return &s;
    return nullptr;
}

std::string Channel(const nlohmann::json& dump, int channel) {
    for (const nlohmann::json& c : dump["sound"]["channels"])
        if (c["channel"] == channel) return c["name"];
    return "";
}

class PlayerTitleTest : public ::testing::Test {
protected:
    // A root with the converted sample game, the decoder overlay, music on
    // and a mascot (12); the movie's sound stands in for the title's music
    // and the mascot's voices.
    fs::path Root(const Build& b) {
        const char* sample = std::getenv("VN_SAMPLE_DATA");
        if (sample == nullptr) return {};
        const fs::path root = t.path / b.name;
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fs::path(sample) / b.data / "data", root / "data", fs::copy_options::recursive);
        fs::copy_file(VN_OPALINE, root / "Opaline.ovl");
        fs::create_directories(root / "data" / "sys");
        for (const char* voice : {"01", "07", "10", "11", "12", "17", "18", "19", "21", "22"})
            fs::copy_file(root / "data" / "jmv" / "Opening.mp3",
                          root / "data" / "sys" / ("varnek" + std::string(voice) + ".mp3"));
        // And the title's music, named in Shift-JIS in the game.
        fs::create_directories(root / "data" / "bgm");
        fs::copy_file(root / "data" / "jmv" / "Opening.mp3", root / "data" / "bgm" / "オープニング.mp3");
        std::ofstream(root / "varnek.cfg") << "[MUSIC_CONFIG]\r\nPCM=2\r\n[VOICE_CONFIG]\r\nVOICE_PLAY=2\r\n"
                                              "[SYSTEM_CONFIG]\r\nMASCOT_CHAR_MODE=12\r\n";
        return root;
    }

    // The dumps at the frames asked for; a run that fails fails the test.
    std::map<uint32_t, nlohmann::json> Play(const Build& b, const std::string& events, uint32_t frames,
                                            const std::vector<uint32_t>& dumps, const std::string& extra = "") {
        const fs::path root = Root(b);
        EXPECT_FALSE(root.empty()) << "run through ctest (fixture sample_data)";
        if (root.empty()) return {};
        std::ofstream(t.path / "events.txt") << events;
        std::string command = std::string(b.player) + " --headless --root " + root.string() + " --events " +
                              (t / "events.txt") + " --frames " + std::to_string(frames) + " " + extra;
        for (uint32_t f : dumps)
            command += " --dump-at " + std::to_string(f) + ":" + (t / (std::to_string(f) + ".json"));
        EXPECT_EQ(RunCommand(command + " 2>" + (t / "err.txt")), 0) << ReadText(t.path / "err.txt");
        std::map<uint32_t, nlohmann::json> out;
        for (uint32_t f : dumps) out[f] = ReadDump(t / (std::to_string(f) + ".json"));
        return out;
    }

    TempFolder t;
};

// A confirm during the intro: full level, the background in place, the menu
// built and growing; then the buttons at full size, none chosen.
TEST_F(PlayerTitleTest, AConfirmDuringTheIntroBringsTheMenuAtOnce) {
    auto d = Play(kSmall, kToTheMenu, 70, {4, 8, 9, kMenuUp});
    EXPECT_EQ(At(d[4], "/sound/movie/ending"), "stop");
    EXPECT_EQ(At(d[8], "/titleStep"), 2);
    EXPECT_LT(At(d[8], "/graphics/level").get<int>(), 16);
    EXPECT_LT(At(*SpriteOf(d[8], Title::kBackground), "/y").get<int>(), 0);
    EXPECT_EQ(Channel(d[8], 0), "オープニング.mp3");  // the title's music, its name in UTF-8 in the dump
    EXPECT_EQ(Channel(d[8], 10), "varnek01.mp3");     // the title call, prepared

    const nlohmann::json& menu = d[9];
    EXPECT_EQ(At(menu, "/titleStep"), 3);
    EXPECT_EQ(At(menu, "/graphics/level"), 256);
    EXPECT_EQ(At(*SpriteOf(menu, Title::kBackground), "/y"), 0);
    EXPECT_EQ(At(menu, "/title/sparkles"), nlohmann::json::array());
    for (int s : {Title::kWhite, Title::kLogo, Title::kMaker}) EXPECT_NE(SpriteOf(menu, s), nullptr) << s;
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(SpriteOf(menu, Title::kFirstButton + i), nullptr) << i;
        EXPECT_LT(At(*SpriteOf(menu, Title::kFirstButton + i), "/zoomX").get<int>(), 1000) << i;
    }

    const nlohmann::json& up = d[kMenuUp];
    EXPECT_EQ(At(up, "/titleStep"), 4);
    EXPECT_EQ(At(up, "/title/selected"), Title::kNone);
    EXPECT_EQ(At(up, "/title/logoPhase"), 1);
    EXPECT_EQ(SpriteOf(up, Title::kWhite), nullptr);  // faded out and gone
    EXPECT_EQ(SpriteOf(up, Title::kFirstButton + 5), nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(At(*SpriteOf(up, Title::kFirstButton + i), "/zoomX"), 1000) << i;
        EXPECT_EQ(At(*SpriteOf(up, Title::kFirstButton + i), "/opacity"), 192) << i;
    }
    EXPECT_EQ(At(up, "/menu/storyMenus"), false);  // nothing to save at the title
}

// Up with nothing selected takes the last entry, Down the first; Down
// wraps; a tap beside the buttons selects nothing and confirms nothing.
TEST_F(PlayerTitleTest, UpAndDownFromNothingSelected) {
    const struct {
        std::string event;  // delivered after frame 60 + 5 i
        int selected;
    } steps[] = {{"key UP", 4}, {"tap", Title::kNone}, {"key DOWN", 0},
                 {"key UP", 4}, {"key DOWN", 0},       {"key DOWN", 1}};
    std::string events = kToTheMenu;
    std::vector<uint32_t> dumps;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const uint32_t frame = kMenuUp + 5 * static_cast<uint32_t>(i);
        events += steps[i].event == "tap" ? Tap(frame, kNowhere) : std::to_string(frame) + " " + steps[i].event + "\n";
        dumps.push_back(frame + 1);
    }
    auto d = Play(kSmall, events, dumps.back() + 2, dumps);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const nlohmann::json& dump = d[dumps[i]];
        EXPECT_EQ(At(dump, "/title/selected"), steps[i].selected) << steps[i].event << " " << i;
        EXPECT_EQ(At(dump, "/titleStep"), 4) << i;
        for (int b = 0; b < 5; ++b) {
            const bool chosen = b == steps[i].selected;
            EXPECT_EQ(At(*SpriteOf(dump, Title::kFirstButton + b), "/zoomX"), chosen ? 1200 : 1000) << i << " " << b;
            EXPECT_EQ(At(*SpriteOf(dump, Title::kFirstButton + b), "/opacity"), chosen ? 256 : 192) << i << " " << b;
        }
    }
}

// The third entry has no action: tapped (selected and confirmed) or
// confirmed by C, the title stays on its menu and the mascot says nothing.
TEST_F(PlayerTitleTest, MainEntryTwoDoesNothing) {
    auto d = Play(kSmall, std::string(kToTheMenu) + Tap(kMenuUp, kMain[2]) + "70 key C\n", 80, {61, 71, 79});
    for (uint32_t f : {61u, 71u, 79u}) {
        EXPECT_EQ(At(d[f], "/titleStep"), 4) << f;
        EXPECT_EQ(At(d[f], "/title/selected"), 2) << f;
        EXPECT_EQ(At(d[f], "/title/menuKind"), 0) << f;
        EXPECT_EQ(Channel(d[f], 10), "varnek01.mp3") << f;  // still the title call
    }
}

// A tap on "extras" selects and confirms it in one frame; the main buttons
// shrink away, the four extras grow in with none chosen; "back" returns.
TEST_F(PlayerTitleTest, ATapSelectsAndConfirmsInOneFrameAndTheExtrasComeAndGo) {
    auto d =
        Play(kSmall, std::string(kToTheMenu) + Tap(kMenuUp, kMain[3]) + Tap(140, kExtras[3]), 220, {61, 140, 141, 220});
    EXPECT_EQ(At(d[61], "/title/selected"), 3);
    EXPECT_EQ(At(d[61], "/titleStep"), 20);
    EXPECT_EQ(Channel(d[61], 10), "varnek12.mp3");

    const nlohmann::json& extras = d[140];
    EXPECT_EQ(At(extras, "/titleStep"), 4);
    EXPECT_EQ(At(extras, "/title/menuKind"), 1);
    EXPECT_EQ(At(extras, "/title/entryCount"), 4);
    EXPECT_EQ(At(extras, "/title/selected"), Title::kNone);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(*SpriteOf(extras, Title::kFirstButton + i), "/zoomX"), 1000) << i;
    EXPECT_EQ(SpriteOf(extras, Title::kFirstButton + 4), nullptr);

    EXPECT_EQ(At(d[141], "/titleStep"), 22);
    EXPECT_EQ(Channel(d[141], 10), "varnek07.mp3");
    EXPECT_EQ(At(d[220], "/titleStep"), 4);
    EXPECT_EQ(At(d[220], "/title/menuKind"), 0);
    EXPECT_NE(SpriteOf(d[220], Title::kFirstButton + 4), nullptr);
}

// Left alone, the intro ends after 6.65 s with sparkles meanwhile; the logo
// then rests 6 s and beats 1.2 s, once every 7.2 s.
TEST_F(PlayerTitleTest, TheIntroRunsOutAndTheLogoBeatsEveryPoint2Seconds) {
    // The intro starts at frame 5: by 6.65 s later (about 416 frames) it is
    // over; the logo appears for 600 ms, rests 6 s, beats 1.2 s, rests ...
    auto d = Play(kSmall, "3 key C\n", 1340, {200, 410, 430, 900, 1000, 1330});
    EXPECT_EQ(At(d[200], "/titleStep"), 2);
    EXPECT_FALSE(At(d[200], "/title/sparkles").empty());
    for (const nlohmann::json& s : At(d[200], "/title/sparkles")) {
        EXPECT_GE(s["x"].get<int>(), 64);
        EXPECT_LE(s["x"].get<int>(), 560);
        EXPECT_GE(s["y"].get<int>(), 48);
        EXPECT_LE(s["y"].get<int>(), 416);
        EXPECT_EQ(At(*SpriteOf(d[200], Title::kFirstSparkle + s["index"].get<int>()), "/blend"), 1);  // additive
    }
    EXPECT_EQ(At(d[410], "/graphics/level"), 256);  // the fade in is over by 5 s
    EXPECT_EQ(At(d[410], "/titleStep"), 2);
    EXPECT_NE(At(d[430], "/titleStep"), 2);
    const uint32_t introMs =
        At(d[430], "/title/zoomTimer").get<uint32_t>() - At(d[430], "/title/introStart").get<uint32_t>();
    EXPECT_GE(introMs, 6650u);
    EXPECT_LT(introMs, 6650u + 16);

    // Two beats (phase 2), a rest (phase 1) between them.
    EXPECT_EQ(At(d[900], "/title/logoPhase"), 2);
    EXPECT_GT(At(*SpriteOf(d[900], Title::kLogo), "/zoomX").get<int>(), 1000);
    EXPECT_EQ(At(d[1000], "/title/logoPhase"), 1);
    EXPECT_EQ(At(*SpriteOf(d[1000], Title::kLogo), "/zoomX"), 1000);
    EXPECT_EQ(At(d[1330], "/title/logoPhase"), 2);
    EXPECT_EQ(At(d[1330], "/title/logoTimer").get<uint32_t>() - At(d[900], "/title/logoTimer").get<uint32_t>(), 7200u);
}

// New game: the mascot's voice, a second's fade to black, then the story
// at "共通01.bin" with the title's sprites and music gone.
TEST_F(PlayerTitleTest, NewGameFadesIntoTheFirstScript) {
    auto d = Play(kSmall, std::string(kToTheMenu) + "60 key DOWN\n65 key C\n", 150, {66, 96, 140});
    EXPECT_EQ(At(d[66], "/titleStep"), 10);
    EXPECT_EQ(Channel(d[66], 10), "varnek10.mp3");
    const int level = At(d[96], "/graphics/level");
    EXPECT_GT(level, 0);
    EXPECT_LT(level, 256);
    EXPECT_EQ(At(d[140], "/gameMode"), 99);
    EXPECT_EQ(At(d[140], "/story/script"), "共通01.bin");
    EXPECT_EQ(At(d[140], "/menu/storyMenus"), true);
    EXPECT_EQ(SpriteOf(d[140], Title::kLogo), nullptr);
    EXPECT_NE(At(d[140], "/sound/bgm/name"), "オープニング.mp3");
}

// Load waits for the pen to come up, then opens the load menu locked: Left
// closes it instead of climbing to the top, and the title goes on.
TEST_F(PlayerTitleTest, LoadOpensTheLockedLoadMenuOnceThePenIsUp) {
    const std::string events = std::string(kToTheMenu) + "60 pen_down 122 218\n70 pen_up\n80 key LEFT\n";
    auto d = Play(kSmall, events, 90, {61, 69, 71, 81, 89});
    EXPECT_EQ(At(d[61], "/titleStep"), 50);
    EXPECT_EQ(Channel(d[61], 10), "varnek11.mp3");
    EXPECT_EQ(At(d[69], "/menu/open"), false);  // the pen is still down
    EXPECT_EQ(At(d[69], "/titleStep"), 50);
    EXPECT_EQ(At(d[71], "/menu/open"), true);
    EXPECT_EQ(At(d[71], "/menu/locked"), true);
    EXPECT_EQ(At(d[71], "/menu/path"), "[ﾄｯﾌﾟ]->[ﾛｰﾄﾞ]");
    EXPECT_EQ(At(d[81], "/menu/open"), false);
    EXPECT_EQ(At(d[89], "/titleStep"), 4);
    EXPECT_EQ(At(d[89], "/gameMode"), 0);
}

// Quit closes the program the normal way: the configuration is written
// and the run ends before its frame count.
TEST_F(PlayerTitleTest, QuitEndsTheProgram) {
    Play(kSmall, std::string(kToTheMenu) + Tap(kMenuUp, kMain[4]), 500, {}, "--dump-state " + (t / "end.json"));
    const auto end = ReadDump(t / "end.json");
    EXPECT_EQ(At(end, "/titleStep"), 999);
    EXPECT_LT(At(end, "/frame").get<int>(), 70);
    EXPECT_NE(ReadText(t.path / "320x240" / "varnek.cfg").find("\r\nDISP_FREE_MODE=0\r\n"), std::string::npos);
}

// The mascot says "saved", "loaded" and, back at the title from the menu,
// "back"; the title then starts again with its movie.
TEST_F(PlayerTitleTest, TheMascotSpeaksAtSavingLoadingAndTheReturnToTheTitle) {
    // The menu: B, the second root item (save) or the first (load), its
    // first slot; Up Up from nothing reaches the return to the title.
    const std::string events =
        "150 key X\n155 key DOWN\n160 key DOWN\n165 key RIGHT\n170 key DOWN\n175 key C\n"
        "190 key X\n195 key DOWN\n200 key RIGHT\n205 key DOWN\n210 key C\n"
        "230 key X\n235 key UP\n240 key UP\n245 key C\n";
    auto d = Play(kSmall, events, 260, {176, 211, 244, 246, 255}, "--start-script 共通01.bin");
    EXPECT_EQ(At(d[176], "/saves/slots/0/used"), true);
    EXPECT_EQ(Channel(d[176], 10), "varnek21.mp3");
    EXPECT_EQ(At(d[211], "/gameMode"), 99);
    EXPECT_EQ(Channel(d[211], 10), "varnek22.mp3");
    EXPECT_EQ(At(d[244], "/menu/items/" + std::to_string(At(d[244], "/menu/highlight").get<int>()) + "/id"), 40008);
    EXPECT_EQ(At(d[246], "/gameMode"), 0);
    EXPECT_EQ(Channel(d[246], 10), "varnek07.mp3");
    EXPECT_EQ(At(d[255], "/sound/movie/playing"), true);
}

// The main menu and the extras menu on both screens, pinned.
TEST_F(PlayerTitleTest, MenusOnBothScreensArePinned) {
    for (const Build& b : {kSmall, kLarge}) {
        // The extras button's middle in this screen's pixels.
        const int scale = b.player == kLarge.player ? 2 : 1;
        const Spot extras{kMain[3].x * scale, kMain[3].y * scale};
        const fs::path main = t.path / (std::string("title-main-") + b.name + ".png");
        const fs::path more = t.path / (std::string("title-extras-") + b.name + ".png");
        Play(b, std::string(kToTheMenu) + Tap(70, extras), 150, {},
             "--shot " + std::to_string(kMenuUp) + ":" + main.string() + " --shot 140:" + more.string());
        for (const fs::path& shot : {main, more}) {
            const auto image = ReadPngFile(shot.string());
            ASSERT_TRUE(image) << shot;
            const std::string key = shot.stem().string();
            EXPECT_EQ(Hex(Fnv1a(std::string(image->rgba.begin(), image->rgba.end()))), PinnedHash(VN_TITLE_PIN, key))
                << key << ", pinned in " << VN_TITLE_PIN;
        }
    }
}

// The return from an extra mode, in one process: the gallery's part is
// played by the test (it leaves at once, as the extra modes do: everything
// released, level 0, title step 40). The title fades in within a second,
// without the movie, on the extras menu it was left on.
class ReturnWatcher : public FrameObserver {
public:
    void AfterFrame(GameSystem& game) override {
        if (returnFrame == 0 && game.gameMode == ModeGallery) {
            musicAtGallery = game.bgm.CurrentName();
            game.graphics.sprites.DeleteAll();
            game.graphics.pictures.DeleteAllSurfaces();
            game.graphics.level = 0;
            game.gameMode = ModeTitle;
            game.titleStep = Title::kReturnStep;
            returnFrame = game.frame;
            returnTick = game.tick.Tick();
            return;
        }
        if (returnFrame == 0) return;
        frames.push_back({game.tick.Tick() - returnTick, game.titleStep, game.graphics.level, game.movie.IsPlaying()});
    }
    struct Seen {
        uint32_t ms;
        int step, level;
        bool movie;
    };
    uint32_t returnFrame = 0, returnTick = 0;
    std::string musicAtGallery = "unset";
    std::vector<Seen> frames;
};

TEST_F(PlayerTitleTest, TheReturnFromAnExtraModeFadesInWithinASecondWithoutTheMovie) {
    const fs::path root = Root(kSmall);
    ASSERT_FALSE(root.empty()) << "run through ctest (fixture sample_data)";
    const BuildProfile& profile = Sigmarion3Profile();
    std::string error;
    auto events = ParseEventScript(std::string(kToTheMenu) + Tap(kMenuUp, kMain[3]) + Tap(140, kExtras[0]),
                                   EmulatedDisplay(profile), error);
    ASSERT_TRUE(events) << error;
    HeadlessPlatform platform(profile, *InternalPath(root.string()) + "\\", std::move(*events));
    const char* failure = nullptr;
    auto game = StartGame(platform, failure);
    ASSERT_TRUE(game) << failure;
    ReturnWatcher watcher;
    game->observer = &watcher;
    while (game->frame < 320) {
        Message m;
        if (platform.PeekMessage() && platform.GetMessage(m)) {
            if (m.id == MsgQuit) break;
            game->WindowProc(m);
        } else {
            game->IdleStep();
        }
    }
    ASSERT_NE(watcher.returnFrame, 0u) << "the gallery was never entered";
    EXPECT_EQ(watcher.musicAtGallery, "");  // the title's music faded out for it
    ASSERT_FALSE(watcher.frames.empty());
    // From the title's first frame (step 40): the first frame past 999 ms
    // of a 16 ms clock is at 1,008 ms.
    const uint32_t first = watcher.frames.front().ms;
    bool menuBack = false;
    int lastLevel = 0;
    for (const ReturnWatcher::Seen& s : watcher.frames) {
        EXPECT_FALSE(s.movie) << s.ms;
        if (s.step == 41) {
            EXPECT_LT(s.ms - first, 1000u);
            EXPECT_GE(s.level, lastLevel) << s.ms;
            lastLevel = s.level;
        } else if (!menuBack) {
            EXPECT_EQ(s.step, 3) << s.ms;
            EXPECT_LE(s.ms - first, 1000u + 16) << s.ms;
            EXPECT_EQ(s.level, 256);
            menuBack = true;
        }
    }
    EXPECT_TRUE(menuBack);
    EXPECT_GT(lastLevel, 200);  // a fade, not a jump
    const nlohmann::json dump = game->DumpState();
    EXPECT_EQ(At(dump, "/titleStep"), 4);
    EXPECT_EQ(At(dump, "/title/menuKind"), 1);
    EXPECT_EQ(At(dump, "/sound/bgm/name"), "オープニング.mp3");
    EXPECT_EQ(Channel(dump, 10), "varnek01.mp3");
}

}  // namespace
}  // namespace vn::test
