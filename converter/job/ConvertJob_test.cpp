/*
 * Tests drive ConvertJob over an in-memory game folder and check the archives it writes, what it
 * keeps in its context, its progress counts, its report and its log notes, along with the step
 * table and path joining it relies on. Most tests build PAC archives with the shared helpers, run
 * the job on the test's own thread through RunJob, and then reopen the outputs with MlzArchive.
 * One test instead starts the job on its thread and polls Progress() until it reports finished.
 */
#include "converter/job/ConvertJob.h"
#include "converter/job/JobTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "converter/pac/PacWriter.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Remembers which files were read and which folders made.
class RecordingFileSystem : public MemoryFileSystem {
public:
    // Every read is recorded, but the set keeps each path once; the bytes still come from the
    // memory filesystem.
    int64_t ReadAt(const char* path, uint64_t offset, std::span<uint8_t> dest) override {
        read.insert(path);
        return MemoryFileSystem::ReadAt(path, offset, dest);
    }
    // Records the folder and reports success without creating anything, so tests can compare
    // exactly the folders the job asked for.
    bool CreateFolder(const char* path) override {
        folders.insert(path);
        return true;
    }
    std::set<std::string> read;
    std::set<std::string> folders;
};

using jobtest::CollectingLog;
using Item = jobtest::PacItem;

// Moves the compression method last to match the shared helper's argument order.
void MakePac(MemoryFileSystem& fs, const char* path, uint32_t method, const std::vector<Item>& items) {
    jobtest::MakePac(fs, path, items, method);
}

// The output folder ends in a backslash, yet the expected paths such as out\data\Script.mlz have
// one separator.
JobSettings Settings() {
    JobSettings s;
    s.sourceFolder = "game";
    s.outputFolder = "out\\";
    return s;
}

class ConvertJobTest : public ::testing::Test {
protected:
    // Run is called directly, so the whole conversion, including the pool's drain, has ended when
    // it returns.
    void RunJob(const JobSettings& settings) {
        job = std::make_unique<ConvertJob>(settings, fs, log);
        EXPECT_EQ(job->Run(), 0);
        EXPECT_TRUE(job->Progress().Finished());
    }
    // Each read uses a fresh MlzArchive; nullopt means the archive or the entry could not be read.
    std::optional<Bytes> Entry(const char* archive, const char* name) {
        MlzArchive mlz(fs);
        return mlz.ReadEntry(archive, name);
    }
    RecordingFileSystem fs;
    CollectingLog log;
    std::unique_ptr<ConvertJob> job;
};

// Update.pac holds both B.SCR and b.scr for Script.pac's b.scr. The expected "first b" shows that
// names match without regard to case and that the first override wins. z.scr has no counterpart,
// so Script.mlz keeps three entries while all three overrides are counted.
TEST_F(ConvertJobTest, ScriptTakesTheFirstOverrideAndTableKeepsItsTables) {
    MakePac(fs, "game\\Script.pac", kPacMethodLzss,
            {{"a.scr", Text("script a")}, {"b.scr", Text("script b")}, {"C.scr", Text("script c")}});
    MakePac(fs, "game\\Update.pac", kPacMethodHuffman,
            {{"B.SCR", Text("first b")}, {"b.scr", Text("second b")}, {"z.scr", Text("no counterpart")}});
    MakePac(fs, "game\\Table.pac", kPacMethodStored,
            {{"StandInfo.DAT", Text("stand")}, {"CGInfo.DAT", Text("cg")}, {"VisualInfo.DAT", Text("visual")}});
    RunJob(Settings());

    const char* script = "out\\data\\Script.mlz";
    EXPECT_EQ(Entry(script, "a.scr"), Text("script a"));
    EXPECT_EQ(Entry(script, "b.scr"), Text("first b"));
    EXPECT_EQ(Entry(script, "C.scr"), Text("script c"));
    EXPECT_EQ(Entry(script, "z.scr"), std::nullopt);
    MlzArchive mlz(fs);
    ASSERT_TRUE(mlz.LoadDirectory(script));
    EXPECT_EQ(mlz.EntryCount(), 3u);
    EXPECT_EQ(Entry("out\\data\\Table.mlz", "CGInfo.DAT"), Text("cg"));
    // StandInfo and VisualInfo are kept in the context; CGInfo is read back from Table.mlz.
    EXPECT_EQ(job->Context().standTable, Text("stand"));
    EXPECT_EQ(job->Context().visualTable, Text("visual"));
    EXPECT_EQ(job->Context().overrides.Size(), 3u);
    // Update.pac counts for nothing; the two repacked archives for six.
    EXPECT_EQ(job->Progress().Total(), 6u);
    EXPECT_EQ(job->Progress().Done(), 6u);
    // All three music folders are asked for even though none of their archives exists.
    EXPECT_EQ(fs.folders, (std::set<std::string>{"out\\data", "out\\data\\bgm", "out\\data\\se", "out\\data\\sys"}));
    EXPECT_TRUE(log.OtherNotes().empty());
}

