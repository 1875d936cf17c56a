/*
 * Implements the host side that the drivers share. It finds the program folder and converts it to
 * the engine's Shift-JIS, backslash-terminated form, and lists the library folders. It refreshes
 * the frame buffer through a callback the engine sets and takes screenshots from it. It writes
 * host files and logs, reads device status from /proc, /sys and statvfs, draws glyphs through a
 * GlyphRenderer made at the first glyph, and loads libraries with dlopen.
 */
#include "engine/platform/interface/EmulatedPlatform.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <dlfcn.h>
#include <sys/statvfs.h>

#include "host/Cp932.h"
#include "host/DataRoot.h"
#include "host/HostFileSystem.h"
#include "host/Png.h"

namespace vn {

EmulatedPlatform::EmulatedPlatform(const BuildProfile& profile, std::string programFolder)
    : profile_(profile), display_(profile), programFolder_(std::move(programFolder)) {}

std::optional<std::string> EmulatedPlatform::FindProgramFolder(const std::optional<std::string>& root,
                                                               std::string& error) {
    const RootChoice choice = ChooseDataRootForProcess(root);
    std::error_code ec;
    if (choice.kind == RootKind::PerUser) {
        // An empty per-user folder means no home folder could be found, as the message says.
        if (choice.folder.empty()) {
            error = "no folder for the game: HOME is not set; name one with --root";
            return std::nullopt;
        }
        // The per-user folder is the player's to make, as on a first run.
        std::filesystem::create_directories(choice.folder, ec);
        if (ec) {
            error = "cannot make " + choice.folder + ": " + ec.message();
            return std::nullopt;
        }
    }
    // A relative --root is resolved against the current directory.
    const std::filesystem::path folder = std::filesystem::absolute(choice.folder, ec);
    // A path that exists but is not a directory is rejected too.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        error = "no such folder: " + choice.folder;
        return std::nullopt;
    }
    return ToInternalFolder(folder.string(), error);
}

std::optional<std::string> EmulatedPlatform::ToInternalFolder(const std::string& hostFolder, std::string& error) {
    // lexically_normal drops "." and ".." parts first, so "/a/./b" is converted as "/a/b".
    auto internal = InternalPath(std::filesystem::path(hostFolder).lexically_normal().string());
    if (!internal) {
        error = "the folder's name has no Shift-JIS form: " + hostFolder;
        return std::nullopt;
    }
    // Adds exactly one trailing backslash; an empty result becomes a lone backslash.
    if (internal->empty() || internal->back() != '\\') *internal += '\\';
    return internal;
}

std::vector<std::string> EmulatedPlatform::LibraryFolders() const {
    std::vector<std::string> folders{programFolder_};
    // The program's own folders follow the program folder. Duplicates are skipped, and folders
    // with no Shift-JIS form are dropped without an error.
    for (const std::string& own : ProgramLibraryFolders(ExecutableFolder())) {
        std::string ignored;
        auto internal = ToInternalFolder(own, ignored);
        if (internal && std::find(folders.begin(), folders.end(), *internal) == folders.end())
            folders.push_back(std::move(*internal));
    }
    return folders;
}

void EmulatedPlatform::RefreshFrameBuffer() const {
    // The frame buffer's bytes are the display's; reading them up to date
    // changes nothing a caller of a const member could tell.
    if (refresh_) refresh_(const_cast<EmulatedDisplay&>(display_).Origin());
}

void EmulatedPlatform::CloseDisplay() {
    // The callback is told the buffer is going away before the display releases it.
    if (refresh_) refresh_(nullptr);
    display_.Close();
}

bool EmulatedPlatform::SaveScreenshot(const std::string& hostPath) const {
    // Refreshing first makes the image include everything presented so far.
    RefreshFrameBuffer();
    RgbaImage image;
    display_.ToLandscape(image);
    // A closed display writes no file and returns false.
    return display_.IsOpen() && WritePngFile(hostPath, image);
}

void EmulatedPlatform::SaveUserScreenshot() {
    const auto root = HostFileSystem::HostPath(programFolder_.c_str());
    // No screenshot, and no message, when the program folder has no host path.
    if (!root) return;
    const std::filesystem::path folder = std::filesystem::path(*root) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The virtual call lets the headless device clock name the file when one is set.
    const DeviceStatus now = GetDeviceStatus();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::filesystem::path path = folder / (std::string(stamp) + ".png");
    // Tries suffixes -2 through -999; if all of them exist, the check below reports failure.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n) {
        path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    }
    // ec also carries a failure from create_directories or from the existence checks.
    if (ec || std::filesystem::exists(path, ec) || !SaveScreenshot(path.string())) {
        std::fprintf(stderr, "%s: cannot write a screenshot into %s\n", profile_.executable, folder.c_str());
        return;
    }
    std::fprintf(stderr, "%s: screenshot %s\n", profile_.executable, path.c_str());
}

