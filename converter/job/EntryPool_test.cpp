/*
 * Tests EntryPool alone with counting and recording batches, then ConvertJob over a game with
 * every kind of step at one, two and four workers. The pool tests check that writes follow entry
 * order however conversions end, that workers stay inside the window, that a failed Write, Begin
 * or Finish stops everything behind it, and that workers move into the next batch before the first
 * is written. The job tests compare the output tree, notes and counts across worker counts, check
 * the profile's rows, and check that fast compression keeps every entry.
 */
#include "converter/job/EntryPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "converter/audio/AudioTestSupport.h"
#include "converter/job/ConvertJob.h"
#include "converter/job/JobTestSupport.h"
#include "converter/picture/PictureFixtures.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

// Conversions that end in a scrambled order still reach the writer in
// entry order, never more than the window ahead of it: many small entries,
// or as many as each worker may always have of big ones.
TEST(EntryPool, WritesInEntryOrderWhateverOrderConversionsEnd) {
    // Small entries cost under 13 bytes, so the window reaches kMostAheadEntries per worker; big
    // ones each cost at least kAheadCost, so it stops at kAheadEntries per worker.
    for (const bool big : {false, true}) {
        for (int workers : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << workers << (big ? " big" : " small"));
            EntryPool pool(workers);
            ASSERT_EQ(pool.Size(), workers);
            constexpr size_t kCount = 300;
            const size_t ahead = workers * (big ? EntryPool::kAheadEntries : EntryPool::kMostAheadEntries);
            // Atomic because entries are marked on worker threads and checked on the writer's.
            std::vector<std::atomic<bool>> converted(kCount);
            std::atomic<size_t> written{0};
            std::vector<size_t> order;
            std::vector<uint64_t> cost(kCount);
            // Multiplying by a prime and taking a remainder scrambles the costs, so the
            // costliest-first pick differs from entry order.
            for (size_t i = 0; i < kCount; ++i) cost[i] = (i * 7919) % 13 + (big ? EntryPool::kAheadCost : 0);
            const auto convert = [&](size_t i, EntryWorker&) {
                // written is raised inside the write, before the pool moves its own window, so it
                // is never behind the window a worker picked from.
                EXPECT_LT(i, written.load() + ahead) << "converted too far ahead";
                // Sleeps of 0 to 299 microseconds make conversions end out of order.
                std::this_thread::sleep_for(std::chrono::microseconds((i * 37) % 300));
                converted[i] = true;
            };
            const auto write = [&](size_t i) {
                EXPECT_TRUE(converted[i]);
                order.push_back(i);
                written = i + 1;
                return true;
            };
            EXPECT_TRUE(pool.Run(kCount, convert, write, cost));
            ASSERT_EQ(order.size(), kCount);
            for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
        }
    }
}

// The write fails at entry 4, after five writes: entries 0 to 4.
TEST(EntryPool, AWriterThatFailsStopsTheRun) {
    for (int workers : {1, 3}) {
        EntryPool pool(workers);
        std::atomic<size_t> conversions{0};
        size_t writes = 0;
        pool.Run(
            1000, [&](size_t, EntryWorker&) { ++conversions; },
            [&](size_t i) {
                ++writes;
                return i < 4;
            });
        // With one worker each conversion runs just before its write, so exactly five happen.
        EXPECT_EQ(writes, 5u);
        // Only the window beyond the failed entry may have been converted.
        EXPECT_LE(conversions.load(), 5u + workers * EntryPool::kMostAheadEntries);
    }
}

// A batch that records its calls; conversions may wait for a condition.
class RecordingBatch : public EntryBatch {
public:
    // Events are pushed only from the writer's thread, so the vector needs no lock; converted_ is
    // atomic because workers set it.
    RecordingBatch(std::string name, size_t count, std::vector<std::string>& events)
        : name_(std::move(name)), converted_(count), events_(events) {}
    size_t Count() const override { return converted_.size(); }
    // Cost rises with the index, so later entries in the window are picked first.
    uint64_t Cost(size_t i) const override { return i; }
    void Convert(size_t i, EntryWorker&) override {
        // waitFor lets a test hold a conversion until a condition holds.
        if (waitFor) waitFor();
        converted_[i] = true;
    }
    bool Begin() override { return Event("begin", beginOk); }
    bool Write(size_t i) override {
        EXPECT_TRUE(converted_[i]) << name_ << i;
        return Event("write " + std::to_string(i), true);
    }
    bool Finish() override { return Event("finish", finishOk); }
    bool Converted(size_t i) const { return converted_[i]; }

