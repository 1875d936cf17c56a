/*
 * Drives ConverterDialog through a FakeView that records every call and a GateFileSystem that can
 * stall reads of one file, so a job can be seen while it runs. The fixture builds a dialog with a
 * given registry folder and encoder version. MakeGame writes a small game folder holding the
 * executable, a two-entry script archive and a one-entry table archive into memory. The tests
 * cover the opening settings, each refusal with its warning, browsing, list bounds, one job's
 * progress and end, and the text of outcomes.
 */
#include "converter/dialog/ConverterDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "converter/dialog/DialogLayout.h"
#include "converter/pac/PacWriter.h"
#include "formats/io/MemoryFileSystem.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

class FakeView : public DialogView {
public:
    void SetText(int id, const std::string& text) override { texts[id] = text; }
    void SetSelection(int id, int index) override { selections[id] = index; }
    void SetCheck(int id, bool on) override { checks[id] = on; }
    // Unset ids read as false, since operator[] inserts a default entry.
    bool IsChecked(int id) override { return checks[id]; }
    void Enable(int id, bool on) override { enabled[id] = on; }
    void Redraw() override { ++redraws; }
    void StartTimer(int id, int periodMs) override { timers[id] = periodMs; }
    std::optional<std::string> BrowseFolder(const std::string& title) override {
        browseTitle = title;
        // An empty answer stands for a cancelled folder picker.
        return browseAnswer;
    }
    void Warn(const std::string& text, const std::string& caption) override {
        // Caption and text are joined into one string so a test can compare both at once.
        warnings.push_back(caption + ": " + text);
    }

    std::map<int, std::string> texts;
    std::map<int, int> selections;
    std::map<int, bool> checks;
    std::map<int, bool> enabled;
    std::map<int, int> timers;
    int redraws = 0;
    std::string browseTitle;
    std::optional<std::string> browseAnswer;
    std::vector<std::string> warnings;
};

