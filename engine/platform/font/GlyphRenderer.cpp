/*
 * Draws one character into a black 24-bit cell with fontconfig and FreeType. ResolveFace maps a
 * face name to a font file and falls back to a Japanese monospaced match when fontconfig's answer
 * is not of the asked family. Open keeps one loaded face and pixel size in Library and reloads
 * only what changed. Draw clears the cell, calls Open, loads a monochrome glyph, emboldening its
 * outline for bold weights, and copies its set bits as white pixels against the ascent baseline.
 * Families lists the scalable TrueType and CFF families.
 */
#include "engine/platform/font/GlyphRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <strings.h>
#include <algorithm>
#include <cstring>

namespace vn {
namespace {

// The handheld's default face and what stands in for it here.
constexpr const char* kDefaultFace =
    "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";  // ＭＳ ゴシック
// Parsed with FcNameParse, so it uses fontconfig's name syntax.
constexpr const char* kFallbackPattern = "monospace:lang=ja";

// Returns the matched file path, or empty when nothing matched; the substitutions must run before
// FcFontMatch to fill in defaults.
std::string Match(FcPattern* pattern, std::string* family) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (found != nullptr) {
        FcChar8* value = nullptr;
        // The strings point into found, so they are copied before FcPatternDestroy frees it.
        if (FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch) file = reinterpret_cast<char*>(value);
        if (family != nullptr && FcPatternGetString(found, FC_FAMILY, 0, &value) == FcResultMatch) {
            *family = reinterpret_cast<char*>(value);
        }
        FcPatternDestroy(found);
    }
    return file;
}

// Decodes only the first UTF-8 sequence and does no validation: bytes past the end read as 0, and
// any lead byte that is neither a two- nor a three-byte form is decoded as four bytes. Example: C3
// A9 gives (0x03 << 6) | 0x29 = 0xE9; an empty view gives 0.
char32_t FirstCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(i < s.size() ? s[i] : 0); };
    const unsigned c = b(0);
    if (c < 0x80) return c;
    if ((c >> 5) == 6) return ((c & 0x1F) << 6) | (b(1) & 0x3F);
    if ((c >> 4) == 14) return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

}  // namespace

// Requests only the family and format of scalable fonts; names are kept in first-seen order.
std::vector<std::string> GlyphRenderer::Families() {
    std::vector<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* format = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        const std::string kind = reinterpret_cast<char*>(format);
        // CFF is fontconfig's format name for OpenType fonts with CFF outlines; other formats are
        // skipped.
        if (kind != "TrueType" && kind != "CFF") continue;
        const std::string name = reinterpret_cast<char*>(family);
        // Linear search keeps each family once even when it has several styles or files.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

// Owns the FreeType handles together with the cache key of the loaded face and size.
struct GlyphRenderer::Library {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    std::string faceName;
    int pixelHeight = 0;
    // The face is freed before the library because a face belongs to the library that made it.
    ~Library() {
        if (face != nullptr) FT_Done_Face(face);
        if (ft != nullptr) FT_Done_FreeType(ft);
    }
};

// A failed init leaves ft null, and every Open then returns false.
GlyphRenderer::GlyphRenderer() : lib_(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&lib_->ft) != 0) lib_->ft = nullptr;
}

GlyphRenderer::~GlyphRenderer() = default;

std::string GlyphRenderer::ResolveFace(const std::string& face) {
    // An empty name and the default face name skip the family lookup and go straight to the
    // fallback.
    if (!face.empty() && face != kDefaultFace) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        std::string family;
        std::string file = Match(pattern, &family);
        FcPatternDestroy(pattern);
        // fontconfig always answers; only a face of that family counts.
        if (!file.empty() && strcasecmp(family.c_str(), face.c_str()) == 0) return file;
    }
    // When parsing fails the result is an empty path, which Open treats as no font.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFallbackPattern));
    std::string file = pattern != nullptr ? Match(pattern, nullptr) : std::string();
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return file;
}

// Three cases: same face and size reuses everything, a new face reloads the file, and the same
// face at a new size only resizes.
bool GlyphRenderer::Open(const std::string& face, int pixelHeight) {
    if (lib_->ft == nullptr) return false;
    if (lib_->face != nullptr && lib_->faceName == face && lib_->pixelHeight == pixelHeight) return true;
    if (lib_->face == nullptr || lib_->faceName != face) {
        if (lib_->face != nullptr) FT_Done_Face(lib_->face);
        lib_->face = nullptr;
        const std::string file = ResolveFace(face);
        // On any failure the face stays null, so the next call retries the load instead of using a
        // half-open face.
        if (file.empty() || FT_New_Face(lib_->ft, file.c_str(), 0, &lib_->face) != 0) {
            lib_->face = nullptr;
            return false;
        }
        lib_->faceName = face;
        // Reset so that if the size call below fails, the next call with the same arguments does
        // not take the cached path.
        lib_->pixelHeight = 0;
    }
    // A width of 0 makes FreeType use the height for both.
    if (FT_Set_Pixel_Sizes(lib_->face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return false;
    lib_->pixelHeight = pixelHeight;
    return true;
}

// cell must hold cellWidth * cellHeight * 3 bytes; it is cleared first, so every return leaves at
// least a black cell.
bool GlyphRenderer::Draw(const std::string& face, int pixelHeight, std::string_view utf8Char, uint8_t* cell,
                         int cellWidth, int cellHeight, int weight) {
    std::memset(cell, 0, static_cast<size_t>(cellWidth) * cellHeight * 3);
    // A height of zero or less fails like a font that cannot be opened.
    if (pixelHeight <= 0 || !Open(face, pixelHeight)) return false;
    FT_Face f = lib_->face;
    // Faces already flagged bold are drawn as they are even for a bold weight.
    const bool embolden = weight >= kBoldWeight && (f->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    if (embolden) {
        // The outline is widened before rendering; embedded bitmaps cannot be.
        if (FT_Load_Char(f, FirstCodePoint(utf8Char), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return true;
        // Only outline glyphs are widened; any other format is rendered unchanged.
        if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(f->glyph);
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) != 0) return true;
    } else if (FT_Load_Char(f, FirstCodePoint(utf8Char), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) !=
               0) {
        return true;  // a character the face lacks draws as blank
    }
    const FT_Bitmap& bm = f->glyph->bitmap;
    // The baseline sits at the face's ascent within the cell, as the
    // platform's text output places it.
    const int ascent = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
    // bitmap_top is the height of the bitmap's first row above the baseline, so this is that row's
    // y within the cell.
    const int top = ascent - f->glyph->bitmap_top;
    const int left = f->glyph->bitmap_left;
    for (unsigned row = 0; row < bm.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= cellHeight) continue;
        const unsigned char* bits = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
            const int x = left + static_cast<int>(col);
            // A mono bitmap packs 8 pixels per byte, leftmost in the top bit: column 10 is byte 1,
            // mask 0x80 >> 2 = 0x20. Pixels outside the cell are dropped.
            if (x < 0 || x >= cellWidth || !(bits[col >> 3] & (0x80 >> (col & 7)))) continue;
            // All three bytes of a set pixel become 0xFF, so the cell stays pure black and white.
            std::memset(cell + (static_cast<size_t>(y) * cellWidth + x) * 3, 0xFF, 3);
        }
    }
    return true;
}

}  // namespace vn
