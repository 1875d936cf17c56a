#pragma once
// The set-up of one zoomed or rotated draw: where in the back buffer it
// lands and how the source is walked, in 1/1024 pixel.

#include <cstdint>

#include "engine/graphics/DrawItem.h"
#include "engine/platform/interface/Platform.h"

namespace vn {

struct DrawPlan {
    int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    int skipX = 0, skipY = 0;
    int startU = 0, startV = 0;
    int uPerX = 0, vPerX = 0, uPerY = 0, vPerY = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
};

// The plan of item clipped to clip; empty when nothing is drawn (a zoom of
// 0 or less, or nothing inside the clip).
DrawPlan PlanTransform(const DrawItem& item, const Rect& clip);

// Moves the edges of dest that lie outside clip onto it and takes the same
// amounts off source; false when dest does not meet clip.
bool ClipOneToOne(Rect& dest, Rect& source, const Rect& clip);

}  // namespace vn
