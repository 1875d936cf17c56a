#pragma once
// The screen rectangles that must be recomposed (flag 1) or only presented
// (flag 0) this frame, in logical pixels, right and bottom exclusive.
// Rectangles to recompose are merged on insertion, so no area is composed
// twice.

#include <vector>

#include "engine/platform/interface/Platform.h"

namespace vn {

class DirtyList {
public:
    static constexpr int kPresentOnly = 0;
    static constexpr int kCompose = 1;

    struct Entry {
        Rect rect;
        int flag = kCompose;
        bool operator==(const Entry&) const = default;
    };

    void SetSize(int width, int height) { width_ = width, height_ = height; }
    // Clips rect to the screen and adds it; false when nothing was added
    // (off screen, empty, or inside an entry to compose).
    bool Add(Rect rect, int flag = kCompose);
    int Count() const { return static_cast<int>(entries_.size()); }
    const Entry& Get(int i) const { return entries_[i]; }
    const std::vector<Entry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    // An entry to compose meets (or touches) the rectangle.
    bool Overlaps(int left, int top, int right, int bottom) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Entry> entries_;  // in list order
};

}  // namespace vn
