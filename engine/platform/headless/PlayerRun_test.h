#pragma once
// Test helpers: run a player executable and read what it wrote.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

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

inline uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

inline std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The pinned hash of name in a hash list beside a test ("name hash" lines);
// empty when it is not there.
inline std::string PinnedHash(const std::filesystem::path& list, const std::string& name) {
    std::istringstream lines(ReadText(list));
    for (std::string key, hash; lines >> key >> hash;) {
        if (key == name) return hash;
    }
    return "";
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
