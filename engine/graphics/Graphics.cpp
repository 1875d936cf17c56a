#include "engine/graphics/Graphics.h"

#include <nlohmann/json.hpp>

namespace vn {

Graphics::Graphics(Platform& platform, Screen& screen, GameTick& tick)
    : pictures(screen.logicalWidth, screen.logicalHeight),
      sprites({screen.logicalWidth, screen.logicalHeight}, pictures, dirty),
      platform_(platform),
      screen_(screen),
      tick_(tick) {
    dirty.SetSize(screen.logicalWidth, screen.logicalHeight);
}

void Graphics::BeginFrame() { sprites.BeginFrame(); }

void Graphics::Update() {
    // One time for every sprite of the frame.
    const uint32_t now = tick_.Tick();
    tick_.FreezeTick(true);
    sprites.Update(now);
    tick_.FreezeTick(false);
    sprites.RemoveDeleted();
    sprites.MarkChanged();
}

bool Graphics::Compose() {
    sprites.Compose(BackBuffer(), {level, fillWithLevel, clearBeforeDraw}, wipe, tick_.Tick());
    return true;
}

void Graphics::Present() {
    std::vector<Rect> rects;
    rects.reserve(dirty.Entries().size());
    for (const DirtyList::Entry& e : dirty.Entries()) rects.push_back(e.rect);
    PresentFrame(platform_, screen_, rects, shakeOffset);
}

void Graphics::EndFrame() {
    lastDirty_ = dirty.Entries();
    dirty.Clear();
}

nlohmann::json Graphics::Dump() const {
    nlohmann::json dirtyRects = nlohmann::json::array();
    for (const DirtyList::Entry& e : lastDirty_)
        dirtyRects.push_back({e.rect.left, e.rect.top, e.rect.right, e.rect.bottom});
    nlohmann::json live = nlohmann::json::array();
    for (int i = 0; i < SpriteTable::kSlots; ++i) {
        const Sprite* s = sprites.Get(i);
        if (s == nullptr) continue;
        live.push_back({{"slot", i},
                        {"picture", s->item.slot},
                        {"x", s->posX / 1000},
                        {"y", s->posY / 1000},
                        {"priority", s->priority},
                        {"zoomX", s->zoomX},
                        {"zoomY", s->zoomY},
                        {"angle", s->angle},
                        {"opacity", s->item.opacity},
                        {"tone", s->item.tone},
                        {"blend", s->item.blend},
                        {"visible", s->visible != 0},
                        {"animating", s->animating}});
    }
    return {{"level", level},
            {"fillWithLevel", fillWithLevel},
            {"shakeOffset", {shakeOffset.x, shakeOffset.y}},
            {"dirty", dirtyRects},
            {"sprites", live},
            {"pictures", pictures.Dump(platform_)}};
}

}  // namespace vn
