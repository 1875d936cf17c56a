/*
 * Runs the per-sprite transitions. StartEffect saves the sprite's position, builds one tile per
 * 8-pixel column for the strip sweep or a single tile otherwise, links the tiles in order and
 * places them at once. From then on EffectStep recomputes every tile from the time since the
 * start, and once the duration has passed it frees the tiles and reports the end. EndEffect cuts a
 * running effect short, marks the sprite for deletion and restores the saved position; after
 * EffectStep has ended the effect, EndEffect does nothing.
 */
#include "engine/graphics/Transition.h"

#include <algorithm>

namespace vn {
namespace {

// Source and destination are left for the step functions to set; only the look of the sprite's own
// item is carried over.
DrawItem FreshTile(const Sprite& s) {
    DrawItem tile;
    tile.kind = DrawItem::KindPicture;
    tile.flags = s.item.flags;
    tile.slot = s.item.slot;
    tile.tone = s.item.tone;
    tile.opacity = s.item.opacity;
    return tile;
}

void StepFade(Sprite& s, uint32_t elapsed) {
    Sprite::Effect& e = s.effect;
    DrawItem& tile = e.tiles[0];
    // EffectStep calls this only while elapsed is below durationMs, so the divisor is at least 1.
    // With 1000 ms and 500 elapsed the opacity is 256 − 128 = 128; the 64-bit product keeps
    // elapsed × 256 from overflowing.
    tile.opacity = std::clamp(256 - static_cast<int>(int64_t{elapsed} * 256 / e.durationMs), 0, 256);
    tile.srcLeft = s.item.srcLeft;
    tile.srcTop = s.item.srcTop;
    tile.srcRight = s.item.srcRight;
    tile.srcBottom = s.item.srcBottom;
    tile.destX = s.posX / 1000 - s.anchorX;
    tile.destY = s.posY / 1000 - s.anchorY;
}

void StepStrips(Sprite& s, uint32_t elapsed) {
    Sprite::Effect& e = s.effect;
    // Strip t starts losing columns at step t / stripDelay, so strips go in pairs. At p = 10,
    // strips 0-5 are cut by the full 8, strip 6 by 7, strip 18 by 1, and strip 20 not at all.
    // Source and destination move right together, so the part that is left stays in place on
    // screen.
    const int p = static_cast<int>(int64_t{e.steps} * elapsed / e.durationMs);
    for (int t = 0; t < e.columns; ++t) {
        DrawItem& tile = e.tiles[t];
        const int g = std::min(e.stripWidth, std::max(0, p - t / e.stripDelay));
        const int left = e.stripWidth * t + g;
        tile.srcLeft = s.item.srcLeft + left;
        // The last strip of a width that is not a multiple of 8 stops at
        // the sprite's own edge.
        tile.srcRight = std::min(s.item.srcLeft + e.stripWidth * (t + 1), s.item.srcRight);
        // Without this, a cut past the end of a short last strip would give a negative width; with
        // it the strip is just empty.
        tile.srcLeft = std::min(tile.srcLeft, tile.srcRight);
        tile.srcTop = s.item.srcTop;
        tile.srcBottom = s.item.srcBottom;
        tile.destX = s.posX / 1000 + left - s.anchorX;
        tile.destY = s.posY / 1000 - s.anchorY;
    }
}

void FreeTiles(Sprite::Effect& e) {
    e.active = false;
    e.tiles.clear();
    e.tiles.shrink_to_fit();
}

}  // namespace

void StartEffect(Sprite& s, int type, int durationMs, uint32_t now) {
    Sprite::Effect& e = s.effect;
    e.savedPosX = s.posX;
    e.savedPosY = s.posY;
    e.type = type;
    e.durationMs = durationMs;
    e.active = true;
    e.removeAtEnd = true;
    if (type == kEffectStrips) {
        e.stripWidth = 8;
        e.stripDelay = 2;
        e.stripStep = 1;
        e.rows = 1;
        // Columns round up, so a 300-pixel sprite gets 38 strips and the last one is 4 pixels
        // wide. The last strip starts at step (columns − 1) / 2 and needs 8 more, which gives
        // steps: 40 strips take 27.
        e.columns = s.width / 8 + (s.width % 8 != 0 ? 1 : 0);
        e.steps = (e.columns - 1) / 2 + 8;
    } else {
        e.columns = e.rows = 1;
        e.steps = 256;
    }
    // There is always at least one tile, even for a sprite of width 0.
    e.tiles.assign(static_cast<size_t>(std::max(e.columns * e.rows, 1)), FreshTile(s));
    // The links point into the vector, so it must not be resized while the effect runs; FreeTiles
    // empties it.
    for (size_t i = 0; i + 1 < e.tiles.size(); ++i) e.tiles[i].next = &e.tiles[i + 1];
    e.startTick = now;
    // The tiles stand where they belong from the first frame on.
    EffectStep(s, now);
}

bool EffectStep(Sprite& s, uint32_t now) {
    Sprite::Effect& e = s.effect;
    if (!e.active) return true;
    // The unsigned subtraction gives the right elapsed time even when the tick wraps.
    const uint32_t elapsed = now - e.startTick;
    if (elapsed >= static_cast<uint32_t>(std::max(e.durationMs, 0))) {
        FreeTiles(e);
        s.Recompute();
        return true;
    }
    if (e.type == kEffectStrips) {
        StepStrips(s, elapsed);
    } else {
        StepFade(s, elapsed);
    }
    s.Recompute();
    return false;
}

void EndEffect(Sprite& s) {
    Sprite::Effect& e = s.effect;
    if (!e.active) return;
    FreeTiles(e);
    if (e.removeAtEnd) s.deleteMe = true;
    s.posX = e.savedPosX;
    s.posY = e.savedPosY;
    s.Recompute();
}

Rect TilesRect(const Sprite& s) {
    const auto& tiles = s.effect.tiles;
    if (tiles.empty()) return s.ScreenRect();
    Rect r{tiles[0].destX, tiles[0].destY, tiles[0].destX, tiles[0].destY};
    for (const DrawItem& t : tiles) {
        r = Union(r, {t.destX, t.destY, t.destX + t.srcRight - t.srcLeft, t.destY + t.srcBottom - t.srcTop});
    }
    return r;
}

}  // namespace vn
