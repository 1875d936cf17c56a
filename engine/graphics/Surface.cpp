/*
 * Writes the pixels of a Surface: a blank allocation, a copy of the screen's 3-byte back buffer,
 * alpha forced to 255, release, bounded name fields, and Shift-JIS text drawn from platform
 * glyphs. Every member that writes pixels clears decodedAs, so the picture cache never takes a
 * changed picture under its decode key. Each member also sets or clears opaque to match what it
 * wrote.
 */
#include "engine/graphics/Surface.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/PixelKernels.h"
#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// "ＭＳ ゴシック"
constexpr std::string_view kTextFace = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// Copies at most N - 1 bytes and zero-fills the rest, so the field is always terminated; a 20-byte
// name in the 16-byte pictureName keeps 15 bytes and one zero.
template <size_t N>
void CopyName(char (&field)[N], std::string_view name) {
    const size_t n = std::min(name.size(), N - 1);
    std::memcpy(field, name.data(), n);
    std::memset(field + n, 0, N - n);
}

}  // namespace

bool Surface::Allocate(int w, int h, int logicalWidth, int logicalHeight) {
    // A rejected size leaves the surface empty rather than keeping the old picture.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        Free();
        return false;
    }
    // Storage the surface holds already is used again.
    pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    opaque = false;
    decodedAs.clear();
    width = w;
    height = h;
    // Scaled from the logical screen to 640 × 480 design units: 160 × 120 on a 320 × 240 screen
    // gives 80 × 60.
    sourceWidth = w * logicalWidth / 640;
    sourceHeight = h * logicalHeight / 480;
    return true;
}

bool Surface::CaptureScreen(const Screen& screen) {
    const int w = screen.logicalWidth, h = screen.logicalHeight;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || screen.backBuffer.size() < static_cast<size_t>(w) * h * 3) {
        Free();
        return false;
    }
    // Every byte is written below: storage of the same size (a blank
    // surface made for the capture) is kept as it is.
    pixels.resize(static_cast<size_t>(w) * h * 4);
    width = w;
    height = h;
    // The logical size serves as both the surface size and the logical screen, so 320 × 240 gives
    // a source size of 160 × 120.
    sourceWidth = w * w / 640;
    sourceHeight = h * h / 480;
    PixelBestKernels().captureRow(pixels.data(), screen.backBuffer.data(), w * h);
    opaque = true;
    decodedAs.clear();
    return true;
}

void Surface::MakeOpaque() {
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    // An empty surface stays not opaque, since it has no pixel to set.
    opaque = !pixels.empty();
    decodedAs.clear();
}

void Surface::Free() {
    pixels.clear();
    // Asks the vector to give back its storage, whereas Allocate and CaptureScreen keep the
    // capacity they find.
    pixels.shrink_to_fit();
    opaque = false;
    decodedAs.clear();
    width = height = sourceWidth = sourceHeight = 0;
}

void Surface::SetEntryName(std::string_view name) { CopyName(entryName, name); }
void Surface::SetPictureName(std::string_view name) { CopyName(pictureName, name); }

bool Surface::RenderText(Platform& platform, Screen& screen, std::string_view text, int size, uint32_t colour, int x,
                         int y) {
    const int W = screen.logicalWidth;
    // n is the cell height in surface pixels: size 24 on a 320-wide screen gives 12, drawn as a
    // 36-pixel glyph. A result below 1, or a glyph larger than the bitmap, fails before anything
    // is changed.
    const int n = size * W / 640;
    const int big = 3 * n, g = screen.glyphSize;
    if (n < 1 || big > g || screen.glyphBitmap.size() < static_cast<size_t>(g) * g * 3) return false;
    const int left = x * W / 640, top = y * W / 640;
    const uint8_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    opaque = false;
    decodedAs.clear();
    int advance = 0;
    for (size_t i = 0; i < text.size();) {
        // A lead byte with no byte after it is drawn as a one-byte character.
        const bool wide = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        const size_t length = wide ? 2 : 1;
        const int cellWidth = wide ? n : n / 2;
        // Only the big × big corner that the glyph is sampled from is cleared, with rows g pixels
        // apart.
        for (int row = 0; row < big; ++row)
            std::fill_n(&screen.glyphBitmap[static_cast<size_t>(row) * g * 3], big * 3, 0);
        platform.DrawGlyph(kTextFace, big, text.substr(i, length), screen.glyphBitmap.data(), g, g);
        for (int j = 0; j < n; ++j) {
            for (int c = 0; c < cellWidth; ++c) {
                int sum = 0;
                // Blue bytes of the 3 × 3 glyph pixels under the output pixel.
                for (int k = 0; k < 9; ++k)
                    sum += screen.glyphBitmap[(static_cast<size_t>(3 * j + k / 3) * g + 3 * c + k % 3) * 3];
                const int px = left + advance + c, py = top + j;
                // Output pixels off the surface are skipped, but the advance still moves on.
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                uint8_t* d = &pixels[(static_cast<size_t>(py) * width + px) * 4];
                d[0] = blue, d[1] = green, d[2] = red, d[3] = static_cast<uint8_t>(sum / 9);
            }
        }
        advance += cellWidth;
        i += length;
    }
    return true;
}

}  // namespace vn
