#pragma once
// A wipe through a grey-scale mask: one byte per screen pixel, a low value
// leaves first. While it runs, the photograph of the old screen is blended
// over the newly composed scene pixel by pixel.

#include <cstdint>
#include <vector>

#include "engine/graphics/Blit.h"
#include "engine/graphics/Surface.h"

namespace vn {

class Wipe {
public:
    // The mask for a screen of width × height from a mask picture of one
    // byte per pixel: copied when it has the screen's size, else repeated in
    // whole copies; what no whole copy covers is 0 (it leaves first). Each
    // byte is kept, or stored as 255 - value when keep is 0.
    Wipe(int width, int height, const uint8_t* mask, int maskWidth, int maskHeight, int keep, int durationMs,
         uint32_t now);

    // Blends picture (the old screen) over buffer at time now; false when
    // the wipe has finished (nothing is drawn then).
    bool Apply(const PixelBuffer& buffer, const Surface& picture, uint32_t now) const;

    int width, height;
    std::vector<uint8_t> mask;
    int durationMs;
    uint32_t startTick;
};

}  // namespace vn
