#pragma once
// The window as the user left it, kept for the next run in a small file of
// its own beside "varnek.cfg" (whose layout stays the handheld's): one per
// build, "player-sigmarion3.window", as "key=value" lines:
//   scale=3         the whole factor of the window, 1-16
//   fullscreen=0    1 when it was full screen
// '#' starts a comment; unknown keys are passed over. A file that cannot be
// read, is larger than 4 KiB, or holds a line that is not a known setting
// with a good value gives up that line (or the whole file) with one note;
// the next exit writes the file whole again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vn {

struct WindowSettings {
    std::optional<int> scale;  // absent: the largest that fits
    bool fullscreen = false;
    bool operator==(const WindowSettings&) const = default;
};

struct WindowSettingsRead {
    WindowSettings settings;
    std::string problem;  // the first thing given up, empty when none
};

inline constexpr size_t kWindowFileLimit = 4096;
inline constexpr int kMaxWindowScale = 16;

WindowSettingsRead ParseWindowSettings(std::string_view text);
std::string FormatWindowSettings(const WindowSettings& settings, const char* program);

// The file's name for a build ("player-sigmarion3.window").
std::string WindowSettingsFileName(const char* program);

// A missing file reads as the defaults without a problem.
WindowSettingsRead ReadWindowSettings(const std::string& hostPath);
// Written as "NAME.new", synced, then renamed over the old file; false when
// any step fails (the old file is then unchanged).
bool WriteWindowSettings(const std::string& hostPath, const WindowSettings& settings, const char* program);

}  // namespace vn
