/*
 * Picks the data root. ChooseDataRoot applies the order (given folder, program folder holding
 * data, per-user folder) to plain values. ChooseDataRootForProcess fills those values from the
 * running process: its /proc/self/exe link, a scan of that folder and the environment.
 */
#include "host/DataRoot.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vn {
namespace {

namespace fs = std::filesystem;

bool Absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    // A HOME that is unset or relative falls back to the current user's password database entry.
    if (Absolute(home)) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    return "";
}

}  // namespace

std::string PerUserDataRoot(const std::string& xdgDataHome, const std::string& home) {
    // A relative XDG_DATA_HOME is not to be used.
    if (Absolute(xdgDataHome)) return (fs::path(xdgDataHome) / "varnek").lexically_normal().string();
    if (Absolute(home)) return (fs::path(home) / ".local/share/varnek").lexically_normal().string();
    return "";
}

RootChoice ChooseDataRoot(const RootInputs& in) {
    if (in.given) return {RootKind::Given, *in.given};
    if (in.programFolderHoldsData) return {RootKind::ProgramFolder, in.programFolder};
    return {RootKind::PerUser, PerUserDataRoot(in.xdgDataHome, in.home)};
}

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the folder is empty, which then counts as holding no data.
    return ec ? std::string() : exe.parent_path().string();
}

bool HoldsDataFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        std::string name = item.path().filename().string();
        // Only ASCII letters are lowered, so "DATA" and "Data" match. A plain file named data does
        // not count, and an unreadable folder gives false.
        for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (name == "data" && item.is_directory(ec)) return true;
    }
    return false;
}

RootChoice ChooseDataRootForProcess(const std::optional<std::string>& given) {
    RootInputs in;
    in.given = given;
    // With a folder given, neither the program folder nor the environment is looked at.
    if (!given) {
        in.programFolder = ExecutableFolder();
        in.programFolderHoldsData = !in.programFolder.empty() && HoldsDataFolder(in.programFolder);
        in.xdgDataHome = Environment("XDG_DATA_HOME");
        in.home = HomeFolder();
    }
    return ChooseDataRoot(in);
}

std::vector<std::string> ProgramLibraryFolders(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    const fs::path folder(programFolder);
    // E.g. "/usr/bin" gives "/usr/lib/varnek", then "/usr/bin".
    return {(folder.parent_path() / "lib" / "varnek").string(), folder.string()};
}

}  // namespace vn
