// The frame's row kernels in pixels per second, every SIMD build the
// processor runs beside the plain kernel measured in the same run: alpha
// rows over a whole 640 × 480 screen from a background (all opaque) and a
// stand-like sprite, the opaque copy of a background, 5-6-5 packing, and presenting the whole screen to the
// Pocket PC's portrait frame buffer and to a landscape bitmap.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/blit/BlitBenchPictures.h"
#include "engine/graphics/PixelKernels.h"
#include "engine/graphics/Screen.h"

namespace vn {
namespace {

constexpr int kWidth = 640, kHeight = 480;

std::vector<PixelKernels> Kernels() {
    std::vector<PixelKernels> all{PixelScalarKernels()};
    for (const PixelKernels& k : PixelSimdKernelsAll()) all.push_back(k);
    return all;
}

void SetPixelRate(benchmark::State& state) {
    state.counters["pixels"] =
        benchmark::Counter(double{kWidth} * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Opaque(benchmark::State& state, PixelKernels k) {
    const Surface picture = MakeOpaquePicture(kWidth, kHeight, 3);
    std::vector<uint8_t> buffer(size_t{kWidth} * kHeight * 3, 0x40);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            k.opaqueRow(&buffer[size_t{kWidth} * y * 3], &picture.pixels[size_t{kWidth} * y * 4], kWidth);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    SetPixelRate(state);
}

void BM_Alpha(benchmark::State& state, PixelKernels k, bool opaque, int tone) {
    const Surface picture = opaque ? MakeOpaquePicture(kWidth, kHeight, 3) : MakeSprite(kWidth, kHeight, 3);
    std::vector<uint8_t> buffer(size_t{kWidth} * kHeight * 3, 0x40);
    const AlphaRowFn row = tone == 256 ? k.alphaRow : k.alphaToneRow;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            row(&buffer[size_t{kWidth} * y * 3], &picture.pixels[size_t{kWidth} * y * 4], kWidth, tone);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    SetPixelRate(state);
}

// The displays' frame buffers: the Pocket PC's portrait one (logical
// columns in its rows) and a bottom-up bitmap (logical rows in its rows).
void BM_Present(benchmark::State& state, PixelKernels k, bool portrait) {
    Screen screen;
    screen.Init(kWidth, kHeight);
    for (size_t i = 0; i < screen.backBuffer.size(); ++i) screen.backBuffer[i] = static_cast<uint8_t>(i * 13 + i / 7);
    screen.properties = portrait ? DisplayProperties{480, 640, 2, 960, 16, 0x80}
                                 : DisplayProperties{kHeight, kWidth, -2 * kWidth, -2, 16, 0x80};
    std::vector<uint8_t> frame(size_t{kWidth} * kHeight * 2);
    uint8_t* origin = portrait ? frame.data() : frame.data() + frame.size() - 2;
    for (auto _ : state) {
        screen.Present(origin, nullptr, {}, k);
        benchmark::DoNotOptimize(frame.data());
    }
    SetPixelRate(state);
}

const bool registered = [] {
    for (const PixelKernels& k : Kernels()) {
        const std::string name = k.name;
        benchmark::RegisterBenchmark(("AlphaRow/background/" + name).c_str(), BM_Alpha, k, true, 256);
        benchmark::RegisterBenchmark(("AlphaRow/sprite/" + name).c_str(), BM_Alpha, k, false, 256);
        benchmark::RegisterBenchmark(("OpaqueRow/background/" + name).c_str(), BM_Opaque, k);
        benchmark::RegisterBenchmark(("AlphaToneRow/sprite/" + name).c_str(), BM_Alpha, k, false, 300);
        benchmark::RegisterBenchmark(("Present/portrait/" + name).c_str(), BM_Present, k, true);
        benchmark::RegisterBenchmark(("Present/bitmap/" + name).c_str(), BM_Present, k, false);
    }
    return true;
}();

}  // namespace
}  // namespace vn

BENCHMARK_MAIN();
