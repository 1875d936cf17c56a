#pragma once
// Where the players keep the game and their files (the folder holding
// `data`, "varnek.cfg" and the saves), which is also where the converter
// writes by default:
//   1. the folder named on the command line (--root, --output);
//   2. the program's own folder, when it holds a `data` folder (in any
//      letter case, as a tree copied from a handheld may spell it);
//   3. the per-user folder: $XDG_DATA_HOME/varnek when XDG_DATA_HOME is an
//      absolute path, else $HOME/.local/share/varnek.
// The program's own files live apart from the data: the decoder overlay is
// in `../lib/varnek` from the program's folder once installed, and beside
// the program in the build tree.

#include <optional>
#include <string>
#include <vector>

namespace vn {

enum class RootKind {
    Given,          // named on the command line
    ProgramFolder,  // the program's folder holds data
    PerUser,        // the per-user folder
};

struct RootInputs {
    std::optional<std::string> given;  // host path, as typed
    std::string programFolder;         // host path
    bool programFolderHoldsData = false;
    std::string xdgDataHome;  // the environment's values, empty when unset
    std::string home;
};

struct RootChoice {
    RootKind kind = RootKind::PerUser;
    std::string folder;  // host path; empty when no per-user folder can be named
    bool operator==(const RootChoice&) const = default;
};

// The rules above, on values only.
RootChoice ChooseDataRoot(const RootInputs& in);

// $XDG_DATA_HOME/varnek or $HOME/.local/share/varnek; empty when neither
// is an absolute path.
std::string PerUserDataRoot(const std::string& xdgDataHome, const std::string& home);

// The same rules on this process: its executable's folder and environment
// (HOME, when unset, from the password database).
RootChoice ChooseDataRootForProcess(const std::optional<std::string>& given);

// The folder of the running executable (host path), empty when unknown.
std::string ExecutableFolder();

// True when the folder holds a folder named "data" in any letter case.
bool HoldsDataFolder(const std::string& folder);

// Where the program's own libraries (the decoder overlay) are looked for,
// first to last: the install's private folder `../lib/varnek`, then the
// program's folder itself.
std::vector<std::string> ProgramLibraryFolders(const std::string& programFolder);

}  // namespace vn
