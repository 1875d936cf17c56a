// The headless player end to end, as a user runs it.
#include <gtest/gtest.h>

#include "engine/platform/headless/PlayerRun_test.h"
#include "host/Png.h"

namespace vn::test {
namespace {

// Paths to the two player builds come from build-time macros; each test runs them as separate
// shell commands and checks exit status, standard error and the files they write.
constexpr const char* kSigmarion3 = VN_PLAYER_SIGMARION3;
constexpr const char* kPocketPc = VN_PLAYER_POCKETPC;

// Keys the first test expects in the written varnek.cfg, each at the start of a CRLF line and each
// matching the dump's /settings entry of the same name; the spellings are the file's own keys and
// must stay as they are.
constexpr const char* kWrittenBack[] = {
    "PCM",
    "VOICE_PLAY",
    "SE_PLAY",
    "MASTER_VOL",
    "MUSIC_VOL",
    "VOICE_VOL",
    "SE_VOL",
    "MOV_VOL",
    "EFFECT_USE",
    "READ_SKIP",
    "LOCK_SKIP",
    "MESSAGE_AUTO",
    "MESSAGE_AUTO_BASE",
    "MESSAGE_AUTO_ONE",
    "VOICE_CUT_MODE",
    "VGA_QUALITY",
    "MESSAGE_FONT_NAME",
    "VOICE_AUTOLOCK",
    "TRANS_MODE",
    "MESSAGE_SPEED",
    "MESSAGE_SADOW",
    "MASCOT_CHAR_MODE",
    "MES_COLOR_USE",
    "MES_LOG_COUNT",
    "MES_LOG_START",
    "KEY_CEN_CTRL",
    "KET_CUR_MODE",
    "KET_DOUBLE_CLICK",
    "DISP_FREE_MODE",
    "MANA_VOICE_CUT",
};

TEST(Player, EmptyRootGetsSaveFolderConfigurationAndDump) {
    TempFolder t;
    const std::string root = t / "root";
    std::filesystem::create_directories(root);
    ASSERT_EQ(RunCommand(std::string(kSigmarion3) + " --headless --root " + root + " --frames 30 --dump-state " +
                         (t / "state.json")),
              0);
    EXPECT_TRUE(std::filesystem::is_directory(t.path / "root" / "data" / "save"));
    const std::string cfg = ReadText(t.path / "root" / "varnek.cfg");
    const auto dump = ReadDump(t / "state.json");
    EXPECT_EQ(At(dump, "/frame"), 30);
    EXPECT_EQ(At(dump, "/gameMode"), 0);
    EXPECT_EQ(At(dump, "/fatalFlags"), 0);
    // 30 frames at 16 each is 480, and the expected tick is one more, 481.
    EXPECT_EQ(At(dump, "/tick"), 30 * 16 + 1);  // the virtual clock
    for (const char* key : kWrittenBack) {
        // Searching for CRLF before the key anchors it at the start of a line and so requires CRLF
        // endings; the trailing "=" stops a key from matching the front of a longer one, such as
        // MESSAGE_AUTO inside MESSAGE_AUTO_BASE.
        const size_t at = cfg.find(std::string("\r\n") + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        // at points at the '\r', so the value starts 3 + key length past it and runs to the next
        // '\r'; for "\r\nPCM=2\r\n" with at 0 that is offset 6, length 7 - 0 - 3 - 3 = 1, giving
        // "2".
        const std::string value =
            cfg.substr(at + 3 + std::strlen(key), cfg.find('\r', at + 2) - at - 3 - std::strlen(key));
        const auto dumped = At(dump, std::string("/settings/") + key);
        // Only the font name is compared as text; any other value that is not a number makes
        // std::stol throw, and the test fails.
        if (std::string(key) == "MESSAGE_FONT_NAME") {
            EXPECT_EQ(dumped, value);
        } else {
            EXPECT_EQ(dumped, std::stol(value)) << key;
        }
    }
    // These entries are only required to be present and non-null, so the dump's layout is held
    // without pinning their values.
    for (const char* path :
         {"/input/countUp", "/input/countE", "/input/latchStart", "/input/penX", "/input/penHeld",
          "/settings/DEVICE_VOL", "/settings/arlen", "/keys/KEY_START", "/graphics/level", "/platform/driver"}) {
        EXPECT_FALSE(At(dump, path).is_null()) << path;
    }
}

// The input mixes LF and CRLF lines, carries a user comment and lacks most keys; the run must read
// the two values given, rewrite the file in CRLF and keep the comment on top.
TEST(Player, ReadsTheConfigurationItFindsAndKeepsTheUsersLines) {
    TempFolder t;
    std::ofstream(t / "varnek.cfg", std::ios::binary) << "; mine\r\n[MUSIC_CONFIG]\nPCM=2\n[SYSTEM_CONFIG]\r\n"
                                                         "KET_CUR_MODE=3\r\n";
    ASSERT_EQ(RunCommand(std::string(kPocketPc) + " --headless --root " + t.path.string() +
                         " --frames 2 --dump-state " + (t / "s.json")),
              0);
    const auto dump = ReadDump(t / "s.json");
    EXPECT_EQ(At(dump, "/settings/PCM"), 2);
    EXPECT_EQ(At(dump, "/settings/KET_CUR_MODE"), 3);
    const std::string cfg = ReadText(t / "varnek.cfg");
    // rfind with position 0 tests that the file starts with this text: the comment first, then the
    // section header now ending in CRLF.
    EXPECT_EQ(cfg.rfind("; mine\r\n[MUSIC_CONFIG]\r\n", 0), 0u);
    EXPECT_NE(cfg.find("\r\nPCM=2\r\n"), std::string::npos);
    // A key missing from the file is written with its value 0 directly after its section header.
    EXPECT_NE(cfg.find("[SYSTEM_CONFIG]\r\nMANA_VOICE_CUT=0\r\n"), std::string::npos);
}

TEST(Player, EventsReachTheInput) {
    TempFolder t;
    // Each line is a frame number, an event and its arguments; frame 3 gets both a key and a tap
    // at 599, 20.
    std::ofstream(t / "events.txt") << "3 key Z\n3 tap 599 20\n6 key_down LEFT\n";
    // Dumps at frames 4, 5 and 7 capture the state after frame 3's events, one frame later, and
    // after frame 6's key_down.
    ASSERT_EQ(RunCommand(std::string(kPocketPc) + " --headless --root " + t.path.string() + " --events " +
                         (t / "events.txt") + " --frames 8 --dump-at 4:" + (t / "a.json") +
                         " --dump-at 5:" + (t / "b.json") + " --dump-at 7:" + (t / "c.json")),
              0);
    const auto a = ReadDump(t / "a.json"), b = ReadDump(t / "b.json"), c = ReadDump(t / "c.json");
    // The title took the tap: the intro (step 2) is over, the tap consumed.
    EXPECT_EQ(At(a, "/titleStep"), 3);
    EXPECT_EQ(At(a, "/input/tapped"), 0);
    EXPECT_EQ(At(a, "/input/penX"), 599);
    EXPECT_EQ(At(a, "/input/penY"), 20);
    EXPECT_EQ(At(a, "/input/countA"), 0);  // the tap cleared it
    EXPECT_EQ(At(b, "/input/tapped"), 0);
    // One frame after the tap, tapped stays cleared while released is 1.
    EXPECT_EQ(At(b, "/input/released"), 1);
    EXPECT_EQ(At(c, "/input/countLeft"), 1);
    EXPECT_EQ(At(c, "/input/keyDownsSeen"), 2);
}

// Two runs into separate roots with one events file must give byte-identical shots and dumps.
TEST(Player, SameEventsGiveIdenticalDumpsAndShots) {
    TempFolder t;
    // The file also holds a comment line starting with "#" and a key given as a hex code, so both
    // forms must parse.
    std::ofstream(t / "events.txt") << "# keys and pen\n1 key RIGHT\n2 pen_down 10 10\n3 pen_move 200 100\n"
                                       "4 pen_up\n5 key 0x58\n";
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        std::filesystem::create_directories(t.path / n);
        ASSERT_EQ(RunCommand(std::string(kSigmarion3) + " --headless --test-pattern --root " + (t / n) + " --events " +
                             (t / "events.txt") + " --frames 12 --shot 1:" + (t / n) + "/1.png --shot 6:" + (t / n) +
                             "/6.png --dump-at 6:" + (t / n) + "/6.json --dump-state " + (t / n) + "/end.json"),
                  0);
        // Every output of a run is joined in a fixed order, so a single string comparison covers
        // all four files.
        for (const char* f : {"/1.png", "/6.png", "/6.json", "/end.json"}) outputs[i] += ReadText(t / n + f);
    }
    // The size floor keeps two empty or missing outputs from passing as equal.
    EXPECT_GT(outputs[0].size(), 1000u);
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(Player, ShotShowsThePatternAsTheUserSeesIt) {
    TempFolder t;
    for (const char* player : {kSigmarion3, kPocketPc}) {
        ASSERT_EQ(RunCommand(std::string(player) + " --headless --test-pattern --root " + t.path.string() +
                             " --frames 1 --shot 1:" + (t / "p.png")),
                  0);
        const auto image = ReadPngFile(t / "p.png");
        ASSERT_TRUE(image);
        const int w = image->width, h = image->height;
        // The shot is 4:3 in both builds; 320 by 240, for example, gives 960 on both sides.
        EXPECT_EQ(w * 3, h * 4);
        // Returns the RGBA bytes of pixel (x, y) in row-major order; widening to size_t keeps the
        // offset from overflowing int.
        auto px = [&](int x, int y) { return &image->rgba[(static_cast<size_t>(y) * w + x) * 4]; };
        // Third bar cyan, sixth red, lower quarter a ramp, frame white.
        EXPECT_EQ(std::vector<int>(px(w * 5 / 16, h / 8), px(w * 5 / 16, h / 8) + 3), (std::vector<int>{0, 255, 255}));
        EXPECT_EQ(std::vector<int>(px(w * 11 / 16, h / 8), px(w * 11 / 16, h / 8) + 3), (std::vector<int>{255, 0, 0}));
        // The leftmost column at mid height is on the white frame.
        EXPECT_EQ(std::vector<int>(px(0, h / 2), px(0, h / 2) + 3), (std::vector<int>{255, 255, 255}));
        // Two rows above the bottom, the ramp's red rises from a quarter to three quarters of the
        // width.
        EXPECT_LT(px(w / 4, h - 2)[0], px(w * 3 / 4, h - 2)[0]);
    }
}

// FNV-1a over a shot's size and RGBA pixels: any changed pixel changes it.
uint64_t PixelHash(const RgbaImage& image) {
    // The 64-bit FNV-1a offset basis; the multiplier below is its prime.
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint8_t byte) { h = (h ^ byte) * 0x100000001b3ull; };
    // Width and height go in as four little-endian bytes each, so 320 becomes 0x40, 0x01, 0, 0,
    // and equal pixels of another shape hash differently.
    for (int v : {image.width, image.height}) {
        for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(v >> (8 * i)));
    }
    for (uint8_t byte : image.rgba) mix(byte);
    return h;
}

// The presented frames, pinned: the pattern through each build's 5-6-5
// frame buffer and back, and an empty root's first frames.
TEST(Player, ShotsMatchPinnedHashes) {
    // Pinned hashes for the test pattern after one frame and for an empty root after three, in
    // each build.
    TempFolder t;
    const struct {
        const char* player;
        const char* args;
        uint64_t hash;
    } cases[] = {
        {kSigmarion3, "--test-pattern --frames 1 --shot 1:", 0xc2ae1b1d2033e8c4ull},
        {kPocketPc, "--test-pattern --frames 1 --shot 1:", 0x16312065e7018f99ull},
        {kSigmarion3, "--frames 3 --shot 3:", 0xb6a99e4b07a6061aull},
        {kPocketPc, "--frames 3 --shot 3:", 0x3d0cb224ee1824c4ull},
    };
    for (const auto& c : cases) {
        // Each args string ends in "--shot N:", so the appended path completes that option.
        ASSERT_EQ(RunCommand(std::string(c.player) + " --headless --root " + t.path.string() + " " + c.args +
                             (t / "shot.png")),
                  0);
        const auto image = ReadPngFile(t / "shot.png");
        ASSERT_TRUE(image);
        // A mismatch prints the hash obtained in hex beside the case.
        EXPECT_EQ(PixelHash(*image), c.hash) << c.player << " " << c.args << std::hex << " got 0x" << PixelHash(*image);
    }
}

// Both builds must list every option in --help, start --version with their file name, and answer a
// bad number with status 2 and one line led by their name.
TEST(Player, HelpVersionAndUsageErrors) {
    TempFolder t;
    for (const char* player : {kSigmarion3, kPocketPc}) {
        const std::string name = std::filesystem::path(player).filename().string();
        ASSERT_EQ(RunCommand(std::string(player) + " --help >" + (t / "help.txt")), 0);
        const std::string help = ReadText(t / "help.txt");
        for (const char* option : {"--root", "--headless", "--frames", "--events", "--shot", "--dump-state",
                                   "--dump-at", "--portrait", "--scale", "--fullscreen", "--version"}) {
            EXPECT_NE(help.find(option), std::string::npos) << name << " " << option;
        }
        ASSERT_EQ(RunCommand(std::string(player) + " --version >" + (t / "version.txt")), 0);
        EXPECT_EQ(ReadText(t / "version.txt").rfind(name + " ", 0), 0u);
        ASSERT_EQ(RunCommand(std::string(player) + " --frames x 2>" + (t / "err.txt")), 2);
        const std::string err = ReadText(t / "err.txt");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind(name + ": ", 0), 0u) << err;
    }
}

