#pragma once
// Drawing into the 24-bit back buffer (blue, green, red): pictures and
// solid boxes, one-to-one or through a DrawPlan, alpha or additive, with an
// opacity (0-256, 256 opaque) and a tone (0-512, 256 neutral). The 28
// per-pixel loops are rows of one table; each draw picks its row once.

#include <cstdint>
#include <span>

#include "engine/graphics/DrawPlan.h"
#include "engine/graphics/PixelKernels.h"
#include "engine/graphics/Surface.h"

namespace vn {

// A 24-bit buffer of width × height pixels, rows top to bottom.
struct PixelBuffer {
    uint8_t* pixels = nullptr;
    int width = 0;  // the stride, in pixels
    int height = 0;
    Rect Bounds() const { return {0, 0, width, height}; }
};

enum class BlitSource : uint8_t { Picture, Box };
enum class BlitPlacement : uint8_t { OneToOne, Transformed };
enum class BlitBlend : uint8_t { Alpha = 0, Additive = 1 };

// One draw as a loop sees it.
struct BlitJob {
    const uint8_t* source = nullptr;  // picture: first pixel (one-to-one) or the surface's pixels
    int sourceWidth = 0;              // pixels per source row
    Rect sourceRect;                  // transformed: the samples allowed, in surface pixels
    uint8_t colour[3] = {};           // box: blue, green, red
    uint8_t* dest = nullptr;          // the area's top-left pixel
    int destWidth = 0;                // pixels per destination row
    int width = 0, height = 0;        // one-to-one area
    const DrawPlan* plan = nullptr;   // transformed area
    int opacity = 256, tone = 256;
    bool opaque = false;  // picture: every alpha is 255
};

using BlitLoop = void (*)(const BlitJob& job);

struct BlitRow {
    BlitSource source;
    BlitPlacement placement;
    BlitBlend blend;
    bool opacity;  // the opacity is not 256
    bool tone;     // the tone is not 256
    BlitLoop loop;
};

std::span<const BlitRow> BlitTable();
const BlitRow& BlitRowFor(BlitSource source, BlitPlacement placement, BlitBlend blend, bool opacity, bool tone);

// Colours are 0x00RRGGBB. bytesPerPixel 2 stores 5-6-5, 3 stores blue,
// green, red. The rectangle is cut to the buffer.
void FillRect(const PixelBuffer& buffer, Rect rect, uint32_t colour, int bytesPerPixel);

// Each draw cuts its area to the buffer; a source rectangle that does not
// lie inside the surface, or a surface without pixels, draws nothing.
// They return 1 when something may have been drawn, else 0.
int BlitPicture(const Surface& surface, const PixelBuffer& buffer, int destX, int destY, Rect source, int opacity,
                int tone, int blend);
int BlitPictureTransformed(const Surface& surface, const PixelBuffer& buffer, const DrawItem& item, Rect clip,
                           int opacity, int tone, int blend);
int FillBox(uint32_t colour, const PixelBuffer& buffer, Rect dest, int opacity, int tone, int blend);
int FillBoxTransformed(uint32_t colour, const PixelBuffer& buffer, const DrawItem& item, Rect clip, int opacity,
                       int tone);

}  // namespace vn
