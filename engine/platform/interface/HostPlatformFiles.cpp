/*
 * Implements the player's file operations on the host. Size, reads, creation, folder creation and
 * existence checks go straight to an owned HostFileSystem. Mapping, removal and replacement first
 * turn the engine path into a host path with HostFileSystem::HostPath, then call POSIX directly.
 * Replace syncs the source's data, renames it over the target, then syncs the target's folder.
 */
#include "engine/platform/interface/HostPlatformFiles.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

std::unique_ptr<MappedFile> HostPlatformFiles::MapFile(const char* path) {
    const auto host = HostFileSystem::HostPath(path);
    if (!host) return nullptr;
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* view = MAP_FAILED;
    // If fstat fails or the path is not a regular file (a folder, for one), the result is null.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // An empty file cannot be mapped; it is an empty view all the same.
    if (regular && st.st_size > 0)
        view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    // The descriptor is closed before any return; a mapping made from it stays valid until munmap.
    if (!regular) return nullptr;
    if (st.st_size == 0) return std::make_unique<MappedFile>(std::vector<uint8_t>{});
    // When mmap fails, the base implementation reads the file into memory instead, so a readable
    // file still yields its bytes.
    if (view == MAP_FAILED) return PlatformFiles::MapFile(path);
    const auto size = static_cast<size_t>(st.st_size);
    // The release callback unmaps exactly the view and size that were mapped, when the MappedFile
    // is destroyed.
    return std::make_unique<MappedFile>(std::span(static_cast<const uint8_t*>(view), size),
                                        [view, size] { ::munmap(view, size); });
}

bool HostPlatformFiles::Remove(const char* path) {
    const auto host = HostFileSystem::HostPath(path);
    // False when the path has no host form or std::remove fails.
    return host && std::remove(host->c_str()) == 0;
}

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
    if (std::rename(source->c_str(), target->c_str()) != 0) return false;
    // The new name itself must survive a power cut: sync the folder too.
    const auto slash = target->rfind('/');
    // The target's folder: "a/b/save.dat" gives "a/b", "/save.dat" gives "/", and a bare
    // "save.dat" gives the current folder ".".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target->substr(0, slash));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened or synced, the rename has already happened, so the result
    // stays true.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace vn
