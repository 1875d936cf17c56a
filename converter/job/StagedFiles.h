#pragma once
// The job's outputs go through here: each file is written under a temporary
// name beside its own and renamed into place only when it was written and
// closed completely, so a full disk never leaves a cut-off archive that reads
// as valid. The first failure is kept with the operating system's reason.

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/io/FileSystem.h"

namespace vn {

// What the job needs of folders beyond FileSystem; paths are Shift-JIS.
class FolderOps {
public:
    virtual ~FolderOps() = default;
    // Replaces `to` with `from`; false leaves errno set.
    virtual bool Move(const char* from, const char* to) = 0;
    virtual void Remove(const char* path) = 0;
    // Names of the regular files in a folder, sorted; nullopt when it is no folder.
    virtual std::optional<std::vector<std::string>> ListFiles(const char* folder) = 0;
};

struct FileFailure {
    std::string path;  // Shift-JIS
    std::string reason;
};

class StagedFiles : public FileSystem {
public:
    static constexpr const char* kTemporarySuffix = ".part";

    // Without folder operations every file is written in place.
    StagedFiles(FileSystem& base, FolderOps* folders) : base_(base), folders_(folders) {}

    int64_t FileSize(const char* path) override { return base_.FileSize(path); }
    int64_t ReadAt(const char* path, uint64_t offset, std::span<uint8_t> dest) override {
        return base_.ReadAt(path, offset, dest);
    }
    std::unique_ptr<OutputFile> Create(const char* path) override;
    bool CreateFolder(const char* path) override;
    bool FileExists(const char* path) override { return base_.FileExists(path); }

    // The first failure since the last call, taken away.
    std::optional<FileFailure> TakeFailure();
    // Records a failure with the reason errno gives now (the first one stays).
    void Failed(const std::string& path, int error = errno);

    FileSystem& Base() { return base_; }
    FolderOps* Folders() { return folders_; }

private:
    FileSystem& base_;
    FolderOps* folders_;
    std::optional<FileFailure> failure_;
};

}  // namespace vn
