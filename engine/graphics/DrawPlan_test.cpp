/*
 * Pins PlanTransform's boxes, skips and steps for a half zoom, a clipped draw, empty inputs, a
 * right angle and an arbitrary rotation. It also checks that BlitPictureTransformed writes only
 * inside the planned box, and checks ClipOneToOne's trimming. Items list DrawItem's fields in
 * order: source edges, destination, zoom, angle, anchor.
 */
#include "engine/graphics/DrawPlan.h"

#include <gtest/gtest.h>

#include "engine/graphics/Blit.h"

namespace vn {
namespace {

constexpr Rect kWhole{0, 0, 640, 480};

TEST(PlanTransform, HalfZoomShrinksAboutTheAnchor) {
    // Half zoom about anchor (50, 50): the anchor shifts by 25, so the 100-pixel source covers 25
    // to 75 at two source pixels per screen pixel.
    const DrawPlan p = PlanTransform({0, 0, 100, 100, 0, 0, 500, 500, 0, 50, 50}, kWhole);
    EXPECT_EQ((Rect{p.left, p.top, p.right, p.bottom}), (Rect{25, 25, 75, 75}));
    EXPECT_EQ(p.width, 50);
    EXPECT_EQ(p.uPerX, 2048);
    EXPECT_EQ(p.vPerY, 2048);
    EXPECT_EQ(p.vPerX, 0);
    EXPECT_EQ(p.startU, 0);
}

TEST(PlanTransform, ClippingCountsTheSkippedColumnsAndRows) {
    const DrawPlan p = PlanTransform({0, 0, 100, 100, -10, -20, 1000, 1000, 0, 0, 0}, {0, 0, 60, 50});
    EXPECT_EQ((Rect{p.left, p.top, p.right, p.bottom}), (Rect{0, 0, 60, 50}));
    EXPECT_EQ(p.skipX, 10);
    EXPECT_EQ(p.skipY, 20);
    EXPECT_EQ(p.width, 60);
    EXPECT_EQ(p.height, 50);
}

TEST(PlanTransform, NoZoomOrNothingInsideTheClipIsEmpty) {
    // A zero horizontal zoom, a negative vertical zoom, and a draw starting at x 700, right of the
    // 640-wide clip.
    const DrawItem items[] = {{0, 0, 10, 10, 0, 0, 0, 1000, 0, 0, 0},
                              {0, 0, 10, 10, 0, 0, 1000, -5, 30, 0, 0},
                              {0, 0, 10, 10, 700, 0, 1000, 1000, 0, 0, 0}};
    for (const DrawItem& item : items) EXPECT_TRUE(PlanTransform(item, kWhole).Empty());
}

TEST(PlanTransform, NinetyDegreesUsesTheSinglePrecisionPi) {
    // With pi in double precision sin 270° would be exactly -1: -1024.
    const DrawPlan p = PlanTransform({0, 0, 100, 50, 200, 100, 1000, 1000, 90, 50, 25}, kWhole);
    // Both zooms are 1000, so each step is the scaled cosine or sine as it stands.
    EXPECT_EQ(p.uPerX, 0);
    EXPECT_EQ(p.vPerX, -1023);
    EXPECT_EQ(p.uPerY, 1023);
    EXPECT_EQ(p.vPerY, 0);
    // The 100 × 100 square about the anchor (250, 125), plus one.
    EXPECT_EQ((Rect{p.left, p.top, p.right, p.bottom}), (Rect{200, 75, 301, 176}));
}

TEST(PlanTransform, NinetyDegreesSamplesOnlyTheSource) {
    // The back buffer starts at 7 and the source at 255, so every pixel whose first byte changes
    // counts as drawn.
    std::vector<uint8_t> pixels(640 * 480 * 3, 7);
    const PixelBuffer buffer{pixels.data(), 640, 480};
    Surface s;
    s.Allocate(100, 50, 640, 480);
    std::fill(s.pixels.begin(), s.pixels.end(), 255);
    const DrawItem item{0, 0, 100, 50, 200, 100, 1000, 1000, 90, 50, 25};
    ASSERT_EQ(BlitPictureTransformed(s, buffer, item, kWhole, 256, 256, 0), 1);
    Rect drawn{9999, 9999, 0, 0};
    int count = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (pixels[(y * 640 + x) * 3] == 7) continue;
            ++count;
            drawn = {std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
                     std::max(drawn.bottom, y + 1)};
        }
    }
    // Turned upright about the anchor (250, 125): 50 wide and 100 high, and
    // one more column and row since the steps are 1023/1024 of a pixel;
    // inside the box (200, 75)-(301, 176) whose sides stay untouched.
    EXPECT_EQ(drawn, (Rect{225, 75, 276, 176}));
    // The count equals the drawn box's area, so the box is filled with no gaps.
    EXPECT_EQ(count, 51 * 101);
}

TEST(PlanTransform, ARotatedPlanIsPinned) {
    // skipX 9 and skipY 4 against the clip corner (90, 40) put the unclipped box at (81, 36). The
    // mean zoom of 1200 and 800 is 1000.
    const DrawPlan p = PlanTransform({3, 4, 83, 64, 100, 50, 1200, 800, 33, 20, 30}, {90, 40, 300, 200});
    const int fields[] = {p.left,  p.top,    p.right,  p.bottom, p.width, p.height, p.skipX,
                          p.skipY, p.startU, p.startV, p.uPerX,  p.vPerX, p.uPerY,  p.vPerY};
    // cos 327° = 0.8387 and sin 327° = -0.5446, times 1024, truncated.
    const int expected[] = {90, 40, 193, 147, 103, 107, 9, 4, -36865, 14165, 858, -557, 557, 858};
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i], expected[i]) << i;
}

TEST(ClipOneToOne, MovesEdgesOntoTheClipAndTrimsTheSource) {
    Rect dest{-5, 10, 45, 70}, source{0, 0, 50, 60};
    // Left moves 5 and top moves 10 onto the clip, and the right edge loses 5; the source loses
    // the same amounts on the same sides.
    ASSERT_TRUE(ClipOneToOne(dest, source, {0, 20, 40, 100}));
    EXPECT_EQ(dest, (Rect{0, 20, 40, 70}));
    EXPECT_EQ(source, (Rect{5, 10, 45, 60}));
    Rect away{50, 50, 60, 60}, s2{0, 0, 10, 10};
    // dest only touches the clip at (50, 50), and exclusive edges make that no overlap.
    EXPECT_FALSE(ClipOneToOne(away, s2, {0, 0, 50, 50}));
}

}  // namespace
}  // namespace vn
