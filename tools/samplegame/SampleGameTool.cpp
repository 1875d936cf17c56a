// samplegame: writes the sample game, generated from code and the story's
// script sources, in the PC game's form.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/Arguments.h"
#include "host/Cp932.h"
#include "host/DataRoot.h"
#include "host/HostFileSystem.h"
#include "tools/samplegame/ContactSheet.h"
#include "tools/samplegame/DataTreeCheck.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/SampleInstallWriter.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

// Prints the message to stderr after the tool's name and returns exit status 1, so each mode can
// end with `return Fail(...)` as main's result.
int Fail(const std::string& message) {
    std::fprintf(stderr, "samplegame: %s\n", message.c_str());
    return 1;
}

// Creates any missing parent folders first, then replaces the file. The result is the stream's
// state after the write, so a failed open or a short write gives false. create_directories is
// called without an error_code, so a folder that cannot be made throws instead of returning false.
bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Prints one row per archive: its file name, compression method, entry count and the sum of its
// entries' uncompressed sizes, then the totals. For example, an archive with entries of 10, 20 and
// 30 bytes shows 60 bytes; this is not the size of the written .pac file.
void Summary(const SampleInstall& install) {
    size_t total = 0;
    for (const SampleArchive& a : install.archives) {
        size_t bytes = 0;
        for (const SampleEntry& e : a.entries) bytes += e.bytes.size();
        total += bytes;
        std::printf("%-16s method %u  %4zu entries  %9zu bytes\n", a.fileName.c_str(), a.method, a.entries.size(),
                    bytes);
    }
    std::printf("%zu archives, %zu bytes of entries\n", install.archives.size(), total);
}

// Every archive as a folder of its entries (named like the archive without
// ".pac"), for looking at what the game holds.
int WriteLoose(const SampleInstall& install, const fs::path& out) {
    // Each archive gets a folder named by its file name's stem, so "Voice.pac" is written as the
    // folder "Voice".
    for (const SampleArchive& a : install.archives) {
        const fs::path folder = out / fs::path(a.fileName).stem();
        // Entry names are held in their Shift-JIS form because SampleArchive::Add converts them.
        // They are turned back to UTF-8 here to form the host path.
        for (const SampleEntry& e : a.entries)
            if (!Write(folder / Cp932ToUtf8Lossy(e.name), e.bytes)) return Fail("cannot write in " + folder.string());
    }
    // Loose files go under the output root itself, not under an archive folder, following their
    // own "/" separated paths.
    for (const LooseFile& f : install.files)
        if (!Write(out / f.path, f.bytes)) return Fail("cannot write " + f.path);
    return 0;
}

// Every name of the game present in a converted data tree.
int Check(const std::string& story, const std::string& dataFolder, const DataTreeOptions& options) {
    // The data tree is read through HostFileSystem in its Shift-JIS form, so a path with no such
    // form is rejected before anything is built.
    const auto data = InternalPath(dataFolder);
    if (!data) return Fail(dataFolder + ": no Shift-JIS form for this path");
    // The game is built in memory only to know which names to look for. Only the first build error
    // is reported, unlike BuildGame, which prints all of them.
    const SampleInstall install = SampleGame::Build(story);
    if (!install.errors.empty()) return Fail(install.errors[0]);
    HostFileSystem files;
    // A missing data folder is reported with the system's text for ENOENT, like a failed open.
    if (!files.FileExists(data->c_str())) return Fail(dataFolder + ": " + std::strerror(ENOENT));
    int checked = 0;
    // Missing returns the names not found and sets `checked` to how many names it looked at.
    const auto missing = DataTreeCheck::Missing(files, install, *data, options, &checked);
    const std::string hint = DataTreeCheck::ScreenSizeHint(files, *data, options.vga);
    // A non-empty screen size hint ends the check with that hint alone, and no missing names are
    // printed.
    if (!hint.empty()) return Fail(dataFolder + ": " + hint);
    for (const std::string& m : missing) std::fprintf(stderr, "missing: %s\n", m.c_str());
    std::printf("%s: %d names checked, %zu missing\n", dataFolder.c_str(), checked, missing.size());
    // The exit status is 1 when any name is missing, so a script can test the result without
    // reading the output.
    return missing.empty() ? 0 : 1;
}

