// convVarnek: the dialog without arguments, the command line with them.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "converter/app/CommandLine.h"
#include "converter/app/HostFolders.h"
#include "converter/audio/Mp3Encoder.h"
#include "converter/gtk/GtkDialogView.h"
#include "converter/registry/WineRegistry.h"
#include "host/Arguments.h"
#include "host/DataRoot.h"
#include "host/HostFileSystem.h"

namespace {

// Writes each job note to stderr with the program's name in front, keeping stdout free.
class StderrLog : public vn::JobLog {
public:
    void Note(const std::string& message) override { std::fprintf(stderr, "convVarnek: %s\n", message.c_str()); }
};

}  // namespace

int main(int argc, char** argv) {
    vn::HostFileSystem files;
    vn::HostFolders folders;
    StderrLog log;
    // The tree goes where the players look for it (the current folder only
    // when no per-user folder can be named).
    std::string output = vn::ChooseDataRootForProcess(std::nullopt).folder;
    std::error_code ec;
    // The error_code form of current_path does not throw; on failure it yields an empty path.
    if (output.empty()) output = std::filesystem::current_path(ec).string();
    // The registry and encoder lookups are lambdas, so they run only when the dialog logic asks
    // for them. files and folders are locals of main, so they outlive every use of services.
    vn::DialogServices services{files,
                                log,
                                [&files] { return vn::GameFolderFromRegistry(files, vn::DefaultWinePrefix()); },
                                [] { return vn::Mp3Encoder().Version(); },
                                output,
                                &folders};
    // With no arguments at all, the GTK dialog opens with no snapshot file.
    if (argc < 2) return vn::RunGtkDialog(std::move(services), nullptr);
    CLI::App app("convert the PC game for the handhelds (without arguments: the dialog)", "convVarnek");
    vn::SetUpArguments(app);
    vn::CommandLineOptions options;
    vn::AddCommandLineOptions(app, options);
    std::string snapshot;
    CLI::Option* snapshotOption =
        app.add_option("--dialog-snapshot", snapshot, "test aid: draw the dialog once into a PNG and close")
            ->option_text("FILE.png");
    std::string convert;
    CLI::Option* convertOption =
        app.add_option("--dialog-convert", convert,
                       "test aid: with --dialog-snapshot, convert the game in DIR first and draw the job's end")
            ->option_text("DIR");
    // ParseArguments returns a status when parsing should end the program, such as after help or a
    // usage error.
    if (auto status = vn::ParseArguments(app, argc, argv)) return *status;
    if (snapshotOption->count() > 0) {
        // The snapshot option runs alone: the program, the option and its file make 3 arguments,
        // and with "--dialog-convert DIR" there are 5. Any other count means conversion options
        // were mixed in.
        if (argc != (convertOption->count() > 0 ? 5 : 3)) {
            return vn::UsageError(app, "--dialog-snapshot goes alone or with --dialog-convert");
        }
        return vn::RunGtkDialog(std::move(services), snapshot.c_str(),
                                convertOption->count() > 0 ? convert.c_str() : nullptr);
    }
    if (convertOption->count() > 0) return vn::UsageError(app, "--dialog-convert needs --dialog-snapshot");
    // Whether stdout is a terminal is passed on to RunCommandLine, and --play uses the system's
    // way of finding and starting players.
    return vn::RunCommandLine(options, std::move(services), isatty(STDOUT_FILENO) != 0, vn::SystemPlayerStarter());
}
