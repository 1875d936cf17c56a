/*
 * Checks that job outputs go through temporary ".part" files and are moved into place only when
 * complete. SmallDisk is a memory disk that fails writes with ENOSPC once its byte budget runs
 * out, and it records each path it creates. MemoryFolders performs moves and removals in memory
 * and records each moved or removed source path. The fixture runs a whole ConvertJob on both of
 * them, and a last test uses StagedFiles directly without folder operations.
 */
#include "converter/job/StagedFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "converter/job/ConvertJob.h"
#include "converter/job/JobTestSupport.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

// Bytes LZSS cannot shrink, so their size on disk is known.
Bytes Noise(size_t n, uint32_t seed) {
    Bytes b(n);
    for (uint8_t& v : b) {
        // A linear congruential step; bits 16 to 23 of the state become each byte, so a seed
        // always gives the same bytes.
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}

// A disk of `space` bytes: a write past it fails as a full disk does.
class SmallDisk : public MemoryFileSystem {
public:
    std::unique_ptr<OutputFile> Create(const char* path) override {
        created.push_back(path);
        auto file = MemoryFileSystem::Create(path);
        // Every file the job opens is wrapped so that its writes are charged against `space`; a
        // failed create stays nullptr.
        return file ? std::make_unique<Output>(*this, std::move(file)) : nullptr;
    }
    uint64_t space = UINT64_MAX;
    std::vector<std::string> created;

private:
    class Output : public OutputFile {
    public:
        Output(SmallDisk& disk, std::unique_ptr<OutputFile> file) : disk_(disk), file_(std::move(file)) {}
        bool Write(std::span<const uint8_t> b) override { return Take(b.size()) && file_->Write(b); }
        bool WriteAt(uint64_t at, std::span<const uint8_t> b) override { return file_->WriteAt(at, b); }
        bool Close() override { return file_->Close(); }

    private:
        // The whole write is refused when it does not fit, leaving `space` unchanged: with space
        // 1000, a 1200-byte write fails and 1000 remain, while a write of exactly 1000 succeeds
        // and leaves 0.
        bool Take(uint64_t n) {
            if (n > disk_.space) {
                errno = ENOSPC;
                return false;
            }
            disk_.space -= n;
            return true;
        }
        SmallDisk& disk_;
        std::unique_ptr<OutputFile> file_;
    };
};

// Moves within memory; a removed file is emptied and listed.
class MemoryFolders : public FolderOps {
public:
    explicit MemoryFolders(MemoryFileSystem& fs) : fs_(fs) {}
    bool Move(const char* from, const char* to) override {
        // Records the source path, so after a clean run `removed` lists the ".part" names in the
        // order they were moved.
        fs_.Bytes(to) = std::move(fs_.Bytes(from));
        removed.push_back(from);
        return true;
    }
    void Remove(const char* path) override {
        // The file is emptied but its entry stays in the map, so tests see a removed file as empty
        // bytes.
        fs_.Bytes(path).clear();
        removed.push_back(path);
    }
    std::optional<std::vector<std::string>> ListFiles(const char* folder) override {
        const std::string prefix = std::string(folder) + "\\";
        std::vector<std::string> names;
        for (const auto& [path, bytes] : fs_.Files()) {
            // Any path under the folder, deeper ones included, counts only if it still has bytes;
            // emptied files count as gone, and a folder with none gives nullopt.
            if (path.rfind(prefix, 0) == 0 && !bytes.empty()) names.push_back(path.substr(prefix.size()));
        }
        if (names.empty()) return std::nullopt;
        return names;
    }
    std::vector<std::string> removed;

private:
    MemoryFileSystem& fs_;
};

class StagedJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two stored 3000-byte noise entries make Script.mlz large enough that a 1000-byte disk
        // cannot hold its first entry.
        jobtest::MakePac(disk, "game\\Script.pac", {{"a.scr", Noise(3000, 1)}, {"b.scr", Noise(3000, 2)}},
                         kPacMethodStored);
        jobtest::MakePac(disk, "game\\Table.pac", {{"CGInfo.DAT", Bytes(10, 'c')}}, kPacMethodStored);
        disk.Bytes("game\\jmv\\Opening.jmv") = Bytes(50, 'm');
        settings.sourceFolder = "game";
        settings.outputFolder = "out";
        settings.convertMusic = false;
        settings.convertVoices = false;
        // Building the inputs went through this disk too, so the list is cleared to hold only what
        // the job creates.
        disk.created.clear();
    }
    std::unique_ptr<ConvertJob> Run() {
        // Passing the folder operations turns staging on for every output of the job.
        auto job = std::make_unique<ConvertJob>(settings, disk, log, &folders);
        job->Run();
        return job;
    }
    SmallDisk disk;
    MemoryFolders folders{disk};
    jobtest::CollectingLog log;
    JobSettings settings;
};

