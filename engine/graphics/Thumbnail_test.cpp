#include "engine/graphics/Thumbnail.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

void Fill(Screen& s, int x0, int y0, int x1, int y1, uint8_t b, uint8_t g, uint8_t r) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = s.backBuffer.data() + (static_cast<size_t>(y) * s.logicalWidth + x) * 3;
            p[0] = b, p[1] = g, p[2] = r;
        }
}

TEST(Thumbnail, SizeFollowsTheScreen) {
    Screen small, large;
    small.Init(320, 240);
    large.Init(640, 480);
    EXPECT_EQ(MakeThumbnail(small).width, 80);
    EXPECT_EQ(MakeThumbnail(small).height, 64);
    EXPECT_EQ(MakeThumbnail(large).width, 160);
    EXPECT_EQ(MakeThumbnail(large).height, 128);
}

TEST(Thumbnail, EachPixelAveragesItsBlock) {
    Screen s;
    s.Init(320, 240);
    // Blocks are 4 x 3.75 pixels: thumbnail row 0 covers screen rows 0-2,
    // row 1 rows 3-6 (3.75 to 7.5 cut to whole rows).
    Fill(s, 0, 0, 320, 240, 0, 0, 0);
    Fill(s, 0, 0, 2, 3, 0, 0, 248);    // half of block (0, 0) red
    Fill(s, 4, 3, 8, 7, 248, 252, 0);  // block (1, 1) cyan, whole
    Fill(s, 8, 6, 12, 7, 0, 252, 0);   // one of block (2, 1)'s four rows green
    const SlotPicture t = MakeThumbnail(s);
    EXPECT_EQ(t.pixels[0], Screen::To565(0, 0, 124));
    EXPECT_EQ(t.pixels[80 + 1], Screen::To565(248, 252, 0));
    EXPECT_EQ(t.pixels[80 + 2], Screen::To565(0, 63, 0));
    EXPECT_EQ(t.pixels[2], 0);
}

TEST(Thumbnail, ABlockWithoutScreenPixelsIsZero) {
    Screen s;
    s.Init(4, 4);
    Fill(s, 0, 0, 4, 4, 255, 255, 255);
    const SlotPicture t = ScaleDown(s, 8, 8);  // each 0.5-pixel block: every other one is empty
    EXPECT_EQ(t.pixels[0], 0);
    EXPECT_EQ(t.pixels[1], 0);
    EXPECT_EQ(t.pixels[8 + 1], 0xFFFF);
}

}  // namespace
}  // namespace vn
