/*
 * Turns convVarnek's command line into a headless run of the converter dialog. Options are parsed
 * with CLI11 into CommandLineOptions, and RunCommandLine replays them onto a ConverterDialog in a
 * fixed order: folders, list selections, stereo, workers, compression, then unticked boxes. It
 * then refuses early if the player is missing or there is no game folder, creates the output
 * folder, starts the job and polls the dialog's timer until it ends. Console, ConsoleLog and
 * ConsoleView route everything the dialog would show to stdout and stderr behind one mutex. The
 * outcome is mapped to an exit status, and the process may then be replaced by the matching
 * player.
 */
#include "converter/app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>
#include "converter/dialog/DialogLayout.h"

#include "host/Arguments.h"
#include "host/DataRoot.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

// A value option whose accepted spelling is turned into its index in values; that index becomes
// the dialog's selection for id.
struct ListOption {
    const char* name;
    int id;
    std::vector<std::string> values;  // accepted spellings, index = selection
    const char* shown;                // the values in the help
    const char* description;
};

// Shared by the music and voice bitrate options; the spellings run "0" to "12", so each spelling's
// index equals its number.
const std::vector<std::string> kBitrates = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

// Each entry becomes one option in AddCommandLineOptions; the order of values is the selection
// index, e.g. "--screen 640x480" selects index 1.
const ListOption kListOptions[] = {
    {"--screen",
     kIdScreenSize,
     {"320x240", "640x480"},
     "320x240|640x480",
     "the handheld's screen; pictures are scaled for it, 640x480 writes the _vga archives (default 320x240)"},
    {"--quality",
     kIdQuality,
     {"0", "1", "2", "3"},
     "0-3",
     "pictures: 0 best (plain 16-bit), 1 high (JBP 100), 2 standard (JBP 90), 3 low (JBP 80) (default 0)"},
    {"--music-bitrate", kIdMusicBitrate, kBitrates, "0-12",
     "music, sound effects and system voices, kbit/s stereo/mono: 0 16/8, 1 32/16, 2 48/24, 3 64/32, 4 80/40, "
     "5 96/48, 6 112/56, 7 128/64, 8 160/80, 9 192/96, 10 224/112, 11 256/128, 12 320/160 (default 3)"},
    {"--music-rate",
     kIdMusicRate,
     {"0", "1"},
     "0|1",
     "music, sound effects and system voices: 0 22.05 kHz, 1 44.1 kHz (default 0)"},
    {"--voice-bitrate", kIdVoiceBitrate, kBitrates, "0-12",
     "voices (always mono), kbit/s: 0 8, 1 16, 2 24, 3 32, 4 40, 5 48, 6 56, 7 64, 8 80, 9 96, 10 112, 11 128, "
     "12 160 (default 3)"},
    {"--voice-rate", kIdVoiceRate, {"0", "1"}, "0|1", "voices: 0 22.05 kHz, 1 44.1 kHz (default 0)"},
};

// A flag that clears the dialog check box with this id.
struct UntickOption {
    const char* name;
    int id;
    const char* description;
};

const UntickOption kUntickOptions[] = {
    {"--no-pictures", kIdPictures, "leave out the pictures, scripts, tables and movies (default: converted)"},
    {"--no-music", kIdMusic, "leave out the music, sound effects and system voices (default: converted)"},
    {"--no-voices", kIdVoices, "leave out the voices (default: converted)"}};

// Installed as the app's footer; HelpWithFooter appends it after the regular help text.
constexpr const char* kFooter =
    "Without --output the data folder goes into the folder the players use: beside convVarnek when a data\n"
    "folder is there, else $XDG_DATA_HOME/varnek (~/.local/share/varnek). System voices follow the music settings.\n"
    "Exit status: 0 every entry converted; 1 an output could not be written (the conversion stops there);\n"
    "2 refused before starting (a usage error, no game folder, no encoder); 3 finished with archives or\n"
    "entries left out.";

// The shared one-line help, followed by the notes on defaults and exit status.
class HelpWithFooter : public CLI::FormatterBase {
public:
    explicit HelpWithFooter(std::shared_ptr<CLI::FormatterBase> inner) : inner_(std::move(inner)) {}
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        // Delegates to the formatter the app had before this one, so its layout is kept, then adds
        // the footer and a closing newline.
        return inner_->make_help(app, std::move(name), mode) + "\n" + app->get_footer() + "\n";
    }

private:
    std::shared_ptr<CLI::FormatterBase> inner_;
};

// Keeps the hand-written parser's messages, e.g. "--screen: unknown value 800x600".
CLI::Validator OneOf(const std::vector<std::string>& values, const std::string& message) {
    // A CLI11 validator passes on an empty string and fails with any other text. The match is
    // exact, so "640X480" fails with "unknown value 640X480".
    return CLI::Validator(
        [values, message](std::string& value) {
            const bool known = std::find(values.begin(), values.end(), value) != values.end();
            return known ? std::string() : message + value;
        },
        "");
}