const char* const kAllSources[] = {"Update.pac", "Script.pac",      "Table.pac",     "BG.pac",     "Stand.pac",
                                   "Visual.pac", "Face.pac",        "Thumbnail.pac", "System.pac", "BGM.pac",
                                   "SE.pac",     "SystemVoice.pac", "Voice.pac"};

// Every entry is a one-byte e.bmp, so names repeat inside an archive; only the counts matter here.
void MakeAllSources(MemoryFileSystem& fs) {
    uint32_t count = 1;
    for (const char* source : kAllSources) {
        std::vector<Item> items;
        for (uint32_t i = 0; i < count; ++i) items.push_back({"e.bmp", Text("x")});
        MakePac(fs, (std::string("game\\") + source).c_str(), kPacMethodStored, items);
        ++count;  // archive n of the table holds n entries
    }
}

TEST_F(ConvertJobTest, CountsEveryEntryFromStepTwoOn) {
    MakeAllSources(fs);
    RunJob(Settings());
    // 2 + 3 + ... + 13 entries; the one of Update.pac is not counted.
    EXPECT_EQ(job->Progress().Total(), 90u);
    EXPECT_EQ(job->Progress().Done(), 90u);
}

// With pictures and music off, only the voice step runs, but Update.pac is still read.
TEST_F(ConvertJobTest, OnlyVoicesReadsOnlyUpdateAndVoice) {
    MakeAllSources(fs);
    const auto before = fs.Files().size();
    JobSettings s = Settings();
    s.convertPictures = false;
    s.convertMusic = false;
    RunJob(s);
    EXPECT_EQ(fs.read, (std::set<std::string>{"game\\Update.pac", "game\\Voice.pac"}));
    EXPECT_EQ(fs.folders.size(), 4u);
    // voice.mlz is the one file written: no picture, script or music output.
    EXPECT_EQ(fs.Files().size(), before + 1);
    EXPECT_TRUE(fs.FileExists("out\\data\\voice.mlz"));
    // Voice.pac is the thirteenth source, so it holds 13 entries.
    EXPECT_EQ(job->Progress().Total(), 13u);
}

// Script.pac exists but is five zero bytes, so its note differs from those for absent archives.
// Only Table.pac converts, which makes the total one.
TEST_F(ConvertJobTest, MissingArchivesSkipTheirStepsAndAreReportedByName) {
    MakePac(fs, "game\\Table.pac", kPacMethodLzss, {{"CGInfo.DAT", Text("cg")}});
    fs.Bytes("game\\Script.pac") = Bytes(5, 0);  // too short to be an archive
    RunJob(Settings());
    EXPECT_FALSE(fs.FileExists("out\\data\\Script.mlz"));
    EXPECT_EQ(Entry("out\\data\\Table.mlz", "CGInfo.DAT"), Text("cg"));
    EXPECT_EQ(job->Progress().Total(), 1u);
    // Update.pac is optional; every other archive asked for is named.
    const std::vector<std::string> missing = {"Script.pac", "BG.pac",          "Stand.pac",  "Visual.pac",
                                              "Face.pac",   "Thumbnail.pac",   "System.pac", "BGM.pac",
                                              "SE.pac",     "SystemVoice.pac", "Voice.pac"};
    EXPECT_EQ(job->Report().missing, missing);
    // Notes follow step order: index 0 is Script.pac and index 10 is Voice.pac.
    ASSERT_EQ(log.notes.size(), missing.size());
    EXPECT_EQ(log.notes[0], "Script.pac: shorter than a PAC header; the script not converted");
    EXPECT_EQ(log.notes[1], "BG.pac: not found in game; backgrounds not converted");
    EXPECT_EQ(log.notes[10], "Voice.pac: not found in game; voices not converted");
}

