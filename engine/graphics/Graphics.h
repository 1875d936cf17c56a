#pragma once
// The picture side of a frame: the sprite table and its dirty list, the
// screen level, the picture slots, the running wipe and the shake offset.
// GameSystem holds one and calls its phases in order.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/DirtyList.h"
#include "engine/graphics/PictureSlots.h"
#include "engine/graphics/Screen.h"
#include "engine/graphics/SpriteTable.h"
#include "engine/graphics/Transition.h"
#include "engine/graphics/Wipe.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"

namespace vn {

class Graphics {
public:
    Graphics(Platform& platform, Screen& screen, GameTick& tick);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // From now on, present on demand when the display takes it (Platform):
    // the frame buffer is brought up to date only when something reads it
    // or draws into it.
    void PresentOnDemand();

    // The frame's phases, in the order RunFrame calls them.
    void BeginFrame();  // clears the sprites' draw lists
    void Update();      // moves sprites (the tick frozen), removes finished ones, collects changed areas
    // The dirty rectangles into the back buffer; false on failure.
    // presentFollows: Present runs after it in this frame.
    bool Compose(bool presentFollows = true);
    void Present();   // the dirty rectangles (or the shaken screen) to the display
    void EndFrame();  // the dirty list is empty for the next frame (the dump keeps the last one)

    // An area of the logical screen that must be recomposed and presented.
    void MarkDirty(const Rect& r) { dirty.Add(r, DirtyList::kCompose); }
    // An area drawn outside the sprites that must only be presented.
    void MarkPresent(const Rect& r) { dirty.Add(r, DirtyList::kPresentOnly); }
    PixelBuffer BackBuffer() { return {screen_.backBuffer.data(), screen_.logicalWidth, screen_.logicalHeight}; }
    ScreenScale Scale() const { return {screen_.logicalWidth, screen_.logicalHeight}; }
    // The screen with its glyph bitmap, for the text strips.
    Screen& GetScreen() { return screen_; }

    // The screen effects, each a step called once per frame until it
    // reports done (true). kind 0 fades the old screen out, 1 sweeps it
    // away in strips; toBlack leaves the new scene black behind the strips.
    bool ScreenTransitionStep(int kind, bool toBlack, bool firstCall, const EffectKeys& keys, uint32_t& fatalFlags);
    // A wipe through mask "Filter%z2" of the system pictures; a mask that is
    // missing or not of type 9 leaves no wipe, and the wait ends at once.
    void StartWipe(ArchiveSet& archives, int maskNumber, int keep, int durationMs, uint32_t& fatalFlags);
    // The same with the mask's bytes (null for none), mw × mh.
    void StartWipe(const uint8_t* mask, int mw, int mh, int keep, int durationMs, uint32_t& fatalFlags);
    bool WipeWaitStep(const EffectKeys& keys, uint32_t& fatalFlags);
    // axis 0 horizontal, 1 vertical: ±10 logical pixels, six phases of just
    // over 50 ms each.
    bool ShakeStep(int axis, bool firstCall, const EffectKeys& keys);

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
    void MarkScreen() { MarkDirty({0, 0, screen_.logicalWidth, screen_.logicalHeight}); }
    // The last composed frame into picture slot 0, shown as sprite 0 on top.
    Sprite* PhotographScreen(uint32_t& fatalFlags);
    void DropPhotograph(uint32_t& fatalFlags);

    int shakePhasesLeft_ = 0;
    uint32_t lastFlipTick_ = 0;
    Platform& platform_;
    Screen& screen_;
    GameTick& tick_;
    std::vector<DirtyList::Entry> lastDirty_;
    // Alive as long as these graphics: the driver's refresh holds it weakly,
    // so that nothing here is called into after they are gone.
    std::shared_ptr<int> refreshLink_;
};

}  // namespace vn
