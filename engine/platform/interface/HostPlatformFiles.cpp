#include "engine/platform/interface/HostPlatformFiles.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "host/HostFileSystem.h"

namespace vn {

HostPlatformFiles::HostPlatformFiles() : host_(std::make_unique<HostFileSystem>()) {}
HostPlatformFiles::~HostPlatformFiles() = default;

int64_t HostPlatformFiles::FileSize(const char* path) { return host_->FileSize(path); }
int64_t HostPlatformFiles::ReadAt(const char* path, uint64_t offset, std::span<uint8_t> data) {
    return host_->ReadAt(path, offset, data);
}
std::unique_ptr<OutputFile> HostPlatformFiles::Create(const char* path) { return host_->Create(path); }
bool HostPlatformFiles::CreateFolder(const char* path) { return host_->CreateFolder(path); }
bool HostPlatformFiles::FileExists(const char* path) { return host_->FileExists(path); }

bool HostPlatformFiles::Replace(const char* from, const char* to) {
    const auto source = HostFileSystem::HostPath(from);
    const auto target = HostFileSystem::HostPath(to);
    if (!source || !target) return false;
    // The data must be on the disk before the name points at it.
    const int fd = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return false;
    return std::rename(source->c_str(), target->c_str()) == 0;
}

}  // namespace vn
