#pragma once
// The drawing record at the start of every sprite; a transition's tiles are
// bare draw items. The chain of items, rebuilt every frame, is what the
// composition walks.

#include <cstdint>

#include "engine/platform/interface/Platform.h"

namespace vn {

struct DrawItem {
    // The record's size in the design; nothing here depends on it.
    static constexpr int recordSize = 76;

    enum Kind : int { KindHead = 0, KindPicture = 1, KindBox = 6, KindText = 7 };
    static constexpr int kLevelFree = 2;    // flags value: the screen level does not apply
    static constexpr int kWipeNone = -1;    // wipeMarker values
    static constexpr int kWipeMask = -100;  // shows through the running wipe mask

    // The geometry leads, in the order the blit tests and benchmark write it.
    int srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;  // right and bottom exclusive
    int destX = 0, destY = 0;
    int zoomX = 1000, zoomY = 1000;  // 1000 = 100 %
    int angle = 0;                   // degrees, clockwise on screen
    int anchorX = 0, anchorY = 0;    // relative to the destination position

    DrawItem* next = nullptr;  // the draw chain
    int kind = KindPicture;
    int flags = 0;
    uint32_t colour = 0;  // box colour, 0x00RRGGBB
    int blend = 0;        // 0 alpha, 1 additive, any other value is not drawn
    int tone = 256;       // 0-512, 256 neutral
    int opacity = 256;    // 0-256
    int slot = -1;        // picture slot; negative = none
    int wipeMarker = kWipeNone;
    Rect shownRect{-1, -1, -1, -1};  // the area last composed; all -1 before
    bool changed = false;            // its area must be recomposed this frame
};

}  // namespace vn
