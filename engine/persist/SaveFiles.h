#pragma once
// The save folder's files: the fifteen slots ("save001.dat" …), the slot
// of the last choice ("save601.dat") and the system data ("save000.dat").
// Every file is written through a new file that replaces the old one, so
// no failure leaves a torn file; every read is checked, and what cannot be
// used is reported in the log and left alone.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>

#include "engine/platform/interface/Platform.h"
#include "formats/save/SlotFile.h"
#include "formats/save/SystemData.h"

namespace vn {

class SaveFiles {
public:
    static constexpr int kSlots = 15;
    static constexpr int kChoiceSlot = 600;

    // What the slot menus show of one slot.
    struct SlotState {
        bool used = false;
        std::string label;  // Shift-JIS
        std::optional<SlotPicture> picture;
        uint32_t packedTime = 0;
    };

    SaveFiles(Platform& platform, PlatformFiles& files) : platform_(platform), files_(files) {}

    // The save folder, Shift-JIS, with its trailing backslash.
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    // "save%z3.dat" with index + 1 (0-14 the slots, 600 the choice slot).
    std::string SlotPath(int index) const;
    std::string SystemDataPath() const { return folder_ + "save000.dat"; }

    bool WriteSlot(int index, std::span<const uint8_t> bytes);
    // The slot, or nullopt when it is missing, short or damaged (logged).
    std::optional<SlotFile> ReadSlot(int index);

    // Reads every listed slot for the menus: labels, pictures, the newest.
    void RefreshSlots();
    const std::array<SlotState, kSlots>& Slots() const { return slots_; }
    // The used slot with the latest packed time (ties: the lower), -1 for none.
    int NewestSlot() const { return newest_; }

    // The system data, or empty data when the file is missing. A damaged
    // file is moved aside (never overwritten) and reported; when it cannot
    // be moved, this run writes no system data at all.
    SystemData LoadSystemData();
    bool SaveSystemData(const SystemData& data);

    // "slots" (state and label of each), "newest", "systemData".
    nlohmann::json Dump() const;

    static constexpr const char* kUnusedLabel = "---- \x96\xa2\x92\xe8\x8b\x60 ----";  // "---- 未定義 ----"

private:
    bool MoveAside(const std::string& path);

    Platform& platform_;
    PlatformFiles& files_;
    std::string folder_;
    std::array<SlotState, kSlots> slots_;
    int newest_ = -1;
    bool systemDataWritable_ = true;
    std::string systemDataState_ = "not read";
};

}  // namespace vn
