/*
 * Turns the player's command line into PlayerOptions with CLI11, or into an exit status when
 * parsing stops the program. Options are first bound to locals or fields, and ParseArguments runs.
 * Only afterwards are values converted or cross-checked: --root and --frames are set only when
 * given, and script and movie names are converted from UTF-8 to Shift-JIS. The device clock is
 * validated, and FRAME:FILE texts are split and checked against frame 1 and --frames.
 */
#include "engine/platform/interface/PlayerOptions.h"

#include <cstdio>

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "host/Arguments.h"
#include "host/Cp932.h"

namespace vn {
namespace {

// Accepts only a whole, non-empty decimal that fits uint32_t, because from_chars must consume
// everything without error: "12" passes, while "12a", "-1", "" and "4294967296" fail.
bool ParseNumber(const std::string& text, uint32_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// "FRAME:FILE" with a frame number and a non-empty file.
std::optional<FrameFile> ParseFrameFile(const std::string& text) {
    // Splits at the first colon, so "30:a:b.png" gives frame 30 and file "a:b.png"; "30:" and
    // "shot.png" are rejected.
    const size_t colon = text.find(':');
    FrameFile f;
    if (colon == std::string::npos || colon + 1 >= text.size() || !ParseNumber(text.substr(0, colon), f.frame)) {
        return std::nullopt;
    }
    f.path = text.substr(colon + 1);
    return f;
}

// The validator callback: an empty string means the text is accepted, and any other string is the
// error message.
std::string CheckFrameFile(const std::string& text) {
    return ParseFrameFile(text) ? std::string() : std::string("expected FRAME:FILE");
}

// Callers must pass only texts that CheckFrameFile accepted, because each parse result is
// dereferenced.
std::vector<FrameFile> ToFrameFiles(const std::vector<std::string>& texts) {
    std::vector<FrameFile> out;
    for (const std::string& t : texts) out.push_back(*ParseFrameFile(t));  // checked while parsing
    return out;
}

}  // namespace

// The trailing %c catches anything after the seconds: "2004-05-06 07:08:09" converts six fields
// and passes, while "2004-05-06 07:08:09x" converts seven and is rejected. Accepted ranges are
// years 1980-2107, months 1-12, days 1-31 whatever the month, hours 0-23, and minutes and seconds
// 0-59.
std::optional<std::array<int, 6>> ParseDeviceClock(const std::string& text) {
    std::array<int, 6> t{};
    char end = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &end) != 6)
        return std::nullopt;
    if (t[0] < 1980 || t[0] > 2107 || t[1] < 1 || t[1] > 12 || t[2] < 1 || t[2] > 31 || t[3] > 23 || t[4] > 59 ||
        t[5] > 59 || t[3] < 0 || t[4] < 0 || t[5] < 0)
        return std::nullopt;
    return t;
}

