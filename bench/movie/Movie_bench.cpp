// A movie frame's decode and draw, against the movie's frame period: the
// sample game's opening (320 x 240 at 12 fps), decoded by the JBP decoder
// and drawn 1:1 on the small screen and doubled (plain and interpolated) on
// the large one. share_of_period below 1 leaves the rest of the period to
// the sound and the loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/sound/MovieDraw.h"
#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpEncoder.h"
#include "tools/samplegame/OpeningMovie.h"

namespace {

using Clock = std::chrono::steady_clock;

// The opening's frames as the movie file holds them, made once.
const std::vector<std::vector<uint8_t>>& Frames() {
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> out;
        auto text = vn::TextPainter::OpenDefault();
        if (!text) return out;
        vn::OpeningMovie movie(*text);
        constexpr int w = vn::OpeningMovie::kWidth, h = vn::OpeningMovie::kHeight;
        for (int i = 0; i < 96; i += 8) {  // one frame in eight: every part of the opening
            const vn::Picture pic = movie.Frame(i);
            auto bmp = vn::Bitmap::Create(w, h, 24);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) std::copy_n(pic.At(x, y), 3, bmp->RowFromTop(y) + 3 * x);
            }
            out.push_back(vn::JbpEncode(*bmp, 90).value_or(std::vector<uint8_t>{}));
        }
        return out;
    }();
    return frames;
}

void DecodeAndDraw(benchmark::State& state, int screenW, int screenH, bool interpolate) {
    const auto& frames = Frames();
    if (frames.empty()) {
        state.SkipWithError("no font for the opening");
        return;
    }
    constexpr int w = vn::OpeningMovie::kWidth, h = vn::OpeningMovie::kHeight;
    std::vector<uint8_t> screen(size_t(screenW) * screenH * 2);
    const vn::MovieTarget target{screen.data() + (screenW - 1) * 2, screenW * 2, -2, screenW, screenH};
    std::vector<uint16_t> frame(size_t(vn::JbpPadded(w)) * vn::JbpPadded(h));
    vn::JbpDecoder decoder;
    vn::MovieDraw draw;
    double decodeSeconds = 0, drawSeconds = 0;
    size_t i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!decoder.JbpDecode(frames[i++ % frames.size()], frame)) state.SkipWithError("a frame did not decode");
        const auto decoded = Clock::now();
        draw.Draw(target, frame.data(), vn::JbpPadded(w), w, h, interpolate);
        benchmark::DoNotOptimize(screen.data());
        decodeSeconds += std::chrono::duration<double>(decoded - start).count();
        drawSeconds += std::chrono::duration<double>(Clock::now() - decoded).count();
    }
    const double n = static_cast<double>(state.iterations());
    const double period = 1.0 / vn::OpeningMovie::kFps;
    state.counters["decode_ms"] = decodeSeconds / n * 1000;
    state.counters["draw_ms"] = drawSeconds / n * 1000;
    state.counters["share_of_period"] = (decodeSeconds + drawSeconds) / n / period;
    state.counters["share_of_16ms"] = (decodeSeconds + drawSeconds) / n / 0.016;
}

void BM_Small1to1(benchmark::State& s) { DecodeAndDraw(s, 320, 240, false); }
void BM_LargeDoubled(benchmark::State& s) { DecodeAndDraw(s, 640, 480, false); }
void BM_LargeInterpolated(benchmark::State& s) { DecodeAndDraw(s, 640, 480, true); }

BENCHMARK(BM_Small1to1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeDoubled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeInterpolated)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
