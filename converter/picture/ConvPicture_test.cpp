/*
 * Exercises ConvPicture on small pictures built from per-pixel fill functions. The tests cover row
 * layout and bitmap loading, box-average scaling over all pixels or only opaque ones, near-black
 * and exact-black keying with feathering, alpha taken from masks and from a colour, and blending
 * and pasting onto a base with clipping. They also cover the frame padding and alpha sharing used
 * for strips of frames. Px reads channels back in stored order, so every expectation is the raw
 * bytes.
 */
#include "converter/picture/ConvPicture.h"

#include <gtest/gtest.h>

#include <vector>

#include "converter/picture/PictureFixtures.h"

namespace vn {
namespace {

using Mode = ConvPicture::ScaleMode;
using Fill = PixelFill;

// Forwards to the fixture's MakePicture; the fill returns one int per stored channel for each (x,
// y).
ConvPicture Make(int w, int h, int bits, const Fill& fill) { return MakePicture(w, h, bits, fill); }

// Collects Bits() / 8 values of one pixel: three for 24-bit pictures, four for 32-bit ones.
std::vector<int> Px(const ConvPicture& p, int x, int y) {
    std::vector<int> c;
    for (int i = 0; i < p.Bits() / 8; ++i) c.push_back(p.At(x, y)[i]);
    return c;
}

// Three 24-bit pixels take 9 bytes, padded to a 12-byte stride. With two rows stored bottom-up,
// row 0 begins at byte 12. A zero width or a 16-bit depth gives an empty picture.
TEST(ConvPicture, MakesPaddedBottomUpRows) {
    ConvPicture p(3, 2, 24);
    EXPECT_EQ(p.Picture().Stride(), 12);
    p.At(0, 0)[0] = 7;  // the top row is stored last
    EXPECT_EQ(p.Picture().Pixels()[12], 7);
    EXPECT_TRUE(ConvPicture(0, 2, 24).Empty());
    EXPECT_TRUE(ConvPicture(2, 2, 16).Empty());
}

// The 16-bit file is widened to 24 bits while FileBitCount keeps 16. The 5-bit fields shift left
// by 3 and the 6-bit field by 2, so 0xFFFF reads back as 248, 252, 248.
TEST(ConvPicture, ReadsBitmapFilesAndKeepsTheirBitCount) {
    const auto p = ConvPicture::FromBitmap(
        BmpFile(3, 2, 16, [](int x, int y) { return std::vector<int>{x == 0 && y == 0 ? 0xF800 : 0xFFFF}; }));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Bits(), 24);
    EXPECT_EQ(p->FileBitCount(), 16);
    EXPECT_EQ(p->SourceWidth(), 3);
    EXPECT_EQ(Px(*p, 0, 0), (std::vector<int>{0, 0, 248}));
    EXPECT_EQ(Px(*p, 2, 1), (std::vector<int>{248, 252, 248}));
    // Dropping one byte from a valid file makes loading fail and fills in an error message.
    std::vector<uint8_t> cut = BmpFile(3, 2, 24, Solid({1, 2, 3}));
    cut.pop_back();
    std::string error;
    EXPECT_FALSE(ConvPicture::FromBitmap(cut, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ConvPicture, HalvesA640By480PictureInto2By2Means) {
    ConvPicture p = Make(640, 480, 24, [](int x, int y) { return std::vector<int>{x % 256, y % 256, (x + y) % 7}; });
    ASSERT_TRUE(p.Scale(50, Mode::AllPixels));
    ASSERT_EQ(p.Width(), 320);
    ASSERT_EQ(p.Height(), 240);
    EXPECT_EQ(p.SourceWidth(), 640);
    EXPECT_EQ(p.SourceHeight(), 480);
    // (x, y) averages columns 2x, 2x+1 and rows 2y, 2y+1.
    EXPECT_EQ(Px(p, 0, 0), (std::vector<int>{0, 0, 1}));          // red 0,1,1,2
    // Means round down here, so columns 20 and 21 give 20, and rows 6 and 7 give 6.
    EXPECT_EQ(Px(p, 10, 3), (std::vector<int>{20, 6, 4}));        // blue 20,21 ; red 5,6,6,0 → 17/4
    EXPECT_EQ(Px(p, 319, 239), (std::vector<int>{126, 222, 4}));  // red 3,4,4,5
}

// The width is 641 × 50 / 100 = 320.5, rounded down to 320, so the boxes are three columns wide
// and overlap. The two rows merge into one.
TEST(ConvPicture, Overlaps3PixelBoxesAt641PixelsWide) {
    ConvPicture p = Make(641, 2, 24, [](int x, int) { return std::vector<int>{x % 200, 0, 0}; });
    ASSERT_TRUE(p.Scale(50, Mode::AllPixels));
    ASSERT_EQ(p.Width(), 320);
    ASSERT_EQ(p.Height(), 1);
    // Step 2051/1024: box of pixel 1 starts at column 2 and covers 2..4,
    // overlapping pixel 0's box 0..2 by one column; pixel 319 covers 638..640.
    EXPECT_EQ(Px(p, 0, 0)[0], 1);
    // Columns 0, 1, 2 average to 1 and columns 2, 3, 4 to 3. Pixel 319's values 38, 39, 40 (x
    // modulo 200) average to 39.
    EXPECT_EQ(Px(p, 1, 0)[0], 3);
    EXPECT_EQ(Px(p, 319, 0)[0], 39);
}

TEST(ConvPicture, ScalesTinyPicturesToAtLeastOnePixel) {
    ConvPicture p = Make(3, 1, 24, [](int x, int) { return std::vector<int>{x * 30, 0, 0}; });
    ASSERT_TRUE(p.Scale(50, Mode::AllPixels));
    // Height 1 × 50 / 100 would be 0, and it is held at one pixel as well.
    EXPECT_EQ(p.Width(), 1);  // 50 × 3 / 100, box of three pixels
    // The single box spans all three columns: (0 + 30 + 60) / 3 = 30.
    EXPECT_EQ(Px(p, 0, 0)[0], 30);
    ConvPicture q(1, 1, 24);
    ASSERT_TRUE(q.Scale(50, Mode::AllPixels));
    EXPECT_EQ(q.Width(), 1);
    EXPECT_EQ(q.Height(), 1);
}

TEST(ConvPicture, ScalesOverOpaqueOrAllPixels) {
    const Fill fill = [](int x, int y) {
        if (x == 1 && y == 1) return std::vector<int>{200, 200, 200, 0};
        return std::vector<int>{10 * (x + 2 * y + 1), 0, 0, 255};
    };
    ConvPicture all = Make(2, 2, 32, fill);
    ASSERT_TRUE(all.Scale(50, Mode::AllPixels));
    // AllPixels averages every channel, including the transparent pixel's colour and its alpha 0:
    // 765 / 4 = 191.
    EXPECT_EQ(Px(all, 0, 0), (std::vector<int>{(10 + 20 + 30 + 200) / 4, 50, 50, 765 / 4}));
    ConvPicture opaque = Make(2, 2, 32, fill);
    ASSERT_TRUE(opaque.Scale(50, Mode::OpaquePixels));
    // OpaquePixels skips the alpha-0 pixel: (10 + 20 + 30) / 3 = 20, with alpha 255.
    EXPECT_EQ(Px(opaque, 0, 0), (std::vector<int>{20, 0, 0, 255}));
    ConvPicture clear = Make(2, 2, 32, [](int, int) { return std::vector<int>{90, 90, 90, 0}; });
    ASSERT_TRUE(clear.Scale(50, Mode::OpaquePixels));
    // A box with no opaque pixel gives all zero, colour included.
    EXPECT_EQ(Px(clear, 0, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ConvPicture, ScaleAt100PercentKeepsThePicture) {
    ConvPicture p = Make(5, 3, 24, [](int x, int y) { return std::vector<int>{x, y, 9}; });
    ASSERT_TRUE(p.Scale(100, Mode::AllPixels));
    EXPECT_EQ(p.Width(), 5);
    EXPECT_EQ(Px(p, 4, 2), (std::vector<int>{4, 2, 9}));
    ConvPicture none;
    // A default-made, empty picture refuses to scale.
    EXPECT_FALSE(none.Scale(50, Mode::AllPixels));
}

// Feathering sets a neighbour's alpha to the mean of its three channels and runs in visiting
// order. A pixel it zeroes therefore goes on to feather its own neighbours.
TEST(ConvPicture, KeysNearBlackAndFeathersInVisitingOrder) {
    // Row: black, a dark pixel that is not near black, a grey.
    const int colours[3][3] = {{0, 0, 0}, {2, 0, 0}, {90, 90, 90}};
    ConvPicture p = Make(3, 1, 24, [&](int x, int) {
        return std::vector<int>{colours[x][0], colours[x][1], colours[x][2]};
    });
    ASSERT_TRUE(p.KeyNearBlack());
    // Keying turns a 24-bit picture into a 32-bit one.
    ASSERT_EQ(p.Bits(), 32);
    // Pixel 1 drops to (2+0+0)/3 = 0 and so feathers pixel 2 to 90.
    EXPECT_EQ(p.At(0, 0)[3], 0);
    EXPECT_EQ(p.At(1, 0)[3], 0);
    EXPECT_EQ(p.At(2, 0)[3], 90);
}

// Only (1, 1) is near black. Each pixel of its 3 × 3 neighbourhood takes the mean of its own
// channels as alpha; every other pixel stays opaque.
TEST(ConvPicture, FeathersTheWholeNeighbourhoodOnly) {
    ConvPicture p = Make(4, 4, 24, [](int x, int y) {
        if (x == 1 && y == 1) return std::vector<int>{1, 1, 1};
        return std::vector<int>{30 * x, 30 * y, 60};
    });
    ASSERT_TRUE(p.KeyNearBlack());
    EXPECT_EQ(p.At(1, 1)[3], 0);
    EXPECT_EQ(p.At(0, 0)[3], 20);  // (0 + 0 + 60) / 3
    EXPECT_EQ(p.At(2, 2)[3], (60 + 60 + 60) / 3);
    EXPECT_EQ(p.At(2, 0)[3], (60 + 0 + 60) / 3);
    EXPECT_EQ(p.At(3, 3)[3], 255);  // outside the 3 × 3 neighbourhood
    EXPECT_EQ(p.At(3, 1)[3], 255);
}

TEST(ConvPicture, KeysPureBlack) {
    ConvPicture p = Make(2, 1, 24, [](int x, int) { return std::vector<int>{x, 0, 0}; });
    // KeyBlack clears alpha only for exact zero, so (1, 0, 0) stays opaque.
    ASSERT_TRUE(p.KeyBlack());
    EXPECT_EQ(p.At(0, 0)[3], 0);
    EXPECT_EQ(p.At(1, 0)[3], 255);
    ConvPicture none;
    EXPECT_FALSE(none.KeyBlack());
}

TEST(ConvPicture, TakesAlphaFromABottomUpMask) {
    ConvPicture p = Make(2, 2, 24, [](int x, int y) { return std::vector<int>{x, y, 5}; });
    const std::vector<uint8_t> wrong(3, 1);
    // A mask needs one byte per pixel. Three bytes for four pixels is refused, and the picture
    // stays 24-bit.
    EXPECT_FALSE(p.AlphaFromMask(wrong));
    EXPECT_EQ(p.Bits(), 24);
    const std::vector<uint8_t> mask = {10, 20, 30, 40};  // bottom row first
    ASSERT_TRUE(p.AlphaFromMask(mask));
    // Mask byte 0 is the bottom-left pixel, (0, 1). On success the picture gains a fourth channel
    // holding the mask value.
    EXPECT_EQ(Px(p, 0, 1), (std::vector<int>{0, 1, 5, 10}));
    EXPECT_EQ(Px(p, 1, 1)[3], 20);
    EXPECT_EQ(Px(p, 0, 0)[3], 30);
    EXPECT_EQ(Px(p, 1, 0)[3], 40);
}

TEST(ConvPicture, TurnsMagentaIntoHalfTransparentBlue) {
    ConvPicture p = Make(2, 1, 32, [](int x, int) {
        return x == 0 ? std::vector<int>{255, 0, 255, 255} : std::vector<int>{255, 1, 255, 255};
    });
    // Only pixel 0 matches all three channels exactly. It takes the replacement channels and alpha
    // 128, and (255, 1, 255) is left untouched.
    ASSERT_TRUE(p.ColorToAlpha({255, 0, 255}, 128, {255, 0, 0}));
    EXPECT_EQ(Px(p, 0, 0), (std::vector<int>{255, 0, 0, 128}));
    EXPECT_EQ(Px(p, 1, 0), (std::vector<int>{255, 1, 255, 255}));
    ConvPicture rgb(1, 1, 24);
    // A 24-bit picture has no alpha to set, so ColorToAlpha refuses it.
    EXPECT_FALSE(rgb.ColorToAlpha({0, 0, 0}, 1, {0, 0, 0}));
}

TEST(ConvPicture, BlendsOntoTheBaseAndClipsAtItsEdges) {
    const ConvPicture base = Make(4, 3, 24, [](int, int) { return std::vector<int>{100, 100, 100}; });
    const int alphas[3] = {128, 0, 255};
    // A 3 × 2 picture at (2, 2): only its top row's first two pixels land.
    ConvPicture p = Make(3, 2, 32, [&](int x, int) { return std::vector<int>{200, 0, 20, alphas[x]}; });
    p.SetSourceSize(999, 999);
    // The result is a 24-bit copy of the base, with the base's size and source size. Row 0 lands
    // on base row 2, and row 1 would be row 3. Column 2 would land at x = 4, off the base.
    ASSERT_TRUE(p.BlendOnto(base, 2, 2));
    EXPECT_EQ(p.Width(), 4);
    EXPECT_EQ(p.Height(), 3);
    EXPECT_EQ(p.Bits(), 24);
    EXPECT_EQ(p.SourceWidth(), 4);
    EXPECT_EQ(p.SourceHeight(), 3);
    // (200·128 + 100·128) >> 8 = 150, (0 + 100·128) >> 8 = 50, (20·128 + 100·128) >> 8 = 60
    EXPECT_EQ(Px(p, 2, 2), (std::vector<int>{150, 50, 60}));
    EXPECT_EQ(Px(p, 3, 2), (std::vector<int>{100, 100, 100}));  // alpha 0
    EXPECT_EQ(Px(p, 1, 1), (std::vector<int>{100, 100, 100}));

    ConvPicture q = Make(3, 2, 32, [&](int x, int) { return std::vector<int>{200, 0, 20, alphas[x]}; });
    // At (-2, -1), row 1 maps to base row 0 and column 2 to x = 0. Its alpha of 255 copies its
    // colour unchanged.
    ASSERT_TRUE(q.BlendOnto(base, -2, -1));  // only column 2 of its bottom row lands, at (0, 0)
    EXPECT_EQ(Px(q, 0, 0), (std::vector<int>{200, 0, 20}));
    EXPECT_EQ(Px(q, 1, 0), (std::vector<int>{100, 100, 100}));
}

TEST(ConvPicture, PastesNonBlackPixelsAndClips) {
    ConvPicture base = Make(3, 3, 24, [](int, int) { return std::vector<int>{7, 7, 7}; });
    const ConvPicture overlay = Make(2, 2, 24, [](int x, int y) {
        return x == 0 && y == 0 ? std::vector<int>{0, 0, 0} : std::vector<int>{x, y, 50};
    });
    // PasteOnto copies overlay pixels that are not pure black. Overlay (0, 1) lands on (2, 2), and
    // column 1 would fall at x = 3, so it is dropped.
    ASSERT_TRUE(base.PasteOnto(overlay, 2, 1));
    EXPECT_EQ(Px(base, 2, 1), (std::vector<int>{7, 7, 7}));  // black overlay pixel
    EXPECT_EQ(Px(base, 2, 2), (std::vector<int>{0, 1, 50}));
    EXPECT_EQ(Px(base, 1, 2), (std::vector<int>{7, 7, 7}));
    // Offsets at both ends of int draw nothing in either call. The (2, 2) pixel from the first
    // paste therefore survives in the blended copy.
    for (int far : {INT32_MIN, INT32_MAX}) {
        ASSERT_TRUE(base.PasteOnto(overlay, far, far));
        ConvPicture q = Make(2, 2, 32, Solid({1, 1, 1, 255}));
        ASSERT_TRUE(q.BlendOnto(base, far, far));
        EXPECT_EQ(Px(q, 2, 2), (std::vector<int>{0, 1, 50}));  // nothing drawn
    }
    // Shifted by (-1, -1), only overlay (1, 1) lands, at (0, 0).
    ASSERT_TRUE(base.PasteOnto(overlay, -1, -1));
    EXPECT_EQ(Px(base, 0, 0), (std::vector<int>{1, 1, 50}));
    EXPECT_EQ(base.Width(), 3);
}

TEST(ConvPicture, PadsOddFramesWithATransparentColumn) {
    // The second channel records the source frame x / 45. Each 45-pixel frame grows to 46 with a
    // transparent last column, and its content moves to the frame's new start.
    const Fill fill = [](int x, int y) { return std::vector<int>{x % 45, x / 45, y, 255}; };
    ConvPicture odd = Make(4 * 45, 2, 32, fill);
    ASSERT_TRUE(odd.PadFrames());
    ASSERT_EQ(odd.Width(), 4 * 46);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(Px(odd, j * 46, 1), (std::vector<int>{0, j, 1, 255})) << j;
        EXPECT_EQ(Px(odd, j * 46 + 44, 0), (std::vector<int>{44, j, 0, 255})) << j;
        EXPECT_EQ(Px(odd, j * 46 + 45, 0), (std::vector<int>{0, 0, 0, 0})) << j;
    }
    ConvPicture even = Make(4 * 44, 2, 32, fill);
    ASSERT_TRUE(even.PadFrames());
    EXPECT_EQ(even.Width(), 4 * 44);
    // Frames 44 pixels wide are left alone. For x = 100, frame 100 / 45 = 2 and column 100 % 45 =
    // 10.
    EXPECT_EQ(Px(even, 100, 1), (std::vector<int>{100 % 45, 2, 1, 255}));
}

TEST(ConvPicture, SharesFrameZerosAlpha) {
    ConvPicture p = Make(8, 1, 32, [](int x, int) { return std::vector<int>{x, 0, 0, x < 2 ? 10 * x : 99}; });
    // Each two-pixel frame takes frame 0's alpha pattern of 0 and 10. Its colours stay its own,
    // and its alpha of 99 is replaced.
    ASSERT_TRUE(p.ShareFrameAlpha());
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(Px(p, 2 * j, 0), (std::vector<int>{2 * j, 0, 0, 0}));
        EXPECT_EQ(Px(p, 2 * j + 1, 0), (std::vector<int>{2 * j + 1, 0, 0, 10}));
    }
}

}  // namespace
}  // namespace vn
