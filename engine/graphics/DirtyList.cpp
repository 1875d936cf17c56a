#include "engine/graphics/DirtyList.h"

#include <algorithm>

namespace vn {
namespace {

bool Inside(const Rect& a, const Rect& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

bool Disjoint(const Rect& a, const Rect& b) {
    return b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top;
}

}  // namespace

bool DirtyList::Add(Rect r, int flag) {
    if (r.right < 0 || r.left > width_ || r.bottom < 0 || r.top > height_) return false;
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_), std::min(r.bottom, height_)};
    // A rectangle that only touches an edge from outside clips to nothing.
    if (r.right <= r.left || r.bottom <= r.top) return false;
    if (flag == kCompose) {
        // Present-only entries are left alone: merging one in would recompose
        // what its owner drew outside the sprites.
        for (size_t i = 0; i < entries_.size();) {
            const Entry& e = entries_[i];
            if (e.flag != kCompose || Disjoint(e.rect, r)) {
                ++i;
            } else if (Inside(r, e.rect)) {
                return false;
            } else if (Inside(e.rect, r)) {
                entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
            } else {
                r = {std::min(r.left, e.rect.left), std::min(r.top, e.rect.top), std::max(r.right, e.rect.right),
                     std::max(r.bottom, e.rect.bottom)};
                entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
                // The grown rectangle may now meet an entry already passed.
                i = 0;
            }
        }
    }
    entries_.push_back({r, flag});
    return true;
}

bool DirtyList::Overlaps(int left, int top, int right, int bottom) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.flag == kCompose && e.rect.left <= right && e.rect.right >= left && e.rect.top <= bottom &&
               e.rect.bottom >= top;
    });
}

}  // namespace vn