// Malformed command lines (a bad number, --shot without a path, an unknown option) exit with 2; a
// missing root or an events file that is missing or names an unknown key exits with 1.
TEST(Player, CommandLineErrors) {
    TempFolder t;
    std::ofstream(t / "bad.txt") << "1 key NOPE\n";
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"--headless --frames x", 2},
        {"--headless --shot 5", 2},
        {"--bogus", 2},
        {"--headless --root " + (t / "missing"), 1},
        {"--headless --root " + t.path.string() + " --events " + (t / "bad.txt"), 1},
        {"--headless --root " + t.path.string() + " --events " + (t / "none.txt"), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunCommand(std::string(kSigmarion3) + " " + c.args + " 2>/dev/null"), c.status) << c.args;
    }
}

// A shot or dump that is not written fails the run with one line naming the
// option and the frame: out of the run's range (refused before it starts),
// not reached (the run was closed earlier), or not writable.
TEST(Player, ShotsAndDumpsNotWrittenAreErrors) {
    // The quit event at frame 3 ends the run early, so outputs asked for later frames are never
    // reached.
    TempFolder t;
    std::ofstream(t / "quit.txt") << "3 quit\n";
    const std::string root = " --headless --root " + t.path.string();
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {" --frames 5 --shot 9:" + (t / "a.png"), 2, "--shot 9: the run closes after frame 5"},
        {" --frames 5 --dump-at 0:" + (t / "a.json"), 2, "--dump-at 0: frames count from 1"},
        {" --events " + (t / "quit.txt") + " --dump-at 40:" + (t / "a.json"), 1,
         "--dump-at 40: the run ended after frame"},
        {" --events " + (t / "quit.txt") + " --shot 2:" + (t / "b.png") + " --shot 40:" + (t / "a.png"), 1,
         "--shot 40: the run ended after frame"},
        {" --frames 3 --shot 2:" + (t / "no/such/folder.png"), 1,
         "--shot 2: cannot write " + (t / "no/such/folder.png")},
        {" --frames 3 --dump-at 2:" + t.path.string(), 1, "--dump-at 2: cannot write " + t.path.string()},
    };
    // Cases refused before the run exit with 2; those not reached or not writable exit with 1.
    for (const auto& c : cases) {
        EXPECT_EQ(RunCommand(std::string(kSigmarion3) + root + c.args + " 2>" + (t / "err.txt")), c.status) << c.args;
        // The root holds no decoder overlay; that line is not this test's.
        std::string err;
        std::istringstream lines(ReadText(t / "err.txt"));
        for (std::string line; std::getline(lines, line);) {
            // The temporary root has no decoder overlay, so its "runs without sound" line is
            // dropped before the count.
            if (line.find("runs without sound") == std::string::npos) err += line + "\n";
        }
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The one remaining line must start with the program name and name the option and frame.
        EXPECT_EQ(err.rfind("player-sigmarion3: " + c.says, 0), 0u) << err;
        // In no case may a.png or a.json appear, so a refused or unreached output leaves no file
        // behind.
        EXPECT_FALSE(std::filesystem::exists(t.path / "a.png") || std::filesystem::exists(t.path / "a.json")) << c.args;
    }
    // The shot at frame 2 comes before the quit at frame 3 and is still written, even though the
    // run fails.
    EXPECT_TRUE(std::filesystem::exists(t.path / "b.png"));  // the reached shot was still written
}

