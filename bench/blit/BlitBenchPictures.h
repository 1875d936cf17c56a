#pragma once
// Pictures and SDL surfaces shared by the blit and scene benchmarks.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "engine/graphics/Blit.h"

namespace vn {

struct SdlSurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;

// A sprite-like picture: transparent around an opaque figure with a soft
// edge, and a translucent band across its lower part, so that every alpha
// case of the loops is met in the proportions a stand picture has.
Surface MakeSprite(int width, int height, uint32_t seed);
// Alpha 255 everywhere, as a background is.
Surface MakeOpaquePicture(int width, int height, uint32_t seed);
// A message window: a translucent body inside an opaque frame.
Surface MakeWindowPicture(int width, int height, uint32_t seed);

// The same pixels as SDL's ARGB8888 (blue, green, red, alpha in memory).
SdlSurface ToSdl(const Surface& picture);
// SDL's 24-bit surface with our back buffer's byte order.
SdlSurface MakeSdlScreen(int width, int height);
// A surface of one colour without an alpha channel, for box counterparts.
SdlSurface MakeSdlSolid(int width, int height, uint32_t colour);

// Per-iteration CPU seconds of every benchmark, the median when repeated.
// Kept from CPU time: the machine may be shared.
class RunTimes {
public:
    void Add(const benchmark::BenchmarkReporter::Run& run);
    // 0 when the benchmark did not run.
    double Seconds(const std::string& name) const;

private:
    std::map<std::string, double> single, median;
};

void PrintSceneTable(const RunTimes& times);

}  // namespace vn
