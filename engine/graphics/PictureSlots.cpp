#include "engine/graphics/PictureSlots.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace vn {

bool PictureSlots::CreateBlank(int slot, int w, int h, uint32_t& fatalFlags) {
    if (slot < 0 || slot >= kBlankSlots) {
        fatalFlags |= kFatalSlotRange;
        return false;
    }
    Release(slot);
    auto surface = std::make_unique<Surface>();
    if (!surface->Allocate(w * logicalWidth_ / 640, h * logicalHeight_ / 480, logicalWidth_, logicalHeight_)) {
        return false;
    }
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
    Release(slot);
    auto surface = std::make_unique<Surface>();
    surface->SetPictureName(archiveName);
    const std::string name = ArchiveSet::PictureEntryName(entryName);
    const std::string key = name.empty() ? "" : PictureCache::Key(archives.ArchivePathFor(archiveName), name, tint);
    if (std::optional<RbpPicture> picture = key.empty() ? std::nullopt : kept_.Take(key)) {
        archives.pictureArchivePath = archives.ArchivePathFor(archiveName);
        surface->SetEntryName(name);
        TakePicture(*surface, std::move(*picture), placementX, placementY);
    } else if (!archives.LoadPicture(*surface, entryName, archiveName, tint, placementX, placementY)) {
        return false;
    }
    surface->decodedAs = key;
    slots_[slot] = std::move(surface);
    return true;
}

void PictureSlots::Release(int slot) {
    std::unique_ptr<Surface> s = std::move(slots_[slot]);
    if (s == nullptr || s->decodedAs.empty() || s->Empty()) return;
    RbpPicture picture;
    picture.width = s->width;
    picture.height = s->height;
    picture.sourceWidth = s->sourceWidth;
    picture.sourceHeight = s->sourceHeight;
    picture.placementX = s->placementX;
    picture.placementY = s->placementY;
    picture.opaque = s->opaque;
    picture.pixels = std::move(s->pixels);
    kept_.Put(s->decodedAs, std::move(picture));
}

nlohmann::json PictureSlots::Dump(const Platform& platform) const {
    nlohmann::json out = nlohmann::json::array();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const Surface* s = slots_[slot].get();
        if (s == nullptr) continue;
        out.push_back({{"slot", slot},
                       {"entry", platform.ToUtf8({s->entryName, strnlen(s->entryName, sizeof s->entryName)})},
                       {"name", platform.ToUtf8({s->pictureName, strnlen(s->pictureName, sizeof s->pictureName)})},
                       {"width", s->width},
                       {"height", s->height}});
    }
    return out;
}

}  // namespace vn
