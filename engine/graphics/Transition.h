#pragma once
// The per-sprite transitions: while one runs, the sprite is drawn as a
// chain of tiles that the step moves every frame. Type 129 fades the sprite
// out as one tile; type 134 eats it away in 8-pixel strips, two
// neighbouring strips at a time, left to right.

#include <cstdint>

#include "engine/graphics/Sprite.h"

namespace vn {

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
