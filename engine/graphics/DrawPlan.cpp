/*
 * Turns one draw item into the screen box it covers and the source steps, in 1/1024 pixel, that
 * walk that box, and then clips the box. PlanTransform uses the straight path when the angle is 0
 * and the rotated path otherwise. Both paths set the plan's steps and return an unclipped box in
 * 64-bit values. PlanTransform then cuts the box to the clip and counts the columns and rows cut
 * off at the left and top.
 */
#include "engine/graphics/DrawPlan.h"

#include <algorithm>
#include <cmath>

namespace vn {
namespace {

// The trigonometry keeps the single-precision pi, which decides the low
// bits of the steps.
constexpr double kPi = static_cast<double>(3.1415927f);
constexpr double kHalfPi = static_cast<double>(3.1415927f / 2.0f);

double Radians(int degrees) { return degrees / 180.0 * kPi; }
// Truncates toward zero, so 0.8387 becomes 858 and -0.5446 becomes -557.
int Scaled(double v) { return static_cast<int>(v * 1024.0); }

struct Box {
    int64_t left, top, right, bottom;
};

// The anchor point stays put: with anchor 50, zoom 500 and destX 0 the shift is 25, so left is 25
// and right is 25 + 100 * 500 / 1000 = 75, while uPerX is 1024000 / 500 = 2048.
Box PlanStraight(const DrawItem& item, DrawPlan& plan) {
    plan.uPerX = 1024000 / item.zoomX;
    plan.vPerY = 1024000 / item.zoomY;
    const int64_t ax = int64_t{item.anchorX} * item.zoomX / 1000;
    const int64_t ay = int64_t{item.anchorY} * item.zoomY / 1000;
    const int64_t left = int64_t{item.destX} + item.anchorX - ax;
    const int64_t top = int64_t{item.destY} + item.anchorY - ay;
    return {left, top, left + int64_t{item.srcRight - item.srcLeft} * item.zoomX / 1000,
            top + int64_t{item.srcBottom - item.srcTop} * item.zoomY / 1000};
}

Box PlanRotated(const DrawItem& item, DrawPlan& plan) {
    const double w = Radians(360 - item.angle), a = Radians(item.angle);
    const int c1 = Scaled(std::cos(w)), s1 = Scaled(std::sin(w));
    const int c2 = Scaled(std::cos(a)), s2 = Scaled(std::sin(a));
    const int c3 = Scaled(std::cos(w + kHalfPi)), s3 = Scaled(std::sin(w + kHalfPi));
    // Both axes use one mean zoom; zooms of 1200 and 800 give 1000, which leaves the steps at the
    // scaled cosine and sine.
    const int64_t z = (int64_t{item.zoomX} + item.zoomY) / 2;
    plan.uPerX = static_cast<int>(c1 * 1000 / z);
    plan.vPerX = static_cast<int>(s1 * 1000 / z);
    plan.uPerY = static_cast<int>(c3 * 1000 / z);
    plan.vPerY = static_cast<int>(s3 * 1000 / z);

    // The item as a square of its longer side, centred on it.
    const int64_t sw = item.srcRight - item.srcLeft, sh = item.srcBottom - item.srcTop, side = std::max(sw, sh);
    int64_t x0 = item.destX, y0 = item.destY;
    if (sh < sw) {
        y0 -= (sw - sh) / 2;
    } else {
        x0 -= (sh - sw) / 2;
    }
    const int64_t px = int64_t{item.destX} + item.anchorX, py = int64_t{item.destY} + item.anchorY;
    Box box{9999, 9999, 0, 0};
    for (int corner = 0; corner < 4; ++corner) {
        const int64_t x = x0 + (corner & 1) * side, y = y0 + (corner >> 1) * side;
        // Each corner turns about the anchor with the 1/1024 factors, and adding 512 before the
        // shift rounds to the nearest pixel.
        const int64_t rx = px + (((x - px) * c2 - (y - py) * s2 + 512) >> 10);
        const int64_t ry = py + (((y - py) * c2 + (x - px) * s2 + 512) >> 10);
        box = {std::min(box.left, rx), std::min(box.top, ry), std::max(box.right, rx), std::max(box.bottom, ry)};
    }
    const int64_t W = box.right - box.left, H = box.bottom - box.top;
    // At zoom 1000, taking W/2 steps along x and H/2 along y from this start reaches the source
    // centre (sw/2, sh/2) in 1/1024 pixel.
    plan.startU = static_cast<int>(s1 * (H / 2) + (sw / 2) * 1024 - c1 * (W / 2));
    plan.startV = static_cast<int>((sh / 2) * 1024 - c1 * (H / 2) - s1 * (W / 2));
    // The turned box is scaled by the mean zoom about the anchor, and one is added so that its far
    // edges become exclusive.
    const int64_t left = px - z * (px - box.left) / 1000, top = py - z * (py - box.top) / 1000;
    return {left, top, left + z * W / 1000 + 1, top + z * H / 1000 + 1};
}

}  // namespace

DrawPlan PlanTransform(const DrawItem& item, const Rect& clip) {
    DrawPlan plan;
    if (item.zoomX <= 0 || item.zoomY <= 0) return plan;
    Box box = item.angle == 0 ? PlanStraight(item, plan) : PlanRotated(item, plan);
    int64_t skipX = 0, skipY = 0;
    // A box starting at -10 against a clip at 0 gives skipX 10 and moves its left edge onto the
    // clip.
    if (box.left < clip.left) skipX = clip.left - box.left, box.left = clip.left;
    if (box.top < clip.top) skipY = clip.top - box.top, box.top = clip.top;
    box.right = std::min<int64_t>(box.right, clip.right);
    box.bottom = std::min<int64_t>(box.bottom, clip.bottom);
    if (box.right <= box.left || box.bottom <= box.top) return DrawPlan{};
    // Inside the clip every value fits an int again.
    plan.left = static_cast<int>(box.left);
    plan.top = static_cast<int>(box.top);
    plan.right = static_cast<int>(box.right);
    plan.bottom = static_cast<int>(box.bottom);
    plan.width = plan.right - plan.left;
    plan.height = plan.bottom - plan.top;
    plan.skipX = static_cast<int>(std::min<int64_t>(skipX, INT32_MAX));
    plan.skipY = static_cast<int>(std::min<int64_t>(skipY, INT32_MAX));
    return plan;
}

// Edges that only touch the clip count as outside. With dest left at -5 and clip left at 0, both
// lefts move by 5.
bool ClipOneToOne(Rect& dest, Rect& source, const Rect& clip) {
    if (dest.right <= clip.left || dest.left >= clip.right || dest.bottom <= clip.top || dest.top >= clip.bottom) {
        return false;
    }
    if (dest.left < clip.left) source.left += clip.left - dest.left, dest.left = clip.left;
    if (dest.top < clip.top) source.top += clip.top - dest.top, dest.top = clip.top;
    if (dest.right > clip.right) source.right -= dest.right - clip.right, dest.right = clip.right;
    if (dest.bottom > clip.bottom) source.bottom -= dest.bottom - clip.bottom, dest.bottom = clip.bottom;
    return true;
}

}  // namespace vn
