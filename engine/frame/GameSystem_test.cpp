/*
 * Each test starts a game on the headless platform in its own temporary folder, optionally with a
 * configuration file written first, then drives it by calling WindowProc, IdleStep and RunFrame
 * directly. Results are checked through public fields, the game's DumpState JSON and the headless
 * platform's own state. Start keeps every earlier platform alive in `earlier`, so a game made
 * earlier in the same test can still use its platform after a newer one is built.
 */
#include "engine/frame/GameSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include <unistd.h>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "formats/jmv/JmvWriter.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

namespace fsys = std::filesystem;

class GameSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and separate tests out of each
        // other's folders; remove_all clears anything left by an earlier run before the folder is
        // made.
        dir = fsys::temp_directory_path() / ("vn_game_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fsys::remove_all(dir);
        fsys::create_directories(dir);
    }
    void TearDown() override { fsys::remove_all(dir); }

    // Binary mode keeps the "\r\n" line ends exactly as the tests write them.
    void WriteConfig(const std::string& text) { std::ofstream(dir / "varnek.cfg", std::ios::binary) << text; }
    std::string ReadConfig() {
        std::ifstream in(dir / "varnek.cfg", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A started game on the headless driver, as the entry point leaves it.
    std::unique_ptr<GameSystem> Start(const BuildProfile& profile) {
        // An earlier game may still run: it keeps its platform to its end
        // (its decoder overlay, found beside this test, is released through it).
        if (platform) earlier.push_back(std::move(platform));
        // The root is the folder's internal path plus a backslash, the same form the path checks
        // below build and compare against.
        platform = std::make_unique<HeadlessPlatform>(profile, *InternalPath(dir.string()) + "\\",
                                                      std::vector<ScriptedEvent>{});
        const char* failure = nullptr;
        auto game = StartGame(*platform, failure);
        // A failed start is reported with its message, and the null game goes back to the caller.
        EXPECT_TRUE(game) << failure;
        return game;
    }
    // One complete press: a key-down followed by its key-up, so the key's count is back at 0
    // afterwards.
    void Key(GameSystem& game, uint16_t code) {
        game.WindowProc({MsgKeyDown, code, 0});
        game.WindowProc({MsgKeyUp, code, 0});
    }
    // Drains the platform's message queue and stops at the first quit message. The messages it
    // reads are consumed, so a second call sees only messages posted after the first.
    bool QuitPosted() {
        Message m;
        while (platform->GetMessage(m)) {
            if (m.id == MsgQuit) return true;
        }
        return false;
    }

    fsys::path dir;
    std::vector<std::unique_ptr<HeadlessPlatform>> earlier;
    std::unique_ptr<HeadlessPlatform> platform;
};

// Slot 7 has no archive name on this profile, and the PocketPC profile gives slot 5 a different
// archive name than Sigmarion3.
TEST_F(GameSystemTest, MakesTheSaveFolderAndPaths) {
    auto game = Start(Sigmarion3Profile());
    EXPECT_TRUE(fsys::is_directory(dir / "data" / "save"));
    EXPECT_TRUE(game->saveFolderReady);
    const std::string root = *InternalPath(dir.string()) + "\\";
    EXPECT_EQ(game->savePath, root + "data\\save\\");
    EXPECT_EQ(game->archives.musicFolder, root + "data\\bgm\\");
    EXPECT_EQ(game->archives.SlotName(0), "bg.mlz");
    EXPECT_EQ(game->archives.SlotName(7), "");
    auto vga = Start(PocketPcProfile());
    EXPECT_EQ(vga->archives.SlotName(5), "Visual_vga.mlz");
}

// The device's own level is set at start-up only from 1 to 65,534; the
// music mode is the configuration's.
TEST_F(GameSystemTest, TheConfigurationSetsTheDeviceLevelAndTheMusicMode) {
    // Expected cases: no setting and DEVICE_VOL=0 both leave the device at 0xFFFF with music mode
    // 0; DEVICE_VOL=1000 reaches the device as 1000, and PCM=2 shows up as mode 2 in the dump.
    for (const auto& [text, level, mode] : {std::tuple{"", 0xFFFFu, 0}, std::tuple{"DEVICE_VOL=0\r\n", 0xFFFFu, 0},
                                            std::tuple{"DEVICE_VOL=1000\r\nPCM=2\r\n", 1000u, 2}}) {
        WriteConfig(std::string("[MUSIC_CONFIG]\r\n") + text);
        auto game = Start(Sigmarion3Profile());
        // Only the headless platform's wave-out device can be cast this way to read back the level
        // it was given.
        EXPECT_EQ(static_cast<HeadlessWaveOut*>(platform->WaveOutDevice())->Volume(), level) << text;
        const nlohmann::json bgm = game->DumpState()["sound"]["bgm"];
        EXPECT_EQ(bgm, (nlohmann::json{{"name", ""}, {"mode", mode}, {"playing", false}})) << text;
        EXPECT_EQ(game->DumpState()["sound"]["movie"]["playing"], false);
    }
}

// While a movie plays the idle step only latches the input and steps the
// movie: a pen tap or a fresh KEY_C or KEY_RIGHT stops it, a key that
// auto-repeat has raised past 1 or any other key does not.
TEST_F(GameSystemTest, AFreshSkipKeyOrATapStopsTheMovie) {
    fsys::create_directories(dir / "data" / "jmv");
    const auto movie = JmvWriter::Build(64, 48, 1, {}, nullptr);  // black for a second
    std::ofstream(dir / "data" / "jmv" / "m.jmv", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie->data()), static_cast<std::streamsize>(movie->size()));
    // `downs` of 2 sends two key-downs with no key-up between them, so the count reaches 2, as
    // auto-repeat would make it.
    const struct {
        const char* what;
        LogicalKey key;
        int downs;  // key-down messages; 0: a pen tap instead
        bool stops;
    } cases[] = {
        {"C", KEY_C, 1, true},           {"right", KEY_RIGHT, 1, true}, {"tap", KEY_C, 0, true},
        {"C repeated", KEY_C, 2, false}, {"A", KEY_A, 1, false},
    };
    for (const auto& c : cases) {
        auto game = Start(Sigmarion3Profile());
        ASSERT_TRUE(game->StartMovie("m"));
        const uint32_t frame = game->frame;
        // Key-downs are sent without key-ups, so the counts add up within one case.
        for (int i = 0; i < c.downs; ++i) game->WindowProc({MsgKeyDown, game->keyMap.Code(c.key), 0});
        if (c.downs == 0) game->WindowProc({MsgPenDown, 0, PackPoint(10, 10)});
        game->IdleStep();
        EXPECT_EQ(game->movie.IsPlaying(), !c.stops) << c.what;
        EXPECT_EQ(game->frame, frame) << "no frame ran: " << c.what;
        // The dump's "ending" is "stop" only for the cases that stopped the movie, and empty
        // otherwise.
        EXPECT_EQ(game->DumpState()["sound"]["movie"]["ending"], c.stops ? "stop" : "") << c.what;
    }
}

