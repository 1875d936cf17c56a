#pragma once
// The player's files over the real file system: HostFileSystem plus an
// atomic replace (the new file is synced, then renamed over the old one).
// The host layer stays behind this class, out of the engine's reach.

#include <memory>

#include "engine/platform/interface/PlatformFiles.h"

namespace vn {

class HostFileSystem;

class HostPlatformFiles : public PlatformFiles {
public:
    HostPlatformFiles();
    ~HostPlatformFiles() override;

    int64_t FileSize(const char* path) override;
    int64_t ReadAt(const char* path, uint64_t offset, std::span<uint8_t> data) override;
    std::unique_ptr<OutputFile> Create(const char* path) override;
    bool CreateFolder(const char* path) override;
    bool FileExists(const char* path) override;
    bool Replace(const char* from, const char* to) override;
    bool Remove(const char* path) override;
    std::unique_ptr<MappedFile> MapFile(const char* path) override;  // mmap

private:
    std::unique_ptr<HostFileSystem> host_;
};

}  // namespace vn
