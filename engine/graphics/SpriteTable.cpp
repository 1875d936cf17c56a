/*
 * Owns the sprite slots and turns them each frame into one linked chain of draw items. BeginFrame
 * links the 128 priority heads, Update steps every sprite and splices its item or its transition
 * tiles in after its priority's head, RemoveDeleted frees the sprites that asked to go, and
 * MarkChanged hands each changed sprite's redraw rectangle to the dirty list. Compose then walks
 * the whole chain once per compose rectangle and draws each item clipped to it, leaving out the
 * fill where CoveredOpaquely finds that the first item replaces every pixel. Deleting marks both
 * where a sprite was shown and where it is now.
 */
#include "engine/graphics/SpriteTable.h"

#include <algorithm>
#include <new>

#include "engine/graphics/Transition.h"

namespace vn {

uint32_t FillColour(const ComposeState& c) {
    // With fillWithLevel 0 the fill is black at every level.
    if (c.fillWithLevel == 0) return 0;
    // Level 256 already gives 255; above it the grey stays white instead of
    // spilling into the next channel.
    const uint32_t grey = static_cast<uint32_t>(std::clamp((std::max(c.level, 0) * 255) >> 8, 0, 255));
    // Level 128 gives 128 × 255 >> 8 = 127, so 0x7F7F7F; level 384 gives 382, clamped to 255. The
    // multiplication copies the grey into all three bytes.
    return grey * 0x010101u;
}

int EffectiveTone(const DrawItem& item, int level) {
    // Level-free items, and every item at the normal level, keep their tone as stored, with no
    // clamp.
    if (item.flags == DrawItem::kLevelFree || level == 256) return item.tone;
    // Tone 300 at level 128 gives 150; at level 512 it gives 600, clamped to 512.
    return std::clamp((level * item.tone) >> 8, 0, 512);
}

Sprite* SpriteTable::Create(int index, uint32_t& fatalFlags) {
    // An index out of range gives null without setting the fatal flag.
    if (!InRange(index)) return nullptr;
    // The old sprite goes with its area marked, so whatever it drew is recomposed.
    if (slots_[index]) Delete(index, true);
    slots_[index].reset(new (std::nothrow) Sprite);
    // On failure the slot stays empty and get() below returns null.
    if (!slots_[index]) fatalFlags |= kFatalSpriteAlloc;
    return slots_[index].get();
}

Sprite* SpriteTable::Show(int index, int slot, int x, int y, int w, int h, int px, int py, int ax, int ay, int priority,
                          uint32_t& fatalFlags) {
    Sprite* s = Create(index, fatalFlags);
    if (s == nullptr) return nullptr;
    // The picture comes first, so SetPosition and SetAnchor recompute the area with its size; a
    // priority out of range leaves the default 1.
    s->SetPicture(scale_, pictures_.Get(slot), slot, x, y, w, h);
    s->SetPosition(scale_, px, py);
    s->SetPriority(priority);
    s->SetAnchor(scale_, ax, ay);
    return s;
}

Sprite* SpriteTable::CreateBox(int index, int x, int y, int w, int h, uint32_t colour, uint32_t& fatalFlags) {
    Sprite* s = Create(index, fatalFlags);
    if (s == nullptr) return nullptr;
    s->item.kind = DrawItem::KindBox;
    s->item.colour = colour;
    // A slot of 0 passes Update's check for a negative slot; the source rectangle from 0, 0 only
    // gives the box its size.
    s->item.slot = 0;
    s->width = scale_.X(w);
    s->height = scale_.Y(h);
    s->scriptWidth = w;
    s->scriptHeight = h;
    s->item.srcRight = s->width;
    s->item.srcBottom = s->height;
    // Last, so the area is recomputed with the size set above.
    s->SetPosition(scale_, x, y);
    return s;
}

Sprite* SpriteTable::CreateTextStrip(Platform& platform, Screen& screen, int index, int slot, std::string_view text,
                                     int x, int y, int px, int py, int size, int gap, uint32_t colour,
                                     uint32_t& fatalFlags) {
    Surface* surface = pictures_.Get(slot);
    // Checked before rendering, so a refused strip leaves the surface as it was; indexes 512 to
    // 516 are refused here although Create accepts them.
    if (index < 0 || index >= kScriptSlots || surface == nullptr || surface->Empty()) {
        fatalFlags |= kFatalSpriteAlloc;
        return nullptr;
    }
    // The text is drawn into the picture slot before the sprite exists, so a failed Create still
    // leaves it there.
    surface->RenderText(platform, screen, text, size, colour, x, y);
    Sprite* s = Create(index, fatalFlags);
    if (s == nullptr) return nullptr;
    s->item.kind = DrawItem::KindText;
    // Each cell takes two bytes of text: "ABCD" is 2 cells, and with size 24 and gap 2 the width
    // is 2 + 48 = 50 script units.
    const int n = static_cast<int>(text.size() / 2);
    // A text of one byte has no cell; its width must not turn negative, which
    // would mean the whole surface.
    s->SetPicture(scale_, surface, slot, x, y, std::max(0, gap * (n - 1) + size * n), size);
    s->SetPosition(scale_, px, py);
    return s;
}

Rect SpriteTable::Area(const Sprite& s) const {
    // Worked out afresh rather than read from currentRect, so changes that were never recomputed,
    // such as SetPicture's, are covered too.
    const Rect now = s.effect.active ? TilesRect(s) : s.ScreenRect();
    return s.item.shownRect == Rect{-1, -1, -1, -1} ? now : Union(now, s.item.shownRect);
}

void SpriteTable::Delete(int index, bool markArea) {
    Sprite* s = Get(index);
    if (s == nullptr) return;
    // The transition is ended before the area is taken, so Area sees the sprite as EndEffect
    // leaves it.
    EndEffect(*s);
    if (markArea) Mark(Area(*s));
    slots_[index].reset();
}

void SpriteTable::DeleteAll() {
    // Engine slots 512 to 516 are left alone.
    for (int i = 0; i < kScriptSlots; ++i) Delete(i, true);
}

void SpriteTable::SetPicture(int index, int slot, int x, int y, int w, int h) {
    if (Sprite* s = Get(index)) s->SetPicture(scale_, pictures_.Get(slot), slot, x, y, w, h);
}
void SpriteTable::SetPosition(int index, int x, int y) {
    if (Sprite* s = Get(index)) s->SetPosition(scale_, x, y);
}
void SpriteTable::SetPriority(int index, int p) {
    if (Sprite* s = Get(index)) s->SetPriority(p);
}
void SpriteTable::SetOpacity(int index, int o) {
    // Clamped here and again in Sprite::SetOpacity.
    if (Sprite* s = Get(index)) s->SetOpacity(std::min(o, 256));
}
void SpriteTable::SetBlend(int index, int mode, uint32_t& fatalFlags) {
    Sprite* s = Get(index);
    // Unlike the other setters, a missing sprite here is reported as fatal.
    if (s == nullptr) {
        fatalFlags |= kFatalSpriteAlloc;
        return;
    }
    s->SetBlend(mode);
}
void SpriteTable::SetAnchor(int index, int x, int y) {
    if (Sprite* s = Get(index)) s->SetAnchor(scale_, x, y);
}
void SpriteTable::SetVisible(int index, int v) {
    if (Sprite* s = Get(index)) s->SetVisible(v);
}
void SpriteTable::SetZoom(int index, int zx, int zy) {
    if (Sprite* s = Get(index)) s->SetZoom(zx, zy);
}
void SpriteTable::SetTone(int index, int t) {
    if (Sprite* s = Get(index)) s->SetTone(t);
}

void SpriteTable::BeginFrame() {
    // Each head points to the next lower priority with no sprite between, which drops every link
    // from last frame; this must run before Update.
    for (int k = Sprite::kPriorities - 1; k > 0; --k) heads_[k].next = &heads_[k - 1];
    heads_[0].next = nullptr;
}

void SpriteTable::Update(uint32_t now) {
    // Slots are visited in rising order and each is inserted right after its head, so a later slot
    // comes earlier in the chain and is drawn further back: slots 3 and then 5 at one priority
    // give head, 5, 3, and 3 ends on top.
    for (auto& slot : slots_) {
        Sprite* s = slot.get();
        // Hidden sprites are still updated, so their animations and transitions keep running; they
        // are just not linked.
        if (s == nullptr || !s->Update(now) || !s->visible) continue;
        DrawItem& head = heads_[s->priority];
        if (s->effect.active) {
            // The tiles are already chained in array order: the last tile takes over the head's
            // old successor and the first becomes the head's new one.
            s->effect.LastTile()->next = head.next;
            head.next = &s->effect.tiles.front();
        } else {
            s->item.next = head.next;
            head.next = &s->item;
        }
    }
}

void SpriteTable::RemoveDeleted() {
    for (auto& slot : slots_) {
        if (!slot || !slot->deleteMe) continue;
        EndEffect(*slot);
        // Marked before the reset, so the place where it showed is recomposed without it.
        Mark(Area(*slot));
        slot.reset();
    }
}

void SpriteTable::MarkChanged() {
    for (auto& slot : slots_) {
        if (!slot || !slot->item.changed) continue;
        // The old and the new place are marked once as their union; the new place then becomes
        // what was shown, for the next frame's union.
        Mark(slot->redrawRect);
        slot->item.changed = false;
        slot->item.shownRect = slot->currentRect;
    }
}

void SpriteTable::Compose(const PixelBuffer& buffer, const ComposeState& state, std::unique_ptr<Wipe>& wipe,
                          uint32_t now) {
    // Worked out once for all rectangles.
    const uint32_t fill = FillColour(state);
    for (const DirtyList::Entry& e : dirty_.Entries()) {
        // Present-only entries need no composing.
        if (e.flag != DirtyList::kCompose) continue;
        // The fill is skipped when clearing is off, or when the first item drawn there replaces
        // every pixel, since it could never show.
        if (state.clearBeforeDraw && !CoveredOpaquely(e.rect)) FillRect(buffer, e.rect, fill, 3);
        // The whole chain, heads included, is walked for every rectangle, and each item clips
        // itself to it; heads match none of the drawn kinds.
        for (const DrawItem* d = &heads_[Sprite::kPriorities - 1]; d != nullptr; d = d->next) {
            DrawItemClipped(*d, e.rect, buffer, state, wipe, now);
        }
    }
}

bool SpriteTable::CoveredOpaquely(const Rect& r) const {
    for (const DrawItem* d = &heads_[Sprite::kPriorities - 1]; d != nullptr; d = d->next) {
        if (d->kind == DrawItem::KindHead) continue;
        // Where a zoomed or turned item, or the wipe, draws is not worked out here.
        if (d->zoomX != 1000 || d->zoomY != 1000 || d->angle != 0 || d->wipeMarker == DrawItem::kWipeMask) return false;
        Rect source{d->srcLeft, d->srcTop, d->srcRight, d->srcBottom};
        Rect dest{d->destX, d->destY, d->destX + source.right - source.left, d->destY + source.bottom - source.top};
        // An item that draws nothing in r is passed over, so an off-screen box ahead of the
        // background does not spoil the cover.
        if (!ClipOneToOne(dest, source, r)) continue;  // draws nothing in r
        // The first item that draws in r: a straight picture whose every
        // pixel there is opaque and replaces the background (its tone aside).
        const Surface* s = d->kind == DrawItem::KindPicture ? pictures_.Get(d->slot) : nullptr;
        // The first item that draws there decides: a box or text item, an unmarked picture, a
        // blend other than 0, opacity below 256, a source past the surface's edge or a clipped
        // destination short of r all give false. Tone and level are not checked.
        return s != nullptr && d->slot >= 0 && s->opaque && !s->Empty() && d->blend == 0 && d->opacity >= 256 &&
               source.left >= 0 && source.top >= 0 && source.right <= s->width && source.bottom <= s->height &&
               dest == r;
    }
    return false;
}

void SpriteTable::DrawItemClipped(const DrawItem& item, const Rect& r, const PixelBuffer& buffer,
                                  const ComposeState& state, std::unique_ptr<Wipe>& wipe, uint32_t now) {
    const int tone = EffectiveTone(item, state.level);
    // Straight items are drawn one to one with a shared clip of source and destination; the others
    // go through the transformed blits.
    const bool straight = item.zoomX == 1000 && item.zoomY == 1000 && item.angle == 0;
    Rect source{item.srcLeft, item.srcTop, item.srcRight, item.srcBottom};
    Rect dest{item.destX, item.destY, item.destX + source.right - source.left, item.destY + source.bottom - source.top};
    if (item.kind == DrawItem::KindPicture || item.kind == DrawItem::KindText) {
        const Surface* surface = pictures_.Get(item.slot);
        if (item.slot < 0 || surface == nullptr || surface->Empty()) return;
        // Zero opacity hides a picture unless it carries a wipe marker of 0 or more.
        if (item.opacity <= 0 && item.wipeMarker < 0) return;
        if (!straight) {
            // Transformed pictures need a positive zoom and blend 0 or 1; otherwise they draw
            // nothing.
            if (item.zoomX <= 0 || item.zoomY <= 0 || (item.blend != 0 && item.blend != 1)) return;
            BlitPictureTransformed(*surface, buffer, item, r, item.opacity, tone, item.blend);
            return;
        }
        if (item.blend == 0 && item.wipeMarker == DrawItem::kWipeMask) {
            // The wipe draws in place of the item. When Apply returns false the wipe is dropped,
            // and later rectangles of the same Compose draw nothing for this item.
            if (wipe && !wipe->Apply(buffer, *surface, now)) wipe.reset();
            return;
        }
        // ClipOneToOne trims dest and source to r by the same amounts and fails when nothing is
        // left.
        if ((item.blend != 0 && item.blend != 1) || !ClipOneToOne(dest, source, r)) return;
        BlitPicture(*surface, buffer, dest.left, dest.top, source, item.opacity, tone, item.blend);
    } else if (item.kind == DrawItem::KindBox) {
        if (item.opacity <= 0) return;
        if (!straight) {
            // Transformed boxes draw only with blend 0.
            if (item.zoomX > 0 && item.zoomY > 0 && item.blend == 0) {
                FillBoxTransformed(item.colour, buffer, item, r, item.opacity, tone);
            }
            return;
        }
        if ((item.blend != 0 && item.blend != 1) || !ClipOneToOne(dest, source, r)) return;
        FillBox(item.colour, buffer, dest, item.opacity, tone, item.blend);
    }
}

}  // namespace vn
