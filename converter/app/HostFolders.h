#pragma once
// The job's folder operations on the real file system.

#include "converter/job/StagedFiles.h"

namespace vn {

class HostFolders : public FolderOps {
public:
    bool Move(const char* from, const char* to) override;
    void Remove(const char* path) override;
    std::optional<std::vector<std::string>> ListFiles(const char* folder) override;
};

}  // namespace vn
