/*
 * Turns one character of message text into coverage bytes and draws them. Render fills coverage_,
 * which Blend and Write then draw, so a character must be rendered before it is drawn. The six
 * marks are copied from marks_, which LoadMarks fills from the bytes of Mark.rbp; any other
 * character is drawn by the platform s times larger into work_, averaged over s × s blocks, and
 * kept in kept_ under its face, weight, size, supersampling and bytes.
 */
#include "engine/story/GlyphPainter.h"

#include <algorithm>

#include "formats/rbp/RbpDecoder.h"
#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// "ＭＳ ゴシック", the face when none is configured.
constexpr std::string_view kDefaultFace = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
// Indexed by WeightFor.
constexpr int kWeights[] = {0, 200, 400, 600, 900};

// Mark cells: 18 × 22 on the 640 × 480 screen, 9 × 11 otherwise.
int MarkCellWidth(const ScreenScale& s) { return s.width == 640 ? 18 : 9; }
int MarkCellHeight(const ScreenScale& s) { return s.height == 480 ? 22 : 11; }

// With colour 0x00BBGGRR, shift 16 gives blue and shift 0 red.
uint8_t Byte(uint32_t colour, int shift) { return static_cast<uint8_t>((colour >> shift) & 0xFF); }

}  // namespace

// workSize_ is 64 pixels per 640 of screen width, times 4: a 320-wide screen gives 128. work_
// holds 3 bytes a pixel.
GlyphPainter::GlyphPainter(Platform& platform, const ScreenScale& scale)
    : platform_(platform),
      scale_(scale),
      face_(kDefaultFace),
      workSize_((scale.width * 64 / 640) * 4),
      work_(static_cast<size_t>(workSize_) * workSize_ * 3),
      markWidth_(MarkCellWidth(scale)),
      markHeight_(MarkCellHeight(scale)),
      marks_(static_cast<size_t>(kMarks) * markWidth_ * markHeight_) {}

void GlyphPainter::SetFont(std::string face, int weight) {
    face_ = face.empty() ? std::string(kDefaultFace) : std::move(face);
    weight_ = weight;
}

// 320 gives index 2 and weight 400; 2000 gives 12, clamped to 4 and 900; 100 gives 0.
int GlyphPainter::WeightFor(int screenWidth) {
    const int index = std::clamp(4 * screenWidth / 640, 0, 4);
    return kWeights[index];
}

bool GlyphPainter::LoadMarks(std::span<const uint8_t> rbp) {
    // Cleared first, so a failed or partial load leaves blank cells and MarksLoaded false.
    std::fill(marks_.begin(), marks_.end(), 0);
    marksLoaded_ = false;
    const std::optional<RbpHeader> header = ReadRbpHeader(rbp);
    if (!header) return false;
    // Every offset is computed in 64 bits and checked against the bytes.
    const uint64_t width = header->width, height = header->height;
    const bool plane = header->type == kRbpTypeJbpAlpha;
    // A type 31 picture's alpha plane comes after its colour stream of colourSize bytes.
    const uint64_t base = uint64_t{header->dataOffset} + (plane ? uint64_t{header->colourSize} : 0);
    const int rowBytes = kMarks * markWidth_;
    for (int y = 0; y < markHeight_; ++y) {
        for (int x = 0; x < rowBytes; ++x) {
            // Pixels outside the picture stay 0.
            if (static_cast<uint64_t>(x) >= width || static_cast<uint64_t>(y) >= height) continue;
            const uint64_t pixel = uint64_t(y) * width + uint64_t(x);
            // Three-byte pixels give their third byte.
            const uint64_t at = plane ? base + pixel : base + pixel * 3 + 2;
            if (at >= rbp.size()) continue;
            const int cell = x / markWidth_, cx = x % markWidth_;
            // Moves the side-by-side strip into one block per cell: with cells 9 wide, x 40 is
            // cell 4, column 4.
            marks_[(static_cast<size_t>(cell) * markHeight_ + y) * markWidth_ + cx] = rbp[at];
        }
    }
    marksLoaded_ = true;
    return true;
}

int GlyphPainter::MarkIndex(std::string_view character) {
    // A one-byte character is never a mark.
    if (character.size() != 2) return -1;
    const uint16_t code =
        static_cast<uint16_t>(static_cast<uint8_t>(character[0]) << 8 | static_cast<uint8_t>(character[1]));
    for (int i = 0; i < kMarks; ++i) {
        if (kMarkCodes[i] == code) return i;
    }
    return -1;
}

