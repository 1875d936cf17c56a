/*
 * Fills, empties and describes the picture slots. Every path that empties a slot goes through
 * Release. Release hands a picture still tagged with a decode key (decodedAs) to the PictureCache,
 * and gives any other pixel storage to the spare list. Load first asks that cache for its key;
 * otherwise it has ArchiveSet decode, drawing storage from the spares through TakeSpare. Storage
 * the cache evicts also goes back to the spares, so buffers move between slot, cache and spare
 * list until Spare's budget lets one go.
 */
#include "engine/graphics/PictureSlots.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace vn {

bool PictureSlots::CreateBlank(int slot, int w, int h, uint32_t& fatalFlags) {
    // Blank surfaces are limited to 0-127 (kBlankSlots), a narrower range than InRange's 0-132.
    if (slot < 0 || slot >= kBlankSlots) {
        fatalFlags |= kFatalSlotRange;
        return false;
    }
    Release(slot);
    auto surface = std::make_unique<Surface>();
    // Script units are on a 640 × 480 grid: on a 320 × 240 screen, w 100 and h 50 give 50 × 25
    // pixels. A zero or negative size skips the spare lookup.
    const int width = w * logicalWidth_ / 640, height = h * logicalHeight_ / 480;
    if (width > 0 && height > 0) surface->pixels = TakeSpare(static_cast<size_t>(width) * height * 4);
    // The slot was already released above, so a failed allocation leaves it empty.
    if (!surface->Allocate(width, height, logicalWidth_, logicalHeight_)) return false;
    slots_[slot] = std::move(surface);
    return true;
}

void PictureSlots::DeleteSurface(int slot, uint32_t& fatalFlags) {
    if (!InRange(slot)) {
        fatalFlags |= kFatalSlotRange;
        return;
    }
    Release(slot);
}

void PictureSlots::DeleteAllSurfaces() {
    for (int slot = 0; slot < kBlankSlots; ++slot) Release(slot);
}

bool PictureSlots::Load(int slot, ArchiveSet& archives, const std::string& archiveName, const std::string& entryName,
                        uint32_t tint, uint32_t& fatalFlags, int* placementX, int* placementY) {
    if (!InRange(slot)) {
        fatalFlags |= kFatalSlotRange;
        return false;
    }
    // Released before anything is read, so a failed load leaves the slot empty. A picture this
    // slot held under the same key goes into the cache here and is taken straight back below.
    Release(slot);
    auto surface = std::make_unique<Surface>();
    surface->SetPictureName(archiveName);
    const std::string name = ArchiveSet::PictureEntryName(entryName);
    // An empty entry name gives an empty key: such a load skips the cache, and with decodedAs
    // empty its pixels go to the spares, not the cache, on release.
    const std::string key = name.empty() ? "" : PictureCache::Key(archives.ArchivePathFor(archiveName), name, tint);
    // Take removes the picture from the cache, so the slot now owns its pixels alone.
    if (std::optional<RbpPicture> picture = key.empty() ? std::nullopt : kept_.Take(key)) {
        archives.pictureArchivePath = archives.ArchivePathFor(archiveName);
        surface->SetEntryName(name);
        TakePicture(*surface, std::move(*picture), placementX, placementY);
    } else if (!archives.LoadPicture(*surface, entryName, archiveName, tint, placementX, placementY,
                                     [this](size_t bytes) { return TakeSpare(bytes); })) {
        return false;
    }
    // Tags the surface so that Release puts it back into the cache under the same key.
    surface->decodedAs = key;
    slots_[slot] = std::move(surface);
    return true;
}

void PictureSlots::Release(int slot) {
    // Moving out leaves the slot null whatever follows.
    std::unique_ptr<Surface> s = std::move(slots_[slot]);
    if (s == nullptr || s->Empty()) return;
    if (s->decodedAs.empty()) {
        Spare(std::move(s->pixels));
        return;
    }
    RbpPicture picture;
    picture.width = s->width;
    picture.height = s->height;
    picture.sourceWidth = s->sourceWidth;
    picture.sourceHeight = s->sourceHeight;
    picture.placementX = s->placementX;
    picture.placementY = s->placementY;
    picture.opaque = s->opaque;
    picture.pixels = std::move(s->pixels);
    // Storage the cache will not keep (larger than its budget), or evicts to make room, goes to
    // the spare list.
    kept_.Put(s->decodedAs, std::move(picture), [this](std::vector<uint8_t>&& storage) { Spare(std::move(storage)); });
}

void PictureSlots::Spare(std::vector<uint8_t>&& storage) {
    // Storage larger than the whole spare budget is not kept; it is freed with the vector.
    if (storage.capacity() == 0 || storage.capacity() > spareBytes_) return;
    spares_.push_back(std::move(storage));
    size_t total = 0;
    for (const auto& s : spares_) total += s.capacity();
    // Oldest first: on a 640 × 480 screen the budget is 2,457,600 bytes, two full-screen buffers
    // of 1,228,800, so a third pushes out the oldest.
    while (total > spareBytes_) {
        total -= spares_.front().capacity();
        spares_.erase(spares_.begin());
    }
}

std::vector<uint8_t> PictureSlots::TakeSpare(size_t bytes) {
    // Searched newest first. A fit may waste at most an eighth: for 800 bytes, capacities 800 to
    // 900 qualify. Capacity 0 is never stored, so a request for 0 bytes finds nothing.
    for (auto it = spares_.end(); it != spares_.begin();) {
        --it;
        if (it->capacity() >= bytes && it->capacity() - bytes <= bytes / 8) {
            std::vector<uint8_t> storage = std::move(*it);
            spares_.erase(it);
            return storage;
        }
    }
    return {};
}

nlohmann::json PictureSlots::Dump(const Platform& platform) const {
    nlohmann::json out = nlohmann::json::array();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const Surface* s = slots_[slot].get();
        if (s == nullptr) continue;
        // strnlen bounds each name by its array, so a name that fills the array without a
        // terminator is still read within it.
        out.push_back({{"slot", slot},
                       {"entry", platform.ToUtf8({s->entryName, strnlen(s->entryName, sizeof s->entryName)})},
                       {"name", platform.ToUtf8({s->pictureName, strnlen(s->pictureName, sizeof s->pictureName)})},
                       {"width", s->width},
                       {"height", s->height}});
    }
    return out;
}

}  // namespace vn