// The picture dump lists only filled slots. Creating slot 128 does not succeed and leaves exactly
// FatalSlotRange in fatalFlags.
TEST_F(GameSystemTest, FilledPictureSlotsAppearInTheDump) {
    auto game = Start(PocketPcProfile());
    EXPECT_EQ(game->DumpState()["graphics"]["pictures"], nlohmann::json::array());
    ASSERT_TRUE(game->graphics.pictures.CreateBlank(9, 320, 240, game->fatalFlags));
    const nlohmann::json expected = {{{"slot", 9}, {"entry", ""}, {"name", ""}, {"width", 320}, {"height", 240}}};
    EXPECT_EQ(game->DumpState()["graphics"]["pictures"], expected);
    game->graphics.pictures.CreateBlank(128, 1, 1, game->fatalFlags);
    EXPECT_EQ(game->fatalFlags, FatalSlotRange);
}

// On PocketPC a pen-down at (10, 20) comes out as x 599 with y unchanged, and penDownEvent stays
// set until the next latch. On Sigmarion3 the coordinates pass through as given.
TEST_F(GameSystemTest, PocketPcPenIsTurnedIntoLogicalCoordinates) {
    auto game = Start(PocketPcProfile());
    game->WindowProc({MsgPenDown, 0, PackPoint(10, 20)});
    EXPECT_EQ(game->input.penX, 599);
    EXPECT_EQ(game->input.penY, 20);
    EXPECT_EQ(game->input.penDownEvent, 1);
    auto sig = Start(Sigmarion3Profile());
    sig->WindowProc({MsgPenMove, 0, PackPoint(10, 20)});
    EXPECT_EQ(sig->input.penX, 10);
}

