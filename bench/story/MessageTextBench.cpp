// The message text drawn whole, as after a fade or a shown window: three
// full lines of glyphs at each antialiasing mode on both screens.
// x_mode0 is the CPU time of one redraw over that of mode 0 (one glyph
// sample per pixel) measured in the same run; x_frame is how many such
// redraws fit the 16 ms frame. CPU time: on a busy machine the wall time
// counts other programs' turns too.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "engine/frame/GameSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace vn {
namespace {

// あ to の, 75 characters: three lines of 25.
std::string Text() {
    std::string text;
    for (int i = 0; i < 75; ++i) text += {'\x82', static_cast<char>(0xA0 + i % 48)};
    return text;
}

// A game with the message shown and revealed at once.
struct Stage {
    explicit Stage(const BuildProfile& profile) : platform(profile, "\\nowhere\\", {}) {
        const char* failure = nullptr;
        game = StartGame(platform, failure);
        Story& s = game->story;
        game->settings.Set(Setting::MESSAGE_SPEED, 0);
        s.Message().ShowWindow(true, s.window);
        s.message = {};
        s.message.active = true;
        s.message.text = Text();
        s.Message().RevealFrame(s.message);
    }
    // Seconds for one redraw of every glyph at a mode.
    double Redraw(int mode, int rounds) {
        game->settings.Set(Setting::TRANS_MODE, mode);
        Graphics& g = game->graphics;
        const std::clock_t start = std::clock();
        for (int i = 0; i < rounds; ++i) {
            g.MarkDirty({0, 0, g.Scale().width, g.Scale().height});
            game->story.Message().DrawGlyphs();
            g.EndFrame();
        }
        return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / rounds;
    }
    HeadlessPlatform platform;
    std::unique_ptr<GameSystem> game;
};

void MessageText(benchmark::State& state, const BuildProfile& profile) {
    Stage stage(profile);
    const int mode = static_cast<int>(state.range(0));
    const double reference = stage.Redraw(0, 50);
    double spent = 0;
    for (auto _ : state) spent += stage.Redraw(mode, 10);
    const double each = spent / state.iterations();
    state.counters["x_mode0"] = each / reference;
    state.counters["x_frame"] = GameSystem::kFramePeriodMs / 1000.0 / each;
}

BENCHMARK_CAPTURE(MessageText, sigmarion3, Sigmarion3Profile())->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MessageText, pocketpc, PocketPcProfile())->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vn
