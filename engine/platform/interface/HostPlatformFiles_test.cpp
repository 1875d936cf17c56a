// Files mapped for reading: the host maps them, memory files hand out a
// copy; either way the bytes are the file's, and a missing file is null.
#include "engine/platform/interface/HostPlatformFiles.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

// The contents are an empty file, a three-byte file and a 100000-byte file. For each, both the
// host and the memory implementation must map exactly the file's bytes. Afterwards a missing file
// must give null on both, and a folder must give null on the host.
TEST(MapFile, GivesTheFilesBytesOrNullOnHostAndInMemory) {
    const fs::path folder = fs::temp_directory_path() / ("vn_map_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<uint8_t> big(100000);
    // Each byte is i * 7 truncated to eight bits, so neighbouring bytes differ and a misplaced
    // offset would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    const std::vector<std::vector<uint8_t>> contents = {{}, {1, 2, 3}, big};
    HostPlatformFiles host;
    MemoryPlatformFiles memory;
    for (size_t i = 0; i < contents.size(); ++i) {
        const fs::path file = folder / ("f" + std::to_string(i) + ".bin");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(contents[i].data()), static_cast<std::streamsize>(contents[i].size()));
        // One engine path names the file in both implementations, and the memory copy is filled
        // with the same contents as the host file.
        const std::string internal = InternalPath(file.string()).value_or("");
        memory.memory.Bytes(internal) = contents[i];
        for (PlatformFiles* files : {static_cast<PlatformFiles*>(&host), static_cast<PlatformFiles*>(&memory)}) {
            const auto mapped = files->MapFile(internal.c_str());
            ASSERT_NE(mapped, nullptr) << i;
            EXPECT_TRUE(std::ranges::equal(mapped->Bytes(), contents[i])) << i;
        }
    }
    const std::string missing = InternalPath((folder / "missing.bin").string()).value_or("");
    EXPECT_EQ(host.MapFile(missing.c_str()), nullptr);
    EXPECT_EQ(memory.MapFile(missing.c_str()), nullptr);
    EXPECT_EQ(host.MapFile(InternalPath(folder.string()).value_or("").c_str()), nullptr);  // a folder
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vn