std::variant<PlayerOptions, int> ParsePlayerOptions(const char* program, const std::vector<std::string>& args) {
    PlayerOptions o;
    // root and frames are parsed into locals so that app.count can tell an absent option from one
    // given as 0 or empty; only given ones fill the optionals.
    std::string root;
    uint32_t frames = 0;
    std::vector<std::string> shots, dumps, windowShots;
    std::string movie;
    // One validator serves --shot, --dump-at and --window-shot.
    const CLI::Validator frameFile(CheckFrameFile, "");

    CLI::App app("play the game in the data folder of the program's folder", program);
    SetUpArguments(app);
    app.add_option(
           "--root", root,
           "the folder that stands for the program's folder, holding data and varnek.cfg (default: the program's own "
           "when it holds data, else $XDG_DATA_HOME/varnek, ~/.local/share/varnek)")
        ->option_text("DIR");
    app.add_flag("--headless", o.headless, "run without a window, on a virtual clock");
    app.add_option("--frames", frames, "close after frame N, shutting down as on a normal exit")->option_text("N");
    app.add_option(
           "--events", o.eventsFile,
           "input events by frame number: key_down, key_up, key, pen_down, pen_move, pen_up, tap, quit (headless)")
        ->option_text("FILE");
    app.add_option("--shot", shots, "after frame FRAME, the screen as the user sees it as a PNG file (repeatable)")
        ->check(frameFile)
        ->option_text("FRAME:FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--dump-state", o.dumpState, "the engine's state as JSON at exit")->option_text("FILE");
    app.add_option("--dump-at", dumps, "the engine's state as JSON after frame FRAME (repeatable)")
        ->check(frameFile)
        ->option_text("FRAME:FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--device-clock", o.deviceClock,
                   "test aid (headless): the device's clock starts at this local time and follows the virtual "
                   "clock; battery, memory and storage then show fixed figures")
        ->option_text("\"YYYY-MM-DD HH:MM:SS\"");
    app.add_option("--audio-out", o.audioOut, "everything played, as a 16-bit stereo WAVE file (headless)")
        ->option_text("FILE.wav");
    std::string startScript;
    app.add_option("--start-script", startScript,
                   "after start-up, begin the story at this entry of Script.mlz (UTF-8) instead of the title")
        ->option_text("NAME");
    app.add_option("--start-mode", o.startMode,
                   "after start-up, enter this game mode (gallery, replay, soundRoom, …) instead of the title; with "
                   "--start-script the story's end leads there")
        ->option_text("NAME");
    app.add_option("--trace", o.traceFile,
                   "one line per script instruction run: frame, script, offset, name, operand, text (UTF-8)")
        ->option_text("FILE");
    app.add_option("--audio-buffer", o.audioBufferFrames,
                   "sound buffers of FRAMES sample frames, 256-3072 (default 3072, about 139 ms each; smaller "
                   "buffers start sounds sooner)")
        ->check(CLI::Range(256, 3072))
        ->option_text("FRAMES");
    app.add_option("--movie", movie,
                   "play data/jmv/NAME.jmv first, then go on to the game and its opening (a skip: tap, C or right)")
        ->option_text("NAME");
    app.add_flag("--portrait", o.portrait, "show the frame buffer upright, as the device holds it (pocketpc)");
    app.add_option("--scale", o.scale,
                   "whole window scale factor 1-16 (default: the last run's, else the largest that fits)")
        ->check(CLI::Range(1, 16))
        ->option_text("N");
    app.add_flag("--fullscreen", o.fullscreen,
                 "start full screen (F11 or Alt+Enter toggles; the window's scale and full screen are kept for "
                 "the next run; F12 saves a screenshot)");
    app.add_flag("--test-pattern", o.testPattern, "test aid: colour bars in the back buffer, shown by frame 1");
    app.add_option("--window-shot", windowShots, "test aid: the window's own pixels after frame FRAME as a PNG file")
        ->check(frameFile)
        ->option_text("FRAME:FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    // A status from ParseArguments (help, version or a usage error) ends parsing with that exit
    // status before any option is used.
    if (const auto status = ParseArguments(app, args)) return *status;
    if (app.count("--root") > 0) o.root = root;
    if (app.count("--frames") > 0) o.frames = frames;
    if (app.count("--start-script") > 0) {
        const auto name = Utf8ToCp932(startScript);
        // An empty name is refused, as well as one with no Shift-JIS form.
        if (!name || name->empty()) return UsageError(app, "--start-script " + startScript + ": not a Shift-JIS name");
        o.startScript = *name;
    }
    // An empty --device-clock counts as not given; any other text must parse, or the run stops
    // with a usage error.
    if (!o.deviceClock.empty() && !ParseDeviceClock(o.deviceClock))
        return UsageError(app, "--device-clock " + o.deviceClock + ": not YYYY-MM-DD HH:MM:SS");
    // An empty --movie counts as not given, so no movie plays.
    if (!movie.empty()) {
        const auto name = Utf8ToCp932(movie);
        if (!name) return UsageError(app, "--movie " + movie + ": the name has no Shift-JIS form");
        o.movie = *name;
    }
    o.shots = ToFrameFiles(shots);
    o.dumps = ToFrameFiles(dumps);
    o.windowShots = ToFrameFiles(windowShots);
    // Frames count from 1, and --frames closes the run after its frame.
    for (const auto& [option, files] : {std::pair{"--shot", &o.shots}, std::pair{"--dump-at", &o.dumps}}) {
        for (const FrameFile& file : *files) {
            if (file.frame == 0) return UsageError(app, std::string(option) + " 0: frames count from 1");
            if (o.frames && file.frame > *o.frames) {
                return UsageError(app, std::string(option) + " " + std::to_string(file.frame) +
                                           ": the run closes after frame " + std::to_string(*o.frames) + " (--frames)");
            }
        }
    }
    return o;
}

}  // namespace vn
