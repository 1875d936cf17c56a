#pragma once
// The 133 picture slots (0-132) the script loads pictures into. Blank
// surfaces are made only below 128; a slot number outside the range sets
// the fatal bit and touches nothing. A loaded picture a slot lets go of
// while its pixels are still as decoded is kept (PictureCache, six screens'
// worth) and taken back by the next load of the same entry.

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/PictureCache.h"
#include "engine/graphics/Surface.h"
#include "engine/platform/interface/Platform.h"

namespace vn {

// The fatal flag a slot number out of range sets (GameBase's FatalSlotRange).
constexpr uint32_t kFatalSlotRange = 0x00800000;

class PictureSlots {
public:
    static constexpr int kSlotCount = 133;
    static constexpr int kBlankSlots = 128;

    PictureSlots(int logicalWidth, int logicalHeight)
        : logicalWidth_(logicalWidth),
          logicalHeight_(logicalHeight),
          kept_(static_cast<size_t>(logicalWidth) * logicalHeight * 4 * 6),
          spareBytes_(static_cast<size_t>(logicalWidth) * logicalHeight * 4 * 2) {}

    // A transparent surface of w × h script units scaled to the screen.
    bool CreateBlank(int slot, int w, int h, uint32_t& fatalFlags);
    void DeleteSurface(int slot, uint32_t& fatalFlags);
    void DeleteAllSurfaces();  // slots 0-127
    // A new surface in slot read by archives (the slot is left empty when
    // that fails), pictureName holding the archive name.
    bool Load(int slot, ArchiveSet& archives, const std::string& archiveName, const std::string& entryName,
              uint32_t tint, uint32_t& fatalFlags, int* placementX = nullptr, int* placementY = nullptr);

    // Null for an empty slot or a number out of range.
    Surface* Get(int slot) const { return InRange(slot) ? slots_[slot].get() : nullptr; }

    // One object per filled slot, names in UTF-8.
    nlohmann::json Dump(const Platform& platform) const;

    const PictureCache& Kept() const { return kept_; }

private:
    static bool InRange(int slot) { return slot >= 0 && slot < kSlotCount; }
    // Empties the slot, keeping its picture when that is still as decoded.
    void Release(int slot);
    // Pixel storage no picture uses any more, for the next picture of the
    // same size: memory the process has not touched yet costs the system a
    // fault for every page. At most kSpareBytes are held.
    void Spare(std::vector<uint8_t>&& storage);
    // Storage with room for bytes and at most an eighth more, or none.
    std::vector<uint8_t> TakeSpare(size_t bytes);

    int logicalWidth_, logicalHeight_;
    PictureCache kept_;
    size_t spareBytes_;                         // two screens of 32-bit pixels
    std::vector<std::vector<uint8_t>> spares_;  // the newest last
    std::array<std::unique_ptr<Surface>, kSlotCount> slots_;
};

}  // namespace vn
