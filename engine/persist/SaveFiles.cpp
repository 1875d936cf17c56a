/*
 * Maps the save folder's files to slots and system data. Each write goes through WriteFileSafely,
 * and each read is bounded by size, read whole and parsed by the format readers, with every
 * failure logged through platform_. RefreshSlots fills slots_ and newest_ for the menus.
 * LoadSystemData records systemDataState_ and may clear systemDataWritable_, which makes every
 * later SaveSystemData refuse; Dump reports this state.
 */
#include "engine/persist/SaveFiles.h"

#include <nlohmann/json.hpp>

#include "engine/persist/SafeFile.h"
#include "formats/text/FormatString.h"

namespace vn {
namespace {

// Bigger files are no slot the game wrote (record, picture and a full
// backlog come to well under 200 KiB).
constexpr int64_t kMaxSlotFile = 4 << 20;
// MoveAside tries ".damaged", then ".damaged2", and so on up to ".damaged100".
constexpr int kMaxAsideNames = 100;

}  // namespace

std::string SaveFiles::SlotPath(int index) const { return folder_ + FormatString("save%z3.dat", {index + 1}); }

bool SaveFiles::WriteSlot(int index, std::span<const uint8_t> bytes) {
    const std::string path = SlotPath(index);
    if (WriteFileSafely(files_, path, bytes)) return true;
    platform_.Log(path + ": the save could not be written; the slot keeps what it held");
    return false;
}

// Checks run in order: existence, size, a whole read, then ReadSlotFile. The first failure's
// reason goes into one log line, so unlike RefreshSlots a missing slot is logged here.
std::optional<SlotFile> SaveFiles::ReadSlot(int index) {
    const std::string path = SlotPath(index);
    const int64_t size = files_.FileSize(path.c_str());
    std::string error;
    std::vector<uint8_t> bytes;
    if (size < 0) {
        error = "no such file";
    } else if (size > kMaxSlotFile) {
        error = "larger than any save (" + std::to_string(size) + " bytes)";
    } else if (!files_.ReadWholeFile(path.c_str(), bytes)) {
        error = "cannot be read";
    }
    std::optional<SlotFile> slot;
    if (error.empty()) slot = ReadSlotFile(bytes, error);
    if (!slot) platform_.Log(path + ": not loaded: " + error);
    return slot;
}

void SaveFiles::RefreshSlots() {
    newest_ = -1;
    // Only the kSlots menu slots are read; the choice slot is not.
    for (int i = 0; i < kSlots; ++i) {
        SlotState& s = slots_[i];
        s = {};
        const std::string path = SlotPath(i);
        const int64_t size = files_.FileSize(path.c_str());
        std::vector<uint8_t> bytes;
        std::string error;
        std::optional<SlotFile> slot;
        // A missing slot is the usual case, not worth a line in the log.
        if (size >= 0 && size <= kMaxSlotFile && files_.ReadWholeFile(path.c_str(), bytes))
            slot = ReadSlotFile(bytes, error);
        // A file that exists but is oversized or unreadable leaves error empty, hence the
        // "unreadable" text; missing files are skipped silently.
        if (size >= 0 && !slot) platform_.Log(path + ": not offered: " + (error.empty() ? "unreadable" : error));
        if (!slot) {
            s.label = kUnusedLabel;
            continue;
        }
        s.used = true;
        s.label = SlotLabel(slot->record);
        s.picture = std::move(slot->picture);
        s.packedTime = PackedSlotTime(slot->record.timeText);
        if (newest_ < 0 || s.packedTime > slots_[newest_].packedTime) newest_ = i;
    }
}

bool SaveFiles::MoveAside(const std::string& path) {
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const std::string aside = path + (n == 1 ? ".damaged" : ".damaged" + std::to_string(n));
        if (files_.FileExists(aside.c_str())) continue;
        // Replace renames path to the free name; a failed rename ends the search without trying
        // further names.
        if (!files_.Replace(path.c_str(), aside.c_str())) return false;
        platform_.Log(path + ": kept as " + aside);
        return true;
    }
    return false;
}

SystemData SaveFiles::LoadSystemData() {
    const std::string path = SystemDataPath();
    const int64_t size = files_.FileSize(path.c_str());
    // A missing file is not damage, so systemDataWritable_ stays as it was.
    if (size < 0) {
        systemDataState_ = "missing";
        return {};
    }
    std::vector<uint8_t> bytes;
    std::string error;
    std::optional<SystemData> data;
    // size is not negative here, so the unsigned cast keeps its value.
    if (static_cast<uint64_t>(size) > SystemData::kMaxFileSize) {
        error = "larger than any system data";
    } else if (!files_.ReadWholeFile(path.c_str(), bytes)) {
        error = "cannot be read";
    } else {
        data = ReadSystemData(bytes, error);
    }
    if (data) {
        systemDataState_ = "read";
        return std::move(*data);
    }
    platform_.Log(path + ": damaged (" + error + "); starting with empty system data");
    systemDataState_ = "damaged";
    // Moving the damaged file out of the way lets a later SaveSystemData write a fresh file
    // without losing it.
    if (!MoveAside(path)) {
        // Never write over what could not be kept.
        systemDataWritable_ = false;
        platform_.Log(path + ": could not be moved aside; this run keeps it as it is");
    }
    return {};
}

bool SaveFiles::SaveSystemData(const SystemData& data) {
    // Once a damaged file could not be moved, this stays false for the rest of this object's life.
    if (!systemDataWritable_) return false;
    const std::string path = SystemDataPath();
    if (WriteFileSafely(files_, path, WriteSystemData(data))) return true;
    platform_.Log(path + ": could not be written; the file keeps what it held");
    return false;
}

nlohmann::json SaveFiles::Dump() const {
    nlohmann::json slots = nlohmann::json::array();
    for (const SlotState& s : slots_) {
        // Labels are stored as Shift-JIS and converted for the JSON; a picture is given as its
        // width and height, or null.
        slots.push_back({{"used", s.used},
                         {"label", platform_.ToUtf8(s.label)},
                         {"picture", s.picture ? nlohmann::json{s.picture->width, s.picture->height} : nullptr}});
    }
    return {{"slots", std::move(slots)},
            {"newest", newest_},
            {"systemData", systemDataState_},
            {"systemDataWritable", systemDataWritable_}};
}

}  // namespace vn
