/*
 * Builds a wipe's per-pixel mask from a mask picture repeated in whole copies, then blends the
 * saved old screen over each composed frame. A pixel's progress is the time scaled to 0-511 minus
 * its mask byte, so low bytes leave first and every byte has left by the end.
 */
#include "engine/graphics/Wipe.h"

#include <algorithm>

namespace vn {

Wipe::Wipe(int w, int h, const uint8_t* m, int mw, int mh, int keep, int duration, uint32_t now)
    : width(w), height(h), mask(static_cast<size_t>(w) * h, 0), durationMs(duration), startTick(now) {
    if (m == nullptr || mw <= 0 || mh <= 0) return;
    // Whole copies; a mask larger than the screen on a side is cut to it.
    const int copiesX = mw >= w ? 1 : w / mw, copiesY = mh >= h ? 1 : h / mh;
    const int cw = std::min(mw, w), ch = std::min(mh, h);
    for (int i = 0; i < copiesY; ++i) {
        for (int j = 0; j < copiesX; ++j) {
            for (int y = 0; y < ch; ++y) {
                const uint8_t* from = m + static_cast<size_t>(y) * mw;
                uint8_t* to = mask.data() + (static_cast<size_t>(i) * ch + y) * w + static_cast<size_t>(j) * cw;
                for (int x = 0; x < cw; ++x) to[x] = keep != 0 ? from[x] : static_cast<uint8_t>(255 - from[x]);
            }
        }
    }
}

bool Wipe::Apply(const PixelBuffer& buffer, const Surface& picture, uint32_t now) const {
    const uint32_t elapsed = now - startTick;
    if (durationMs <= 0 || elapsed >= static_cast<uint32_t>(durationMs)) return false;
    // The threshold once per call; no division per pixel.
    const int e = static_cast<int>(int64_t{elapsed} * 512 / durationMs);
    const int w = std::min({width, buffer.width, picture.width}), h = std::min({height, buffer.height, picture.height});
    if (buffer.pixels == nullptr || picture.Empty()) return true;
    for (int y = 0; y < h; ++y) {
        const uint8_t* m = mask.data() + static_cast<size_t>(y) * width;
        const uint8_t* p = picture.pixels.data() + static_cast<size_t>(y) * picture.width * 4;
        uint8_t* d = buffer.pixels + static_cast<size_t>(y) * buffer.width * 3;
        for (int x = 0; x < w; ++x, p += 4, d += 3) {
            // k ≤ 0 keeps the old pixel, 0 < k < 256 mixes old and new in proportion to k, and k ≥
            // 256 leaves the new scene showing. A byte of 0 is fully new at half time.
            const int k = e - m[x];
            if (k <= 0) {
                d[0] = p[0], d[1] = p[1], d[2] = p[2];
            } else if (k < 256) {
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(((p[c] * (256 - k)) >> 8) + ((k * d[c]) >> 8));
            }
        }
    }
    return true;
}

}  // namespace vn
