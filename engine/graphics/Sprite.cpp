/*
 * Keeps one sprite's drawing record and geometry in step. The setters scale script units to
 * logical pixels through ScreenScale, store them and, most of them, call Recompute, which works
 * out the covered rectangle and the rectangle to redraw against what was shown last. Update runs
 * once a frame: it moves a running transition on first, then the frame animation through
 * StepAnimation, and last copies position, anchor, zoom and angle into the item. StartAnimation
 * saves the picture it replaces so that StopAnimation can put it back.
 */
#include "engine/graphics/Sprite.h"

#include <algorithm>
#include <climits>

#include "engine/graphics/DrawPlan.h"
#include "engine/graphics/Transition.h"

namespace vn {

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void Sprite::SetPicture(const ScreenScale& s, const Surface* surface, int slot, int x, int y, int w, int h) {
    // A negative size takes the surface's source size, or 0 when there is no surface, and is then
    // scaled like any other size.
    if (w < 0) w = surface != nullptr ? surface->sourceWidth : 0;
    if (h < 0) h = surface != nullptr ? surface->sourceHeight : 0;
    x = std::max(x, 0);
    y = std::max(y, 0);
    item.slot = slot;
    // Offset and size are scaled separately, so srcRight is X(x) + X(w), not X(x + w); on a 320 ×
    // 240 screen, x -5, y 20, w 100 and h 60 give the source 0, 10, 50, 40.
    item.srcLeft = s.X(x);
    item.srcTop = s.Y(y);
    item.srcRight = item.srcLeft + s.X(w);
    item.srcBottom = item.srcTop + s.Y(h);
    width = item.srcRight - item.srcLeft;
    height = item.srcBottom - item.srcTop;
    scriptWidth = w;
    scriptHeight = h;
}

void Sprite::SetPosition(const ScreenScale& s, int x, int y) {
    // Scaled first and then multiplied by 1000, so a position set here has no fraction: on a
    // 320-wide screen x 101 gives X 50 and posX 50000, while scriptX keeps 101000.
    posX = s.X(x) * 1000;
    posY = s.Y(y) * 1000;
    scriptX = x * 1000;
    scriptY = y * 1000;
    Recompute();
}

void Sprite::SetPriority(int p) {
    // An out-of-range priority keeps the old one and recomputes nothing.
    if (p < 0 || p >= kPriorities) return;
    priority = p;
    Recompute();
}

void Sprite::SetZoom(int zx, int zy) {
    zoomX = zx;
    zoomY = zy;
    Recompute();
}

void Sprite::SetOpacity(int o) {
    // Only the upper end is limited; lower values are stored as given.
    item.opacity = std::min(o, 256);
    Recompute();
}

void Sprite::SetBlend(int mode) {
    item.blend = mode;
    Recompute();
}

void Sprite::SetTone(int t) {
    item.tone = std::min(t, 512);
    Recompute();
}

void Sprite::SetAnchor(const ScreenScale& s, int x, int y) {
    anchorX = s.X(x);
    anchorY = s.Y(y);
    Recompute();
}

void Sprite::SetVisible(int v) {
    // Returning before Recompute means an unchanged flag marks no area.
    if (v == visible) return;
    visible = v;
    Recompute();
}

void Sprite::SetFrame(const ScreenScale& s, int f, int next, int durationMs, int slot, int x, int y, int w, int h,
                      int ax, int ay, int anim) {
    // An out-of-range frame number stores nothing, not even the animation start; an out-of-range
    // animation number still stores the frame. The duration and the next frame number are not
    // scaled.
    if (f < 0 || f >= kFrames) return;
    frames[f] = {slot, s.X(x), s.Y(y), s.X(w), s.Y(h), s.X(ax), s.Y(ay), durationMs, next};
    if (anim >= 0 && anim < kAnimations) animationStart[anim] = f;
}

// Only the slot and the source rectangle change; callers set width, height and anchor themselves.
void Sprite::ApplyFrame(const AnimationFrame& f) {
    item.slot = f.slot;
    item.srcLeft = f.x;
    item.srcTop = f.y;
    item.srcRight = f.x + f.width;
    item.srcBottom = f.y + f.height;
}

void Sprite::StartAnimation(int anim, uint32_t now) {
    if (anim < 0 || anim >= kAnimations) return;
    const int first = animationStart[anim];
    // An animation whose start SetFrame never set still holds -1 here and does not start.
    if (first < 0 || first >= kFrames) return;
    animating = true;
    animation = anim;
    frame = first;
    counter = 0;
    nextFrameTick = now + static_cast<uint32_t>(frames[first].durationMs);
    savedSlot = item.slot;
    savedSource = {item.srcLeft, item.srcTop, item.srcRight, item.srcBottom};
    ApplyFrame(frames[first]);
    width = frames[first].width;
    height = frames[first].height;
    Recompute();
}

void Sprite::StopAnimation() {
    if (!animating) return;
    item.slot = savedSlot;
    item.srcLeft = savedSource.left;
    item.srcTop = savedSource.top;
    item.srcRight = savedSource.right;
    item.srcBottom = savedSource.bottom;
    width = savedSource.right - savedSource.left;
    height = savedSource.bottom - savedSource.top;
    animating = false;
    Recompute();
}

Rect Sprite::ScreenRect() const {
    // The fraction of the position is dropped before the anchor is subtracted.
    const int64_t px = posX / 1000, py = posY / 1000;
    if (angle == 0) {
        // The anchor and the size are both scaled by the zoom, in 64-bit arithmetic: position 100,
        // anchor 10, zoom 2000 and width 50 give left 80 and right 180.
        const int64_t left = px - int64_t{zoomX} * anchorX / 1000, top = py - int64_t{anchorY} * zoomY / 1000;
        return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + int64_t{zoomX} * width / 1000),
                static_cast<int>(top + int64_t{zoomY} * height / 1000)};
    }
    // The rotated box of PlanTransform, unclipped.
    DrawItem box;
    box.srcRight = width;
    box.srcBottom = height;
    box.destX = static_cast<int>(px - anchorX);
    box.destY = static_cast<int>(py - anchorY);
    box.anchorX = anchorX;
    box.anchorY = anchorY;
    box.zoomX = zoomX;
    box.zoomY = zoomY;
    box.angle = angle;
    // The clip is wide enough that the plan is not cut, so its bounds are the whole turned box.
    const DrawPlan plan = PlanTransform(box, {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2});
    // A box that plans to nothing covers only its position point, as an empty rectangle.
    if (plan.Empty()) return {static_cast<int>(px), static_cast<int>(py), static_cast<int>(px), static_cast<int>(py)};
    return {plan.left, plan.top, plan.right, plan.bottom};
}