// The dump lists sprites in slot order. Every expected position and size is half of what was
// passed: the box at 140, 40 with size 20 dumps as 70, 20 with source 10 by 10. Sprite 7 shows 200
// by 100 of picture 4 at 100, 40 and dumps as 50, 20 with source 100 by 50.
TEST_F(GameSystemTest, LiveSpritesAndTheMergedDirtyListAppearInTheDump) {
    auto game = Start(Sigmarion3Profile());
    EXPECT_EQ(game->DumpState()["graphics"]["sprites"], nlohmann::json::array());
    ASSERT_TRUE(game->graphics.pictures.CreateBlank(4, 200, 100, game->fatalFlags));
    game->graphics.sprites.Show(7, 4, 0, 0, 200, 100, 100, 40, 0, 0, 2, game->fatalFlags);
    game->graphics.sprites.SetTone(7, 300);
    game->graphics.sprites.CreateBox(3, 140, 40, 20, 20, 0xFF0000, game->fatalFlags);
    game->graphics.sprites.SetVisible(3, 0);
    game->RunFrame();
    const nlohmann::json expected = {{{"slot", 3},
                                      {"picture", 0},
                                      {"source", {0, 0, 10, 10}},
                                      {"x", 70},
                                      {"y", 20},
                                      {"priority", 1},
                                      {"zoomX", 1000},
                                      {"zoomY", 1000},
                                      {"angle", 0},
                                      {"opacity", 256},
                                      {"tone", 256},
                                      {"blend", 0},
                                      {"visible", false},
                                      {"animating", false}},
                                     {{"slot", 7},
                                      {"picture", 4},
                                      {"source", {0, 0, 100, 50}},
                                      {"x", 50},
                                      {"y", 20},
                                      {"priority", 2},
                                      {"zoomX", 1000},
                                      {"zoomY", 1000},
                                      {"angle", 0},
                                      {"opacity", 256},
                                      {"tone", 300},
                                      {"blend", 0},
                                      {"visible", true},
                                      {"animating", false}}};
    const nlohmann::json graphics = game->DumpState()["graphics"];
    EXPECT_EQ(graphics["sprites"], expected);
    // Sprite 7's area runs from 50, 20 to 50+100, 20+50, which is 150, 70. The box's 70..80 by
    // 20..30 lies inside it, so the merged list holds a single rectangle.
    EXPECT_EQ(graphics["dirty"], nlohmann::json::parse("[[50, 20, 150, 70]]"));  // the box lies inside the picture
    EXPECT_EQ(game->fatalFlags, 0u);
}

// With EFFECT_USE off, the last field of Keys() is false and the shake finishes at once with no
// offset. After the setting is turned on, the same step runs and moves the screen by 10 pixels.
TEST_F(GameSystemTest, EffectsOffInTheConfigurationSkipAShake) {
    WriteConfig("[MESSAGE_CONFIG]\r\nEFFECT_USE=0\r\n");
    auto game = Start(PocketPcProfile());
    EXPECT_TRUE(game->graphics.ShakeStep(0, true, game->Keys()));
    EXPECT_EQ(game->graphics.shakeOffset, (Point{0, 0}));
    game->settings.Set(Setting::EFFECT_USE, 1);
    EXPECT_FALSE(game->graphics.ShakeStep(0, true, game->Keys()));
    EXPECT_EQ(game->graphics.shakeOffset, (Point{10, 0}));
    game->RunFrame();  // a shaken frame presents the whole screen
    EXPECT_EQ(platform->DumpState()["beginDraws"], 1);
}

// The replaced title handler raises a fatal flag during the frame. The expected result is that the
// window is closed, the configuration is written, the dirty list is emptied, nothing is drawn and
// a quit message is posted.
TEST_F(GameSystemTest, FatalFlagsCloseAtTheEndOfTheFrameAndTheConfigurationIsWritten) {
    WriteConfig("[MUSIC_CONFIG]\r\nPCM=2\r\n");
    auto game = Start(Sigmarion3Profile());
    int handled = 0;
    game->modes.Replace(ModeTitle, [&] {
        ++handled;
        game->fatalFlags |= FatalSpriteAlloc;
    });
    game->graphics.MarkDirty({0, 0, 8, 8});
    game->RunFrame();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(game->windowAlive);
    EXPECT_TRUE(game->configWritten);
    EXPECT_EQ(game->graphics.dirty.Count(), 0);
    EXPECT_EQ(platform->DumpState()["beginDraws"], 0);  // nothing is presented after a fatal frame
    EXPECT_TRUE(QuitPosted());
    // After flushing, the configuration file keeps the section and key it was given, and a default
    // it never had, KET_DOUBLE_CLICK=0, has been added.
    ASSERT_TRUE(game->config.Flush());
    const std::string text = ReadConfig();
    EXPECT_EQ(text.rfind("[MUSIC_CONFIG]\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nPCM=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nKET_DOUBLE_CLICK=0\r\n"), std::string::npos);
}

