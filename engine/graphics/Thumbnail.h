#pragma once
// The screen picture of a save slot: the back buffer scaled down by box
// filtering (each thumbnail pixel the average of the screen pixels its
// block covers, block edges in 1/1024 fixed point) and packed 5-6-5.

#include "engine/graphics/Screen.h"
#include "formats/save/SlotFile.h"

namespace vn {

// 80 x 64 on a screen narrower than 640 pixels, 160 x 128 otherwise.
SlotPicture MakeThumbnail(const Screen& screen);
// Any size, for the tests of the filter; a pixel whose block holds no
// screen pixel is 0.
SlotPicture ScaleDown(const Screen& screen, int width, int height);

}  // namespace vn
