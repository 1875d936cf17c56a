/*
 * Carries out the job's folder moves, removals and listings on the host's disk. Each data-tree
 * path is first turned into a host path by HostFileSystem::HostPath, and a path with no host form
 * fails quietly: Move returns false, Remove does nothing, and ListFiles returns nullopt.
 */
#include "converter/app/HostFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "host/Cp932.h"
#include "host/HostFileSystem.h"

namespace vn {

bool HostFolders::Move(const char* from, const char* to) {
    const auto source = HostFileSystem::HostPath(from);
    const auto target = HostFileSystem::HostPath(to);
    if (!source || !target) {
        // Setting EINVAL gives a caller that reads errno a reason here too, just as rename's own
        // failures do.
        errno = EINVAL;
        return false;
    }
    return std::rename(source->c_str(), target->c_str()) == 0;
}

void HostFolders::Remove(const char* path) {
    if (const auto host = HostFileSystem::HostPath(path)) std::remove(host->c_str());
}

std::optional<std::vector<std::string>> HostFolders::ListFiles(const char* folder) {
    const auto host = HostFileSystem::HostPath(folder);
    std::error_code ec;
    if (!host || !std::filesystem::is_directory(*host, ec)) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(*host, ec)) {
        // Subfolders and other non-regular entries are skipped, and the error_code overloads
        // report failures instead of throwing.
        if (!item.is_regular_file(ec)) continue;
        // A name without a Shift-JIS form could not be named inside the data tree.
        if (auto name = Utf8ToCp932(item.path().filename().string())) names.push_back(std::move(*name));
    }
    // Sorting makes the listing's order independent of the order the host's directory returns.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vn
