#pragma once
// The picture side of a frame: the sprite table and its dirty list, the
// screen level, the picture slots, the running wipe and the shake offset.
// GameSystem holds one and calls its phases in order.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/graphics/DirtyList.h"
#include "engine/graphics/PictureSlots.h"
#include "engine/graphics/Screen.h"
#include "engine/graphics/SpriteTable.h"
#include "engine/graphics/Wipe.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"

namespace vn {

class Graphics {
public:
    Graphics(Platform& platform, Screen& screen, GameTick& tick);

    // The frame's phases, in the order RunFrame calls them.
    void BeginFrame();  // clears the sprites' draw lists
    void Update();      // moves sprites (the tick frozen), removes finished ones, collects changed areas
    bool Compose();     // the dirty rectangles into the back buffer; false on failure
    void Present();     // the dirty rectangles (or the shaken screen) to the display
    void EndFrame();    // the dirty list is empty for the next frame (the dump keeps the last one)

    // An area of the logical screen that must be recomposed and presented.
    void MarkDirty(const Rect& r) { dirty.Add(r, DirtyList::kCompose); }
    // An area drawn outside the sprites that must only be presented.
    void MarkPresent(const Rect& r) { dirty.Add(r, DirtyList::kPresentOnly); }
    PixelBuffer BackBuffer() { return {screen_.backBuffer.data(), screen_.logicalWidth, screen_.logicalHeight}; }
    ScreenScale Scale() const { return {screen_.logicalWidth, screen_.logicalHeight}; }

    nlohmann::json Dump() const;

    DirtyList dirty;
    int level = 256;        // screen level 0-512, 256 normal
    int fillWithLevel = 0;  // the fill under everything follows the level
    int clearBeforeDraw = 1;
    Point shakeOffset;
    PictureSlots pictures;
    SpriteTable sprites;
    std::unique_ptr<Wipe> wipe;  // at most one

private:
    Platform& platform_;
    Screen& screen_;
    GameTick& tick_;
    std::vector<DirtyList::Entry> lastDirty_;
};

}  // namespace vn
