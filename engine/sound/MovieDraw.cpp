/*
 * Puts movie frames on the rotated frame buffer. DoubleRow builds one output row at twice the
 * width, either repeating pixels or averaging each with its right and lower neighbours. Draw
 * centres the frame, doubling it on screens 640 or wider, clips it to the screen, and writes each
 * row by stepping back one yPitch per logical pixel. Clear writes 0 to every logical pixel through
 * Put.
 */
#include "engine/sound/MovieDraw.h"

#include <algorithm>

namespace vn {

void DoubleRow(const uint16_t* row, const uint16_t* below, int width, bool odd, bool interpolate, uint16_t* out) {
    if (!interpolate) {
        for (int x = 0; x < width; ++x) out[2 * x] = out[2 * x + 1] = row[x];
        return;
    }
    for (int x = 0; x < width; ++x) {
        // The last column uses itself as its right neighbour.
        const int right = x + 1 < width ? x + 1 : x;
        const uint16_t p = row[x], r = row[right];
        // Even output rows keep the source pixel and then its mean with the right one. Odd rows
        // also average with the row below.
        if (!odd) {
            out[2 * x] = p;
            out[2 * x + 1] = Mean2(p, r);
        } else {
            const uint16_t b = below[x], br = below[right];
            out[2 * x] = Mean2(p, b);
            out[2 * x + 1] = Mean4(p, r, b, br);
        }
    }
}

Rect MovieDraw::Draw(const MovieTarget& t, const uint16_t* frame, int stride, int width, int height, bool interpolate) {
    const int scale = t.width >= 640 ? 2 : 1;
    // For example, a 101-pixel-wide frame on a 640 screen is 202 wide, so left = 320 - 101 = 219.
    // A frame larger than the screen gets a negative offset, which is clipped.
    const int left = t.width / 2 - width * scale / 2, top = t.height / 2 - height * scale / 2;
    const Rect r{std::max(left, 0), std::max(top, 0), std::min(left + width * scale, t.width),
                 std::min(top + height * scale, t.height)};
    // Nothing is written when there is no buffer or the frame lies wholly off screen.
    if (t.origin == nullptr || r.left >= r.right || r.top >= r.bottom) return {};
    row_.resize(static_cast<size_t>(width) * scale);
    for (int y = r.top; y < r.bottom; ++y) {
        // For example, with scale 2 and y - top = 5, source row 2 is used and the output row is
        // odd.
        const int sy = (y - top) / scale;
        const uint16_t* source = frame + static_cast<size_t>(sy) * stride;
        const uint16_t* line = source;
        if (scale == 2) {
            const uint16_t* below = sy + 1 < height ? source + stride : source;
            DoubleRow(source, below, width, (y - top) % 2 == 1, interpolate, row_.data());
            line = row_.data();
        }
        // The byte for logical (r.left, y), by Put's formula. Each step right moves back one
        // yPitch.
        uint8_t* p = t.origin + int64_t{y} * t.xPitch + int64_t{t.width - 1 - r.left} * t.yPitch;
        for (int x = r.left; x < r.right; ++x, p -= t.yPitch) {
            // Indexed from the unclipped left, so columns clipped away are skipped.
            const uint16_t v = line[x - left];
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
    }
    return r;
}

void MovieDraw::Clear(const MovieTarget& t) {
    if (t.origin == nullptr) return;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) t.Put(x, y, 0);
    }
}

}  // namespace vn
