// A typical scene (background, three stands, message window, face) composed
// over the whole screen with our loops, next to SDL2 composing the same
// layers with SDL_BlitSurface into a 24-bit surface; and the frame a moving
// face costs when only its rectangle is redrawn.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/blit/BlitBenchPictures.h"

namespace vn {
namespace {

// Holds the picture in our format, an SDL copy of the same pixels, and the top-left corner at
// which both are drawn.
struct Layer {
    Surface picture;
    int x, y;
    SdlSurface sdl;
    Rect Dest() const { return {x, y, x + picture.width, y + picture.height}; }
};

// Drawn back to front; positions on the 640 × 480 design, scaled to the screen.
struct Scene {
    // Height is always three quarters of the width. s scales design coordinates, so at width 320
    // the 240-pixel sprite width becomes 120.
    explicit Scene(int width) : width(width), height(width * 3 / 4) {
        const auto s = [width](int v) { return v * width / 640; };
        layers.push_back({MakeOpaquePicture(width, height, 1), 0, 0, nullptr});
        for (int i = 0; i < 3; ++i) layers.push_back({MakeSprite(s(240), s(440), 2 + i), s(20 + 180 * i), s(40), {}});
        layers.push_back({MakeWindowPicture(s(600), s(120), 5), s(20), s(350), {}});
        // The face must stay the last layer, because MoveFace takes layers.back().
        layers.push_back({MakeSprite(s(96), s(96), 6), s(30), s(362), {}});
        for (Layer& l : layers) {
            l.sdl = ToSdl(l.picture);
            // Only the background, the first layer, is copied without blending, as the opaque
            // background it is.
            SDL_SetSurfaceBlendMode(l.sdl.get(), &l == &layers.front() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        }
        buffer.assign(size_t(width) * height * 3, 0);
        screen = MakeSdlScreen(width, height);
    }
    PixelBuffer Target() { return {buffer.data(), width, height}; }
    // The face moves a few pixels each frame; the dirty rectangle holds
    // where it was and where it is.
    Rect MoveFace(int frame) {
        Layer& face = layers.back();
        // At width 640, step is 4 and home is 30; at 320, they are 2 and 15. The face alternates
        // between home and home + step by frame parity, so the dirty rectangle is step pixels
        // wider than the face.
        const int step = width / 160, home = width * 30 / 640;
        face.x = home + (frame & 1) * step;
        return {home, face.y, home + step + face.picture.width, face.y + face.picture.height};
    }

    int width, height;
    std::vector<Layer> layers;
    std::vector<uint8_t> buffer;
    SdlSurface screen;
};

void ComposeOurs(Scene& scene, const Rect& dirty) {
    FillRect(scene.Target(), dirty, 0, 3);
    for (const Layer& l : scene.layers) {
        const Rect d = l.Dest();
        // Each layer is clipped to the dirty rectangle, and layers that do not reach it are
        // skipped.
        const Rect part{std::max(d.left, dirty.left), std::max(d.top, dirty.top), std::min(d.right, dirty.right),
                        std::min(d.bottom, dirty.bottom)};
        if (part.left >= part.right || part.top >= part.bottom) continue;
        // The same rectangle in the layer's own coordinates, so only the part inside the dirty
        // area is blended.
        const Rect source{part.left - l.x, part.top - l.y, part.right - l.x, part.bottom - l.y};
        // 256, 256 and 0 are the neutral opacity, neutral tone and alpha blend BM_Row also uses
        // for plain rows.
        BlitPicture(l.picture, scene.Target(), part.left, part.top, source, 256, 256, 0);
    }
}

void ComposeSdl(Scene& scene, const Rect& dirty) {
    SDL_Rect clip{dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top};
    // The clip rectangle makes SDL restrict every following blit to the dirty area. It is cleared
    // afterwards so the surface is not left clipped.
    SDL_SetClipRect(scene.screen.get(), &clip);
    SDL_FillRect(scene.screen.get(), &clip, 0);
    for (const Layer& l : scene.layers) {
        // Rebuilt for each layer, because SDL_BlitSurface writes the clipped rectangle back into
        // it.
        SDL_Rect d{l.x, l.y, l.picture.width, l.picture.height};
        SDL_BlitSurface(l.sdl.get(), nullptr, scene.screen.get(), &d);
    }
    SDL_SetClipRect(scene.screen.get(), nullptr);
}

void BM_Scene(benchmark::State& state, int width, bool sdl, bool faceOnly) {
    Scene scene(width);
    int frame = 0;
    for (auto _ : state) {
        // Face frames redraw only the moving face's rectangle; full frames redraw the whole
        // screen.
        const Rect dirty = faceOnly ? scene.MoveFace(frame++) : Rect{0, 0, scene.width, scene.height};
        if (sdl) {
            ComposeSdl(scene, dirty);
        } else {
            ComposeOurs(scene, dirty);
        }
        // Both outputs are kept whichever path ran, so neither side's writes are optimised away.
        benchmark::DoNotOptimize(scene.buffer.data());
        benchmark::DoNotOptimize(scene.screen->pixels);
    }
}

constexpr int kWidths[] = {320, 640};

// Gives "320x240" for 320, the same height Scene derives.
std::string Size(int width) { return std::to_string(width) + "x" + std::to_string(width * 3 / 4); }

const bool registered = [] {
    for (int w : kWidths) {
        for (const char* kind : {"Ours", "SDL", "OursFace", "SDLFace"}) {
            const std::string k = kind;
            // Kinds starting with "SDL" compose with SDL, and those ending with "Face" redraw only
            // the face. This registers 8 benchmarks across the two widths.
            benchmark::RegisterBenchmark(("Scene/" + k + "/" + Size(w)).c_str(), BM_Scene, w, k.starts_with("SDL"),
                                         k.ends_with("Face"));
        }
    }
    return true;
}();

}  // namespace

// Times are printed in milliseconds. ours/SDL below 1 means ours is faster, and face/full is the
// face frame's share of a full frame.
void PrintSceneTable(const RunTimes& times) {
    std::printf("\n%-8s %12s %12s %10s %14s %14s %12s\n", "scene", "ours ms", "SDL2 ms", "ours/SDL", "face ours ms",
                "face SDL2 ms", "face/full");
    for (int w : kWidths) {
        const std::string size = Size(w);
        const double ours = times.Seconds("Scene/Ours/" + size), sdl = times.Seconds("Scene/SDL/" + size);
        const double face = times.Seconds("Scene/OursFace/" + size), sdlFace = times.Seconds("Scene/SDLFace/" + size);
        // A width is printed only when all four of its scene benchmarks ran.
        if (ours <= 0 || sdl <= 0 || face <= 0 || sdlFace <= 0) continue;
        std::printf("%-8s %12.3f %12.3f %10.2f %14.4f %14.4f %12.3f\n", size.c_str(), ours * 1e3, sdl * 1e3, ours / sdl,
                    face * 1e3, sdlFace * 1e3, face / ours);
    }
}

}  // namespace vn
