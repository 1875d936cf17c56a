// Movie drawing against a slow reference written from the rules, on a
// plain row-major screen.
#include "engine/sound/MovieDraw.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vn {
namespace {

struct PlainScreen {
    // Filled with 0xAA, so untouched pixels read 0xAAAA.
    PlainScreen(int w, int h) : width(w), height(h), bytes(size_t(w) * h * 2, 0xAA) {}
    // (x, y) at 2 * (y * width + x): xPitch a row, yPitch one pixel back.
    MovieTarget Target() { return {bytes.data() + (width - 1) * 2, width * 2, -2, width, height}; }
    uint16_t At(int x, int y) const {
        const size_t i = (size_t(y) * width + x) * 2;
        // Low byte first, matching how Draw and Put write.
        return static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
    }
    int width, height;
    std::vector<uint8_t> bytes;
};

TEST(MovieDrawTest, MeansOfFiveSixFivePixels) {
    // White's fields 31, 63 and 31 halve to 15, 31 and 15, which is 0x7BEF.
    EXPECT_EQ(Mean2(0xFFFF, 0x0000), 0x7BEF);
    EXPECT_EQ(Mean2(0xF800, 0x0000), 0x7800);  // red 31 and 0: 15
    EXPECT_EQ(Mean2(0x0821, 0x0821), 0x0821);  // the low bits both have are kept
    // The mask drops each field's low bits before the sum, so two whites and two blacks give 14,
    // 30 and 14 (0x73CE), not the rounded 15, 31 and 15.
    EXPECT_EQ(Mean4(0xFFFF, 0xFFFF, 0x0000, 0x0000), 0x73CE);
    // Equal inputs come back unchanged, because the shared low bits are restored.
    for (const uint16_t p : {0x0000, 0x1234, 0xFFFF, 0x0821, 0xF81F}) {
        EXPECT_EQ(Mean2(p, p), p);
        EXPECT_EQ(Mean4(p, p, p, p), p);
    }
}

// The doubled picture pixel by pixel, as the rules say it.
uint16_t Reference(const std::vector<uint16_t>& f, int w, int h, int dx, int dy, bool interpolate) {
    const int x = dx / 2, y = dy / 2;
    // Out-of-range neighbours are clamped to the last row and column, matching DoubleRow's
    // repeated edge.
    const auto at = [&](int px, int py) { return f[size_t(std::min(py, h - 1)) * w + std::min(px, w - 1)]; };
    if (!interpolate) return at(x, y);
    const uint16_t p = at(x, y), r = at(x + 1, y), b = at(x, y + 1), br = at(x + 1, y + 1);
    // The four positions inside a 2 x 2 block: the source pixel itself, then a mean along the row,
    // down the column, and across all four.
    if (dx % 2 == 0 && dy % 2 == 0) return p;
    if (dy % 2 == 0) return Mean2(p, r);
    if (dx % 2 == 0) return Mean2(p, b);
    return Mean4(p, r, b, br);
}

TEST(MovieDrawTest, FramesAreCentredOneToOneOrDoubledAndClipped) {
    struct Case {
        int screenW, screenH, frameW, frameH;
        bool interpolate;
    };
    // Exact fit, smaller, doubled, odd-sized, and larger frames. For example, 400 x 300 on 320 x
    // 240 starts at -40, -30 and is clipped to the whole screen.
    const Case cases[] = {
        {320, 240, 320, 240, false}, {320, 240, 100, 60, false}, {640, 480, 320, 240, true},
        {640, 480, 320, 240, false}, {640, 480, 101, 37, true},  {320, 240, 400, 300, false},
        {640, 480, 400, 300, true},
    };
    // A fixed seed keeps the frames the same on every run.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        std::vector<uint16_t> frame(size_t(c.frameW) * c.frameH);
        for (uint16_t& p : frame) p = static_cast<uint16_t>(random());
        PlainScreen screen(c.screenW, c.screenH);
        MovieDraw draw;
        const Rect r = draw.Draw(screen.Target(), frame.data(), c.frameW, c.frameW, c.frameH, c.interpolate);
        const int scale = c.screenW >= 640 ? 2 : 1;
        // The expected rectangle is worked out again from the centring rule.
        const int left = c.screenW / 2 - c.frameW * scale / 2, top = c.screenH / 2 - c.frameH * scale / 2;
        EXPECT_EQ(r, (Rect{std::max(left, 0), std::max(top, 0), std::min(left + c.frameW * scale, c.screenW),
                           std::min(top + c.frameH * scale, c.screenH)}));
        int wrong = 0;
        for (int y = 0; y < c.screenH; ++y) {
            for (int x = 0; x < c.screenW; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                // Outside the rectangle the fill must survive. At scale 1 each pixel is the frame
                // pixel itself.
                const uint16_t expected = !inside ? 0xAAAA
                                          : scale == 1
                                              ? frame[size_t(y - top) * c.frameW + (x - left)]
                                              : Reference(frame, c.frameW, c.frameH, x - left, y - top, c.interpolate);
                wrong += screen.At(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << c.screenW << " " << c.frameW << "x" << c.frameH << " " << c.interpolate;
    }
}

TEST(MovieDrawTest, ClearMakesTheWholeScreenBlack) {
    PlainScreen screen(320, 240);
    MovieDraw::Clear(screen.Target());
    // Every byte, both halves of each pixel, must be zero.
    EXPECT_EQ(std::count(screen.bytes.begin(), screen.bytes.end(), 0), 320 * 240 * 2);
}

}  // namespace
}  // namespace vn
