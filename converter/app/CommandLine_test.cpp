/*
 * Tests how ParseCommandLine turns options into dialog list selections, unticked boxes and flags,
 * and which arguments it refuses. Through the CommandLineRun fixture it also runs RunCommandLine
 * against a MemoryFileSystem. Run parses the arguments and builds DialogServices with a fixed
 * registry folder, encoder version and default output "/home/me/varnek", then returns the exit
 * status. MakeGame lays down the least a game folder needs, an empty LucentGrove.exe and a
 * Huffman-packed Script.pac. The run tests check refusals (2), complete conversions (0), archives
 * left out (3) and, with --play, that the player's own status becomes the run's.
 */
#include "converter/app/CommandLine.h"

#include <gtest/gtest.h>

#include "converter/dialog/DialogLayout.h"
#include "converter/pac/PacWriter.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

// Besides the list selections, "--music-stereo off" must land in stereo rather than in selections,
// and the three --no- flags must land in unticked.
TEST(CommandLine, ParsesEveryOption) {
    std::string error;
    const auto o = ParseCommandLine({"--source",
                                     "/g",
                                     "--output",
                                     "/o",
                                     "--screen",
                                     "640x480",
                                     "--quality",
                                     "3",
                                     "--music-bitrate",
                                     "12",
                                     "--music-rate",
                                     "1",
                                     "--music-stereo",
                                     "off",
                                     "--voice-bitrate",
                                     "0",
                                     "--voice-rate",
                                     "1",
                                     "--no-pictures",
                                     "--no-music",
                                     "--no-voices",
                                     "--jobs",
                                     "3",
                                     "--fast",
                                     "--profile"},
                                    error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->source, "/g");
    EXPECT_EQ(o->output, "/o");
    EXPECT_EQ(o->stereo, false);
    EXPECT_EQ(o->selections, (std::vector<std::pair<int, int>>{{kIdScreenSize, 1},
                                                               {kIdQuality, 3},
                                                               {kIdMusicBitrate, 12},
                                                               {kIdMusicRate, 1},
                                                               {kIdVoiceBitrate, 0},
                                                               {kIdVoiceRate, 1}}));
    EXPECT_EQ(o->unticked, (std::vector<int>{kIdPictures, kIdMusic, kIdVoices}));
    EXPECT_EQ(o->jobs, 3);
    EXPECT_TRUE(o->fast);
    EXPECT_TRUE(o->profile);
}

