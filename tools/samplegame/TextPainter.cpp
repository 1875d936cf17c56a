/*
 * Renders UTF-8 text into a Picture with FreeType. A TextPainter owns one FreeType library and one
 * face through its Impl, opened from a font path or, by OpenDefault, from a fixed path with a
 * fontconfig lookup as fallback. Measuring and drawing share one walk over the decoded code
 * points, which advances a pen by each glyph's advance and blends coverage only when a picture is
 * given, so Measure returns exactly the width Draw advances.
 */
#include "tools/samplegame/TextPainter.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace vn {

// The destructor frees the face before the library, the reverse of creation. Members left null by
// a failed Open are skipped.
struct TextPainter::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

TextPainter::TextPainter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextPainter::~TextPainter() = default;

std::unique_ptr<TextPainter> TextPainter::Open(const std::string& fontPath) {
    auto impl = std::make_unique<Impl>();
    // Returning on either failure lets the unique_ptr destroy the half-built Impl, which releases
    // whatever was created.
    if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
    if (FT_New_Face(impl->library, fontPath.c_str(), 0, &impl->face) != 0) return nullptr;
    return std::unique_ptr<TextPainter>(new TextPainter(std::move(impl)));
}

namespace {

// The file fontconfig gives for IPAGothic, or empty.
std::string FindIpaGothic() {
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    // The family name is parsed as a pattern. Substitution then fills in defaults so FcFontMatch
    // can pick a concrete font.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
    if (config && pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            // FcFontMatch returns the closest font even when the family is absent, so the match's
            // family is compared and any other family leaves the path empty.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                std::string(reinterpret_cast<const char*>(family)) == "IPAGothic")
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
    }
    if (pattern) FcPatternDestroy(pattern);
    if (config) FcConfigDestroy(config);
    return path;
}

}  // namespace

std::unique_ptr<TextPainter> TextPainter::OpenDefault() {
    // The Debian package's place first, so that a font configuration cannot
    // change the pictures; fontconfig when the font lives elsewhere.
    if (auto painter = Open("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")) return painter;
    // An empty result means no match, and no Open is tried.
    const std::string found = FindIpaGothic();
    return found.empty() ? nullptr : Open(found);
}

namespace {

// Next code point of UTF-8 text; malformed bytes give U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    // Classifies the lead byte. Below 0x80 is a single byte. From 0xC0, 0xE0 and 0xF0 up, it
    // starts a 2-, 3- or 4-byte sequence. A bare continuation byte 0x80-0xBF is malformed.
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits. For 0xE3, extra is 2 and the mask 0x3F >> 2 = 0x0F
    // leaves 3. Each continuation byte then adds six bits.
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // On a short or broken sequence, i stays on the offending byte, so that byte is read again
        // as the start of the next code point.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return c;
}

}  // namespace

int TextPainter::Walk(Picture* pic, int x, int y, int size, Rgb colour, const std::string& utf8) {
    FT_Face face = impl_->face;
    // FreeType metrics are 26.6 fixed point, so >> 6 gives whole pixels. The baseline sits one
    // ascender below y, making y the top of the line.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    int pen = x;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        // Characters the face cannot load are skipped without moving the pen.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        if (pic) {
            for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    const int cover = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    // bitmap_left and bitmap_top place the bitmap relative to the pen on the
                    // baseline, and rows run downward, so row r lands at y + ascender - bitmap_top
                    // + r. Each byte is a coverage value passed to Blend.
                    pic->Blend(pen + g->bitmap_left + static_cast<int>(col),
                               y + ascender - g->bitmap_top + static_cast<int>(row), colour, cover);
                }
            }
        }
        pen += static_cast<int>(g->advance.x >> 6);
    }
    // The result is the summed advance, not the inked extent.
    return pen - x;
}

int TextPainter::Measure(const std::string& utf8, int size) { return Walk(nullptr, 0, 0, size, {}, utf8); }

int TextPainter::Draw(Picture& pic, int x, int y, int size, Rgb colour, const std::string& utf8) {
    return Walk(&pic, x, y, size, colour, utf8);
}

int TextPainter::DrawCentred(Picture& pic, int cx, int y, int size, Rgb colour, const std::string& utf8) {
    // Measures first, then draws starting half the width left of cx; a width of 101 starts at cx -
    // 50.
    return Walk(&pic, cx - Measure(utf8, size) / 2, y, size, colour, utf8);
}

}  // namespace vn
