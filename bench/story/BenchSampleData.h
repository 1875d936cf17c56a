#pragma once
// The converted sample game for the story benchmarks, made on the first run
// with the project's own tools (both screen sizes under one folder).

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vn::bench {

inline std::filesystem::path SampleData() {
    const std::filesystem::path out = VN_BENCH_SAMPLE_DATA;
    if (!std::filesystem::exists(out / "320x240" / "data" / "Script.mlz")) {
        const std::string command =
            std::string(VN_SAMPLE_DATA_SH) + " " + VN_SAMPLEGAME + " " + VN_CONVVARNEK + " " + out.string();
        if (std::system(command.c_str()) != 0) return {};
    }
    return out;
}

// An empty scratch folder in the temporary folder, named by prefix and the
// process, so that runs side by side keep apart.
inline std::filesystem::path FreshFolder(const std::string& prefix) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace vn::bench
