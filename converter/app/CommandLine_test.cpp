#include "converter/app/CommandLine.h"

#include <gtest/gtest.h>

#include "converter/dialog/DialogLayout.h"
#include "converter/pac/PacWriter.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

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

TEST(CommandLine, ARepeatedOptionTakesItsLastValue) {
    std::string error;
    const auto o = ParseCommandLine({"--quality", "1", "--output", "/a", "--quality", "2", "--output", "/b"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->output, "/b");
    EXPECT_EQ(o->selections, (std::vector<std::pair<int, int>>{{kIdQuality, 2}}));
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
    const std::vector<std::vector<std::string>> bad = {
        {"--screen", "800x600"},   {"--quality", "4"}, {"--music-bitrate", "13"}, {"--music-rate", "2"},
        {"--music-stereo", "yes"}, {"--source"},       {"--frobnicate"},          {"extra"},
        {"--jobs", "-1"},          {"--jobs", "65"},   {"--jobs", "two"}};
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

class NoLog : public JobLog {
public:
    void Note(const std::string&) override {}
};

class CommandLineRun : public ::testing::Test {
protected:
    int Run(const std::vector<std::string>& args, std::string version = "3.100", std::string registry = "") {
        std::string error;
        const auto options = ParseCommandLine(args, error);
        EXPECT_TRUE(options) << error;
        DialogServices services{fs, log, [registry] { return registry; }, [version] { return version; }, "/cwd"};
        return RunCommandLine(*options, services, false);
    }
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
    EXPECT_FALSE(fs.FileExists("\\cwd\\data\\Script.mlz"));
}

TEST_F(CommandLineRun, ConvertsIntoTheCurrentOrGivenFolder) {
    MakeGame();
    // Only Script.pac is there: the other archives asked for are left out.
    EXPECT_EQ(Run({}, "3.100", "/g"), kExitLeftOut);  // the registry's folder, the current folder
    EXPECT_TRUE(fs.FileExists("\\cwd\\data\\Script.mlz"));
    EXPECT_EQ(Run({"--source", "/g", "--output", "/o/", "--no-voices"}), kExitLeftOut);
    MlzArchive mlz(fs);
    EXPECT_EQ(mlz.ReadEntry("\\o\\data\\Script.mlz", "a.scr"), Bytes(100, 'a'));
}

// Every archive that the chosen boxes ask for, empty apart from the script.
TEST_F(CommandLineRun, ExitStatusSaysWhetherEverythingWasConverted) {
    MakeGame();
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
    EXPECT_EQ(Run(withMusic), kExitLeftOut);  // BGM.pac, SE.pac and SystemVoice.pac are missing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.breakScript) PutU32(fs.Bytes("\\g\\Script.pac").data() + 12 + 72, 1u << 20);  // past the end
        std::vector<std::string> args = pictureArgs;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Run(args), c.status);
    }
}

TEST(ExitStatus, AWriteFailureOutranksWhatWasLeftOut) {
    JobOutcome outcome;
    EXPECT_EQ(ExitStatus(outcome), kExitConverted);
    outcome.report.missing = {"BG.pac"};
    EXPECT_EQ(ExitStatus(outcome), kExitLeftOut);
    outcome.report.failure = "out/data/bg.mlz: No space left on device";
    EXPECT_EQ(ExitStatus(outcome), kExitWriteFailed);
}

}  // namespace
}  // namespace vn
