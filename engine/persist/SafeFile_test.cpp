// A file written safely is never torn: failing each step of the write in
// turn, or killing the writer at random moments, leaves the old file or
// the whole new one.
#include "engine/persist/SafeFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/persist/FailingFiles_test.h"
#include "engine/platform/interface/HostPlatformFiles.h"

namespace vn {
namespace {

std::vector<uint8_t> Version(uint8_t fill, size_t size) { return std::vector<uint8_t>(size, fill); }

TEST(SafeFile, EachFailingStepLeavesTheOldFileWhole) {
    const std::string path = "\\save\\file.dat";
    const auto oldBytes = Version(1, 1000), newBytes = Version(2, 3000);
    for (int step = 0;; ++step) {
        test::FailingFiles files;
        files.memory.Bytes(path) = oldBytes;
        files.failAt = step;
        const bool ok = WriteFileSafely(files, path, newBytes);
        std::vector<uint8_t> now;
        ASSERT_TRUE(files.ReadWholeFile(path.c_str(), now)) << step;
        if (ok) {
            EXPECT_EQ(now, newBytes) << step;
            EXPECT_EQ(step, files.steps) << "succeeded although step " << step << " failed";
            break;
        }
        EXPECT_EQ(now, oldBytes) << "step " << step;
        EXPECT_FALSE(files.FileExists(NewFileName(path).c_str())) << "step " << step;
        ASSERT_LT(step, 10) << "the write never succeeds";
    }
}

TEST(SafeFile, AFirstWriteThatFailsLeavesNoFile) {
    test::FailingFiles files;
    files.failAt = 1;  // the write
    EXPECT_FALSE(WriteFileSafely(files, "\\f.dat", Version(3, 10)));
    EXPECT_FALSE(files.FileExists("\\f.dat"));
}

// A child process rewrites one file with two alternating versions until it
// is killed; whenever that happens, the file is one version, whole.
TEST(SafeFile, AKilledWriterLeavesOneWholeVersion) {
    const auto folder = std::filesystem::temp_directory_path() / ("vn_safefile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "save000.dat").string();  // ASCII: the same name inside and out
    const auto a = Version(0xAA, 40000), b = Version(0xBB, 70000);
    std::mt19937 random(7);
    int whole = 0;
    for (int run = 0; run < 12; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HostPlatformFiles files;
            for (int i = 0;; ++i) WriteFileSafely(files, path, i % 2 == 0 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (now.empty()) continue;  // killed before the first replace
        EXPECT_TRUE(now == a || now == b) << "run " << run << ": " << now.size() << " bytes";
        ++whole;
    }
    EXPECT_GT(whole, 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vn
