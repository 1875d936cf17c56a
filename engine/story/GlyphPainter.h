#pragma once
// One character of the message text as coverage bytes and its drawing:
// font characters are drawn by the platform s times larger in the work
// bitmap and averaged over s × s blocks; the six marks the font never
// draws come from the cells of "Mark.rbp". Drawing blends the colour into
// the 24-bit back buffer (with an optional shadow) or writes colour and
// coverage into a 32-bit surface.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/graphics/Blit.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Surface.h"
#include "engine/platform/interface/Platform.h"

namespace vn {

// A character's coverage, row by row, 0 (none) to 255 (full).
struct GlyphCoverage {
    int width = 0;
    int height = 0;
    bool mark = false;  // from Mark.rbp: drawn one pixel to the right
    std::vector<uint8_t> bytes;
    uint8_t At(int x, int y) const { return bytes[static_cast<size_t>(y) * width + x]; }
};

class GlyphPainter {
public:
    static constexpr int kMarks = 6;
    // "￥", "＄", "＃", "＊", "；", "’": cells 0 to 5 of Mark.rbp.
    static constexpr std::array<uint16_t, kMarks> kMarkCodes = {0x818F, 0x8190, 0x8194, 0x8196, 0x8147, 0x8166};

    GlyphPainter(Platform& platform, const ScreenScale& scale);

    // The face (Shift-JIS; empty for the default) and the weight the
    // platform draws with.
    void SetFont(std::string face, int weight);
    // The weight for a screen width: 0, 200, 400, 600, 900 by 4 × width / 640.
    static int WeightFor(int screenWidth);
    // The mark cells from the undecoded bytes of Mark.rbp: a type 31
    // picture's alpha plane, otherwise the third byte of every three. Pixels
    // the bytes or the picture do not cover read as 0; false when no header.
    bool LoadMarks(std::span<const uint8_t> rbp);
    bool MarksLoaded() const { return marksLoaded_; }
    int MarkWidth() const { return markWidth_; }
    int MarkHeight() const { return markHeight_; }

    // The mark cell of a character (1 or 2 Shift-JIS bytes), -1 for none.
    static int MarkIndex(std::string_view character);

    // The coverage of a character at size n (logical pixels), supersampled
    // s × s; a mark's own cell for the six marks. A font character is asked
    // of the platform once: its coverage is kept for the same face, weight,
    // size and supersampling (up to kKeptBytes, then the kept ones start over).
    const GlyphCoverage& Render(std::string_view character, int n, int s);
    static constexpr size_t kKeptBytes = 512 * 1024;

    // Blends the last rendered coverage into the back buffer at (x, y),
    // clipped to clip; colour is 0x00BBGGRR. The shadow goes first, one
    // pixel right and one down (a mark: two right, one down).
    void Blend(const PixelBuffer& buffer, const Rect& clip, int x, int y, uint32_t colour, bool shadow) const;
    // Writes the last rendered coverage as alpha with the colour into a
    // surface; pixels without coverage are left alone.
    void Write(Surface& surface, int x, int y, uint32_t colour) const;

private:
    Platform& platform_;
    ScreenScale scale_;
    std::string face_;
    int weight_ = Platform::kNormalWeight;
    int workSize_;
    std::vector<uint8_t> work_;  // 24-bit, workSize_ × workSize_
    int markWidth_, markHeight_;
    bool marksLoaded_ = false;
    std::vector<uint8_t> marks_;  // kMarks cells side by side, markWidth_ × markHeight_ each
    GlyphCoverage coverage_;
    std::unordered_map<std::string, std::vector<uint8_t>> kept_;
    size_t keptBytes_ = 0;
};

}  // namespace vn
