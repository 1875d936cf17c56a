#pragma once
// Putting a decoded movie frame (16-bit 5-6-5) on the display's frame
// buffer: 1:1 and centred on a screen narrower than 640, at twice its size
// and centred from 640 on, every pixel a 2 x 2 block or interpolated with
// mask arithmetic on whole 5-6-5 words. Drawing is clipped to the screen.

#include <cstdint>
#include <vector>

#include "engine/platform/interface/Platform.h"

namespace vn {

// The display's frame buffer as the logical screen sees it: logical (x, y)
// lies at origin + y * xPitch + (width - 1 - x) * yPitch, as presentation
// writes it.
struct MovieTarget {
    uint8_t* origin = nullptr;
    int32_t xPitch = 0, yPitch = 0;
    int width = 0, height = 0;  // logical

    void Put(int x, int y, uint16_t pixel) const {
        uint8_t* p = origin + int64_t{y} * xPitch + int64_t{width - 1 - x} * yPitch;
        p[0] = static_cast<uint8_t>(pixel);
        p[1] = static_cast<uint8_t>(pixel >> 8);
    }
};

// The mean of two 5-6-5 pixels: their shared low bits kept, the rest
// halved per field.
constexpr uint16_t Mean2(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>((a & b & 0x0821) | (((a & 0xF7DE) + (b & 0xF7DE)) >> 1));
}
// The mean of four: each field quartered, the low bits all four share kept.
constexpr uint16_t Mean4(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    return static_cast<uint16_t>(
        (a & b & c & d & 0x1863) |
        ((uint32_t{a & 0xE79Cu} + uint32_t{b & 0xE79Cu} + uint32_t{c & 0xE79Cu} + uint32_t{d & 0xE79Cu}) >> 2));
}

// Row 2y (odd false) or 2y + 1 (odd true) of the frame at twice its size,
// from source row y and the row below it (the same row for the last);
// out holds 2 * width pixels. The last column repeats its pixel.
void DoubleRow(const uint16_t* row, const uint16_t* below, int width, bool odd, bool interpolate, uint16_t* out);

class MovieDraw {
public:
    // Draws the frame (width x height pixels, rows stride apart) centred;
    // doubled when the screen is 640 wide or more. Returns the logical
    // rectangle drawn (empty when nothing of it lies on the screen).
    Rect Draw(const MovieTarget& target, const uint16_t* frame, int stride, int width, int height, bool interpolate);
    // The whole logical screen black.
    static void Clear(const MovieTarget& target);

private:
    std::vector<uint16_t> row_;  // one doubled row
};

}  // namespace vn