// Standard output and error as both threads share them: the progress line
// stays open on a terminal and is ended before anything else is printed.
class Console {
public:
    explicit Console(bool terminal) : terminal_(terminal) {}
    // Ends an open progress line so nothing printed afterwards continues on it.
    ~Console() { EndLine(); }
    void Progress(const std::string& text) {
        std::lock_guard lock(mutex_);
        // In place on a terminal (\033[K clears the rest of the line), else one line each.
        std::fprintf(stdout, terminal_ ? "\r%s\033[K" : "%s\n", text.c_str());
        std::fflush(stdout);
        open_ = terminal_;
    }
    void Error(const std::string& text) {
        std::lock_guard lock(mutex_);
        // An open progress line is ended first, so the error starts on its own line.
        EndLineLocked();
        std::fprintf(stderr, "convVarnek: %s\n", text.c_str());
    }
    void EndLine() {
        std::lock_guard lock(mutex_);
        EndLineLocked();
    }
    bool Terminal() const { return terminal_; }

private:
    // Caller must hold mutex_.
    void EndLineLocked() {
        if (!open_) return;
        std::fputc('\n', stdout);
        std::fflush(stdout);
        open_ = false;
    }
    std::mutex mutex_;
    bool terminal_;
    bool open_ = false;
};

class ConsoleLog : public JobLog {
public:
    explicit ConsoleLog(Console& console) : console_(console) {}
    void Note(const std::string& message) override { console_.Error(message); }

private:
    Console& console_;
};

// Shows what the dialog would show, on a terminal or into a log.
class ConsoleView : public DialogView {
public:
    explicit ConsoleView(Console& console) : console_(console) {}
    void SetText(int id, const std::string& text) override {
        // Only the progress text is shown; any other id, or empty text, is dropped.
        if (id != kIdProgress || text.empty()) return;
        const ConvertJob* job = dialog_ ? dialog_->Job() : nullptr;
        // A percentage is added only once the dialog is attached and has a job.
        console_.Progress(job ? text + Percent(job->Progress()) : text);
    }
    void SetSelection(int, int) override {}
    // Check states live only here; the dialog reads them back through IsChecked.
    void SetCheck(int id, bool on) override { checks_[id] = on; }
    // An id never set reads as false, because map operator[] inserts false.
    bool IsChecked(int id) override { return checks_[id]; }
    void Enable(int, bool) override {}
    void Redraw() override {}
    void StartTimer(int, int) override {}
    // No folder can be chosen interactively, so the dialog always gets no choice back.
    std::optional<std::string> BrowseFolder(const std::string&) override { return std::nullopt; }
    void Warn(const std::string& text, const std::string&) override {
        // The caption is dropped; the refusal detail set by RunCommandLine is added in parentheses
        // when present.
        console_.Error(detail_.empty() ? text : text + " (" + detail_ + ")");
    }

    void Attach(const ConverterDialog& dialog) { dialog_ = &dialog; }
    // What a refusal adds for the command line: the folder tried, what was missing.
    void SetDetail(std::string detail) { detail_ = std::move(detail); }

private:
    // Only a total that can no longer grow makes a true percentage.
    static std::string Percent(const JobProgress& p) {
        // No percentage while the total may still grow, or when it is zero.
        if (!p.TotalFinal() || p.Total() == 0) return "";
        // The product is taken in 64 bits; e.g. 37 done of 120 gives 3700 / 120 = 30, shown as "
        // 30%".
        return " " + std::to_string(uint64_t{p.Done()} * 100 / p.Total()) + "%";
    }
    Console& console_;
    const ConverterDialog* dialog_ = nullptr;
    std::string detail_;
    std::map<int, bool> checks_;
};

// One row per screen size of the dialog's list.
struct PlayerRow {
    int screenSize;
    const char* program;
};
// The screenSize values follow the --screen spellings' indexes: 320x240 is 0 and 640x480 is 1.
constexpr PlayerRow kPlayers[] = {{0, "player-sigmarion3"}, {1, "player-pocketpc"}};

// Checked in this order: no folder, then no encoder, and otherwise a folder that is set but was
// refused.
std::string RefusalDetail(const DialogState& state) {
    if (state.gameFolder.empty()) return "no game folder in the Wine registry; name it with --source";
    if (!state.encoderAvailable) return "libmp3lame.so.0 could not be loaded";
    return "tried " + DisplayPath(state.gameFolder) +
           ": no LucentGrove.exe there; name the game's folder with --source";
}

}  // namespace

