#include "engine/graphics/PictureSlots.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace vn {

bool PictureSlots::CreateBlank(int slot, int w, int h, uint32_t& fatalFlags) {
    if (slot < 0 || slot >= kBlankSlots) {
        fatalFlags |= kFatalSlotRange;
        return false;
    }
    slots_[slot].reset();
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
    slots_[slot].reset();
}

void PictureSlots::DeleteAllSurfaces() {
    for (int slot = 0; slot < kBlankSlots; ++slot) slots_[slot].reset();
}

bool PictureSlots::Load(int slot, ArchiveSet& archives, const std::string& archiveName, const std::string& entryName,
                        uint32_t tint, uint32_t& fatalFlags, int* placementX, int* placementY) {
    if (!InRange(slot)) {
        fatalFlags |= kFatalSlotRange;
        return false;
    }
    slots_[slot].reset();
    auto surface = std::make_unique<Surface>();
    surface->SetPictureName(archiveName);
    if (!archives.LoadPicture(*surface, entryName, archiveName, tint, placementX, placementY)) return false;
    slots_[slot] = std::move(surface);
    return true;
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