TEST_F(StagedJobTest, EveryOutputIsWrittenAsideAndMovedInPlaceWhenComplete) {
    const auto job = Run();
    EXPECT_EQ(disk.created, (std::vector<std::string>{"out\\data\\Script.mlz.part", "out\\data\\Table.mlz.part",
                                                      "out\\data\\jmv\\Opening.jmv.part"}));
    // Each ".part" is moved in the same order it was created, and none is removed as a failure.
    EXPECT_EQ(folders.removed, disk.created);
    MlzArchive mlz(disk);
    EXPECT_EQ(mlz.ReadEntry("out\\data\\Script.mlz", "b.scr"), Noise(3000, 2));
    // The movie folder is copied as it is.
    EXPECT_EQ(disk.Bytes("out\\data\\jmv\\Opening.jmv"), Bytes(50, 'm'));
    // Four: the two Script entries, the one Table entry and the movie file.
    EXPECT_EQ(job->Progress().Done(), 4u);
    EXPECT_TRUE(job->Report().failure.empty());
}

TEST_F(StagedJobTest, AFullDiskStopsTheJobWithOneMessageAndNoCutOffArchive) {
    disk.space = 1000;  // room for Script.mlz's directory, not for its first entry
    const auto job = Run();
    EXPECT_FALSE(disk.FileExists("out\\data\\Script.mlz"));
    // The failed ".part" was removed, which MemoryFolders shows as empty bytes.
    EXPECT_TRUE(disk.Bytes("out\\data\\Script.mlz.part").empty());  // removed
    // Nothing after the failure is attempted.
    EXPECT_EQ(disk.created, std::vector<std::string>{"out\\data\\Script.mlz.part"});
    EXPECT_EQ(job->Progress().WriteFailures(), 1u);
    // The report gives the final path with forward slashes, followed by the system's text for
    // ENOSPC.
    EXPECT_EQ(job->Report().failure, std::string("out/data/Script.mlz: ") + std::strerror(ENOSPC));
    ASSERT_EQ(log.OtherNotes().size(), 1u);
    // Exactly one note, the report line with "; conversion stopped" after it.
    EXPECT_EQ(log.OtherNotes()[0], job->Report().failure + "; conversion stopped");
    EXPECT_TRUE(job->Progress().Finished());
}

TEST(StagedFiles, WithoutFolderOperationsFilesAreWrittenInPlace) {
    MemoryFileSystem memory;
    // With null folder operations, Create writes straight to the final name.
    StagedFiles files(memory, nullptr);
    auto file = files.Create("a.bin");
    ASSERT_TRUE(file);
    const Bytes bytes = {1, 2, 3};
    EXPECT_TRUE(file->Write(bytes));
    EXPECT_TRUE(file->Close());
    // The bytes sit under "a.bin" itself, with no ".part" step.
    EXPECT_EQ(memory.Bytes("a.bin"), bytes);
    EXPECT_FALSE(files.TakeFailure());
}

}  // namespace
}  // namespace vn
