#include "engine/platform/interface/PlayerOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>

namespace vn {
namespace {

bool ParseNumber(const std::string& text, uint32_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// "FRAME:FILE" with a frame number and a non-empty file.
std::string CheckFrameFile(const std::string& text) {
    const size_t colon = text.find(':');
    uint32_t frame = 0;
    if (colon == std::string::npos || colon + 1 >= text.size() || !ParseNumber(text.substr(0, colon), frame)) {
        return "expected FRAME:FILE";
    }
    return {};
}

FrameFile ToFrameFile(const std::string& text) {
    FrameFile f;
    const size_t colon = text.find(':');
    ParseNumber(text.substr(0, colon), f.frame);
    f.path = text.substr(colon + 1);
    return f;
}

std::vector<FrameFile> ToFrameFiles(const std::vector<std::string>& texts) {
    std::vector<FrameFile> out;
    for (const std::string& t : texts) out.push_back(ToFrameFile(t));
    return out;
}

}  // namespace

std::variant<PlayerOptions, CommandLineExit> ParsePlayerOptions(const char* program,
                                                                const std::vector<std::string>& args) {
    PlayerOptions o;
    std::string root;
    uint32_t frames = 0;
    std::vector<std::string> shots, dumps, windowShots;
    const CLI::Validator frameFile(CheckFrameFile, "");

    CLI::App app("Plays the game in the data folder of its program folder.", program);
    app.set_version_flag("--version", std::string(program) + " " VN_VERSION);
    app.add_option("--root", root, "Folder standing for the program's folder (holds data and varnek.cfg)")
        ->type_name("DIR");
    app.add_flag("--headless", o.headless, "Run without a window: virtual clock, events from a file");
    app.add_option("--frames", frames, "Close after N frames")->type_name("N");
    app.add_option("--events", o.eventsFile, "Input events by frame number (headless)")->type_name("FILE");
    app.add_option("--shot", shots, "Screenshot of frame FRAME as a PNG file")
        ->check(frameFile)
        ->type_name("FRAME:FILE");
    app.add_option("--dump-state", o.dumpState, "The engine's state as JSON at exit")->type_name("FILE");
    app.add_option("--dump-at", dumps, "The engine's state as JSON after frame FRAME")
        ->check(frameFile)
        ->type_name("FRAME:FILE");
    app.add_flag("--portrait", o.portrait, "Show the frame buffer upright, as the device holds it (pocketpc)");
    app.add_option("--scale", o.scale, "Whole window scale factor (default: the largest that fits)")
        ->check(CLI::Range(1, 16))
        ->type_name("N");
    app.add_flag("--fullscreen", o.fullscreen, "Start full screen (F11 or Alt+Enter toggles)");
    app.add_flag("--test-pattern", o.testPattern, "Test aid: colour bars in the back buffer, shown by frame 1");
    app.add_option("--window-shot", windowShots, "Test aid: the window's own pixels after frame FRAME as PNG")
        ->check(frameFile)
        ->type_name("FRAME:FILE");
    app.allow_extras(false);

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return CommandLineExit{0, app.help()};
    } catch (const CLI::CallForVersion& e) {
        return CommandLineExit{0, std::string(e.what()) + "\n"};
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        if (const size_t nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
        return CommandLineExit{2, std::string(program) + ": " + what + "; see " + program + " --help\n"};
    }
    if (app.count("--root") > 0) o.root = root;
    if (app.count("--frames") > 0) o.frames = frames;
    o.shots = ToFrameFiles(shots);
    o.dumps = ToFrameFiles(dumps);
    o.windowShots = ToFrameFiles(windowShots);
    return o;
}

}  // namespace vn