std::string EmulatedPlatform::ToUtf8(std::string_view shiftJis) const { return Cp932ToUtf8Lossy(shiftJis); }

bool EmulatedPlatform::WriteHostFile(const std::string& hostPath, std::string_view bytes) const {
    // The result comes from the flush, which also fails when the file could not be opened.
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool EmulatedPlatform::AppendHostFile(const std::string& hostPath, std::string_view bytes) const {
    std::ofstream out(hostPath, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

void EmulatedPlatform::Log(std::string_view line) {
    std::fprintf(stderr, "%s: %s\n", profile_.executable, ToUtf8(line).c_str());
}

// The first battery the kernel lists; -1 when there is none (mains power).
int EmulatedPlatform::BatteryPercent() {
    std::error_code ec;
    // The error_code form makes a missing folder yield no entries, and so -1.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/power_supply", ec)) {
        std::ifstream type(entry.path() / "type");
        std::string kind;
        if (!(type >> kind) || kind != "Battery") continue;
        std::ifstream capacity(entry.path() / "capacity");
        int percent = -1;
        // A capacity outside 0 to 100, or an unreadable one, moves on to the next supply.
        if (capacity >> percent && percent >= 0 && percent <= 100) return percent;
    }
    return -1;
}

std::vector<std::string> EmulatedPlatform::FontFamilies() {
    std::vector<std::string> names;
    for (const std::string& family : GlyphRenderer::Families()) {
        // Families with no Shift-JIS form are left out.
        if (auto name = Utf8ToCp932(family)) names.push_back(std::move(*name));
    }
    return names;
}

DeviceStatus EmulatedPlatform::GetDeviceStatus() {
    DeviceStatus s;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Local time, unlike the headless device clock, which counts in UTC.
    localtime_r(&now, &local);
    s.year = local.tm_year + 1900;
    s.month = local.tm_mon + 1;
    s.day = local.tm_mday;
    s.hour = local.tm_hour;
    s.minute = local.tm_min;
    s.second = local.tm_sec;
    long long total = 0, available = 0;
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            // Both patterns are tried on every line; only the one that matches assigns. Values are
            // in kB.
            std::sscanf(line, "MemTotal: %lld", &total);
            std::sscanf(line, "MemAvailable: %lld", &available);
        }
        std::fclose(f);
    }
    // With total 16000000 and available 4000000 the load is 75 %. A zero total leaves the default.
    if (total > 0) s.memoryLoadPercent = static_cast<int>((total - available) * 100 / total);
    // Converts kB to bytes.
    s.freeMemoryBytes = available * 1024;
    s.batteryPercent = BatteryPercent();
    if (auto host = HostFileSystem::HostPath(programFolder_.c_str())) {
        struct statvfs fs {};
        // Counts only the blocks available to unprivileged users, in fragment-size units.
        if (::statvfs(host->c_str(), &fs) == 0) s.freeStorageBytes = static_cast<int64_t>(fs.f_bavail) * fs.f_frsize;
    }
    return s;
}

}  // namespace vn

namespace vn {

bool EmulatedPlatform::DrawGlyph(std::string_view face, int pixelHeight, std::string_view character, uint8_t* cell,
                                 int cellWidth, int cellHeight, int weight) {
    // Made on the first glyph, so runs that draw no text never create it.
    if (!glyphs_) glyphs_ = std::make_unique<GlyphRenderer>();
    return glyphs_->Draw(ToUtf8(face), pixelHeight, ToUtf8(character), cell, cellWidth, cellHeight, weight);
}

void* EmulatedPlatform::LoadLibrary(const char* path) {
    auto host = HostFileSystem::HostPath(path);
    // A bare name would send dlopen to the system's library folders.
    if (host && host->find('/') == std::string::npos) host = "./" + *host;
    // RTLD_LOCAL: each overlay keeps its own symbols; RTLD_NOW: a library
    // that cannot resolve everything fails here, not in the middle of a sound.
    return host ? ::dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* EmulatedPlatform::FindExport(void* library, const char* name) {
    // A null library gives null instead of a dlsym lookup.
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}

void EmulatedPlatform::FreeLibrary(void* library) {
    // Null is ignored, so a failed LoadLibrary result can be passed straight back here.
    if (library != nullptr) ::dlclose(library);
}

}  // namespace vn