void Sprite::Recompute() {
    currentRect = effect.active ? TilesRect(*this) : ScreenRect();
    const Rect unset{-1, -1, -1, -1};
    // Shown {0, 0, 50, 40} and current {100, 0, 150, 40} give {0, 0, 150, 40}; with nothing shown
    // yet, or no change, only the current rectangle is redrawn.
    redrawRect =
        item.shownRect != unset && item.shownRect != currentRect ? Union(item.shownRect, currentRect) : currentRect;
    // SpriteTable::MarkChanged picks the flag up, marks redrawRect and takes currentRect as the
    // new shownRect.
    item.changed = true;
}

bool Sprite::StepAnimation(uint32_t now) {
    // Counts the calls spent on the current frame; reset whenever the frame changes.
    ++counter;
    // The signed difference stays right across the wrap of the tick counter: with nextFrameTick
    // 100, now 99 gives -1 and the frame stays, while now 100 gives 0 and it moves on.
    if (static_cast<int32_t>(now - nextFrameTick) < 0) return true;
    counter = 0;
    const int target = frames[frame].next;
    if (target == AnimationFrame::kEndHide) {
        // The animation is over; the sprite keeps its last frame, hidden.
        animating = false;
        if (visible) {
            visible = 0;
            Recompute();
        }
        return false;
    }
    // A target out of range, or one whose own next is kEndDelete, deletes the sprite before that
    // frame is ever shown.
    if (target < 0 || target >= kFrames || frames[target].next == AnimationFrame::kEndDelete) {
        deleteMe = true;
        return false;
    }
    frame = target;
    ApplyFrame(frames[target]);
    // Unlike StartAnimation, a step also takes the frame's anchor.
    anchorX = frames[target].anchorX;
    anchorY = frames[target].anchorY;
    nextFrameTick = now + static_cast<uint32_t>(frames[target].durationMs);
    Recompute();
    return true;
}

bool Sprite::Update(uint32_t now) {
    if (deleteMe) return false;
    // A negative slot skips the frame's work yet still counts as drawn.
    if (item.slot < 0) return true;
    // Last frame's links are cut; SpriteTable::Update chains the item or the tiles anew.
    item.next = nullptr;
    if (DrawItem* last = effect.LastTile()) last->next = nullptr;
    item.destX = item.destY = 0;
    if (effect.active) {
        // While EffectStep returns false, the animation and the geometry copy below wait for a
        // later frame.
        if (!EffectStep(*this, now)) return true;
        if (effect.removeAtEnd) {
            deleteMe = true;
            return false;
        }
    }
    // A hide or delete ending keeps the sprite out of this frame's chain.
    if (animating && !StepAnimation(now)) return false;
    // The destination is the unzoomed top-left; anchor, zoom and angle go along for transformed
    // drawing.
    item.destX = posX / 1000 - anchorX;
    item.destY = posY / 1000 - anchorY;
    item.anchorX = anchorX;
    item.anchorY = anchorY;
    item.zoomX = zoomX;
    item.zoomY = zoomY;
    item.angle = angle;
    return true;
}

}  // namespace vn