const char* PlayerForScreen(int screenSize) {
    for (const PlayerRow& row : kPlayers) {
        if (row.screenSize == screenSize) return row.program;
    }
    // An unknown screen size falls back to the first row.
    return kPlayers[0].program;
}

// The first place is the converter's own folder. The second goes two levels up into engine/frame,
// e.g. build/converter/app gives build/engine/frame/player-pocketpc.
std::vector<std::string> PlayerPlaces(const std::string& converterFolder, const char* program) {
    const std::filesystem::path folder(converterFolder);
    // Installed side by side; in the build tree converter/app and engine/frame.
    return {(folder / program).string(),
            (folder.parent_path().parent_path() / "engine" / "frame" / program).lexically_normal().string()};
}

PlayerStarter SystemPlayerStarter() {
    PlayerStarter starter;
    starter.find = [](const char* program) -> std::optional<std::string> {
        // The first place holding an executable file wins.
        for (const std::string& path : PlayerPlaces(ExecutableFolder(), program)) {
            if (::access(path.c_str(), X_OK) == 0) return path;
        }
        return std::nullopt;
    };
    starter.start = [](const std::string& path, const std::string& root) {
        // Flushed first because a successful execv discards stdio buffers.
        std::fflush(stdout);
        std::fflush(stderr);
        const char* argv[] = {path.c_str(), "--root", root.c_str(), nullptr};
        ::execv(path.c_str(), const_cast<char* const*>(argv));
        std::fprintf(stderr, "convVarnek: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
        return kExitWriteFailed;
    };
    return starter;
}

// Every option writes into out from a callback during parsing, so out must outlive app.parse.
void AddCommandLineOptions(CLI::App& app, CommandLineOptions& out) {
    app.footer(kFooter);
    app.formatter(std::make_shared<HelpWithFooter>(app.get_formatter()));
    app.add_option_function<std::string>(
           "--source", [&out](const std::string& v) { out.source = v; },
           "the PC game's folder, the one holding LucentGrove.exe (default: the folder in the Wine registry)")
        ->option_text("DIR");
    app.add_option_function<std::string>(
           "--output", [&out](const std::string& v) { out.output = v; },
           "where the data folder is written, made if missing (default: the players' folder, ~/.local/share/varnek)")
        ->option_text("DIR");
    for (const ListOption& option : kListOptions) {
        const auto select = [&out, &option](const std::string& v) {
            const auto found = std::find(option.values.begin(), option.values.end(), v);
            // OneOf has rejected unknown spellings, so found lies within values. A repeated option
            // appends twice, and the later selection wins when RunCommandLine replays them.
            out.selections.emplace_back(option.id, static_cast<int>(found - option.values.begin()));
        };
        app.add_option_function<std::string>(option.name, select, option.description)
            ->check(OneOf(option.values, "unknown value "))
            ->option_text(option.shown);
    }
    // Only "on" and "off" pass the check; "on" gives stereo and "off" gives mono.
    app.add_option_function<std::string>(
           "--music-stereo", [&out](const std::string& v) { out.stereo = v == "on"; },
           "music, sound effects and system voices in stereo (on) or mono (off) (default on)")
        ->check(CLI::Validator([](std::string& v) { return v == "on" || v == "off" ? "" : "on or off"; }, ""))
        ->option_text("on|off");
    // Values outside 0 to 64 are refused as a usage error.
    app.add_option("--jobs", out.jobs,
                   "entries converted side by side (default 0: one per processor); the data tree is the same "
                   "for any number")
        ->check(CLI::Range(0, 64))
        ->option_text("N");
    app.add_flag("--play", out.play,
                 "then play the tree written with the player for --screen (player-sigmarion3 or player-pocketpc)");
    app.add_flag("--fast", out.fast,
                 "compress the archives with a faster encoder: the same format, a size within 1%, but other bytes "
                 "than without it");
    app.add_flag("--profile", out.profile,
                 "print where the time went when the job ends: each archive's processor time in its entries' "
                 "conversions and in the writing thread, and the wall time");
    for (const UntickOption& option : kUntickOptions) {
        // The id is copied into the callback; each use of the flag appends it again.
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
        // CLI11's vector overload of parse expects the arguments in reverse order, hence rbegin
        // and rend.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ParseError& e) {
        // Any parse error, and that includes a request for help, returns nothing, with the reason
        // in error.
        error = UsageErrorReason(app, e);
        return std::nullopt;
    }
    return out;
}

int ExitStatus(const JobOutcome& outcome) {
    // A write failure outranks missing or left-out entries.
    if (outcome.writeFailures > 0 || !outcome.report.failure.empty()) return kExitWriteFailed;
    if (!outcome.report.missing.empty() || !outcome.report.leftOut.empty()) return kExitLeftOut;
    return kExitConverted;
}

int RunCommandLine(const CommandLineOptions& options, DialogServices services, bool terminal,
                   const PlayerStarter& players) {
    // Declared first so that it outlives log and view, which hold references to it.
    Console console(terminal);
    ConsoleLog log(console);
    ConsoleView view(console);
    FileSystem& files = services.files;
    // The caller's services, with the log replaced by one that prints through the console.
    DialogServices mine{services.files,  log, services.gameFolderLookup, services.encoderVersion, services.outputFolder,
                        services.folders};
    ConverterDialog dialog(view, std::move(mine));
    // Attached after construction so that SetText can read the job's progress.
    view.Attach(dialog);
    dialog.OnInitDialog();
    if (options.source && !dialog.SetGameFolder(*options.source)) {
        console.Error(*options.source + ": folder name has no Shift-JIS form or is longer than 1 KB");
        return kUsageErrorStatus;
    }
    if (options.output && !dialog.SetOutputFolder(*options.output)) {
        console.Error(*options.output + ": folder name has no Shift-JIS form or is longer than 1 KB");
        return kUsageErrorStatus;
    }
    // Replayed in command-line order, so the last of several repeats takes effect.
    for (const auto& [id, index] : options.selections) dialog.OnSelectionChange(id, index);
    if (options.stereo) dialog.SetStereo(*options.stereo);
    dialog.SetWorkers(options.jobs);
    dialog.SetFastCompression(options.fast);
    // Cleared through the view, where the dialog reads its check boxes.
    for (int id : options.unticked) view.SetCheck(id, false);
    // Computed after every setting, so it names the game folder actually in effect.
    view.SetDetail(RefusalDetail(dialog.State()));
    // A player that cannot be found refuses the run before it converts anything.
    std::optional<std::string> player;
    if (options.play) {
        const char* program = PlayerForScreen(dialog.State().screenSize);
        if (players.find) player = players.find(program);
        if (!player) {
            console.Error(std::string("--play: ") + program + " not found beside convVarnek");
            return kUsageErrorStatus;
        }
    }
    if (dialog.State().gameFolder.empty()) {
        // The dialog would wait for a folder; a command line cannot.
        view.Warn(std::string(DialogTexts::kNotGameFolder), std::string(DialogTexts::kNotGameFolderCaption));
        return kUsageErrorStatus;
    }
    // The output folder is made only once the job is sure to start.
    if (dialog.CheckStart() == StartResult::Ready && !dialog.State().outputFolder.empty()) {
        // Cleared so that a stale errno is never reported; ENOTDIR stands in when the call fails
        // without setting it.
        errno = 0;
        if (!CreateFolderAndParents(files, dialog.State().outputFolder)) {
            const int error = errno != 0 ? errno : ENOTDIR;
            console.Error(DisplayPath(dialog.State().outputFolder) + ": " + std::strerror(error));
            return kExitWriteFailed;
        }
    }
    // Any result other than Started or Failed is a refusal and gives the usage-error status.
    switch (dialog.OnStart()) {
        case StartResult::Started: break;
        case StartResult::Failed: console.Error("cannot start the conversion thread"); return kExitWriteFailed;
        default: return kUsageErrorStatus;
    }
    // The progress line follows the dialog's timer; the job's end is seen
    // within a few milliseconds rather than at the next tick.
    while (dialog.OnTimer()) {
        const auto tick = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimerPeriodMs);
        while (!dialog.Job()->Progress().Finished() && std::chrono::steady_clock::now() < tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    const JobOutcome& outcome = dialog.LastOutcome();
    // The last progress line is drawn from the outcome's counts rather than the job's.
    view.SetText(kIdProgress, std::string(DialogTexts::kProgress) + std::to_string(outcome.done) + " / " +
                                  std::to_string(outcome.total));
    // Ends the progress line before the summary or the profile is printed.
    console.EndLine();
    if (options.profile) std::fputs(outcome.profile.c_str(), stderr);
    const int status = ExitStatus(outcome);
    // A terminal always gets the summary on stdout; otherwise only a run with entries left out is
    // reported, on stderr.
    if (terminal) {
        std::printf("convVarnek: %s\n", OutcomeSummary(outcome).c_str());
    } else if (status == kExitLeftOut) {
        console.Error("finished with " + OutcomeSummary(outcome));
    }
    // The player starts only after a run that wrote its output; if the output folder has no host
    // path, the exit status is returned instead.
    if (player && (status == kExitConverted || status == kExitLeftOut) && players.start) {
        const auto root = HostFileSystem::HostPath(dialog.State().outputFolder.c_str());
        if (root) return players.start(*player, *root);
    }
    return status;
}

}  // namespace vn
