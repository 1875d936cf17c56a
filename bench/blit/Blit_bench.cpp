// Every row of the blit table in pixels per second, on a whole 640 × 480
// screen and on a sprite-sized rectangle, next to SDL2's SDL_BlitSurface
// doing the nearest operation on the same sizes in the same run; then a
// table of the ratios (ours ÷ SDL's, above 1 is faster). Scene_bench.cpp
// adds whole frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/blit/BlitBenchPictures.h"

namespace vn {
namespace {

// name appears in the benchmark names; x and y place the area's top-left corner on the screen.
struct Area {
    const char* name;
    int width, height, x, y;
};
// The screen, and a stand-sized sprite placed inside it.
constexpr Area kAreas[] = {{"640x480", 640, 480, 0, 0}, {"200x300", 200, 300, 100, 100}};
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr uint32_t kColour = 0x00C86432;
// BM_Row passes 256 when a row has no opacity or no tone. These are the values it uses otherwise.
constexpr int kOpacity = 173, kTone = 300;

// SDL's nearest operation to a row: tone has no counterpart, so a toned row
// meets the same operation as its untoned one; transformed rows are drawn
// zoomed 2× without rotation, as SDL_BlitScaled draws.
struct SdlOp {
    bool box, fill, additive, alphaMod, scaled;
    std::string Name() const {
        if (fill) return "fill";
        return std::string(box ? "solid_" : "") + (additive ? "add" : "blend") + (alphaMod ? "_alphamod" : "") +
               (scaled ? "_scaled" : "");
    }
};

// Only box rows that are neither additive nor translucent become a plain fill. Box Alpha maps to
// "fill", while Box Alpha Opacity maps to "solid_blend_alphamod". Tone is ignored, so toned and
// untoned rows share a name.
SdlOp OpFor(const BlitRow& row) {
    const bool box = row.source == BlitSource::Box;
    const bool additive = row.blend == BlitBlend::Additive;
    return {box, box && !additive && !row.opacity, additive, row.opacity, row.placement == BlitPlacement::Transformed};
}

std::string RowName(const BlitRow& row) {
    // For example, a toned translucent picture row becomes "PictureOneToOneAlphaOpacityTone".
    return std::string(row.source == BlitSource::Picture ? "Picture" : "Box") +
           (row.placement == BlitPlacement::OneToOne ? "OneToOne" : "Transformed") +
           (row.blend == BlitBlend::Alpha ? "Alpha" : "Additive") + (row.opacity ? "Opacity" : "") +
           (row.tone ? "Tone" : "");
}

void SetPixelRate(benchmark::State& state, const Area& area) {
    // An iteration-invariant rate multiplies the value by the iterations and divides by the time,
    // giving pixels per second over the area drawn. This also holds for transformed rows, whose
    // source is half that size.
    state.counters["pixels"] =
        benchmark::Counter(double(area.width) * area.height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Row(benchmark::State& state, const BlitRow& row, const Area& area) {
    std::vector<uint8_t> buffer(size_t{kScreenWidth} * kScreenHeight * 3, 0x40);
    const PixelBuffer target{buffer.data(), kScreenWidth, kScreenHeight};
    const bool transformed = row.placement == BlitPlacement::Transformed;
    // Transformed rows draw from a half-size source, as BM_Sdl hands SDL_BlitScaled for the same
    // area.
    const int sw = transformed ? area.width / 2 : area.width, sh = transformed ? area.height / 2 : area.height;
    const Surface sprite = MakeSprite(sw, sh, 7);
    const int opacity = row.opacity ? kOpacity : 256, tone = row.tone ? kTone : 256;
    const int blend = row.blend == BlitBlend::Additive ? 1 : 0;
    const DrawItem item{0, 0, sw, sh, area.x, area.y, 2000, 2000, 0, 0, 0};
    const Rect screen{0, 0, kScreenWidth, kScreenHeight};
    // Given as left, top, right and bottom edges, covering the whole area.
    const Rect box{area.x, area.y, area.x + area.width, area.y + area.height};
    for (auto _ : state) {
        if (row.source == BlitSource::Picture && !transformed) {
            BlitPicture(sprite, target, area.x, area.y, {0, 0, sw, sh}, opacity, tone, blend);
        } else if (row.source == BlitSource::Picture) {
            BlitPictureTransformed(sprite, target, item, screen, opacity, tone, blend);
        } else if (!transformed) {
            FillBox(kColour, target, box, opacity, tone, blend);
        } else {
            FillBoxTransformed(kColour, target, item, screen, opacity, tone);
        }
        // Keeps the writes into the buffer from being optimised away.
        benchmark::DoNotOptimize(buffer.data());
    }
    SetPixelRate(state, area);
}

void BM_Sdl(benchmark::State& state, const SdlOp& op, const Area& area) {
    SdlSurface screen = MakeSdlScreen(kScreenWidth, kScreenHeight);
    const int sw = op.scaled ? area.width / 2 : area.width, sh = op.scaled ? area.height / 2 : area.height;
    // Uses the same size and seed 7 as BM_Row, so the SDL side blends identical sprite pixels.
    SdlSurface source = op.box ? MakeSdlSolid(sw, sh, kColour) : ToSdl(MakeSprite(sw, sh, 7));
    SDL_SetSurfaceBlendMode(source.get(), op.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    // Maps our 0–256 opacity onto SDL's 0–255: 173 × 255 / 256 = 172 in integer arithmetic.
    if (op.alphaMod) SDL_SetSurfaceAlphaMod(source.get(), kOpacity * 255 / 256);
    SDL_Rect dest{area.x, area.y, area.width, area.height};
    for (auto _ : state) {
        // SDL_BlitSurface and SDL_BlitScaled write the clipped rectangle back into their
        // destination argument, so each iteration starts from a fresh copy.
        SDL_Rect d = dest;
        if (op.fill) {
            SDL_FillRect(screen.get(), &d, kColour);
        } else if (op.scaled) {
            SDL_BlitScaled(source.get(), nullptr, screen.get(), &d);
        } else {
            SDL_BlitSurface(source.get(), nullptr, screen.get(), &d);
        }
        benchmark::DoNotOptimize(screen->pixels);
    }
    SetPixelRate(state, area);
}

// Runs during static initialisation, so every benchmark exists before main calls Initialize and
// applies any filter.
const bool registered = [] {
    std::vector<std::string> ops;
    for (const Area& area : kAreas) {
        for (const BlitRow& row : BlitTable()) {
            benchmark::RegisterBenchmark(("Row/" + RowName(row) + "/" + area.name).c_str(), BM_Row, row, area);
        }
        for (const BlitRow& row : BlitTable()) {
            const SdlOp op = OpFor(row);
            const std::string name = "SDL/" + op.Name() + "/" + area.name;
            // Several rows map to the same SDL operation, for example toned and untoned rows, so
            // each name is registered once per area.
            if (std::find(ops.begin(), ops.end(), name) != ops.end()) continue;
            ops.push_back(name);
            benchmark::RegisterBenchmark(name.c_str(), BM_Sdl, op, area);
        }
    }
    return true;
}();

// Prints as the console reporter does and also keeps each run's time, so the tables can be printed
// after all benchmarks finish.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) times.Add(r);
    }
    RunTimes times;
};

void PrintRowTable(const RunTimes& times) {
    std::printf("\n%-40s %-8s %9s  %-24s %9s %7s\n", "loop", "size", "Mpx/s", "SDL2 nearest", "Mpx/s", "ratio");
    for (const Area& area : kAreas) {
        // In millions: 640 × 480 gives 0.3072, so 1 ms per iteration prints as 307 Mpx/s.
        const double pixels = double(area.width) * area.height / 1e6;
        for (const BlitRow& row : BlitTable()) {
            const std::string op = OpFor(row).Name();
            const double ours = times.Seconds("Row/" + RowName(row) + "/" + area.name);
            const double sdl = times.Seconds("SDL/" + op + "/" + area.name);
            // Rows whose benchmark or SDL counterpart was filtered out or failed are left out.
            if (ours <= 0 || sdl <= 0) continue;
            std::printf("%-40s %-8s %9.0f  %-24s %9.0f %7.2f%s\n", RowName(row).c_str(), area.name, pixels / ours,
                        op.c_str(), pixels / sdl, sdl / ours, sdl / ours < 1.5 ? "  < 1.5" : "");
        }
    }
}

}  // namespace
}  // namespace vn

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vn::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    vn::PrintRowTable(reporter.times);
    // The scene benchmarks from Scene_bench.cpp run in the same pass, so both tables read the same
    // RunTimes.
    vn::PrintSceneTable(reporter.times);
    benchmark::Shutdown();
    return 0;
}
