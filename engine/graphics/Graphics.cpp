/*
 * Runs the picture side of each frame in phase order, and the screen effects that step once per
 * frame between the phases. Transitions and wipes share picture slot 0 and sprite slot 0: they
 * photograph the last composed screen there and drop it when done. The level and shake offset set
 * here are what Compose and Present read.
 */
#include "engine/graphics/Graphics.h"

#include <nlohmann/json.hpp>

#include "formats/rbp/RbpDecoder.h"

namespace vn {

// sprites keeps references to pictures and dirty, which are declared before it and so are already
// built.
Graphics::Graphics(Platform& platform, Screen& screen, GameTick& tick)
    : pictures(screen.logicalWidth, screen.logicalHeight),
      sprites({screen.logicalWidth, screen.logicalHeight}, pictures, dirty),
      platform_(platform),
      screen_(screen),
      tick_(tick) {
    // Without the size, the list clips everything to a 0 × 0 screen and drops every rectangle.
    dirty.SetSize(screen.logicalWidth, screen.logicalHeight);
}

Graphics::~Graphics() {
    // What waits goes into the frame buffer before the back buffer goes
    // away; the driver's refresh finds the graphics gone from then on.
    if (screen_.onDemand) screen_.Refresh();
}

void Graphics::PresentOnDemand() {
    if (!platform_.PresentsOnDemand()) return;
    screen_.onDemand = true;
    // Each call makes a new link, so replacing the old one also lets a callback from an earlier
    // call expire.
    refreshLink_ = std::make_shared<int>(0);
    platform_.SetFrameBufferRefresh([this, link = std::weak_ptr<int>(refreshLink_)](uint8_t* origin) {
        if (!link.expired()) screen_.Refresh(origin);
    });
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

bool Graphics::Compose(bool presentFollows) {
    // What waits was presented from the back buffer as it is now; a frame
    // that changes it without presenting, or presents it shifted, must not
    // leave those rectangles to be converted from what it composes.
    if (!presentFollows || shakeOffset != Point{}) screen_.Refresh();
    // The level, fill and clear settings go in together with the wipe and the frame time; Compose
    // always reports success.
    sprites.Compose(BackBuffer(), {level, fillWithLevel, clearBeforeDraw}, wipe, tick_.Tick());
    return true;
}

void Graphics::Present() {
    std::vector<Rect> rects;
    rects.reserve(dirty.Entries().size());
    // Only the rectangles are passed on, so entries of both flags are presented.
    for (const DirtyList::Entry& e : dirty.Entries()) rects.push_back(e.rect);
    PresentFrame(platform_, screen_, rects, shakeOffset);
}

void Graphics::EndFrame() {
    // A copy is kept for Dump, since the list itself is emptied here.
    lastDirty_ = dirty.Entries();
    dirty.Clear();
}

Sprite* Graphics::PhotographScreen(uint32_t& fatalFlags) {
    // The capture happens only when the blank picture was made, but the sprite is shown in either
    // case.
    if (pictures.CreateBlank(0, 640, 480, fatalFlags)) pictures.Get(0)->CaptureScreen(screen_);
    Sprite* s = sprites.Show(0, 0, 0, 0, 640, 480, 0, 0, 0, 0, 0, fatalFlags);
    if (s == nullptr) fatalFlags |= kFatalSpriteAlloc;
    return s;
}

void Graphics::DropPhotograph(uint32_t& fatalFlags) {
    sprites.Delete(0, true);
    pictures.DeleteSurface(0, fatalFlags);
}

bool Graphics::ScreenTransitionStep(int kind, bool toBlack, bool firstCall, const EffectKeys& keys,
                                    uint32_t& fatalFlags) {
    if (firstCall) {
        // Any earlier photograph in slot 0 goes first. A skip ends at once with the level the
        // effect would leave: 0 for strips to black, otherwise 256.
        pictures.DeleteSurface(0, fatalFlags);
        if (keys.Skip()) {
            level = kind == 1 && toBlack ? 0 : 256;
            MarkScreen();
            return true;
        }
        Sprite* s = PhotographScreen(fatalFlags);
        if (s == nullptr) return true;
        s->item.flags = DrawItem::kLevelFree;
        // The photograph ignores the screen level, so for strips the level can already be the new
        // scene's while the old screen sweeps away.
        StartEffect(*s, kind == 1 ? kEffectStrips : kEffectFade, 1000, tick_.Tick());
        if (kind == 1) level = toBlack ? 0 : 256;
        return false;
    }
    Sprite* s = sprites.Get(0);
    if (s != nullptr && s->effect.active) {
        // The effect is cut short when effects are off, the left count is non-zero, the right or C
        // count is exactly 1, or a tap came.
        const bool cut =
            !keys.effectsOn || keys.countLeft != 0 || keys.countRight == 1 || keys.countC == 1 || keys.tapped != 0;
        if (!cut) return false;
        keys.countRight = keys.countC = keys.tapped = 0;
        EndEffect(*s);
    }
    // A fade leaves the level normal, while strips keep what the first call set.
    if (kind == 0) level = 256;
    DropPhotograph(fatalFlags);
    return true;
}

void Graphics::StartWipe(ArchiveSet& archives, int maskNumber, int keep, int durationMs, uint32_t& fatalFlags) {
    const std::optional<std::vector<uint8_t>> file = archives.ReadWipeMask(maskNumber);
    std::optional<RbpHeader> header;
    if (file) header = ReadRbpHeader(*file);
    // Only a type 9 picture whose bytes are all there is a mask.
    const bool usable = header && header->type == kRbpTypeMask && header->width >= 1 &&
                        header->width <= Surface::kMaxSide && header->height >= 1 &&
                        header->height <= Surface::kMaxSide &&
                        uint64_t{header->dataOffset} + uint64_t{header->width} * header->height <= file->size();
    // The size test runs in 64 bits so width × height cannot overflow; for example, a 640 × 480
    // mask at offset 16 needs at least 307216 bytes. An unusable mask goes on as null, so the
    // photograph is still taken but no wipe runs.
    StartWipe(usable ? file->data() + header->dataOffset : nullptr, usable ? static_cast<int>(header->width) : 0,
              usable ? static_cast<int>(header->height) : 0, keep, durationMs, fatalFlags);
}

void Graphics::StartWipe(const uint8_t* mask, int mw, int mh, int keep, int durationMs, uint32_t& fatalFlags) {
    // Slot 0 and any running wipe are cleared before the new photograph is taken.
    pictures.DeleteSurface(0, fatalFlags);
    wipe.reset();
    Sprite* s = PhotographScreen(fatalFlags);
    if (s != nullptr) s->item.wipeMarker = DrawItem::kWipeMask;
    if (mask != nullptr) {
        wipe = std::make_unique<Wipe>(screen_.logicalWidth, screen_.logicalHeight, mask, mw, mh, keep, durationMs,
                                      tick_.Tick());
    }
}

bool Graphics::WipeWaitStep(const EffectKeys& keys, uint32_t& fatalFlags) {
    bool done = false;
    // The wait ends and drops the photograph only when there is no wipe or a skip comes.
    if (!wipe || keys.Skip()) {
        DropPhotograph(fatalFlags);
        wipe.reset();
        done = true;
    }
    // The wipe redraws every pixel each frame.
    MarkScreen();
    return done;
}

bool Graphics::ShakeStep(int axis, bool firstCall, const EffectKeys& keys) {
    int& component = axis == 0 ? shakeOffset.x : shakeOffset.y;
    const uint32_t now = tick_.Tick();
    if (firstCall) {
        if (keys.Skip()) return true;
        component = 10;
        shakePhasesLeft_ = 6;
        lastFlipTick_ = now;
        return false;
    }
    // Unsigned subtraction keeps the interval right across a tick wrap. From 6 phases, five flips
    // give +10, -10, +10, -10, +10, -10; the next expiry, with the counter at 1, resets the offset
    // and redraws the whole screen.
    if (now - lastFlipTick_ > 50) {
        if (shakePhasesLeft_-- <= 1) {
            shakeOffset = {};
            MarkScreen();
            return true;
        }
        component = -component;
        lastFlipTick_ = now;
    }
    return false;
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
                        {"source", {s->item.srcLeft, s->item.srcTop, s->item.srcRight, s->item.srcBottom}},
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
