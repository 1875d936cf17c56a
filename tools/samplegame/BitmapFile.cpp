/*
 * Turns a Picture, whose pixels are B, G, R, A bytes, into a bottom-up BMP file, or into a raw
 * alpha mask. At 8 bits, MakePalette collects the picture's own colours with their indices when
 * there are at most 256; otherwise it returns a 6×7×6 colour cube and clears the index, so Encode
 * falls back to CubeIndex's dithered match for every pixel. Bit depths 16 and 24 are packed
 * directly, and any other value copies all four bytes.
 */
#include "tools/samplegame/BitmapFile.h"

#include <algorithm>
#include <unordered_map>

#include "formats/bmp/BmpLayout.h"
#include "formats/io/RecordFields.h"

namespace vn {
namespace {

using Palette = std::vector<uint32_t>;  // 0x00RRGGBB

// Packs a pixel as 0x00RRGGBB, the palette's format, so a palette entry and a lookup key are the
// same value.
uint32_t Key(const uint8_t* p) { return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]; }

// The picture's own colours when there are few enough, in order of first
// appearance; else the colour cube.
Palette MakePalette(const Picture& pic, std::unordered_map<uint32_t, uint8_t>& index) {
    Palette palette;
    // The loop stops once a 257th entry has been pushed. That dummy 0 only marks overflow, which
    // sends the function to the cube.
    for (int y = 0; y < pic.Height() && palette.size() <= 256; ++y) {
        for (int x = 0; x < pic.Width(); ++x) {
            const uint32_t k = Key(pic.At(x, y));
            if (index.count(k)) continue;
            if (palette.size() == 256) {
                palette.push_back(0);
                break;
            }
            // The index assigned here is at most 255, because the palette holds fewer than 256
            // entries at this point.
            index[k] = static_cast<uint8_t>(palette.size());
            palette.push_back(k);
        }
    }
    if (palette.size() <= 256) return palette;
    // Clearing the index means no pixel matches exactly, so every one goes through CubeIndex.
    index.clear();
    palette.clear();
    // The cube has 6 × 7 × 6 = 252 colours: red and blue step by 51, and green by 42.5 (g = 6
    // gives 255). The remaining four of the 256 reserved slots stay zero.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back((uint32_t(r * 51) << 16) | (uint32_t(g * 85 / 2) << 8) | (b * 51));
    return palette;
}

// Nearest cube colour after an ordered dither, which keeps gradients smooth.
uint8_t CubeIndex(const uint8_t* p, int x, int y) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Subtracting 8 from the Bayer value gives an offset of -8..7, a spread of just under one step
    // once scaled by step / 16.
    const int d = kBayer[y & 3][x & 3] - 8;  // -8..7
    // Adds the dither and half a step to round, then divides and clamps. For example, v = 128 with
    // step 51 and d = 0 gives (128 + 25) / 51 = 3.
    auto level = [&](int v, int step, int top) { return std::clamp((v + d * step / 16 + step / 2) / step, 0, top); };
    // Green is doubled so that step 85 gives levels 0..6; for example, 255 becomes (510 + 42) / 85
    // = 6.
    const int r = level(p[2], 51, 5), g = level(p[1] * 2, 85, 6), b = level(p[0], 51, 5);
    // Matches the cube's loop order (red outer, green in 7 levels, blue in 6), so the largest
    // index is (5 × 7 + 6) × 6 + 5 = 251.
    return static_cast<uint8_t>((r * 7 + g) * 6 + b);
}

}  // namespace

std::vector<uint8_t> BitmapFile::Encode(const Picture& pic, int bits) {
    const int w = pic.Width(), h = pic.Height();
    const size_t stride = BmpStride(static_cast<uint64_t>(w), static_cast<uint32_t>(bits));
    std::unordered_map<uint32_t, uint8_t> index;
    const Palette palette = bits == 8 ? MakePalette(pic, index) : Palette{};
    // Room for a 256-entry, 1024-byte palette is reserved only at 8 bits, even when the picture
    // has fewer colours.
    const size_t offset = kBmpHeadersSize + 4 * 256 * (bits == 8);
    std::vector<uint8_t> out(offset + stride * h);
    BmpFileHeader file;
    file.fileSize = static_cast<uint32_t>(out.size());
    file.pixelOffset = static_cast<uint32_t>(offset);
    WriteRecord(std::span(out).first(kBmpFileHeaderSize), file);
    BmpInfoHeader info;
    info.width = w;
    info.height = h;
    info.bitCount = static_cast<uint16_t>(bits);
    info.imageSize = static_cast<uint32_t>(stride * h);
    info.coloursUsed = bits == 8 ? 256 : 0;
    WriteRecord(std::span(out).subspan(kBmpFileHeaderSize, kBmpInfoHeaderSize), info);
    for (size_t i = 0; i < palette.size(); ++i) PutU32(&out[kBmpHeadersSize + 4 * i], palette[i]);
    for (int y = 0; y < h; ++y) {
        // BMP rows run bottom-up, so picture row 0 lands in the last row of the file.
        uint8_t* row = &out[offset + stride * (h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = pic.At(x, y);
            switch (bits) {
                case 8: {
                    const auto it = index.find(Key(p));
                    row[x] = it != index.end() ? it->second : CubeIndex(p, x, y);
                    break;
                }
                case 16:
                    // Keeps the top 5, 6 and 5 bits of red, green and blue; white packs to 0xFFFF.
                    PutU16(row + 2 * x, static_cast<uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3)));
                    break;
                case 24:
                    row[3 * x] = p[0];
                    row[3 * x + 1] = p[1];
                    row[3 * x + 2] = p[2];
                    break;
                // Covers 32 bits, and any other value, by copying B, G, R and A unchanged.
                default:
                    for (int k = 0; k < 4; ++k) row[4 * x + k] = p[k];
            }
        }
    }
    return out;
}

// Emits one alpha byte per pixel, bottom row first, with no header and no row padding.
std::vector<uint8_t> BitmapFile::EncodeMask(const Picture& pic) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(pic.Width()) * pic.Height());
    for (int y = pic.Height() - 1; y >= 0; --y)
        for (int x = 0; x < pic.Width(); ++x) out.push_back(pic.At(x, y)[3]);
    return out;
}

}  // namespace vn