// folders.first is the data tree and folders.second is the output PNG. `vga` selects the 640 x 480
// layout. Write returns the picture count, or a negative count with `error` set.
int ContactSheetOf(const std::pair<std::string, std::string>& folders, bool vga) {
    const auto data = InternalPath(folders.first);
    auto text = TextPainter::OpenDefault();
    // A bad path and a missing font share one message, because both are checked together after
    // both lookups.
    if (!data || !text) return Fail("bad data folder or no font");
    HostFileSystem files;
    std::string error;
    const int n = ContactSheet(files, *text).Write(*data, vga, folders.second, &error);
    if (n < 0) return Fail(error);
    std::printf("%s: %d pictures\n", folders.second.c_str(), n);
    return 0;
}

// A sheet of screenshots: the output first, then the shots in order.
int ShotSheetOf(const std::vector<std::string>& files, const std::string& title) {
    auto text = TextPainter::OpenDefault();
    if (!text) return Fail("no font");
    std::string error;
    // main makes sure there are at least two names, so begin() + 1 is in range and `shots` is
    // never empty.
    const std::vector<std::string> shots(files.begin() + 1, files.end());
    const int n = ContactSheet::WriteShots(*text, shots, title, files.front(), &error);
    if (n < 0) return Fail(error);
    std::printf("%s: %d screenshots\n", files.front().c_str(), n);
    return 0;
}

// Prints every build error, not only the first, and then fails. On success the summary is printed
// before any writing, both for the install mode and the loose mode.
std::optional<SampleInstall> BuildGame(const std::string& story) {
    SampleInstall install = SampleGame::Build(story);
    for (const std::string& e : install.errors) std::fprintf(stderr, "samplegame: %s\n", e.c_str());
    if (!install.errors.empty()) return std::nullopt;
    Summary(install);
    return install;
}

int WriteLooseGame(const std::string& story, const std::string& looseFolder) {
    const auto install = BuildGame(story);
    return install ? WriteLoose(*install, looseFolder) : 1;
}

// The PC install folder, or only the summary.
int Generate(const std::string& story, const std::string& installFolder, bool summaryOnly) {
    // With --summary the table printed by BuildGame is the only output, and nothing is written.
    const auto install = BuildGame(story);
    if (!install) return 1;
    if (summaryOnly) return 0;
    // The install path is converted only after a successful build, so a build error is reported
    // before a path error.
    const auto folder = InternalPath(installFolder);
    if (!folder) return Fail(installFolder + ": no Shift-JIS form for this path");
    HostFileSystem files;
    SampleInstallWriter writer(files);
    if (!writer.Write(*install, *folder)) return Fail(writer.LastError());
    return 0;
}

// The story installed with the program (share/varnek/story beside its
// bin folder), else the source tree's.
std::string DefaultStory() {
    // Finds the story folder next to the executable, for example from /usr/local/bin/samplegame it
    // looks in /usr/local/share/varnek/story.
    const std::filesystem::path installed =
        std::filesystem::path(ExecutableFolder()).parent_path() / "share" / "varnek" / "story";
    // The error_code form of is_directory treats an unreadable or absent folder as "not installed"
    // instead of throwing, and falls back to the compiled-in source tree path.
    std::error_code ec;
    return std::filesystem::is_directory(installed, ec) ? installed.string() : std::string(VN_SAMPLE_STORY_DIR);
}

// `story` is set by calling DefaultStory when Arguments is constructed, before parsing; --story
// overwrites it.
struct Arguments {
    std::string story = DefaultStory();
    std::string install, loose, check;
    bool summary = false;
    std::pair<std::string, std::string> sheet, sheetVga;  // DATA_DIR OUT.png
    std::vector<std::string> shotSheet;                   // OUT.png SHOT.png...
    std::string shotSheetTitle = "screenshots";
    DataTreeOptions checkOptions;
};

// The modes, of which a command line names exactly one.
struct Modes {
    // Points at options owned by the CLI::App. They are only valid while that app lives, which
    // main guarantees.
    CLI::Option *install, *loose, *summary, *check, *sheet, *sheetVga, *shotSheet;
    // Counts the modes that appeared on the command line. main rejects any count other than one.
    size_t Given() const {
        size_t given = 0;
        for (const CLI::Option* mode : {install, loose, summary, check, sheet, sheetVga, shotSheet})
            given += mode->count() > 0;
        return given;
    }
};