    std::function<void()> waitFor;
    bool beginOk = true, finishOk = true;

private:
    bool Event(const std::string& what, bool ok) {
        events_.push_back(name_ + " " + what);
        return ok;
    }
    std::string name_;
    std::vector<std::atomic<bool>> converted_;
    std::vector<std::string>& events_;
};

// The empty batch still gets Begin and Finish, and the sequence is the same with one, two or four
// workers.
TEST(EntryPool, BatchesBeginWriteAndFinishInTheirOrder) {
    for (int workers : {1, 2, 4}) {
        std::vector<std::string> events;
        EntryPool pool(workers);
        pool.Submit(std::make_unique<RecordingBatch>("a", 2, events));
        pool.Submit(std::make_unique<RecordingBatch>("none", 0, events));
        pool.Submit(std::make_unique<RecordingBatch>("b", 1, events));
        EXPECT_TRUE(pool.Drain());
        const std::vector<std::string> expected = {"a begin",     "a write 0", "a write 1", "a finish", "none begin",
                                                   "none finish", "b begin",   "b write 0", "b finish"};
        EXPECT_EQ(events, expected) << workers;
    }
}

// No step ends with a worker idle while another finishes its last entry:
// the entry of the second batch is converted while the first one's still runs.
TEST(EntryPool, WorkersGoOnIntoTheNextBatch) {
    std::vector<std::string> events;
    EntryPool pool(2);
    auto first = std::make_unique<RecordingBatch>("a", 1, events);
    auto second = std::make_unique<RecordingBatch>("b", 1, events);
    const RecordingBatch& next = *second;
    bool sawNext = false;
    // The first entry's conversion waits up to ten seconds for the second batch's entry. It can
    // see that entry converted only if the other worker took it meanwhile, and the timeout keeps a
    // failure from hanging the test.
    first->waitFor = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!next.Converted(0) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawNext = next.Converted(0);
    };
    pool.Submit(std::move(first));
    pool.Submit(std::move(second));
    EXPECT_TRUE(pool.Drain());
    EXPECT_TRUE(sawNext);
    // Begin, one write and Finish for each of the two batches.
    EXPECT_EQ(events.size(), 6u);
}

TEST(EntryPool, AFailedBeginOrFinishDropsTheBatchesBehindIt) {
    for (const bool failBegin : {true, false}) {
        for (int workers : {1, 3}) {
            std::vector<std::string> events;
            EntryPool pool(workers);
            auto failing = std::make_unique<RecordingBatch>("a", 2, events);
            (failBegin ? failing->beginOk : failing->finishOk) = false;
            pool.Submit(std::move(failing));
            pool.Submit(std::make_unique<RecordingBatch>("b", 3, events));
            EXPECT_FALSE(pool.Drain());
            // After the stop, this submit is dropped and Drain still returns false, so c leaves no
            // events.
            pool.Submit(std::make_unique<RecordingBatch>("c", 1, events));
            EXPECT_FALSE(pool.Drain());
            const std::vector<std::string> expected =
                failBegin ? std::vector<std::string>{"a begin"}
                          : std::vector<std::string>{"a begin", "a write 0", "a write 1", "a finish"};
            // b never begins, although with three workers its entries may have been converted.
            EXPECT_EQ(events, expected) << workers;
        }
    }
}

