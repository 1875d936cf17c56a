#pragma once
// convVarnek's command line: the dialog's settings as options, run through
// the same dialog logic without a window.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/dialog/ConverterDialog.h"

namespace CLI {
class App;
}

namespace vn {

struct CommandLineOptions {
    std::optional<std::string> source;  // host paths
    std::optional<std::string> output;
    std::vector<std::pair<int, int>> selections;  // list id, index
    std::optional<bool> stereo;
    std::vector<int> unticked;  // check boxes turned off
    int jobs = 0;               // workers; 0: one per processor
    bool fast = false;          // the faster LZSS encoder
    bool play = false;          // start the fitting player on the tree written
    bool profile = false;       // print where the time went
};

// How --play finds and starts a player. The system's looks beside
// convVarnek, then where the build tree keeps the players, and replaces
// this process with the player.
struct PlayerStarter {
    // The program's path, nullopt when it is nowhere to be found.
    std::function<std::optional<std::string>(const char* program)> find;
    // Starts it on the root (host path); returns only when it could not.
    std::function<int(const std::string& path, const std::string& root)> start;
};
PlayerStarter SystemPlayerStarter();

// The player for a screen size selection (0 "320*240", 1 "640*480").
const char* PlayerForScreen(int screenSize);

// Where a player is looked for, first to last, from convVarnek's folder.
std::vector<std::string> PlayerPlaces(const std::string& converterFolder, const char* program);

// Adds the options to an app; once it has parsed, `out` holds them.
void AddCommandLineOptions(CLI::App& app, CommandLineOptions& out);

// nullopt with a one-line reason when the arguments are not understood.
std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// Exit statuses of a run (2, a refusal before the job starts, is the usage
// error's).
inline constexpr int kExitConverted = 0;    // every entry asked for was converted
inline constexpr int kExitWriteFailed = 1;  // an output could not be written; the job stopped
inline constexpr int kExitLeftOut = 3;      // finished, with archives or entries left out

int ExitStatus(const JobOutcome& outcome);

// Runs the dialog's checks and job without a window; returns the exit status.
// With --play, a tree written (status 0 or 3) goes on to the player.
int RunCommandLine(const CommandLineOptions& options, DialogServices services, bool terminal,
                   const PlayerStarter& players = {});

}  // namespace vn
