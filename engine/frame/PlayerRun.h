#pragma once
// Test helpers: run a player executable and read what it wrote.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vn::test {

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The exit status of a shell command line.
inline int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A state dump as written; a file that is not JSON fails the test.
inline nlohmann::json ReadDump(const std::filesystem::path& p) {
    nlohmann::json dump = nlohmann::json::parse(ReadText(p), nullptr, false);
    EXPECT_FALSE(dump.is_discarded()) << p;
    return dump;
}

// The value at a path such as "/input/tapped"; null when absent.
inline nlohmann::json At(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json::json_pointer pointer(path);
    return dump.contains(pointer) ? dump.at(pointer) : nlohmann::json();
}

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        path =
            std::filesystem::temp_directory_path() / ("vn_player_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

}  // namespace vn::test
