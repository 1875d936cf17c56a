// The sample game's story on the headless driver from "共通01.bin" to its
// end, KEY_LEFT held (skipping) and the menus answered by taps, against real time: x_real_time is the
// virtual time the run covers over the wall time it took, x_cpu_time the
// same over the process's CPU time (the wall time of a busy machine
// counts other programs' turns too).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench/story/BenchSampleData.h"
#include "engine/frame/GameSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::SampleData;

// KEY_LEFT held from frame 1 on; a tap on a menu's first row every 40
// frames, after which KEY_LEFT is held again (a tap lets go of it).
std::vector<ScriptedEvent> Events(const BuildProfile& profile) {
    const EmulatedDisplay display(profile);
    const int32_t pen = display.LogicalToPen(profile.logicalWidth / 2, profile.logicalHeight / 4);
    std::vector<ScriptedEvent> events{{1, {MsgKeyDown, 0x25, 0}}};
    for (uint32_t frame = 40; frame < 100000; frame += 40) {
        events.push_back({frame, {MsgPenDown, 0, pen}});
        events.push_back({frame + 1, {MsgPenUp, 0, pen}});
        events.push_back({frame + 2, {MsgKeyDown, 0x25, 0}});
    }
    return events;
}

// Ends the run when the story has gone back to the title.
class UntilTitle : public FrameObserver {
public:
    void AfterFrame(GameSystem& game) override {
        if (game.gameMode == ModeScript) started = true;
        if ((started && game.gameMode != ModeScript) || game.frame >= 100000) game.RequestClose();
    }
    bool started = false;
};

void SampleStory(benchmark::State& state, const BuildProfile& profile, const char* size) {
    const fs::path data = SampleData();
    if (data.empty()) {
        state.SkipWithError("the sample data could not be made");
        return;
    }
    const fs::path root = bench::FreshFolder("vn_story_bench_");
    fs::copy(data / size / "data", root / "data", fs::copy_options::recursive);
    const std::string folder = *InternalPath(root.string()) + "\\";
    double wallSeconds = 0, cpuSeconds = 0, virtualSeconds = 0;
    uint32_t frames = 0;
    bool ended = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        HeadlessPlatform platform(profile, folder, Events(profile));
        const char* failure = nullptr;
        auto game = StartGame(platform, failure);
        UntilTitle run;
        game->observer = &run;
        game->story.Begin(
            "\x8b\xa4\x92\xca"
            "01.bin");  // "共通01.bin"
        benchmark::DoNotOptimize(game->MessageLoop());
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        virtualSeconds += platform.Tick() / 1000.0;
        frames += game->frame;
        ended = ended && run.started && game->gameMode == ModeTitle;
    }
    fs::remove_all(root);
    if (!ended) state.SkipWithError("the story did not reach its end");
    state.counters["frames"] = static_cast<double>(frames) / state.iterations();
    state.counters["x_real_time"] = virtualSeconds / wallSeconds;  // reference: the virtual clock
    state.counters["x_cpu_time"] = virtualSeconds / cpuSeconds;
}

BENCHMARK_CAPTURE(SampleStory, sigmarion3, Sigmarion3Profile(), "320x240")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(SampleStory, pocketpc, PocketPcProfile(), "640x480")->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vn

BENCHMARK_MAIN();