TEST(Player, WithoutADisplayTheWindowBuildSaysSo) {
    TempFolder t;
    // env -u strips every display variable, so the window build finds no display and must exit
    // with 1.
    EXPECT_EQ(RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(kPocketPc) + " --root " +
                         t.path.string() + " --frames 1 2>" + (t / "err.txt")),
              1);
    const std::string err = ReadText(t / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_NE(err.find("no display"), std::string::npos);
}

// The decoder overlay is bound from the program folder, else from the
// player's own files (../lib/varnek once installed, beside it in the build
// tree): a copy of the player in a folder of its own tries each place.
// Without any, the player says so once and runs on, silent.
TEST(Player, BindsTheDecoderOverlayFromItsFolderOrRunsSilent) {
    // Each case puts the overlay in one place, or nowhere, and checks whether the dump reports it
    // bound.
    const struct {
        const char* place;  // where the overlay is put, "" for nowhere
        bool bound;
    } cases[] = {{"root", true}, {"lib/varnek", true}, {"bin", true}, {"", false}};
    for (const auto& c : cases) {
        for (const char* player : {kSigmarion3, kPocketPc}) {
            TempFolder t;
            // bin and lib/varnek sit side by side, so ../lib/varnek from the copied binary
            // resolves inside this folder.
            for (const char* folder : {"root", "bin", "lib/varnek"}) std::filesystem::create_directories(t / folder);
            // The player runs as a copy in bin, so every place it looks relative to its own file
            // lies inside the temporary folder.
            const std::string copy = t / "bin" + "/" + std::filesystem::path(player).filename().string();
            std::filesystem::copy_file(player, copy);
            if (*c.place != '\0') std::filesystem::copy_file(VN_OPALINE, t / c.place + "/Opaline.ovl");
            ASSERT_EQ(RunCommand(copy + " --headless --root " + (t / "root") + " --frames 5 --dump-state " +
                                 (t / "state.json") + " 2>" + (t / "err.txt")),
                      0);
            EXPECT_EQ(At(ReadDump(t / "state.json"), "/sound/decoderBound"), c.bound) << player << " " << c.place;
            const std::string err = ReadText(t.path / "err.txt");
            const size_t says = err.find("runs without sound");
            EXPECT_EQ(says != std::string::npos, !c.bound) << err;
            // When unbound, the warning appears exactly once and names the path it tried under the
            // root.
            if (!c.bound) {
                EXPECT_EQ(err.find("runs without sound", says + 1), std::string::npos) << err;
                EXPECT_NE(err.find("cannot load " + (t / "root") + "/Opaline.ovl"), std::string::npos) << err;
            }
        }
    }
}

