#pragma once
// The job's files as its threads share them: one call at a time, so the
// workers' reads and the writer's writes never meet inside a file system
// that was not made for threads (the one in memory, for one).

#include <mutex>

#include "formats/io/FileSystem.h"

namespace vn {

class SerialFiles : public FileSystem {
public:
    explicit SerialFiles(FileSystem& base) : base_(base) {}

    int64_t FileSize(const char* path) override;
    int64_t ReadAt(const char* path, uint64_t offset, std::span<uint8_t> dest) override;
    std::unique_ptr<OutputFile> Create(const char* path) override;
    bool CreateFolder(const char* path) override;
    bool FileExists(const char* path) override;

private:
    class Output;
    FileSystem& base_;
    std::mutex mutex_;
};

}  // namespace vn