// A list id given twice keeps a single selection holding the later index, so no list ends up set
// twice.
TEST(CommandLine, ARepeatedOptionTakesItsLastValue) {
    std::string error;
    const auto o = ParseCommandLine({"--quality", "1", "--output", "/a", "--quality", "2", "--output", "/b"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->output, "/b");
    EXPECT_EQ(o->selections, (std::vector<std::pair<int, int>>{{kIdQuality, 2}}));
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
    // Values outside their lists (800x600, quality 4, bitrate 13, rate 2), a stereo word the
    // parser does not take, an option with no value, an unknown option, a bare positional
    // argument, and --jobs at -1, 65 or a word.
    const std::vector<std::vector<std::string>> bad = {
        {"--screen", "800x600"},   {"--quality", "4"}, {"--music-bitrate", "13"}, {"--music-rate", "2"},
        {"--music-stereo", "yes"}, {"--source"},       {"--frobnicate"},          {"extra"},
        {"--jobs", "-1"},          {"--jobs", "65"},   {"--jobs", "two"}};
    for (const auto& args : bad) {
        std::string error;
        // A refusal must also come with a reason, because an empty error would leave the user with
        // nothing to read.
        EXPECT_FALSE(ParseCommandLine(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// Discards every note so that test runs print nothing.
class NoLog : public JobLog {
public:
    void Note(const std::string&) override {}
};

class CommandLineRun : public ::testing::Test {
protected:
    // "/home/me/varnek" stands for the default output, the players' folder.
    int Run(const std::vector<std::string>& args, std::string version = "3.100", std::string registry = "",
            const PlayerStarter& players = {}) {
        std::string error;
        const auto options = ParseCommandLine(args, error);
        EXPECT_TRUE(options) << error;
        // The lambdas hold copies of registry and version, so each Run fixes what the dialog logic
        // sees: an empty version means no encoder, as the refusal test shows, and an empty
        // registry means no game folder.
        DialogServices services{fs, log, [registry] { return registry; }, [version] { return version; },
                                "/home/me/varnek"};
        return RunCommandLine(*options, services, false, players);
    }
    // Only the executable's presence matters to the source check, so its bytes are left empty.
    void MakeGame() {
        fs.Bytes("\\g\\LucentGrove.exe") = {};
        PacWriter script(kPacMethodHuffman);
        ASSERT_TRUE(script.Add("a.scr", Bytes(100, 'a')));
        ASSERT_TRUE(script.WriteFile(fs, "\\g\\Script.pac"));
    }
    MemoryFileSystem fs;
    NoLog log;
};

TEST_F(CommandLineRun, RefusalsExitWithTwo) {
    EXPECT_EQ(Run({}), 2);                  // no folder from the registry nor the command line
    EXPECT_EQ(Run({"--source", "/g"}), 2);  // no LucentGrove.exe
    MakeGame();
    EXPECT_EQ(Run({"--source", "/g"}, ""), 2);  // no encoder
    EXPECT_FALSE(fs.FileExists("\\home\\me\\varnek\\data\\Script.mlz"));
}

TEST_F(CommandLineRun, ConvertsIntoThePlayersFolderOrTheGivenOne) {
    MakeGame();
    // Only Script.pac is there: the other archives asked for are left out.
    EXPECT_EQ(Run({}, "3.100", "/g"), kExitLeftOut);  // the registry's folder, the default output
    EXPECT_TRUE(fs.FileExists("\\home\\me\\varnek\\data\\Script.mlz"));
    // The output is given with a trailing slash and --no-voices, and the tree still lands in
    // \o\data.
    EXPECT_EQ(Run({"--source", "/g", "--output", "/o/", "--no-voices"}), kExitLeftOut);
    MlzArchive mlz(fs);
    // Reading the entry back shows that the Huffman-packed script was repacked into the MLZ with
    // its 100 bytes unchanged.
    EXPECT_EQ(mlz.ReadEntry("\\o\\data\\Script.mlz", "a.scr"), Bytes(100, 'a'));
}

// Every archive that the chosen boxes ask for, empty apart from the script.
TEST_F(CommandLineRun, ExitStatusSaysWhetherEverythingWasConverted) {
    MakeGame();
    // These seven stored, empty archives complete the set that the picture boxes ask for, so with
    // music and voices off nothing is missing.
    const char* const pictures[] = {"Table", "BG", "Stand", "Visual", "Face", "Thumbnail", "System"};
    for (const char* name : pictures) {
        ASSERT_TRUE(PacWriter(kPacMethodStored).WriteFile(fs, (std::string("\\g\\") + name + ".pac").c_str()));
    }
    const std::vector<std::string> pictureArgs = {"--source", "/g", "--output", "/o", "--no-music", "--no-voices"};
    const struct {
        const char* what;
        std::vector<std::string> extra;
        bool breakScript;
        int status;
    } cases[] = {
        {"every archive asked for is there", {}, false, kExitConverted},
        {"nothing asked for", {"--no-pictures"}, false, kExitConverted},
        {"a setting changed", {"--music-rate", "1", "--screen", "640x480"}, false, kExitConverted},
        {"an entry that does not decode", {}, true, kExitLeftOut},  // last: it breaks the script
    };
    std::vector<std::string> withMusic = {"--source", "/g", "--output", "/o", "--no-voices"};
    // Ticking music asks for BGM.pac, SE.pac and SystemVoice.pac, which were never made, so this
    // run can only end with 3.
    EXPECT_EQ(Run(withMusic), kExitLeftOut);  // BGM.pac, SE.pac and SystemVoice.pac are missing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes 1 << 20 at byte 84 of Script.pac, which points past the file's end. The entry
        // stops decoding, yet the job still finishes, so the status is 3 rather than 1; this case
        // comes last because the file stays broken for later runs.
        if (c.breakScript) PutU32(fs.Bytes("\\g\\Script.pac").data() + 12 + 72, 1u << 20);  // past the end
        std::vector<std::string> args = pictureArgs;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Run(args), c.status);
    }
}

// --play goes on to the player for the chosen screen, on the folder the
// tree went into, once the tree is written (status 0 or 3); the player's
// status is then the run's. A player that cannot be found refuses the run
// before anything is converted.
TEST_F(CommandLineRun, PlayStartsThePlayerForTheScreenOnTheTreeWritten) {
    MakeGame();
    std::vector<std::pair<std::string, std::string>> started;
    bool found = true;
    // The fake finder places every program in /usr/bin unless found is false. The fake starter
    // records each (path, root) pair and returns 42, so a status of 42 proves the player's status
    // replaced the conversion's.
    const PlayerStarter players{[&found](const char* program) -> std::optional<std::string> {
                                    if (!found) return std::nullopt;
                                    return std::string("/usr/bin/") + program;
                                },
                                [&started](const std::string& path, const std::string& root) {
                                    started.emplace_back(path, root);
                                    return 42;
                                }};
    const struct {
        std::vector<std::string> args;
        bool found;
        int status;
        const char* player;  // "" when none is started
    } cases[] = {
        {{"--play", "--screen", "320x240"}, true, 42, "/usr/bin/player-sigmarion3"},
        {{"--play", "--screen", "640x480"}, true, 42, "/usr/bin/player-pocketpc"},
        {{"--play"}, true, 42, "/usr/bin/player-sigmarion3"},  // the dialog's default screen
        {{"--screen", "640x480"}, true, kExitLeftOut, ""},     // no --play
        {{"--play", "--screen", "640x480"}, false, 2, ""},     // no player to start
    };
    int n = 0;
    for (const auto& c : cases) {
        started.clear();
        found = c.found;
        // Each case writes into its own /o1, /o2 and so on, so the file check below sees only that
        // case's tree.
        const std::string out = "/o" + std::to_string(++n);
        std::vector<std::string> args = {"--source", "/g", "--output", out, "--no-music", "--no-voices"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args, "3.100", "", players), c.status) << n;
        const std::vector<std::pair<std::string, std::string>> expected =
            *c.player == '\0' ? std::vector<std::pair<std::string, std::string>>{}
                              : std::vector<std::pair<std::string, std::string>>{{c.player, out}};
        EXPECT_EQ(started, expected) << n;
        // A tree is written exactly when the player was found: a missing player refuses the run
        // with 2 before anything is converted.
        EXPECT_EQ(fs.FileExists(("\\o" + std::to_string(n) + "\\data\\Script.mlz").c_str()), c.found) << n;
    }
    // A refused conversion never plays.
    started.clear();
    // A source folder with no game is refused with 2, and no player may be started after a refused
    // conversion.
    EXPECT_EQ(Run({"--source", "/nothing", "--play"}, "3.100", "", players), 2);
    EXPECT_TRUE(started.empty());
}

TEST(CommandLine, PlayersAreLookedForBesideTheConverterThenInTheBuildTree) {
    EXPECT_EQ(PlayerForScreen(0), std::string("player-sigmarion3"));
    EXPECT_EQ(PlayerForScreen(1), std::string("player-pocketpc"));
    // The second place is engine/frame, two folders above convVarnek's own: "/b/converter/app"
    // gives "/b/engine/frame", and "/usr/bin" gives "/engine/frame".
    EXPECT_EQ(PlayerPlaces("/usr/bin", "player-pocketpc"),
              (std::vector<std::string>{"/usr/bin/player-pocketpc", "/engine/frame/player-pocketpc"}));
    EXPECT_EQ(PlayerPlaces("/b/converter/app", "player-sigmarion3"),
              (std::vector<std::string>{"/b/converter/app/player-sigmarion3", "/b/engine/frame/player-sigmarion3"}));
}

TEST(ExitStatus, AWriteFailureOutranksWhatWasLeftOut) {
    // An empty outcome gives 0, a missing archive gives 3, and once a write failure is set it
    // gives 1 even with the missing archive still listed.
    JobOutcome outcome;
    EXPECT_EQ(ExitStatus(outcome), kExitConverted);
    outcome.report.missing = {"BG.pac"};
    EXPECT_EQ(ExitStatus(outcome), kExitLeftOut);
    outcome.report.failure = "out/data/bg.mlz: No space left on device";
    EXPECT_EQ(ExitStatus(outcome), kExitWriteFailed);
}

}  // namespace
}  // namespace vn