// Mode 42 has no table entry, so Replace refuses it and a frame in that mode runs no handler. The
// frame counter still goes up for all three frames.
TEST_F(GameSystemTest, OnlyTheCurrentModesHandlerRuns) {
    auto game = Start(Sigmarion3Profile());
    std::vector<int> ran;
    for (GameMode mode : {ModeTitle, ModeEyeCatch, ModeGallery, ModeReplay, ModeSoundRoom, ModeBacklog, ModeScript}) {
        EXPECT_TRUE(game->modes.Replace(mode, [&ran, mode] { ran.push_back(int{mode}); }));
    }
    EXPECT_FALSE(game->modes.Replace(42, [] {}));
    for (int mode : {int{ModeScript}, 42, int{ModeBacklog}}) {
        game->gameMode = mode;
        game->RunFrame();
    }
    EXPECT_EQ(ran, (std::vector<int>{ModeScript, ModeBacklog}));
    EXPECT_EQ(game->frame, 3u);
}

// KEY_D is bound to code 0x44 by the configuration. Each fresh press advances DISP_FREE_MODE by
// one through 1, 2, 0, and the frame uses up countD. In the unlisted mode 77 the setting stays at
// 5.
TEST_F(GameSystemTest, KeyDCyclesTheMannerModeInEveryMode) {
    WriteConfig("[KEY_CONFIG]\r\nKEY_D=44\r\n");
    auto game = Start(Sigmarion3Profile());
    game->gameMode = ModeScript;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        game->WindowProc({MsgKeyDown, 0x44, 0});
        game->RunFrame();
        seen.push_back(game->settings.Get(Setting::DISP_FREE_MODE));
        EXPECT_EQ(game->input.countD, 0);
        // The key-up returns countD to 0, so the next key-down counts as a fresh press.
        game->WindowProc({MsgKeyUp, 0x44, 0});
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    game->settings.Set(Setting::DISP_FREE_MODE, 5);
    game->gameMode = 77;
    game->WindowProc({MsgKeyDown, 0x44, 0});
    game->RunFrame();
    EXPECT_EQ(game->settings.Get(Setting::DISP_FREE_MODE), 5);
}

// Cursor mode 4 is set here, and "0d" is read as hex, giving code 13. The first 0x28 press finds
// its own latch clear after 0x27 has cleared all four latches, so it does not count. The second
// 0x28 press finds the latch set and counts 1.
TEST_F(GameSystemTest, ConfigurationReachesTheKeyMapAndTheMenuKeys) {
    WriteConfig("[SYSTEM_CONFIG]\r\nKET_CUR_MODE=4\r\n[KEY_CONFIG]\r\nKEY_A=0d\r\nKEY_START=5A\r\n");
    auto game = Start(Sigmarion3Profile());
    EXPECT_EQ(game->keyMap.Code(KEY_A), 13);
    EXPECT_EQ(game->keyMap.Code(KEY_START), 0x5A);
    game->WindowProc({MsgKeyDown, 0x27, 0});
    game->WindowProc({MsgKeyDown, 0x28, 0});
    EXPECT_EQ(game->input.countDown, 0);  // full suppression swallows the new direction
    game->WindowProc({MsgKeyDown, 0x28, 0});
    EXPECT_EQ(game->input.countDown, 1);
    Key(*game, 0x5A);  // KEY_START with KEY_CEN_CTRL 1 opens the menu
    EXPECT_TRUE(game->MenuIsOpen());
    EXPECT_EQ(game->input.countStart, 0);
}

// With KEY_CEN_CTRL=0 the start key only raises countStart. Code 0x58 opens the menu and leaves
// countB at 0.
TEST_F(GameSystemTest, WithoutTheCentreKeyOnlyBOpensTheMenu) {
    WriteConfig("[SYSTEM_CONFIG]\r\nKEY_CEN_CTRL=0\r\n[KEY_CONFIG]\r\nKEY_START=0D\r\n");
    auto game = Start(Sigmarion3Profile());
    game->WindowProc({MsgKeyDown, 0x0D, 0});
    EXPECT_FALSE(game->MenuIsOpen());
    EXPECT_EQ(game->input.countStart, 1);
    game->WindowProc({MsgKeyDown, 0x58, 0});
    EXPECT_TRUE(game->MenuIsOpen());
    EXPECT_EQ(game->input.countB, 0);
}

// RequestClose only posts a close message. MessageLoop handles it through to the quit message and
// returns its code, 0, with the window gone and the configuration written.
TEST_F(GameSystemTest, CloseGoesThroughDestroy) {
    auto game = Start(Sigmarion3Profile());
    game->RequestClose();
    EXPECT_EQ(game->MessageLoop(), 0);
    EXPECT_FALSE(game->windowAlive);
    EXPECT_TRUE(game->configWritten);
}

}  // namespace
}  // namespace vn
