#pragma once
// The small blinking figure of the character chosen in the menu
// (MASCOT_CHAR_MODE), at the lower right beside the message window.

#include <cstdint>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"

namespace vn {

struct MascotPicture {
    const char* entry;
    int width, height;  // one frame; the frames stand side by side
    int pivotX, pivotY;
};

class Mascot {
public:
    static constexpr int kSprite = 515, kSlot = 131, kPriority = 3;
    static constexpr int kX = 604, kY = 340;

    // The picture of a setting; null for 0 and values no menu entry gives.
    static const MascotPicture* Picture(int mode);

    // (Re)builds the figure for mode: the old one goes; with no picture the
    // sprite stays absent. It is visible only when `visible` (the window
    // shown in its normal type).
    static void Show(Graphics& graphics, ArchiveSet& archives, int mode, bool visible, uint32_t now,
                     uint32_t& fatalFlags);
};

}  // namespace vn
