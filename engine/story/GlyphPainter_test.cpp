// The glyph machinery: mark cells read from undecoded RBP bytes (bounded),
// the weight table, supersampled coverage, and the blending and shadow
// rules on worked values.
#include "engine/story/GlyphPainter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/headless/HeadlessPlatform.h"

namespace vn {
namespace {

// An RBP file: header, then `colour` bytes of colour stream (type 31) and
// the payload.
std::vector<uint8_t> Rbp(uint32_t type, uint32_t width, uint32_t height, uint32_t colourSize,
                         const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(36, 0);
    std::memcpy(f.data(), "RBP7", 4);
    const uint32_t fields[] = {type, width, height, 36};
    std::memcpy(&f[4], fields, sizeof fields);
    std::memcpy(&f[28], &colourSize, 4);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// Glyph pixels lit where (x + y) is even, so every s × s block's share is known.
class CheckerPlatform : public HeadlessPlatform {
public:
    CheckerPlatform() : HeadlessPlatform(Sigmarion3Profile(), "\\nowhere\\", {}) {}
    bool DrawGlyph(std::string_view, int pixelHeight, std::string_view, uint8_t* cell, int cellWidth, int,
                   int weight) override {
        heights.push_back(pixelHeight);
        weights.push_back(weight);
        for (int y = 0; y < pixelHeight; ++y)
            for (int x = 0; x < pixelHeight; ++x) std::fill_n(cell + (y * cellWidth + x) * 3, 3, (x + y) % 2 ? 0 : 255);
        return true;
    }
    std::vector<int> heights, weights;
};

TEST(GlyphPainter, MarksComeFromTheAlphaPlaneOfType31) {
    CheckerPlatform platform;
    GlyphPainter p(platform, {320, 240});
    ASSERT_EQ(p.MarkWidth(), 9);
    ASSERT_EQ(p.MarkHeight(), 11);
    const uint32_t w = 63, h = 11;          // seven cells of 9
    std::vector<uint8_t> payload(5, 0xEE);  // the colour stream
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) payload.push_back(static_cast<uint8_t>(x + 10 * y));
    ASSERT_TRUE(p.LoadMarks(Rbp(31, w, h, 5, payload)));
    // "；" is cell 4: columns 36-44.
    const GlyphCoverage& c = p.Render("\x81\x47", 11, 4);
    EXPECT_TRUE(c.mark);
    EXPECT_EQ(c.width, 9);
    EXPECT_EQ(c.At(0, 0), 36);
    EXPECT_EQ(c.At(8, 10), 44 + 100);
    EXPECT_TRUE(platform.heights.empty());  // never the font
}

TEST(GlyphPainter, MarksOfOtherTypesTakeEveryThirdByte) {
    CheckerPlatform platform;
    GlyphPainter p(platform, {640, 480});
    ASSERT_EQ(p.MarkWidth(), 18);
    ASSERT_EQ(p.MarkHeight(), 22);
    const uint32_t w = 126, h = 22;
    std::vector<uint8_t> payload;
    for (uint32_t i = 0; i < w * h; ++i) payload.insert(payload.end(), {0x12, 0x34, static_cast<uint8_t>(i % 251)});
    ASSERT_TRUE(p.LoadMarks(Rbp(1, w, h, 0, payload)));
    const GlyphCoverage& c = p.Render("\x81\x8f", 22, 1);  // ￥, cell 0
    EXPECT_EQ(c.At(3, 2), (2 * w + 3) % 251);
}

TEST(GlyphPainter, MarkReadsAreBoundedByTheBytesAndThePicture) {
    CheckerPlatform platform;
    GlyphPainter p(platform, {320, 240});
    // A picture smaller than the cells, whose data stops early, and one
    // whose header claims far more than there is.
    std::vector<uint8_t> payload(3 * 20 * 4, 200);
    ASSERT_TRUE(p.LoadMarks(Rbp(13, 20, 11, 0, payload)));
    const GlyphCoverage& c = p.Render("\x81\x8f", 11, 1);
    EXPECT_EQ(c.At(0, 0), 200);
    EXPECT_EQ(c.At(0, 5), 0);                              // row 4 on: no bytes
    EXPECT_EQ(p.Render("\x81\x90", 11, 1).At(8, 0), 200);  // columns 9-17 of row 0
    EXPECT_EQ(p.Render("\x81\x94", 11, 1).At(5, 0), 0);    // column 23: beyond the picture
    ASSERT_TRUE(p.LoadMarks(Rbp(31, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFF0, {1, 2, 3})));
    EXPECT_EQ(p.Render("\x81\x8f", 11, 1).At(0, 0), 0);
    EXPECT_FALSE(p.LoadMarks(std::vector<uint8_t>(10, 0)));
}

TEST(GlyphPainter, WeightTable) {
    for (const auto& [width, weight] : {std::pair{320, 400}, {640, 900}, {160, 200}, {100, 0}, {2000, 900}}) {
        EXPECT_EQ(GlyphPainter::WeightFor(width), weight) << width;
    }
}

TEST(GlyphPainter, FontCoverageIsTheMeanOfEachBlock) {
    CheckerPlatform platform;
    GlyphPainter p(platform, {320, 240});
    p.SetFont("", 400);
    for (int s = 1; s <= 4; ++s) {
        const GlyphCoverage& c = p.Render("A", 11, s);
        ASSERT_EQ(c.width, 11);
        EXPECT_EQ(platform.heights.back(), 11 * s);
        EXPECT_EQ(platform.weights.back(), 400);
        // s × s blocks of a checker: even s half lit; s = 1 and 3 start lit.
        const int expected = s == 1 ? 255 : s == 3 ? 255 * 5 / 9 : 255 / 2;
        EXPECT_EQ(c.At(0, 0), expected) << s;
    }
    // Too large for the work bitmap (128 pixels here): fewer samples.
    p.Render("A", 40, 4);
    EXPECT_EQ(platform.heights.back(), 120);
}

// Glyphs whose pixels depend on the character, face and weight, and a
// count of what was asked.
class PatternPlatform : public HeadlessPlatform {
public:
    PatternPlatform() : HeadlessPlatform(PocketPcProfile(), "\\nowhere\\", {}) {}
    bool DrawGlyph(std::string_view face, int pixelHeight, std::string_view character, uint8_t* cell, int cellWidth,
                   int, int weight) override {
        ++asked;
        const int k = static_cast<uint8_t>(character[0]) + static_cast<int>(face.size()) + weight / 100;
        for (int y = 0; y < pixelHeight; ++y)
            for (int x = 0; x < pixelHeight; ++x)
                std::fill_n(cell + (y * cellWidth + x) * 3, 3, (x * k + y) % 3 ? 0 : 255);
        return true;
    }
    int asked = 0;
};

TEST(GlyphPainter, AFontCharacterIsAskedOfThePlatformOnce) {
    // (face, weight, character, size, supersampling): each new one is asked for.
    struct Case {
        const char* face;
        int weight;
        const char* character;
        int n, s;
        bool asks;
    } const cases[] = {
        {"", 400, "A", 20, 2, true},        {"", 400, "A", 20, 2, false},        {"", 400, "B", 20, 2, true},
        {"", 400, "A", 21, 2, true},        {"", 400, "A", 20, 3, true},         {"", 900, "A", 20, 2, true},
        {"Mono", 900, "A", 20, 2, true},    {"", 400, "A", 20, 2, false},        {"Mono", 900, "B", 20, 2, true},
        {"", 400, "\x82\xa0", 20, 2, true}, {"", 400, "\x82\xa0", 20, 2, false},
    };
    PatternPlatform platform;
    GlyphPainter p(platform, {640, 480});
    for (const Case& c : cases) {
        p.SetFont(c.face, c.weight);
        const int before = platform.asked;
        const std::vector<uint8_t> got = p.Render(c.character, c.n, c.s).bytes;
        EXPECT_EQ(platform.asked - before, c.asks ? 1 : 0) << c.face << " " << c.weight << " " << c.character;
        // The same as a painter that never drew anything before.
        PatternPlatform fresh;
        GlyphPainter q(fresh, {640, 480});
        q.SetFont(c.face, c.weight);
        EXPECT_EQ(got, q.Render(c.character, c.n, c.s).bytes) << c.face << " " << c.weight << " " << c.character;
    }
}

TEST(GlyphPainter, KeptCoverageStartsOverWhenFull) {
    PatternPlatform platform;
    GlyphPainter p(platform, {640, 480});
    // 64 × 64 bytes a character: the kept ones fill up after 128.
    constexpr int kFull = static_cast<int>(GlyphPainter::kKeptBytes / (64 * 64));
    for (int i = 0; i <= kFull; ++i)
        p.Render(std::string(1, static_cast<char>(i % 96 + 32)) + std::to_string(i), 64, 1);
    const int asked = platform.asked;
    p.Render(std::string(1, static_cast<char>(kFull % 96 + 32)) + std::to_string(kFull), 64, 1);
    EXPECT_EQ(platform.asked, asked);  // the newest is kept
    p.Render(" 0", 64, 1);
    EXPECT_EQ(platform.asked, asked + 1);  // the oldest went
}

TEST(GlyphPainter, BlendAndShadowRules) {
    CheckerPlatform platform;
    GlyphPainter p(platform, {320, 240});
    std::vector<uint8_t> payload(5);
    for (uint32_t y = 0; y < 11; ++y)
        for (uint32_t x = 0; x < 63; ++x) payload.push_back(x == 0 ? (y == 0 ? 255 : 128) : 0);
    ASSERT_TRUE(p.LoadMarks(Rbp(31, 63, 11, 5, payload)));
    p.Render("\x81\x8f", 11, 1);  // coverage 255 at (0, 0), 128 below it
    std::vector<uint8_t> pixels(8 * 8 * 3, 100);
    const PixelBuffer buffer{pixels.data(), 8, 8};
    const uint32_t colour = 0x00C8'1E0A;  // blue 200, green 30, red 10
    p.Blend(buffer, {0, 0, 8, 8}, 0, 0, colour, true);
    auto px = [&](int x, int y) {
        const uint8_t* d = &pixels[(y * 8 + x) * 3];
        return std::vector<int>{d[0], d[1], d[2]};
    };
    // The mark sits one pixel right; its shadow two right and one down.
    EXPECT_EQ(px(1, 0), (std::vector<int>{200, 30, 10}));
    EXPECT_EQ(px(1, 1), (std::vector<int>{50 + 100, 50 + 15, 50 + 5}));
    EXPECT_EQ(px(2, 1), (std::vector<int>{0, 0, 0}));  // under full coverage the shadow is black
    EXPECT_EQ(px(2, 2), (std::vector<int>{50, 50, 50}));
    EXPECT_EQ(px(0, 0), (std::vector<int>{100, 100, 100}));
    // Clipped: nothing outside the rectangle.
    std::fill(pixels.begin(), pixels.end(), 100);
    p.Blend(buffer, {0, 1, 8, 8}, 0, 0, colour, false);
    EXPECT_EQ(px(1, 0), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(px(1, 1), (std::vector<int>{150, 65, 55}));
}

TEST(GlyphPainter, WriteSetsColourAndCoverageAsAlpha) {
    CheckerPlatform platform;
    GlyphPainter p(platform, {320, 240});
    Surface s;
    ASSERT_TRUE(s.Allocate(16, 16, 320, 240));
    // As a loaded opaque picture would be marked: the write takes both marks away.
    s.opaque = true;
    s.decodedAs = "kept";
    p.Render("A", 4, 1);
    p.Write(s, 2, 3, 0x00112233);
    EXPECT_FALSE(s.opaque);
    EXPECT_TRUE(s.decodedAs.empty());
    const uint8_t* lit = &s.pixels[(3 * 16 + 2) * 4];
    EXPECT_EQ((std::vector<int>{lit[0], lit[1], lit[2], lit[3]}), (std::vector<int>{0x11, 0x22, 0x33, 255}));
    const uint8_t* dark = &s.pixels[(3 * 16 + 3) * 4];
    EXPECT_EQ(dark[3], 0);
}

}  // namespace
}  // namespace vn
