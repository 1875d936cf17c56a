/*
 * Builds repeatable test pictures as four-byte-per-pixel Surfaces from a seeded linear
 * congruential generator, copies them into SDL surfaces for the SDL side of each comparison, and
 * collects benchmark run times by name. The sprite, opaque and window builders share one colouring
 * step, so a given size and seed yields the same pixels on every call. The window builder starts
 * from the opaque picture and only lowers alpha inside its frame. RunTimes is filled from reporter
 * runs while the benchmarks execute and read afterwards by the table printers, which prefer a
 * median over a single run.
 */
#include "bench/blit/BlitBenchPictures.h"

#include <algorithm>
#include <cstring>

namespace vn {
namespace {

struct Random {
    uint32_t state;
    // Returns the top byte of the state, because the low bits of a 32-bit generator of this form
    // repeat with short periods.
    uint8_t Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
    }
};

Surface Blank(int width, int height) {
    Surface s;
    s.Allocate(width, height, 640, 480);
    return s;
}

// Channels follow x, y and x + y, wrapping at 256, plus 0 to 15 from the generator. Each pixel
// consumes three draws, which shifts every later draw in the caller.
void Colour(uint8_t* p, Random& random, int x, int y) {
    p[0] = static_cast<uint8_t>(x + (random.Next() & 15));
    p[1] = static_cast<uint8_t>(y + (random.Next() & 15));
    p[2] = static_cast<uint8_t>(x + y + (random.Next() & 15));
}

}  // namespace

Surface MakeSprite(int width, int height, uint32_t seed) {
    Surface s = Blank(width, height);
    Random random{seed};
    const double cx = width / 2.0, cy = height / 2.0, rx = width * 0.42, ry = height * 0.48;
    // r is the squared normalised distance from the centre, with 1 on the ellipse. Cover is 0 at r
    // = 1 and reaches 1 at r = 1 − edge. For a 200 × 300 sprite, rx = 84 and edge ≈ 0.036.
    const double edge = 3.0 / std::min(rx, ry);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &s.pixels[(static_cast<size_t>(y) * width + x) * 4];
            Colour(p, random, x, y);
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            const double r = dx * dx + dy * dy;
            // Opaque inside, a soft edge three pixels wide, then nothing.
            const double cover = std::clamp((1.0 - r) / edge, 0.0, 1.0);
            int a = static_cast<int>(cover * 255.0);
            // Below three quarters of the height, every pixel with any cover, whether opaque or on
            // the edge, gets alpha 150 to 181 instead.
            if (y > height * 3 / 4 && a > 0) a = 150 + (random.Next() & 31);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    return s;
}

Surface MakeOpaquePicture(int width, int height, uint32_t seed) {
    Surface s = Blank(width, height);
    Random random{seed};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &s.pixels[(static_cast<size_t>(y) * width + x) * 4];
            Colour(p, random, x, y);
            p[3] = 255;
        }
    }
    return s;
}

Surface MakeWindowPicture(int width, int height, uint32_t seed) {
    Surface s = MakeOpaquePicture(width, height, seed);
    // The frame is at least 2 pixels, otherwise height / 40. A 120-pixel-high window gets 3, keeps
    // alpha 255 there, and gets 176 inside.
    const int frame = std::max(2, height / 40);
    for (int y = frame; y < height - frame; ++y) {
        for (int x = frame; x < width - frame; ++x) s.pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = 176;
    }
    return s;
}

SdlSurface ToSdl(const Surface& picture) {
    SdlSurface s(SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < picture.height; ++y) {
        // Copied row by row, because the SDL surface's pitch may be wider than width × 4.
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    &picture.pixels[static_cast<size_t>(y) * picture.width * 4],
                    static_cast<size_t>(picture.width) * 4);
    }
    return s;
}

SdlSurface MakeSdlScreen(int width, int height) {
    SdlSurface s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_BGR24));
    // Fills pitch × height bytes with 0x40, the same grey the benchmarks' own back buffers start
    // from.
    std::memset(s->pixels, 0x40, static_cast<size_t>(s->pitch) * height);
    return s;
}

SdlSurface MakeSdlSolid(int width, int height, uint32_t colour) {
    SdlSurface s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    SDL_FillRect(s.get(), nullptr, colour);
    return s;
}

void RunTimes::Add(const benchmark::BenchmarkReporter::Run& run) {
    // Failed or empty runs are dropped. A later run of the same name overwrites an earlier one.
    if (run.iterations <= 0 || run.error_occurred) return;
    // GetAdjustedCPUTime is in the run's time unit. For example, 1500 in milliseconds divided by
    // the multiplier 1e3 gives 1.5 seconds.
    const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration) {
        single[run.run_name.str()] = seconds;
    } else if (run.aggregate_name == "median") {
        median[run.run_name.str()] = seconds;
    }
}

double RunTimes::Seconds(const std::string& name) const {
    // Tries the median first, then the single run, then falls back to 0 so callers can skip rows
    // that did not run.
    if (auto m = median.find(name); m != median.end()) return m->second;
    auto s = single.find(name);
    return s == single.end() ? 0.0 : s->second;
}

}  // namespace vn
