/*
 * Reads and writes the window settings file. ParseWindowSettings splits the text into lines and
 * hands each known key's value to its row in kKeys; FormatWindowSettings writes the same keys back
 * out. ReadWindowSettings and WriteWindowSettings move that text to and from disk. Reading is
 * capped at kWindowFileLimit bytes and keeps only the first problem it finds, and writing goes
 * through a temporary file that is renamed into place.
 */
#include "engine/platform/interface/WindowSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>

namespace vn {
namespace {

// Strips spaces and tabs at both ends and a trailing carriage return, so lines from a file saved
// with CRLF endings read like any other.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole text must be the number. from_chars takes no leading blanks or '+', so "2x" stops
// early and is refused. An overflowing value reports an error, and "-1" parses but falls below
// low.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// One row per key: how its value is read into the settings.
struct KeyRow {
    std::string_view key;
    const char* expects;
    bool (*apply)(std::string_view value, WindowSettings& out);
};

constexpr KeyRow kKeys[] = {
    {"scale", "a whole number 1-16",
     [](std::string_view v, WindowSettings& out) {
         // A bad value clears the scale, so "scale=2" followed by "scale=0" leaves no scale at
         // all.
         out.scale = WholeNumber(v, 1, kMaxWindowScale);
         return out.scale.has_value();
     }},
    {"fullscreen", "0 or 1",
     [](std::string_view v, WindowSettings& out) {
         const auto on = WholeNumber(v, 0, 1);
         if (on) out.fullscreen = *on == 1;
         return on.has_value();
     }},
};

}  // namespace

WindowSettingsRead ParseWindowSettings(std::string_view text) {
    WindowSettingsRead read;
    if (text.size() > kWindowFileLimit) {
        read.problem = "larger than " + std::to_string(kWindowFileLimit) + " bytes; not used";
        return read;
    }
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Every line counts, blank and comment lines included, so the problem names the line as an
        // editor would show it.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        std::string why;
        if (equals == std::string_view::npos) {
            why = "not key=value";
        } else {
            const std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
            for (const KeyRow& row : kKeys) {
                // Unknown keys match no row and are passed over without a problem. A repeated key
                // is applied again, so its last good value wins.
                if (row.key == key && !row.apply(value, read.settings)) {
                    why = std::string(key) + " is to be " + row.expects;
                }
            }
        }
        // Only the first problem is kept, but later lines are still applied.
        if (!why.empty() && read.problem.empty()) read.problem = "line " + std::to_string(number) + ": " + why;
    }
    return read;
}

std::string FormatWindowSettings(const WindowSettings& s, const char* program) {
    std::string text = std::string("# ") + program + ": the window as it was left\n";
    if (s.scale) text += "scale=" + std::to_string(*s.scale) + "\n";
    text += std::string("fullscreen=") + (s.fullscreen ? "1" : "0") + "\n";
    return text;
}

std::string WindowSettingsFileName(const char* program) { return std::string(program) + ".window"; }

WindowSettingsRead ReadWindowSettings(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return {};
    // One byte past the limit tells a file that is too large.
    std::string text(kWindowFileLimit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end of a short file is not an error here; only bad() gives up, and gcount below
    // is the number of bytes actually read.
    if (in.bad()) return {{}, "cannot be read; not used"};
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseWindowSettings(text);
}

bool WriteWindowSettings(const std::string& hostPath, const WindowSettings& settings, const char* program) {
    const std::string text = FormatWindowSettings(settings, program);
    const std::string temporary = hostPath + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A single write call must take the whole text. fsync runs before the rename, so the new
    // file's bytes are on disk by the time it takes the old file's name.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace vn
