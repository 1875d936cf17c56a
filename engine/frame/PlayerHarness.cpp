/*
 * Drives a GameSystem from the parsed command line. Attach runs once after the game's
 * initialisation: it draws the test pattern if asked, registers the harness as frame observer,
 * opens the trace, starts a movie and picks the start script or mode. After each frame, AfterFrame
 * flushes the trace, writes the shots and dumps due at that frame, and closes the game at
 * --frames. AtExit then reports the files the run never reached and writes the exit dump. Every
 * failure prints one line and sets failed_, which Failed exposes.
 */
#include "engine/frame/PlayerHarness.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace vn {
namespace {

// Blue, green, red, as the back buffer holds them.
constexpr uint8_t kBars[8][3] = {
    {255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0}, {255, 0, 255}, {0, 0, 255}, {255, 0, 0}, {0, 0, 0},
};

}  // namespace

// The pattern is written at three bytes per pixel, row by row, at the logical size. Each bar is w
// / 8 wide (x * 8 / w), so 40 pixels at w = 320. The frame and the diagonal where x * h == y * w
// are white; at 320x240 that diagonal is every point with x:y = 4:3. From y = h * 3 / 4 down, a
// grey ramp runs from 0 to 255 across the width.
void PlayerHarness::DrawTestPattern(Screen& screen) {
    const int w = screen.logicalWidth, h = screen.logicalHeight;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &screen.backBuffer[(static_cast<size_t>(y) * w + x) * 3];
            const uint8_t* bar = kBars[x * 8 / w];
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || x * h == y * w;
            // The lower quarter is a grey ramp, so scaling and 5-6-5 show.
            const uint8_t ramp = static_cast<uint8_t>(x * 255 / (w - 1));
            for (int c = 0; c < 3; ++c) p[c] = edge ? 255 : (y >= h * 3 / 4 ? ramp : bar[c]);
        }
    }
}

void PlayerHarness::Attach() {
    if (options_.testPattern) {
        DrawTestPattern(game_.screen);
        // Drawn outside the sprites: presented, not recomposed.
        game_.graphics.MarkPresent({0, 0, game_.screen.logicalWidth, game_.screen.logicalHeight});
    }
    game_.observer = this;
    if (!options_.traceFile.empty()) {
        // Writing empty text first empties a trace file left over from an earlier run; FlushTrace
        // then only appends.
        if (!game_.platform.WriteHostFile(options_.traceFile, "")) {
            std::fprintf(stderr, "%s: --trace: cannot write %s\n", game_.profile.executable,
                         options_.traceFile.c_str());
            failed_ = true;
        }
        game_.story.SetTrace(
            [this](const std::string& line) { trace_ += std::to_string(game_.frame + 1) + "\t" + line + "\n"; });
    }
    // A movie that cannot start fails the run, but the game still goes on to the title.
    if (!options_.movie.empty() && !game_.StartMovie(options_.movie)) {
        std::fprintf(stderr, "%s: --movie %s: %s\n", game_.profile.executable,
                     game_.platform.ToUtf8(options_.movie).c_str(), game_.movie.LastError().c_str());
        failed_ = true;
    }
    int startMode = ModeTitle;
    if (!options_.startMode.empty()) {
        const ModeTable::Row* row = game_.modes.FindByName(options_.startMode);
        // An unknown mode name ends the run before any script or mode is set, and the message
        // lists the valid names.
        if (row == nullptr) {
            std::fprintf(stderr, "%s: --start-mode %s: no such mode (%s)\n", game_.profile.executable,
                         options_.startMode.c_str(), game_.modes.Names().c_str());
            failed_ = true;
            game_.RequestClose();
            return;
        }
        startMode = row->mode;
    }
    // An unreadable script is logged and leaves the game at the start mode.
    if (!options_.startScript.empty()) {
        game_.story.Begin(options_.startScript, startMode);
    } else if (startMode != ModeTitle) {
        game_.gameMode = startMode;
        game_.titleStep = 0;
    }
}

void PlayerHarness::FlushTrace() {
    if (trace_.empty()) return;
    // The !failed_ guard stops a repeated write failure from printing a line every frame; the
    // buffer is cleared either way, so it does not grow.
    if (!game_.platform.AppendHostFile(options_.traceFile, trace_) && !failed_) {
        std::fprintf(stderr, "%s: --trace: cannot write %s\n", game_.profile.executable, options_.traceFile.c_str());
        failed_ = true;
    }
    trace_.clear();
}

void PlayerHarness::Report(const char* option, const FrameFile& file, const std::string& what) {
    std::fprintf(stderr, "%s: %s %u: %s\n", game_.profile.executable, option, file.frame, what.c_str());
    failed_ = true;
}

void PlayerHarness::AfterFrame(GameSystem&) {
    FlushTrace();
    const uint32_t frame = game_.frame;
    Platform& platform = game_.platform;
    for (const FrameFile& shot : options_.shots) {
        if (shot.frame == frame && !platform.SaveScreenshot(shot.path))
            Report("--shot", shot, "cannot write " + shot.path);
    }
    for (const FrameFile& dump : options_.dumps) {
        if (dump.frame == frame && !platform.WriteHostFile(dump.path, game_.DumpState().dump(2) + "\n")) {
            Report("--dump-at", dump, "cannot write " + dump.path);
        }
    }
    // --frames is optional. The close is requested after the frame whose number equals it, once
    // that frame's shots and dumps are written.
    if (options_.frames && *options_.frames == frame) game_.RequestClose();
}

bool PlayerHarness::AtExit() {
    // A run closed early (the window, a quit event, a fatal error) never wrote these.
    for (const auto& [option, files] :
         {std::pair{"--shot", &options_.shots}, std::pair{"--dump-at", &options_.dumps}}) {
        for (const FrameFile& file : *files) {
            // A file due at a later frame than the last frame run was never written.
            if (file.frame > game_.frame) {
                Report(option, file,
                       "the run ended after frame " + std::to_string(game_.frame) + "; " + file.path + " not written");
            }
        }
    }
    // The return value reflects only the exit dump; files that were never reached show through
    // Failed instead.
    if (options_.dumpState.empty()) return true;
    if (game_.platform.WriteHostFile(options_.dumpState, game_.DumpState().dump(2) + "\n")) return true;
    std::fprintf(stderr, "%s: --dump-state: cannot write %s\n", game_.profile.executable, options_.dumpState.c_str());
    return false;
}

}  // namespace vn