// Holds every look at one file until opened, so a test sees a job mid-way.
class GateFileSystem : public MemoryFileSystem {
public:
    // Sizes and reads both wait, so no look at the gated file gets through before it opens.
    int64_t FileSize(const char* path) override {
        Wait(path);
        return MemoryFileSystem::FileSize(path);
    }
    int64_t ReadAt(const char* path, uint64_t offset, std::span<uint8_t> dest) override {
        Wait(path);
        return MemoryFileSystem::ReadAt(path, offset, dest);
    }
    // Polls every millisecond while the path is the gated one and the gate is shut; open is atomic
    // because the test thread sets it while job threads read it.
    void Wait(const char* path) const {
        while (gated == path && !open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string gated;
    std::atomic<bool> open{false};
};

class NoLog : public JobLog {
public:
    void Note(const std::string&) override {}
};

class ConverterDialogTest : public ::testing::Test {
protected:
    // Each call replaces the dialog and runs OnInitDialog; the folder and version are captured by
    // value, so the lambdas outlive the arguments.
    ConverterDialog& Dialog(std::string registryFolder, std::string version = "3.100") {
        DialogServices services{fs, log, [registryFolder] { return registryFolder; }, [version] { return version; },
                                "/work/out"};
        dialog = std::make_unique<ConverterDialog>(view, services);
        dialog->OnInitDialog();
        return *dialog;
    }
    void MakeGame() {
        // An empty file is enough, since CheckStart only tests that the executable exists.
        fs.Bytes("\\games\\LG\\LucentGrove.exe") = {};
        // Two script entries and one table entry make the three entries the progress test counts.
        PacWriter script(kPacMethodLzss);
        ASSERT_TRUE(script.Add("a.scr", Bytes(10, 'a')));
        ASSERT_TRUE(script.Add("b.scr", Bytes(10, 'b')));
        ASSERT_TRUE(script.WriteFile(fs, "\\games\\LG\\Script.pac"));
        PacWriter table(kPacMethodStored);
        ASSERT_TRUE(table.Add("StandInfo.DAT", Bytes(4, 1)));
        ASSERT_TRUE(table.WriteFile(fs, "\\games\\LG\\Table.pac"));
    }
    void RunToEnd() {
        // Polls up to 10000 times, 1 ms apart, until OnTimer reports no job, then asserts the job
        // is gone.
        for (int i = 0; i < 10000 && dialog->OnTimer(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(dialog->Job(), nullptr);
    }
    GateFileSystem fs;
    NoLog log;
    FakeView view;
    std::unique_ptr<ConverterDialog> dialog;
};

TEST_F(ConverterDialogTest, OpensWithTheDefaultSettings) {
    Dialog("/games/LG/");
    EXPECT_EQ(view.selections, (std::map<int, int>{{kIdMusicBitrate, 3},
                                                   {kIdMusicRate, 0},
                                                   {kIdVoiceBitrate, 3},
                                                   {kIdVoiceRate, 0},
                                                   {kIdScreenSize, 0},
                                                   {kIdQuality, 0}}));
    EXPECT_EQ(view.checks,
              (std::map<int, bool>{{kIdStereo, true}, {kIdPictures, true}, {kIdMusic, true}, {kIdVoices, true}}));
    // The registry's trailing slash is stripped in both the shown and the stored folder.
    EXPECT_EQ(view.texts[kIdFolder], "/games/LG");
    EXPECT_EQ(view.texts[kIdEncoder], "LAME : 3.100");
    EXPECT_EQ(view.texts[kIdProgress], "");
    EXPECT_EQ(view.texts[kIdOutput], "/work/out/data");
    // The poll timer is id 1 at 100 ms.
    EXPECT_EQ(view.timers, (std::map<int, int>{{1, 100}}));
    EXPECT_EQ(dialog->State().gameFolder, "\\games\\LG");
    EXPECT_EQ(dialog->State().outputFolder, "\\work\\out");
    EXPECT_TRUE(dialog->State().encoderAvailable);
}

TEST_F(ConverterDialogTest, RefusalsAndTheEmptyFolder) {
    Dialog("");
    EXPECT_EQ(view.texts[kIdFolder], "");
    EXPECT_EQ(dialog->OnStart(), StartResult::Ignored);
    EXPECT_TRUE(view.warnings.empty());

    // The view is shared by every dialog in this test, so the warnings below gather: none for the
    // Ignored start, one each for the missing encoder and the missing executable.
    Dialog("/games/LG", "");
    EXPECT_EQ(view.texts[kIdEncoder], "LAME : ");
    EXPECT_EQ(dialog->OnStart(), StartResult::EncoderMissing);
    Dialog("/games/LG");
    EXPECT_EQ(dialog->OnStart(), StartResult::NotGameFolder);  // no LucentGrove.exe
    EXPECT_EQ(view.warnings, (std::vector<std::string>{"ＤＬＬ異常: << LAME >>が見つかりませんでした。",
                                                       "フォルダ異常: 『LucentGrove』のフォルダを指定して下さい。"}));
    EXPECT_EQ(dialog->Job(), nullptr);
}

TEST_F(ConverterDialogTest, BrowseStoresThePickedFolder) {
    Dialog("");
    view.browseAnswer = "/picked/ゲーム";
    dialog->OnBrowse();
    EXPECT_EQ(view.browseTitle, "フォルダを選択して下さい。");
    EXPECT_EQ(view.texts[kIdFolder], "/picked/ゲーム");
    // A cancelled pick leaves the folder as it was.
    view.browseAnswer.reset();
    dialog->OnBrowse();
    EXPECT_EQ(view.texts[kIdFolder], "/picked/ゲーム");
}

TEST_F(ConverterDialogTest, ListsAndStereoStoreTheirState) {
    Dialog("");
    dialog->OnSelectionChange(kIdScreenSize, 1);
    dialog->OnSelectionChange(kIdMusicBitrate, 12);
    dialog->OnSelectionChange(kIdMusicBitrate, 13);  // past the list: ignored
    // A negative index is ignored, so quality keeps its default of 0.
    dialog->OnSelectionChange(kIdQuality, -1);
    dialog->OnStereoToggled();
    EXPECT_EQ(dialog->State().screenSize, 1);
    EXPECT_EQ(dialog->State().musicBitrate, 12);
    EXPECT_EQ(dialog->State().quality, 0);
    EXPECT_FALSE(dialog->State().stereo);
}

TEST_F(ConverterDialogTest, RunsOneJobAtATimeAndShowsItsProgress) {
    MakeGame();
    // Reads of BG.pac stall until open is set, holding the job part way through.
    fs.gated = "\\games\\LG\\BG.pac";
    Dialog("/games/LG");
    dialog->OnSelectionChange(kIdScreenSize, 1);
    view.checks[kIdMusic] = false;  // read from the control at the start
    ASSERT_EQ(dialog->OnStart(), StartResult::Started);
    EXPECT_FALSE(view.enabled[kIdStart]);
    const JobSettings& s = dialog->Job()->Settings();
    EXPECT_EQ(s.scalePercent, 100);
    EXPECT_TRUE(s.convertPictures);
    EXPECT_FALSE(s.convertMusic);
    EXPECT_EQ(s.sourceFolder, "\\games\\LG");
    EXPECT_EQ(s.outputFolder, "\\work\\out");

    // The job waits at BG.pac (which the pictures open only once the tables
    // are written), after the two script entries and the table. The name is
    // the entry started last; workers start the script's and the table's
    // entries side by side, so it may be any of the three.
    while (dialog->Job()->Progress().Done() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(dialog->OnTimer());
    const std::set<std::string> started{"変換データ数：3 / 3 (a.scr)", "変換データ数：3 / 3 (b.scr)",
                                        "変換データ数：3 / 3 (StandInfo.DAT)"};
    EXPECT_EQ(started.count(view.texts[kIdProgress]), 1u) << view.texts[kIdProgress];
    // A second start is ignored while the first job still exists.
    EXPECT_EQ(dialog->OnStart(), StartResult::Ignored);
    EXPECT_FALSE(view.enabled[kIdStart]);

    // Opening the gate lets the job read BG.pac and run to its end.
    fs.open = true;
    RunToEnd();
    EXPECT_EQ(view.texts[kIdProgress], "");
    EXPECT_TRUE(view.enabled[kIdStart]);
    // The count stays at the three entries finished before the gate.
    EXPECT_EQ(dialog->LastOutcome().done, 3u);
    EXPECT_TRUE(fs.FileExists("\\work\\out\\data\\Table.mlz"));
}

TEST(JobOutcomeText, SummaryAndProblemsNameWhatWasLeftOut) {
    JobOutcome o;
    o.done = 12;
    o.total = 12;
    o.seconds = 3.26;
    o.outputFolder = "/home/me/data";
    // 3.26 seconds is printed with one decimal as 3.3.
    EXPECT_EQ(OutcomeSummary(o), "12 entries converted, 3.3 s, into /home/me/data");
    EXPECT_TRUE(OutcomeProblems(o, 5).empty());
    o.report.leftOut = {"BG.pac:a.bmp", "SE.pac:b.wav"};
    o.report.missing = {"Voice.pac"};
    // 12 done minus 2 left out gives 10 converted.
    EXPECT_EQ(OutcomeSummary(o),
              "10 entries converted, 2 left out (BG.pac:a.bmp, SE.pac:b.wav), 1 archive not converted (Voice.pac), "
              "3.3 s, into /home/me/data");
    o.report.failure = "/home/me/data/se: No space left on device";
    // Four problems (the failure, one missing archive, two left-out entries) with limit 2 give two
    // lines and "and 2 more".
    EXPECT_EQ(OutcomeProblems(o, 2), (std::vector<std::string>{"/home/me/data/se: No space left on device",
                                                               "Voice.pac: not converted", "and 2 more"}));
    EXPECT_NE(OutcomeSummary(o).find(", stopped, in /home/me/data"), std::string::npos);
}

}  // namespace
}  // namespace vn
