// Every row of the blit table drawing a full 640 × 480 screen, in pixels per
// second, next to a plain copy of the same bytes measured in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "engine/graphics/Blit.h"

namespace vn {
namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Scene {
    Scene() : buffer(size_t{kWidth} * kHeight * 3, 0x40) {
        picture.Allocate(kWidth, kHeight, kWidth, kHeight);
        uint32_t state = 1;
        for (uint8_t& b : picture.pixels) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
    }
    std::vector<uint8_t> buffer;
    Surface picture;
};

void SetPixelRate(benchmark::State& state) {
    state.counters["pixels"] =
        benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Copy(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(&scene.buffer[size_t(y) * kWidth * 3], &scene.picture.pixels[size_t(y) * kWidth * 4],
                        kWidth * 3);
        }
        benchmark::DoNotOptimize(scene.buffer.data());
    }
    SetPixelRate(state);
}
BENCHMARK(BM_Copy);

void BM_Row(benchmark::State& state, const BlitRow& row) {
    Scene scene;
    const PixelBuffer target{scene.buffer.data(), kWidth, kHeight};
    const int opacity = row.opacity ? 173 : 256, tone = row.tone ? 300 : 256;
    const int blend = row.blend == BlitBlend::Additive ? 1 : 0;
    const DrawItem item{0, 0, kWidth, kHeight, 0, 0, 1200, 1200, 30, kWidth / 2, kHeight / 2};
    const Rect whole{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        if (row.source == BlitSource::Picture && row.placement == BlitPlacement::OneToOne) {
            BlitPicture(scene.picture, target, 0, 0, whole, opacity, tone, blend);
        } else if (row.source == BlitSource::Picture) {
            BlitPictureTransformed(scene.picture, target, item, whole, opacity, tone, blend);
        } else if (row.placement == BlitPlacement::OneToOne) {
            FillBox(0x00C86432, target, whole, opacity, tone, blend);
        } else {
            FillBoxTransformed(0x00C86432, target, item, whole, opacity, tone);
        }
        benchmark::DoNotOptimize(scene.buffer.data());
    }
    SetPixelRate(state);
}

const bool registered = [] {
    for (const BlitRow& row : BlitTable()) {
        const std::string name = std::string("BM_") + (row.source == BlitSource::Picture ? "Picture" : "Box") +
                                 (row.placement == BlitPlacement::OneToOne ? "OneToOne" : "Transformed") +
                                 (row.blend == BlitBlend::Alpha ? "Alpha" : "Additive") +
                                 (row.opacity ? "Opacity" : "") + (row.tone ? "Tone" : "");
        benchmark::RegisterBenchmark(name.c_str(), BM_Row, row);
    }
    return true;
}();

}  // namespace
}  // namespace vn

BENCHMARK_MAIN();
