#pragma once
// The 517 sprite slots and the draw chain: 128 priority lists, rebuilt
// every frame, drawn from priority 127 (back) to 0 (top); within one
// priority a higher slot lies further back. Only the dirty list's
// rectangles are recomposed.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/graphics/Blit.h"
#include "engine/graphics/DirtyList.h"
#include "engine/graphics/PictureSlots.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Wipe.h"

namespace vn {

// fatalFlags bit for a sprite that cannot be made (GameBase's FatalSpriteAlloc).
constexpr uint32_t kFatalSpriteAlloc = 0x08000000;

// What the composition reads besides the sprites.
struct ComposeState {
    int level = 256;  // 0 black, 256 normal, 512 white
    int fillWithLevel = 0;
    int clearBeforeDraw = 1;
};

// The fill under everything: black, or grey following the level.
uint32_t FillColour(const ComposeState& c);
// The tone an item is drawn with at the screen level, at most 512.
int EffectiveTone(const DrawItem& item, int level);

class SpriteTable {
public:
    static constexpr int kSlots = 517;
    static constexpr int kScriptSlots = 512;  // DeleteAll and text strips stay below

    SpriteTable(const ScreenScale& scale, PictureSlots& pictures, DirtyList& dirty)
        : scale_(scale), pictures_(pictures), dirty_(dirty) {}
    // The chain points into the table.
    SpriteTable(const SpriteTable&) = delete;
    SpriteTable& operator=(const SpriteTable&) = delete;

    // Null for an empty slot or a number out of range.
    Sprite* Get(int index) const { return InRange(index) ? slots_[index].get() : nullptr; }

    // A sprite with the defaults in slot index (the old one goes);
    // FatalSpriteAlloc when it cannot be allocated.
    Sprite* Create(int index, uint32_t& fatalFlags);
    Sprite* Show(int index, int slot, int x, int y, int w, int h, int px, int py, int ax, int ay, int priority,
                 uint32_t& fatalFlags);
    Sprite* CreateBox(int index, int x, int y, int w, int h, uint32_t colour, uint32_t& fatalFlags);
    // Renders text into picture slot `slot` and shows it as a text strip;
    // FatalSpriteAlloc (and nothing made) for an index of 512 or more or an
    // empty picture slot.
    Sprite* CreateTextStrip(Platform& platform, Screen& screen, int index, int slot, std::string_view text, int x,
                            int y, int px, int py, int size, int gap, uint32_t colour, uint32_t& fatalFlags);
    void Delete(int index, bool markArea);
    void DeleteAll();  // slots 0-511, their areas marked

    // The setters by index; an empty slot or a number out of range does
    // nothing, except for the blend setter, which sets FatalSpriteAlloc.
    void SetPicture(int index, int slot, int x, int y, int w, int h);
    void SetPosition(int index, int x, int y);
    void SetPriority(int index, int p);
    void SetOpacity(int index, int o);
    void SetBlend(int index, int mode, uint32_t& fatalFlags);
    void SetAnchor(int index, int x, int y);
    void SetVisible(int index, int v);
    void SetZoom(int index, int zx, int zy);
    void SetTone(int index, int t);

    // The frame's steps, in this order.
    void BeginFrame();
    void Update(uint32_t now);
    void RemoveDeleted();
    void MarkChanged();
    // Every dirty rectangle to compose: filled, then the chain drawn clipped
    // to it. The wipe is applied where its item is met and dropped when it
    // has finished.
    void Compose(const PixelBuffer& buffer, const ComposeState& state, std::unique_ptr<Wipe>& wipe, uint32_t now);
    // Whether the first item drawn into r is a straight picture that
    // replaces every pixel of r with an opaque one: then the fill under the
    // sprites would never show, and Compose leaves it out.
    bool CoveredOpaquely(const Rect& r) const;

    // The chain's items in drawing order (heads left out), for the tests.
    template <typename F>
    void ForEachDrawn(F&& f) const {
        for (const DrawItem* d = &heads_[Sprite::kPriorities - 1]; d != nullptr; d = d->next) {
            if (d->kind != DrawItem::KindHead) f(*d);
        }
    }

private:
    static bool InRange(int index) { return index >= 0 && index < kSlots; }
    // Where a sprite has been and is: both must be recomposed when it goes.
    Rect Area(const Sprite& s) const;
    void Mark(const Rect& r) { dirty_.Add(r, DirtyList::kCompose); }
    void DrawItemClipped(const DrawItem& item, const Rect& r, const PixelBuffer& buffer, const ComposeState& state,
                         std::unique_ptr<Wipe>& wipe, uint32_t now);

    ScreenScale scale_;
    PictureSlots& pictures_;
    DirtyList& dirty_;
    std::array<std::unique_ptr<Sprite>, kSlots> slots_;
    // The list heads, chained from 127 down to 0; each priority's sprites
    // are inserted right after its head.
    std::array<DrawItem, Sprite::kPriorities> heads_ = MakeHeads();

    static std::array<DrawItem, Sprite::kPriorities> MakeHeads() {
        std::array<DrawItem, Sprite::kPriorities> h{};
        for (DrawItem& d : h) d.kind = DrawItem::KindHead;
        return h;
    }
};

}  // namespace vn
