#pragma once
// The per-sprite transitions: while one runs, the sprite is drawn as a
// chain of tiles that the step moves every frame. Type 129 fades the sprite
// out as one tile; type 134 eats it away in 8-pixel strips, two
// neighbouring strips at a time, left to right.

#include <cstdint>

#include "engine/graphics/Sprite.h"

namespace vn {

// What may cut a screen effect short: the caller's key counts (the steps
// clear those they consume), the skip switch and EFFECT_USE.
struct EffectKeys {
    int32_t& countLeft;
    int32_t& countRight;
    int32_t& countC;
    int32_t& tapped;
    bool skipping = false;
    bool effectsOn = true;
    // Skipping, effects off or KEY_LEFT held: the effect is not shown at all.
    bool Skip() const { return skipping || !effectsOn || countLeft != 0; }
};

constexpr int kEffectFade = 129;
constexpr int kEffectStrips = 134;

void StartEffect(Sprite& sprite, int type, int durationMs, uint32_t now);
// Moves the tiles to time `now`; true when the effect has ended (the tiles
// are then gone and the sprite's area is its own again).
bool EffectStep(Sprite& sprite, uint32_t now);
// Stops the effect at once; the sprite is marked for deletion when the
// effect removes it at its end.
void EndEffect(Sprite& sprite);
// The bounding box of the tiles' destination rectangles.
Rect TilesRect(const Sprite& sprite);

}  // namespace vn
