#pragma once
// The command line every program shares, on CLI11: --help lists each option
// and command on one line, --version prints "<program> 1.0", and a usage
// error is one line on standard error with exit status 2.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vn {

inline constexpr int kUsageErrorStatus = 2;

// Adds --help and --version and the one-line help layout to a program's app,
// before its options and commands are added (commands inherit --help).
void SetUpArguments(CLI::App& app);

// The reason for a parse error in one line, e.g. "unknown option --foo".
std::string UsageErrorReason(const CLI::App& app, const CLI::ParseError& error);

// Prints "<program>: <reason>; see <program> --help" on standard error and
// returns kUsageErrorStatus.
int UsageError(const CLI::App& app, const std::string& reason);

// Parses the arguments (without the program name). Returns the exit status
// when the program should stop here: 0 after --help or --version, 2 after a
// usage error; nullopt when it should run.
std::optional<int> ParseArguments(CLI::App& app, std::vector<std::string> args);
std::optional<int> ParseArguments(CLI::App& app, int argc, const char* const* argv);

}  // namespace vn
