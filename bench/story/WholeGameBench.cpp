// The whole sample game as a person plays it, in the headless player from
// start-up: opening movie, title, new game, both endings, the gallery and
// the replay list (the reference playthroughs behind the title, as
// whole-game.sh composes them), music on, voices and effects off as the
// playthroughs were timed. x_real_time is the virtual time covered over the
// wall time of the player's process (start-up included), x_cpu_time the
// same over its processor time.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/story/BenchSampleData.h"

namespace vn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 0.016;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// The events of whole-game.sh for the scale, and the frame it ends at (0 on failure).
uint32_t WriteEvents(int scale, const fs::path& file) {
    const std::string command =
        std::string("bash ") + VN_WHOLE_GAME_SH + " " + std::to_string(scale) + " good bad > " + file.string();
    if (std::system(command.c_str()) != 0) return 0;
    std::ifstream in(file);
    std::string line;
    uint32_t end = 0;
    while (std::getline(in, line)) {
        if (line.rfind("#@ end ", 0) == 0) end = static_cast<uint32_t>(std::stoul(line.substr(7)));
    }
    return end;
}

// One run of the player; false when it fails or does not end in the replay list.
bool Play(const char* player, const fs::path& root, const fs::path& events, uint32_t frames, double& wall,
          double& cpu) {
    const std::string rootArg = root.string(), eventsArg = events.string(), framesArg = std::to_string(frames),
                      dump = (root / "end.json").string();
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        ::execl(player, player, "--root", rootArg.c_str(), "--headless", "--events", eventsArg.c_str(), "--frames",
                framesArg.c_str(), "--dump-state", dump.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return false;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    cpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::ifstream in(dump);
    const auto state = nlohmann::json::parse(in, nullptr, false);
    return !state.is_discarded() && state.value("frame", 0u) == frames && state.value("gameModeName", "") == "replay";
}

void WholeGame(benchmark::State& state, const char* player, int scale, const char* size) {
    const fs::path data = bench::SampleData();
    if (data.empty()) {
        state.SkipWithError("the sample data could not be made");
        return;
    }
    const fs::path work = bench::FreshFolder("vn_whole_game_bench_");
    const fs::path events = work / "events.txt", root = work / "root";
    const uint32_t frames = WriteEvents(scale, events);
    if (frames == 0) {
        fs::remove_all(work);
        state.SkipWithError("whole-game.sh failed");
        return;
    }
    double wall = 0, cpu = 0;
    bool ended = true;
    for (auto _ : state) {
        // A root without system data, so every run plays the game for the first time.
        state.PauseTiming();
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(data / size / "data", root / "data", fs::copy_options::recursive);
        fs::remove_all(root / "data" / "save");
        fs::copy_file(VN_PLAYTHROUGH_CFG, root / "varnek.cfg");
        state.ResumeTiming();
        ended = Play(player, root, events, frames, wall, cpu) && ended;
    }
    fs::remove_all(work);
    if (!ended) state.SkipWithError("the playthrough did not end in the replay list");
    const double virtualSeconds = frames * kFrameSeconds * state.iterations();
    state.counters["frames"] = frames;
    state.counters["x_real_time"] = virtualSeconds / wall;  // reference: the virtual clock
    state.counters["x_cpu_time"] = virtualSeconds / cpu;
}

BENCHMARK_CAPTURE(WholeGame, sigmarion3, VN_PLAYER_SIGMARION3, 1, "320x240")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(WholeGame, pocketpc, VN_PLAYER_POCKETPC, 2, "640x480")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vn
