#pragma once
// A picture in memory: 32-bit pixels (blue, green, red, straight alpha),
// rows top to bottom with no padding, with the size the picture had before
// the converter scaled it and the names it was loaded under.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/Screen.h"
#include "engine/platform/interface/Platform.h"

namespace vn {

class Surface {
public:
    // Far above any picture of the game; keeps every size computation in range.
    static constexpr int kMaxSide = 4096;

    // Zero-filled (transparent) pixels; the source size is the size scaled
    // from the logical screen to the 640 × 480 design space. False (and no
    // pixels) for a size outside 1..kMaxSide.
    bool Allocate(int width, int height, int logicalWidth, int logicalHeight);
    // The back buffer as opaque pixels.
    bool CaptureScreen(const Screen& screen);
    void MakeOpaque();
    // A line of Shift-JIS text, anti-aliased from glyphs drawn at three times
    // the cell size; size, x and y in 640-wide script units; colour 0x00BBGGRR.
    // False when the cell does not fit the screen's glyph bitmap.
    bool RenderText(Platform& platform, Screen& screen, std::string_view text, int size, uint32_t colour, int x, int y);
    void Free();

    // Names are cut to fit their fields, always zero-terminated.
    void SetEntryName(std::string_view name);
    void SetPictureName(std::string_view name);
    bool Empty() const { return pixels.empty(); }

    int width = 0;
    int height = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    char entryName[64] = {};
    char pictureName[16] = {};
    // Every pixel's alpha is 255: set where that is known, cleared by every
    // member that writes alpha. Code writing pixels itself clears it too.
    bool opaque = false;
    // The picture cache's key while the pixels are as they were decoded
    // (empty otherwise): cleared by every member that writes pixels, and by
    // code writing pixels itself.
    std::string decodedAs;
    int placementX = 0, placementY = 0;  // a loaded picture's placement
    std::vector<uint8_t> pixels;         // width * height * 4; empty when there are none
};

}  // namespace vn
