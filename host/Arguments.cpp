/*
 * Gives every program the same CLI11 front end: SetUpArguments installs the help and version
 * flags, the take-last policy and the OneLineHelp formatter, and ParseArguments turns each parse
 * outcome into an exit status or nullopt. A ParseError is reduced by UsageErrorReason to one short
 * reason, which UsageError prints under the root app's name. Usage and AddOptions collect HelpLine
 * rows, and make_help aligns them into two columns.
 */
#include "host/Arguments.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>

namespace vn {
namespace {

struct HelpLine {
    std::string left, text;
};

bool IsPositional(const CLI::Option* opt) { return opt->get_positional(); }

std::string PositionalText(const CLI::Option* opt) {
    std::string text = opt->get_name();
    // An option expecting several values gets "...", and an optional one is bracketed, e.g.
    // "[FILE...]".
    if (opt->get_expected_max() > 1) text += "...";
    return opt->get_required() ? text : "[" + text + "]";
}

std::string OptionText(const CLI::Option* opt) {
    // Every name of the option, e.g. "-h,--help"; one that takes a value gets its option text, or
    // "VALUE", after it.
    std::string text = opt->get_name(false, true);
    if (opt->get_expected_max() == 0) return text;  // a flag
    return text + " " + (opt->get_option_text().empty() ? std::string("VALUE") : opt->get_option_text());
}

// "pack [OPTIONS] --method 0|1|2 OUT.pac [FILE...]": the optional options
// stand for themselves below.
std::string Usage(const CLI::App* app, const std::string& name) {
    // Help and version are left out. Required options are spelled out, and all other options
    // together stand as one "[OPTIONS]" ahead of them.
    std::string usage = name, required;
    bool optional = false;
    for (const CLI::Option* opt : app->get_options()) {
        if (IsPositional(opt) || opt == app->get_help_ptr() || opt == app->get_version_ptr()) continue;
        if (opt->get_required()) required += " " + OptionText(opt);
        optional = optional || !opt->get_required();
    }
    if (optional) usage += " [OPTIONS]";
    usage += required;
    for (const CLI::Option* opt : app->get_options(IsPositional)) usage += " " + PositionalText(opt);
    return usage;
}

// One line per described positional and per option; under a command, the
// inherited --help is left out.
void AddOptions(const CLI::App* app, const std::string& indent, bool nested, std::vector<HelpLine>& lines) {
    for (const CLI::Option* opt : app->get_options(IsPositional)) {
        // A positional without a description gets no row of its own; it still appears in the usage
        // line.
        if (!opt->get_description().empty()) lines.push_back({indent + opt->get_name(), opt->get_description()});
    }
    for (const CLI::Option* opt : app->get_options()) {
        if (IsPositional(opt) || (nested && opt == app->get_help_ptr())) continue;
        lines.push_back({indent + OptionText(opt), opt->get_description()});
    }
}

// Help with every command, positional and option on one line each, the
// descriptions in one column.
class OneLineHelp : public CLI::FormatterBase {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const override {
        const auto commands = app->get_subcommands([](const CLI::App* sub) { return !sub->get_name().empty(); });
        std::string out = name + ": " + app->get_description() + "\nusage: ";
        // With commands, each command's usage gets a row below, its options are indented two
        // spaces deeper, and the app's own options follow.
        out += commands.empty() ? Usage(app, name) : name + " COMMAND ...";
        out += "\n\n";
        std::vector<HelpLine> lines;
        for (const CLI::App* sub : commands) {
            lines.push_back({"  " + Usage(sub, sub->get_name()), sub->get_description()});
            AddOptions(sub, "    ", true, lines);
        }
        AddOptions(app, "  ", false, lines);
        size_t width = 0;
        // The column fits the longest left entry, up to 40 characters: entries of 10 and 52 give
        // width 40, so the 52-character entry stays unpadded and its text starts further right.
        for (const HelpLine& line : lines) width = std::max(width, std::min<size_t>(line.left.size(), 40));
        for (const HelpLine& line : lines) {
            std::string left = line.left;
            left.resize(std::max(left.size(), width), ' ');
            out += left + "  " + line.text + "\n";
        }
        return out;
    }
};

std::string RootName(const CLI::App& app) {
    const CLI::App* root = &app;
    while (root->get_parent()) root = root->get_parent();
    return root->get_name();
}

}  // namespace

void SetUpArguments(CLI::App& app) {
    // Settings made here reach only options and commands added afterwards.
    app.formatter(std::make_shared<OneLineHelp>());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", app.get_name() + " " VN_VERSION, "print the version and exit");
    // A repeated option takes its last value, as the hand-written parsers did.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

std::string UsageErrorReason(const CLI::App& app, const CLI::ParseError& error) {
    // An argument nobody took explains the failure best, whatever came after.
    for (const std::string& extra : app.remaining(true)) {
        // Only the first leftover argument is reported. One starting with '-' and longer than one
        // character is an unknown option, while a bare "-" counts as an argument.
        if (extra.size() > 1 && extra[0] == '-') return "unknown option " + extra;
        // When a command is required but none was parsed, the leftover word was meant as a command
        // name.
        const bool wantsCommand = app.get_require_subcommand_min() > 0 && app.get_subcommands().empty();
        return (wantsCommand ? "unknown command " : "unexpected argument ") + extra;
    }
    std::string what = error.what();
    // CLI11's "--method: 1 required TEXT missing" becomes "--method needs a value"; a count of 3
    // gives "needs 3 values".
    static const std::regex missing(R"(^(\S+): (\d+) required .* missing$)");
    std::smatch m;
    if (std::regex_match(what, m, missing)) {
        return m.str(1) + (m.str(2) == "1" ? " needs a value" : " needs " + m.str(2) + " values");
    }
    if (what == "A subcommand is required") return "a command is required";
    std::replace(what.begin(), what.end(), '\n', ' ');
    return what;
}

int UsageError(const CLI::App& app, const std::string& reason) {
    const std::string name = RootName(app);
    std::fprintf(stderr, "%s: %s; see %s --help\n", name.c_str(), reason.c_str(), name.c_str());
    return kUsageErrorStatus;
}

std::optional<int> ParseArguments(CLI::App& app, std::vector<std::string> args) {
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        // exit() prints the help or version text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return UsageError(app, UsageErrorReason(app, e));
    }
    return std::nullopt;
}

std::optional<int> ParseArguments(CLI::App& app, int argc, const char* const* argv) {
    return ParseArguments(app, std::vector<std::string>(argv + 1, argv + argc));
}

}  // namespace vn
