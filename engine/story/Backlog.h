#pragma once
// The acknowledged messages, newest first: speaker, voice file and the
// text's double-byte characters, at most MES_LOG_COUNT's capacity. The
// message window adds each message it acknowledges; the view shows them.

#include <cstdint>
#include <deque>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/persist/Settings.h"
#include "engine/platform/interface/Platform.h"
#include "formats/save/SlotFile.h"

namespace vn {

class Backlog {
public:
    static constexpr size_t kMaxVoice = 31;
    static constexpr size_t kMaxText = 255;

    struct Entry {
        int32_t speaker = 0;
        std::string voice;  // empty when the message had none
        std::string text;   // Shift-JIS, double-byte characters only
    };

    explicit Backlog(const Settings& settings) : settings_(settings) {}

    // 32, 64, 128 or 256 entries by MES_LOG_COUNT 0-3 (other values: 32).
    size_t Capacity() const;
    // A new newest entry; the oldest go while the count is above capacity.
    void AddEntry(int32_t speaker, std::string_view voice, std::string_view text);
    // At the old end, without a capacity check (a loaded save's entries,
    // in stored order).
    void AppendEntry(int32_t speaker, std::string_view voice, std::string_view text);
    // Entry n counted from the newest; null when n is not below the count.
    const Entry* GetEntry(size_t n) const { return n < entries_.size() ? &entries_[n] : nullptr; }
    size_t EntryCount() const { return entries_.size(); }
    void ClearEntries() { entries_.clear(); }
    // The saved form: count, entries newest first, length.
    std::vector<uint8_t> Serialise() const;
    // A loaded save's entries, in stored order, in place of the list.
    void Restore(const std::vector<BacklogRecord>& stored);

    // The kept text of a message: its double-byte characters.
    static std::string KeptText(std::string_view text);

    nlohmann::json Dump(const Platform& platform) const;

private:
    static Entry MakeEntry(int32_t speaker, std::string_view voice, std::string_view text);

    const Settings& settings_;
    std::deque<Entry> entries_;  // newest first
};

}  // namespace vn