// A game with every kind of step, good and bad entries, converted with one,
// two and four workers: the same files, the same notes in the same order,
// the same counts.
class JobWorkersTest : public ::testing::Test {
protected:
    // Builds the source game once per test. Stand.pac, BGM.pac and SystemVoice.pac are never made.
    void SetUp() override {
        using jobtest::MakePac;
        namespace at = audiotest;
        // Replaces Script.pac's b.scr.
        MakePac(source, "game\\Update.pac", {{"b.scr", Text("new b")}});
        MakePac(source, "game\\Script.pac", {{"a.scr", Text("script a")}, {"b.scr", Text("old b")}});
        MakePac(source, "game\\Table.pac", {{"CGInfo.DAT", Bytes(300, 7)}, {"StandInfo.DAT", Bytes(224, 0)}});
        std::vector<jobtest::PacItem> pictures;
        static const char* const kNames[] = {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp",
                                             "p5.bmp", "p6.bmp", "p7.bmp", "p8.bmp"};
        for (int i = 0; i < 9; ++i) {
            const int size = 8 + i * 7;
            // Sizes grow by seven pixels and alternate 24 and 32 bits per pixel, so entries differ
            // in cost.
            pictures.push_back({kNames[i], BmpFile(size, size / 2 + 1, i % 2 ? 24 : 32, [i](int x, int y) {
                                    return std::vector<int>{(x * 9 + i) % 256, (y * 5) % 256, (x ^ y) % 256, 255};
                                })});
        }
        // Each picture archive gets one entry that is not a bitmap.
        pictures.push_back({"broken.bmp", Text("not a bitmap")});
        for (const char* pac : {"game\\BG.pac", "game\\Visual.pac", "game\\Thumbnail.pac", "game\\System.pac"}) {
            MakePac(source, pac, pictures);
        }
        std::vector<jobtest::PacItem> sounds;
        static const char* const kSounds[] = {"s0.wav", "s1.wav", "s2.wav", "s3.wav", "s4.wav"};
        for (int i = 0; i < 5; ++i)
            sounds.push_back({kSounds[i], at::Pcm16Wave(at::Tone(22050, 1 + i % 2, 0.05 * (i + 1)))});
        sounds.push_back({"bad.wav", Text("RIFF")});
        // A name that climbs out of its folder.
        sounds.push_back({"..\\out.wav", at::Pcm16Wave(at::Tone(22050, 1, 0.05))});
        for (const char* pac : {"game\\SE.pac", "game\\Voice.pac"}) MakePac(source, pac, sounds);
        // An entry that claims more than its stream holds does not decode.
        MakePac(source, "game\\Face.pac", {{"f1.bmp", pictures[1].bytes}, {"f2.bmp", pictures[2].bytes}});
        PutU32(source.Bytes("game\\Face.pac").data() + 12 + 68, 1u << 20);
    }

    static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    struct Outcome {
        std::map<std::string, Bytes> files;
        std::vector<std::string> notes, leftOut;
        uint32_t done, total, skipped;
    };

    Outcome Convert(int workers, bool fast = false) {
        // Copies the source so every run starts from the same files.
        MemoryFileSystem fs = source;
        jobtest::CollectingLog log;
        JobSettings settings;
        settings.sourceFolder = "game";
        settings.outputFolder = "out";
        settings.qualityIndex = 2;  // JBP: the JPEG encoder on every worker
        settings.workers = workers;
        settings.fastCompression = fast;
        ConvertJob job(settings, fs, log);
        EXPECT_EQ(job.Run(), 0);
        Outcome o{{},
                  log.notes,
                  job.Report().leftOut,
                  job.Progress().Done(),
                  job.Progress().Total(),
                  job.Progress().Skipped()};
        for (const auto& [path, bytes] : fs.Files()) {
            // Only the output tree is kept; rfind at 0 is a prefix test.
            if (path.rfind("out\\", 0) == 0) o.files[path] = bytes;
        }
        return o;
    }

    MemoryFileSystem source;
};

