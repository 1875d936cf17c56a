#include "converter/app/CommandLine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "converter/dialog/DialogLayout.h"
#include "host/Arguments.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

struct ListOption {
    const char* name;
    int id;
    std::vector<std::string> values;  // accepted spellings, index = selection
    const char* shown;                // the values in the help
    const char* description;
};

const std::vector<std::string> kBitrates = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

const ListOption kListOptions[] = {
    {"--screen",
     kIdScreenSize,
     {"320x240", "640x480"},
     "320x240|640x480",
     "the handheld's screen, pictures scaled for it (default 320x240)"},
    {"--quality",
     kIdQuality,
     {"0", "1", "2", "3"},
     "0-3",
     "pictures: 0 plain 16-bit, 1-3 JBP at 100, 90, 80 (default 0)"},
    {"--music-bitrate", kIdMusicBitrate, kBitrates, "0-12",
     "music bit rate, stereo/mono: 16/8 to 320/160 kbit/s (default 3, 64/32)"},
    {"--music-rate", kIdMusicRate, {"0", "1"}, "0|1", "music sample rate: 22.05 or 44.1 kHz (default 0)"},
    {"--voice-bitrate", kIdVoiceBitrate, kBitrates, "0-12", "voice bit rate: 8 to 160 kbit/s (default 3, 32)"},
    {"--voice-rate", kIdVoiceRate, {"0", "1"}, "0|1", "voice sample rate: 22.05 or 44.1 kHz (default 0)"},
};

struct UntickOption {
    const char* name;
    int id;
    const char* description;
};

const UntickOption kUntickOptions[] = {{"--no-pictures", kIdPictures, "leave out the pictures, scripts and tables"},
                                       {"--no-music", kIdMusic, "leave out the music, sound effects and system voices"},
                                       {"--no-voices", kIdVoices, "leave out the voices"}};

// Keeps the hand-written parser's messages, e.g. "--screen: unknown value 800x600".
CLI::Validator OneOf(const std::vector<std::string>& values, const std::string& message) {
    return CLI::Validator(
        [values, message](std::string& value) {
            const bool known = std::find(values.begin(), values.end(), value) != values.end();
            return known ? std::string() : message + value;
        },
        "");
}

// Shows what the dialog would show, on a terminal or into a log.
class ConsoleView : public DialogView {
public:
    explicit ConsoleView(bool terminal) : terminal_(terminal) {}
    ~ConsoleView() override {
        if (terminal_ && shown_) std::fputc('\n', stdout);
    }
    void SetText(int id, const std::string& text) override {
        if (id != kIdProgress || text.empty()) return;
        // In place on a terminal (\033[K clears the rest of the line), else one line each.
        std::fprintf(stdout, terminal_ ? "\r%s\033[K" : "%s\n", text.c_str());
        std::fflush(stdout);
        shown_ = true;
    }
    void SetSelection(int, int) override {}
    void SetCheck(int id, bool on) override { checks_[id] = on; }
    bool IsChecked(int id) override { return checks_[id]; }
    void Enable(int, bool) override {}
    void Redraw() override {}
    void StartTimer(int, int) override {}
    std::optional<std::string> BrowseFolder(const std::string&) override { return std::nullopt; }
    void Warn(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "convVarnek: %s\n", text.c_str());
    }

private:
    bool terminal_;
    bool shown_ = false;
    std::map<int, bool> checks_;
};

bool PrepareOutput(FileSystem& files, const std::string& hostPath) {
    const auto path = InternalPath(hostPath);
    return path && files.CreateFolder(path->c_str());
}

}  // namespace

void AddCommandLineOptions(CLI::App& app, CommandLineOptions& out) {
    app.add_option_function<std::string>(
           "--source", [&out](const std::string& v) { out.source = v; },
           "the PC game's folder (default: from the Wine registry)")
        ->option_text("DIR");
    app.add_option_function<std::string>(
           "--output", [&out](const std::string& v) { out.output = v; },
           "where the data folder is written (default: the current folder)")
        ->option_text("DIR");
    for (const ListOption& option : kListOptions) {
        const auto select = [&out, &option](const std::string& v) {
            const auto found = std::find(option.values.begin(), option.values.end(), v);
            out.selections.emplace_back(option.id, static_cast<int>(found - option.values.begin()));
        };
        app.add_option_function<std::string>(option.name, select, option.description)
            ->check(OneOf(option.values, "unknown value "))
            ->option_text(option.shown);
    }
    app.add_option_function<std::string>(
           "--music-stereo", [&out](const std::string& v) { out.stereo = v == "on"; },
           "music in stereo or mono (default on)")
        ->check(CLI::Validator([](std::string& v) { return v == "on" || v == "off" ? "" : "on or off"; }, ""))
        ->option_text("on|off");
    for (const UntickOption& option : kUntickOptions) {
        const int id = option.id;
        app.add_flag_callback(
            option.name, [&out, id] { out.unticked.push_back(id); }, option.description);
    }
}

std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CLI::App app("", "convVarnek");
    SetUpArguments(app);
    CommandLineOptions out;
    AddCommandLineOptions(app, out);
    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ParseError& e) {
        error = UsageErrorReason(app, e);
        return std::nullopt;
    }
    return out;
}

int RunCommandLine(const CommandLineOptions& options, DialogServices services, bool terminal) {
    FileSystem& files = services.files;
    ConsoleView view(terminal);
    ConverterDialog dialog(view, std::move(services));
    dialog.OnInitDialog();
    if (options.source && !dialog.SetGameFolder(*options.source)) {
        std::fprintf(stderr, "convVarnek: %s: folder name has no Shift-JIS form\n", options.source->c_str());
        return 1;
    }
    if (options.output && (!PrepareOutput(files, *options.output) || !dialog.SetOutputFolder(*options.output))) {
        std::fprintf(stderr, "convVarnek: %s: cannot use this output folder\n", options.output->c_str());
        return 1;
    }
    for (const auto& [id, index] : options.selections) dialog.OnSelectionChange(id, index);
    if (options.stereo) dialog.SetStereo(*options.stereo);
    for (int id : options.unticked) view.SetCheck(id, false);
    if (dialog.State().gameFolder.empty()) {
        // The dialog would wait for a folder; a command line cannot.
        view.Warn(std::string(DialogTexts::kNotGameFolder), std::string(DialogTexts::kNotGameFolderCaption));
        return 2;
    }
    switch (dialog.OnStart()) {
        case StartResult::Started: break;
        case StartResult::Failed: std::fprintf(stderr, "convVarnek: cannot start the conversion thread\n"); return 1;
        default: return 2;
    }
    while (dialog.OnTimer()) std::this_thread::sleep_for(std::chrono::milliseconds(kTimerPeriodMs));
    const JobOutcome& outcome = dialog.LastOutcome();
    view.SetText(kIdProgress, std::string(DialogTexts::kProgress) + std::to_string(outcome.done) + " / " +
                                  std::to_string(outcome.total));
    if (outcome.skipped || outcome.writeFailures) {
        std::fprintf(stderr, "convVarnek: %u of %u entries done; %u left out; %u outputs not written\n", outcome.done,
                     outcome.total, outcome.skipped, outcome.writeFailures);
    }
    return outcome.writeFailures ? 1 : 0;
}

}  // namespace vn
