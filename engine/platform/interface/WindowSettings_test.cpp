/*
 * Tests the window settings file in three ways. First, a write-and-read round trip through a
 * temporary file for several settings, an absent scale among them. Second, ParseWindowSettings on
 * hand-written and damaged texts, with the expected settings and first problem for each. Third,
 * ReadWindowSettings refusing a file far past the size limit.
 */
#include "engine/platform/interface/WindowSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace vn {
namespace {

namespace fs = std::filesystem;

TEST(WindowSettings, WrittenAndReadBackTheSame) {
    // The process id in the name keeps parallel test runs from sharing one file.
    const fs::path file = fs::temp_directory_path() / ("vn_window_" + std::to_string(::getpid()) + ".window");
    for (const WindowSettings& s : {WindowSettings{3, false}, WindowSettings{1, true}, WindowSettings{16, true},
                                    WindowSettings{std::nullopt, false}}) {
        ASSERT_TRUE(WriteWindowSettings(file.string(), s, "player-sigmarion3"));
        const WindowSettingsRead read = ReadWindowSettings(file.string());
        EXPECT_EQ(read.settings, s) << FormatWindowSettings(s, "p");
        EXPECT_EQ(read.problem, "");
        // After a successful write, the temporary file has been renamed away.
        EXPECT_FALSE(fs::exists(file.string() + ".new"));
    }
    fs::remove(file);
    // No file yet: the defaults, nothing to say.
    const WindowSettingsRead none = ReadWindowSettings(file.string());
    EXPECT_EQ(none.settings, WindowSettings{});
    EXPECT_EQ(none.problem, "");
    // A folder that cannot take the file leaves no half-written one.
    EXPECT_FALSE(WriteWindowSettings((fs::temp_directory_path() / "no/such/folder/x.window").string(), {}, "p"));
}

TEST(WindowSettings, WhatItReadsFromHandWrittenAndDamagedFiles) {
    // The size cases sit right at the limit. 4,087 '#' bytes, a newline and "scale=5\n" make
    // exactly 4,096 bytes and are read; 4,096 '#' bytes push the text past the limit.
    const struct {
        std::string text;
        WindowSettings settings;
        std::string problem;
    } cases[] = {
        {"scale=2\nfullscreen=1\n", {2, true}, ""},
        {"# a comment\r\n  scale = 4 \r\n\r\nfullscreen=0\r\n", {4, false}, ""},
        {"position=10,20\nscale=2\n", {2, false}, ""},  // unknown keys are passed over
        {"scale=2\nscale=3\n", {3, false}, ""},
        {"scale=0\nfullscreen=1\n", {std::nullopt, true}, "line 1: scale is to be a whole number 1-16"},
        {"scale=17\n", {}, "line 1: scale is to be a whole number 1-16"},
        {"scale=2x\n", {}, "line 1: scale is to be a whole number 1-16"},
        {"scale=-1\n", {}, "line 1: scale is to be a whole number 1-16"},
        {"scale=99999999999999999999\n", {}, "line 1: scale is to be a whole number 1-16"},
        {"scale=2\nfullscreen=yes\n", {2, false}, "line 2: fullscreen is to be 0 or 1"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "\nscale=2", {2, false}, "line 1: not key=value"},
        {"scale=2\nfullscreen", {2, false}, "line 2: not key=value"},
        {std::string(kWindowFileLimit - 9, '#') + "\nscale=5\n", {5, false}, ""},  // 4,096 bytes
        {std::string(kWindowFileLimit, '#') + "\nscale=5\n", {}, "larger than 4096 bytes; not used"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        const WindowSettingsRead read = ParseWindowSettings(c.text);
        EXPECT_EQ(read.settings, c.settings) << c.text.substr(0, 40);
        EXPECT_EQ(read.problem, c.problem) << c.text.substr(0, 40);
    }
}

TEST(WindowSettings, AFileTooLargeIsNotReadPastItsLimit) {
    const fs::path file = fs::temp_directory_path() / ("vn_window_big_" + std::to_string(::getpid()) + ".window");
    // The good first line makes no difference: only 4,097 bytes are read, which is enough to
    // refuse the whole file.
    std::ofstream(file) << "scale=2\n" << std::string(1 << 20, '#');
    EXPECT_EQ(ReadWindowSettings(file.string()).problem, "larger than 4096 bytes; not used");
    fs::remove(file);
    EXPECT_EQ(WindowSettingsFileName("player-pocketpc"), "player-pocketpc.window");
}

}  // namespace
}  // namespace vn