// The profile has a row for each archive opened, in step order, with its
// entry count, and times that add up.
TEST_F(JobWorkersTest, ProfileListsEveryArchiveOpened) {
    // Same settings as Convert, but with two workers and default quality.
    MemoryFileSystem fs = source;
    jobtest::CollectingLog log;
    JobSettings settings;
    settings.sourceFolder = "game";
    settings.outputFolder = "out";
    settings.workers = 2;
    ConvertJob job(settings, fs, log);
    EXPECT_EQ(job.Run(), 0);
    const JobProfile& profile = job.Profile();
    std::vector<std::pair<std::string, uint32_t>> rows;
    double entryCpu = 0;
    for (const StepTimes& s : profile.Steps()) {
        rows.emplace_back(s.archive, s.entries);
        EXPECT_LE(s.longestEntry, s.entryCpu) << s.archive;
        EXPECT_LE(s.wallStart, s.wallEnd) << s.archive;
        EXPECT_LE(s.wallEnd, profile.WallSeconds()) << s.archive;
        entryCpu += s.entryCpu;
    }
    // Stand.pac, BGM.pac and SystemVoice.pac do not exist, so they get no row. Each picture
    // archive holds ten entries, nine bitmaps plus broken.bmp, and each sound archive holds seven.
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Update.pac", 1}, {"Script.pac", 2},     {"Table.pac", 2},   {"BG.pac", 10}, {"Visual.pac", 10},
        {"Face.pac", 2},   {"Thumbnail.pac", 10}, {"System.pac", 10}, {"SE.pac", 7},  {"Voice.pac", 7}};
    EXPECT_EQ(rows, expected);
    EXPECT_GT(entryCpu, 0);
    EXPECT_EQ(profile.Workers(), 2);
    const std::string table = FormatProfile(profile);
    // Every archive's name appears in the formatted table.
    for (const auto& [archive, entries] : expected) EXPECT_NE(table.find(archive), std::string::npos) << archive;
}

TEST_F(JobWorkersTest, AnyNumberOfWorkersWritesTheSameTree) {
    // One worker is the reference: everything runs on the job's thread.
    const Outcome one = Convert(1);
    // Broken entries are skipped yet still counted as done.
    EXPECT_EQ(one.done, one.total);
    EXPECT_GT(one.skipped, 0u);
    // Eight archives (no Stand.pac), the six sound effects with a plain name.
    EXPECT_EQ(one.files.size(), 8u + 6u);
    EXPECT_FALSE(one.notes.empty());
    for (int workers : {2, 4}) {
        SCOPED_TRACE(workers);
        const Outcome many = Convert(workers);
        // The outputs must be byte for byte the same at every worker count.
        EXPECT_EQ(many.files, one.files);
        EXPECT_EQ(many.notes, one.notes);
        EXPECT_EQ(many.leftOut, one.leftOut);
        EXPECT_EQ(many.done, one.done);
        EXPECT_EQ(many.total, one.total);
        EXPECT_EQ(many.skipped, one.skipped);
    }
}

// The faster encoder writes other archive bytes that hold the same entries;
// the loose MP3 files are the same.
TEST_F(JobWorkersTest, FastCompressionKeepsEveryEntry) {
    const Outcome tree = Convert(2);
    const Outcome fast = Convert(2, true);
    ASSERT_EQ(fast.files.size(), tree.files.size());
    EXPECT_EQ(fast.notes, tree.notes);
    MemoryFileSystem a, b;
    int differ = 0;
    for (const auto& [path, bytes] : tree.files) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fast.files.count(path));
        // Files that do not end in .mlz must match byte for byte.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".mlz") != 0) {
            EXPECT_EQ(fast.files.at(path), bytes);
            continue;
        }
        // Counts the archives whose bytes differ between the two encoders.
        differ += fast.files.at(path) != bytes;
        a.Bytes(path) = bytes;
        b.Bytes(path) = fast.files.at(path);
        MlzArchive ta(a), fa(b);
        ASSERT_TRUE(ta.LoadDirectory(path.c_str()) && fa.LoadDirectory(path.c_str()));
        ASSERT_EQ(fa.EntryCount(), ta.EntryCount());
        for (uint32_t i = 0; i < ta.EntryCount(); ++i) {
            // Entries with an empty name are not compared.
            if (ta.Entry(i).name[0] == '\0') continue;
            EXPECT_EQ(fa.ReadEntryAt(path.c_str(), i), ta.ReadEntryAt(path.c_str(), i)) << i;
        }
    }
    EXPECT_GT(differ, 0);  // the option reached the workers
}

}  // namespace
}  // namespace vn
