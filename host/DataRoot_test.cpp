/*
 * Checks the data root rules on plain values in a table, the data-folder scan on real temporary
 * folders, and the library folder list together with the running test's own folder.
 */
#include "host/DataRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace vn {
namespace {

namespace fs = std::filesystem;

TEST(DataRoot, TheRulesInOrder) {
    // Each row gives RootInputs in field order: given root, program folder, whether it holds data,
    // XDG_DATA_HOME, then HOME.
    const struct {
        const char* what;
        RootInputs in;
        RootChoice out;
    } cases[] = {
        {"the command line wins over a data folder beside the program",
         {"/games/handheld", "/opt/v/bin", true, "/x", "/home/me"},
         {RootKind::Given, "/games/handheld"}},
        {"a relative --root is kept as typed", {"play", "/usr/bin", false, "", "/home/me"}, {RootKind::Given, "play"}},
        {"data beside the program",
         {std::nullopt, "/opt/v", true, "/x", "/home/me"},
         {RootKind::ProgramFolder, "/opt/v"}},
        {"no data beside the program: XDG_DATA_HOME",
         {std::nullopt, "/usr/bin", false, "/x/share", "/home/me"},
         {RootKind::PerUser, "/x/share/varnek"}},
        {"a trailing slash",
         {std::nullopt, "/usr/bin", false, "/x/share/", "/home/me"},
         {RootKind::PerUser, "/x/share/varnek"}},
        {"XDG_DATA_HOME unset: the default below HOME",
         {std::nullopt, "/usr/bin", false, "", "/home/me"},
         {RootKind::PerUser, "/home/me/.local/share/varnek"}},
        {"a relative XDG_DATA_HOME is ignored",
         {std::nullopt, "/usr/bin", false, "share", "/home/me"},
         {RootKind::PerUser, "/home/me/.local/share/varnek"}},
        {"neither names a folder", {std::nullopt, "/usr/bin", false, "", ""}, {RootKind::PerUser, ""}},
        {"a relative HOME names none", {std::nullopt, "/usr/bin", false, "rel", "home"}, {RootKind::PerUser, ""}},
    };
    // A failing case prints its description.
    for (const auto& c : cases) EXPECT_EQ(ChooseDataRoot(c.in), c.out) << c.what;
}

TEST(DataRoot, ADataFolderInAnyLetterCaseCountsAFileDoesNot) {
    // The process id in the name keeps concurrent runs apart. The folder is removed first in case
    // an earlier run left it behind.
    const fs::path base = fs::temp_directory_path() / ("vn_dataroot_" + std::to_string(::getpid()));
    fs::remove_all(base);
    const struct {
        const char* name;
        bool folder;
        bool holds;
    } cases[] = {{"data", true, true},   {"DATA", true, true},   {"Data", true, true},
                 {"data", false, false}, {"datas", true, false}, {"", false, false}};
    for (const auto& c : cases) {
        // Each case starts from an empty folder; the case with the empty name leaves it empty.
        fs::remove_all(base);
        fs::create_directories(base);
        if (*c.name != '\0') {
            if (c.folder)
                fs::create_directory(base / c.name);
            else
                std::ofstream(base / c.name) << "x";
        }
        EXPECT_EQ(HoldsDataFolder(base.string()), c.holds) << c.name << (c.folder ? " folder" : " file");
    }
    fs::remove_all(base);
    // Once removed, the folder no longer exists, and the scan then gives false rather than an
    // error.
    EXPECT_FALSE(HoldsDataFolder(base.string()));  // no such folder
}

TEST(DataRoot, TheProgramsOwnLibrariesFirstFromTheInstallThenBesideIt) {
    // The program folder's parent gets lib/varnek, and an empty folder names none.
    EXPECT_EQ(ProgramLibraryFolders("/usr/bin"), (std::vector<std::string>{"/usr/lib/varnek", "/usr/bin"}));
    EXPECT_EQ(ProgramLibraryFolders(""), std::vector<std::string>{});
    // This test's own folder.
    EXPECT_TRUE(fs::is_regular_file(fs::path(ExecutableFolder()) / "host_test"));
}

}  // namespace
}  // namespace vn