// The callbacks capture `a` by reference, so `a` must outlive parsing. The three --vga,
// --no-sounds and --no-voices flags need --check, and --sheet-title needs --shot-sheet, so CLI11
// rejects them alone. --story is not a mode and may go with any mode.
Modes AddOptions(CLI::App& app, Arguments& a) {
    app.add_option("--story", a.story,
                   "the folder of the story's .vns scripts (default: the installed story, else the source tree's)")
        ->option_text("DIR");
    Modes modes{};
    // The positional OUTDIR counts as a mode of its own: writing the PC install folder.
    modes.install = app.add_option("OUTDIR", a.install, "write the PC install folder here");
    modes.loose =
        app.add_option("--loose", a.loose, "write every archive as a folder of its entries")->option_text("OUTDIR");
    modes.summary = app.add_flag("--summary", a.summary, "only list the archives");
    CLI::Option* check =
        app.add_option("--check", a.check, "check that a converted data tree holds every name of the game")
            ->option_text("DATA_DIR");
    modes.check = check;
    app.add_flag_callback(
           "--vga", [&a] { a.checkOptions.vga = true; }, "with --check: the 640 x 480 tree")
        ->needs(check);
    app.add_flag_callback(
           "--no-sounds", [&a] { a.checkOptions.sounds = false; },
           "with --check: converted without music, effects and system voices")
        ->needs(check);
    app.add_flag_callback(
           "--no-voices", [&a] { a.checkOptions.voices = false; }, "with --check: converted without voices")
        ->needs(check);
    modes.sheet = app.add_option("--contact-sheet", a.sheet, "draw the pictures of a 320 x 240 data tree")
                      ->option_text("DATA_DIR OUT.png");
    modes.sheetVga = app.add_option("--contact-sheet-vga", a.sheetVga, "draw the pictures of a 640 x 480 data tree")
                         ->option_text("DATA_DIR OUT.png");
    // expected(2, 1000) makes CLI11 accept 2 to 1000 values: the output file first, then the
    // screenshots.
    modes.shotSheet = app.add_option("--shot-sheet", a.shotSheet,
                                     "tile PNG screenshots, four to a row, each labelled with its file's name")
                          ->option_text("OUT.png SHOT.png...")
                          ->expected(2, 1000);
    app.add_option("--sheet-title", a.shotSheetTitle, "with --shot-sheet: the line above the shots")
        ->option_text("TEXT")
        ->needs(modes.shotSheet);
    return modes;
}

}  // namespace
}  // namespace vn

// Each mode is dispatched by whether its option appeared. Because exactly one mode is allowed, the
// order of the tests only matters for the last call, which handles both OUTDIR and --summary.
int main(int argc, char** argv) {
    CLI::App app("write the sample game, made by code from the story's scripts", "samplegame");
    vn::SetUpArguments(app);
    vn::Arguments a;
    const vn::Modes modes = vn::AddOptions(app, a);
    if (auto status = vn::ParseArguments(app, argc, argv)) return *status;
    if (modes.Given() != 1) {
        return vn::UsageError(app,
                              "give one of OUTDIR, --loose, --summary, --check, --contact-sheet[-vga], --shot-sheet");
    }
    if (modes.check->count() > 0) return vn::Check(a.story, a.check, a.checkOptions);
    if (modes.sheet->count() > 0) return vn::ContactSheetOf(a.sheet, false);
    if (modes.sheetVga->count() > 0) return vn::ContactSheetOf(a.sheetVga, true);
    if (modes.shotSheet->count() > 0) {
        // Guards the begin() + 1 in ShotSheetOf, which needs an output name and at least one shot.
        if (a.shotSheet.size() < 2) return vn::UsageError(app, "--shot-sheet: give OUT.png and at least one SHOT.png");
        return vn::ShotSheetOf(a.shotSheet, a.shotSheetTitle);
    }
    if (modes.loose->count() > 0) return vn::WriteLooseGame(a.story, a.loose);
    // Reached for either OUTDIR or --summary. In summary mode a.install stays empty and is never
    // used.
    return vn::Generate(a.story, a.install, modes.summary->count() > 0);
}
