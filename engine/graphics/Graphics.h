#pragma once
// The picture side of a frame: the screen's dirty rectangles, the screen
// level, the shake offset and the picture slots. The sprite table and
// transitions join here; GameSystem holds one and calls its phases in order.

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/graphics/PictureSlots.h"
#include "engine/graphics/Screen.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"

namespace vn {

class Graphics {
public:
    Graphics(Platform& platform, Screen& screen, GameTick& tick);

    // The frame's phases, in the order RunFrame calls them.
    void BeginFrame();  // clears the sprites' draw lists
    void Update();      // moves sprites, removes finished ones, collects changed areas
    bool Compose();     // the dirty rectangles into the back buffer; false on failure
    void Present();     // the dirty rectangles (or the shaken screen) to the display
    void EndFrame();    // the dirty list is empty for the next frame (the dump keeps the last one)

    // An area of the logical screen that must be recomposed and presented.
    void MarkDirty(const Rect& r) { dirtyList.push_back(r); }

    nlohmann::json Dump() const;

    std::vector<Rect> dirtyList;
    int level = 256;        // screen level 0-512, 256 normal
    int fillWithLevel = 0;  // the fill under everything follows the level
    int clearBeforeDraw = 1;
    Point shakeOffset;
    PictureSlots pictures;

private:
    Platform& platform_;
    Screen& screen_;
    GameTick& tick_;
    std::vector<Rect> lastDirty_;
};

}  // namespace vn
