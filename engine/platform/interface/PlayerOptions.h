#pragma once
// The players' command line:
//   [--root DIR] [--headless] [--frames N] [--events FILE]
//   [--shot FRAME:FILE.png]... [--dump-state FILE.json] [--dump-at FRAME:FILE.json]...
//   [--audio-out FILE.wav] [--audio-buffer FRAMES] [--movie NAME]
//   [--start-script NAME] [--start-mode NAME] [--trace FILE] [--device-clock "YYYY-MM-DD HH:MM:SS"]
//   [--portrait] [--scale N] [--fullscreen] [--help] [--version]
// and two test aids: --test-pattern (a pattern in the back buffer, shown
// by frame 1) and --window-shot FRAME:FILE.png (the SDL window's pixels).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vn {

struct FrameFile {
    uint32_t frame = 0;
    std::string path;  // host (UTF-8)
};

struct PlayerOptions {
    std::optional<std::string> root;
    bool headless = false;
    std::optional<uint32_t> frames;
    std::string eventsFile;
    std::vector<FrameFile> shots;
    std::string dumpState;
    std::vector<FrameFile> dumps;
    std::string audioOut;            // host (UTF-8); headless
    std::string deviceClock;         // "YYYY-MM-DD HH:MM:SS"; headless: a made-up device
    std::string startScript;         // Shift-JIS entry of Script.mlz; empty: the title
    std::string startMode;           // a game mode's name; empty: the title
    std::string traceFile;           // host (UTF-8)
    std::string movie;               // Shift-JIS: played from data\jmv\ at start-up
    uint32_t audioBufferFrames = 0;  // 0: the mixer's own buffers (SDL)
    bool portrait = false;
    int scale = 0;  // 0: the largest whole factor that fits
    bool fullscreen = false;
    bool testPattern = false;
    std::vector<FrameFile> windowShots;
};

// The options, or the exit status when the program stops at once: 0 after
// --help or --version (printed on standard output), 2 after a usage error
// (one line on standard error).
// Year, month, day, hour, minute, second of --device-clock's text.
std::optional<std::array<int, 6>> ParseDeviceClock(const std::string& text);

std::variant<PlayerOptions, int> ParsePlayerOptions(const char* program, const std::vector<std::string>& args);

}  // namespace vn