// The headless device records what it plays: every buffer the virtual
// clock has covered, the same bytes every run; nothing plays yet, so the
// dump lists no channel and the recording is silence.
TEST(Player, AudioOutRecordsTheDeviceOnTheVirtualClock) {
    // Two identical runs must write byte-identical recordings.
    TempFolder t;
    std::string wavs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        std::filesystem::create_directories(t.path / n);
        ASSERT_EQ(RunCommand(std::string(kSigmarion3) + " --headless --root " + (t / n) + " --frames 40 --audio-out " +
                             (t / n) + "/out.wav --dump-state " + (t / n) + "/end.json"),
                  0);
        wavs[i] = ReadText(t / n + "/out.wav");
    }
    EXPECT_EQ(wavs[0], wavs[1]);
    const auto dump = ReadDump(t / "0/end.json");
    EXPECT_EQ(At(dump, "/sound/channels"), nlohmann::json::array());
    EXPECT_EQ(At(dump, "/sound/deviceOpen"), true);
    // Whole buffers of 3,072 frames due by the last 16 ms step of the clock.
    const uint64_t tick = At(dump, "/tick").get<uint64_t>() / 16 * 16;
    // At 22050 frames a second, 640 ms is 14112 frames, which is 4 whole buffers of 3072.
    const uint64_t buffers = tick * 22050 / 1000 / 3072;
    ASSERT_GT(buffers, 0u);
    // A 44-byte header plus 12288 bytes, 4 per frame, for each buffer; 4 buffers give 49196 bytes.
    ASSERT_EQ(wavs[0].size(), 44 + buffers * 12288);
    EXPECT_EQ(wavs[0].substr(0, 4), "RIFF");
    // Every byte after the header is zero, since nothing plays.
    EXPECT_EQ(wavs[0].find_first_not_of('\0', 44), std::string::npos);
}

}  // namespace
}  // namespace vn::test