const GlyphCoverage& GlyphPainter::Render(std::string_view character, int n, int s) {
    GlyphCoverage& c = coverage_;
    const int mark = MarkIndex(character);
    if (mark >= 0) {
        // Without Mark.rbp a mark stays blank: the font never draws it.
        c.width = markWidth_, c.height = markHeight_, c.mark = true;
        const auto cell = marks_.begin() + static_cast<ptrdiff_t>(mark) * markWidth_ * markHeight_;
        c.bytes.assign(cell, cell + static_cast<ptrdiff_t>(markWidth_) * markHeight_);
        return c;
    }
    c.mark = false;
    n = std::clamp(n, 0, workSize_);
    // s is capped so s × n fits the work bitmap: n 40, s 4 on 128 gives s 3 and a 120-pixel
    // drawing; n 0 returns blank coverage before the platform is asked.
    s = std::clamp(s, 1, n > 0 ? workSize_ / n : 1);
    c.width = c.height = n;
    c.bytes.assign(static_cast<size_t>(n) * n, 0);
    if (n == 0) return c;
    std::string key = face_;
    // The ints' raw bytes go into the key, so each face, weight, size and supersampling gets a
    // separate entry.
    for (int v : {weight_, n, s}) key.append(reinterpret_cast<const char*>(&v), sizeof v);
    key += character;
    if (const auto it = kept_.find(key); it != kept_.end()) {
        c.bytes = it->second;
        return c;
    }
    // The glyph is drawn in a cell just its size (the platform clears the
    // whole cell), laid out in the work bitmap with rows big pixels long.
    const int big = s * n;
    platform_.DrawGlyph(face_, big, character, work_.data(), big, big, weight_);
    const int blocks = s * s;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            int sum = 0;
            for (int dy = 0; dy < s; ++dy) {
                // Rows are big pixels apart, 3 bytes a pixel, and only the first byte of each
                // pixel is summed.
                const uint8_t* row = &work_[(static_cast<size_t>(s * j + dy) * big + s * i) * 3];
                for (int dx = 0; dx < s; ++dx) sum += row[dx * 3];
            }
            // The block's mean: a checker at s 3 has 5 of 9 lit, giving 255 × 5 / 9 = 141.
            c.bytes[static_cast<size_t>(j) * n + i] = static_cast<uint8_t>(sum / blocks);
        }
    }
    // When this entry would overflow the budget, every kept entry is dropped, not just the oldest.
    if (keptBytes_ + c.bytes.size() > kKeptBytes) {
        kept_.clear();
        keptBytes_ = 0;
    }
    if (c.bytes.size() <= kKeptBytes) {
        keptBytes_ += c.bytes.size();
        kept_.emplace(std::move(key), c.bytes);
    }
    return c;
}

void GlyphPainter::Blend(const PixelBuffer& buffer, const Rect& clip, int x, int y, uint32_t colour,
                         bool shadow) const {
    const GlyphCoverage& c = coverage_;
    const Rect bounds{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, buffer.width),
                      std::min(clip.bottom, buffer.height)};
    const uint8_t ink[3] = {Byte(colour, 16), Byte(colour, 8), Byte(colour, 0)};
    // pass 0 the shadow, pass 1 the character.
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        // A mark is drawn one pixel right; the shadow pass adds one more right and one down.
        const int left = x + (c.mark ? 1 : 0) + (pass == 0 ? 1 : 0), top = y + (pass == 0 ? 1 : 0);
        for (int j = 0; j < c.height; ++j) {
            const int py = top + j;
            if (py < bounds.top || py >= bounds.bottom) continue;
            for (int i = 0; i < c.width; ++i) {
                const int px = left + i;
                const int a = c.At(i, j);
                if (px < bounds.left || px >= bounds.right || a == 0) continue;
                uint8_t* d = buffer.pixels + (static_cast<size_t>(py) * buffer.width + px) * 3;
                for (int k = 0; k < 3; ++k) {
                    // The share of the old pixel left: 100 under coverage 128 keeps 50.
                    const int kept = d[k] * (256 - a) >> 8;
                    if (pass == 0) {
                        // The shadow only darkens; under full coverage it is black.
                        d[k] = a == 255 ? 0 : static_cast<uint8_t>(kept);
                    } else {
                        // Coverage 128 over 100 with blue ink 200 gives 50 + 100 = 150; full
                        // coverage sets the ink exactly.
                        d[k] = a == 255 ? ink[k] : static_cast<uint8_t>(kept + ink[k] * a / 256);
                    }
                }
            }
        }
    }
}

void GlyphPainter::Write(Surface& surface, int x, int y, uint32_t colour) const {
    const GlyphCoverage& c = coverage_;
    if (surface.Empty()) return;
    // The surface stops being opaque and loses its decodedAs record before any pixel is written.
    surface.opaque = false;
    surface.decodedAs.clear();
    const int left = x + (c.mark ? 1 : 0);
    for (int j = 0; j < c.height; ++j) {
        const int py = y + j;
        if (py < 0 || py >= surface.height) continue;
        for (int i = 0; i < c.width; ++i) {
            const int px = left + i;
            const uint8_t a = c.At(i, j);
            if (px < 0 || px >= surface.width || a == 0) continue;
            uint8_t* d = &surface.pixels[(static_cast<size_t>(py) * surface.width + px) * 4];
            // Overwrites, not blends: bits 16–23, 8–15 and 0–7 of colour, then coverage as alpha.
            d[0] = Byte(colour, 16), d[1] = Byte(colour, 8), d[2] = Byte(colour, 0), d[3] = a;
        }
    }
}

}  // namespace vn