TEST_F(ConvertJobTest, AnEntryThatDoesNotDecodeIsLeftOutAndTheJobGoesOn) {
    MakePac(fs, "game\\Script.pac", kPacMethodLzss, {{"a.scr", Text("aaaa")}, {"b.scr", Text("bbbb")}});
    Bytes& pac = fs.Bytes("game\\Script.pac");
    PutU32(pac.data() + 12 + 68, 1000);  // a.scr claims far more than its stream holds
    RunJob(Settings());
    EXPECT_EQ(Entry("out\\data\\Script.mlz", "a.scr"), std::nullopt);
    EXPECT_EQ(Entry("out\\data\\Script.mlz", "b.scr"), Text("bbbb"));
    // The broken entry still counts as done; Skipped and leftOut record it as archive:entry.
    EXPECT_EQ(job->Progress().Done(), 2u);
    EXPECT_EQ(job->Progress().Skipped(), 1u);
    EXPECT_EQ(job->Report().leftOut, std::vector<std::string>{"Script.pac:a.scr"});
    ASSERT_EQ(log.OtherNotes().size(), 1u);
    // rfind from position 0 matches only at the start, so this checks the note's prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(log.OtherNotes()[0].rfind("Script.pac: a.scr: ", 0), 0u);
}

// Step 1 writes nothing. Steps 4 to 9 add _vga at size 100 but not at 50, and steps 10 to 12 name
// folders, not archives.
TEST(JobSteps, OutputNamesAtBothScreenSizes) {
    const struct {
        int number;
        const char* at50;
        const char* at100;
    } cases[] = {
        {1, "", ""},
        {2, "Script.mlz", "Script.mlz"},
        {3, "Table.mlz", "Table.mlz"},
        {4, "bg.mlz", "bg_vga.mlz"},
        {5, "Stand.mlz", "Stand_vga.mlz"},
        {6, "Visual.mlz", "Visual_vga.mlz"},
        {7, "Face.mlz", "Face_vga.mlz"},
        {8, "Thumbnail.mlz", "Thumbnail_vga.mlz"},
        {9, "System.mlz", "System_vga.mlz"},
        {10, "bgm", "bgm"},
        {11, "se", "se"},
        {12, "sys", "sys"},
        {13, "voice.mlz", "voice.mlz"},
    };
    const auto steps = JobSteps();
    ASSERT_EQ(steps.size(), std::size(cases));
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].number, cases[i].number);
        EXPECT_STREQ(steps[i].source, kAllSources[i]);
        EXPECT_EQ(StepOutputName(steps[i], 50), cases[i].at50);
        EXPECT_EQ(StepOutputName(steps[i], 100), cases[i].at100);
    }
}

// A separator is added only when the folder lacks one, and an empty folder gives the bare name.
TEST(JobPaths, JoinKeepsOneBackslash) {
    EXPECT_EQ(JoinPath("game", "a.pac"), "game\\a.pac");
    EXPECT_EQ(JoinPath("game\\", "a.pac"), "game\\a.pac");
    // The expected value keeps the folder's final 0x5C byte and still appends a backslash, so that
    // byte is not taken as a separator.
    EXPECT_EQ(JoinPath("\x83\x5c", "a.pac"), "\x83\x5c\\a.pac");  // ソ ends in 0x5C
    EXPECT_EQ(JoinPath("", "a.pac"), "a.pac");
}

TEST_F(ConvertJobTest, RunsOnItsThreadAndEnds) {
    MakeAllSources(fs);
    job = std::make_unique<ConvertJob>(Settings(), fs, log);
    ASSERT_TRUE(job->Create());
    EXPECT_FALSE(job->Ended());  // created suspended
    job->Resume();
    while (!job->Progress().Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Wait joins the thread before Ended and Result are checked.
    job->Wait();
    EXPECT_TRUE(job->Ended());
    EXPECT_EQ(job->Result(), 0);
    EXPECT_EQ(job->Progress().Done(), 90u);
}

}  // namespace
}  // namespace vn
