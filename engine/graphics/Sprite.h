#pragma once
// One layered picture, box or text strip of the sprite table: its drawing
// record, where it stands (logical pixels × 1000), how it is zoomed,
// turned, blended and toned, its frame animation and the transition that
// may replace it with tiles for a while (Transition.h).

#include <array>
#include <cstdint>
#include <vector>

#include "engine/graphics/DrawItem.h"
#include "engine/graphics/Surface.h"

namespace vn {

// Script units (a 640 × 480 design space) to logical pixels: multiplication
// first, integer division.
struct ScreenScale {
    int width = 640, height = 480;
    int X(int v) const { return static_cast<int>(int64_t{v} * width / 640); }
    int Y(int v) const { return static_cast<int>(int64_t{v} * height / 480); }
};

// One frame of a frame animation, geometry in logical pixels.
struct AnimationFrame {
    int slot = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int anchorX = 0, anchorY = 0;
    int durationMs = 0;
    int next = kEndDelete;

    static constexpr int kEndDelete = -1;  // end the animation and delete the sprite
    static constexpr int kEndHide = -3;    // end the animation and hide the sprite
};

class Sprite {
public:
    static constexpr int kPriorities = 128;
    static constexpr int kAnimations = 16;
    static constexpr int kFrames = 64;

    // The state of a running transition.
    struct Effect {
        bool active = false;
        int type = 0;  // 129 fade-out, 134 strip sweep
        bool removeAtEnd = false;
        std::vector<DrawItem> tiles;  // columns × rows, chained in array order
        int columns = 0, rows = 0;
        int durationMs = 0;
        int stripWidth = 0, stripDelay = 0, stripStep = 0;
        int savedPosX = 0, savedPosY = 0;
        int steps = 0;
        uint32_t startTick = 0;
        DrawItem* LastTile() { return tiles.empty() ? nullptr : &tiles.back(); }
    };

    // The operations that change what the sprite shows end by recomputing
    // its area, except where said.
    void SetPicture(const ScreenScale& s, const Surface* surface, int slot, int x, int y, int w,
                    int h);  // no recompute
    void SetPosition(const ScreenScale& s, int x, int y);
    void SetPriority(int p);  // ignored unless below 128
    void SetZoom(int zx, int zy);
    void SetOpacity(int o);  // above 256 becomes 256
    void SetBlend(int mode);
    void SetTone(int t);  // above 512 becomes 512
    void SetAnchor(const ScreenScale& s, int x, int y);
    void SetVisible(int v);  // nothing when it does not change
    // Frame record `frame` (geometry in script units); animation != -1 makes
    // it that animation's first frame. No recompute.
    void SetFrame(const ScreenScale& s, int frame, int next, int durationMs, int slot, int x, int y, int w, int h,
                  int ax, int ay, int animation);
    void StartAnimation(int animation, uint32_t now);
    void StopAnimation();

    // The area the sprite covers with its own geometry.
    Rect ScreenRect() const;
    // currentRect from the geometry (or the running transition's tiles),
    // redrawRect from it and shownRect, and the sprite marked changed.
    void Recompute();
    // The frame's update; true when the sprite (or its tiles) is to be drawn.
    bool Update(uint32_t now);

    DrawItem item;
    int visible = 1;
    bool deleteMe = false;
    int posX = 0, posY = 0;  // the anchor point, logical pixels × 1000
    int width = 0, height = 0;
    int scriptX = 0, scriptY = 0;  // script units × 1000
    int scriptWidth = 0, scriptHeight = 0;
    int anchorX = 0, anchorY = 0;  // logical pixels; copied into the item each frame
    int zoomX = 1000, zoomY = 1000;
    int angle = 0;
    int priority = 1;  // 0 is drawn last (on top)

    // What an animation replaced, restored when it stops.
    int savedSlot = -1;
    Rect savedSource;

    Effect effect;
    Rect redrawRect{-1, -1, -1, -1};
    Rect currentRect{-1, -1, -1, -1};

    bool animating = false;
    int animation = -1;
    int frame = -1;
    int counter = 0;
    uint32_t nextFrameTick = 0;
    std::array<int, kAnimations> animationStart = MakeStarts();
    std::array<AnimationFrame, kFrames> frames{};

private:
    static constexpr std::array<int, kAnimations> MakeStarts() {
        std::array<int, kAnimations> a{};
        a.fill(-1);
        return a;
    }
    void ApplyFrame(const AnimationFrame& f);
    // Moves the animation on when its frame is over; false when the sprite
    // is not to be drawn.
    bool StepAnimation(uint32_t now);
};

// The bounding box of two rectangles.
Rect Union(const Rect& a, const Rect& b);

}  // namespace vn
