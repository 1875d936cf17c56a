/*
 * Keeps message entries in a newest-first deque. AddEntry pushes at the front and trims the back
 * to Capacity, which is read from MES_LOG_COUNT on every call. AppendEntry and Restore fill from
 * the back without trimming, so a loaded list can exceed the capacity until the next AddEntry.
 */
#include "engine/story/Backlog.h"

#include <nlohmann/json.hpp>

#include "formats/text/ShiftJis.h"

namespace vn {

size_t Backlog::Capacity() const {
    const int v = settings_.Get(Setting::MES_LOG_COUNT);
    return size_t{32} << (v >= 0 && v <= 3 ? v : 0);
}

std::string Backlog::KeptText(std::string_view text) {
    std::string kept;
    for (size_t i = 0; i < text.size() && text[i] != '\0';) {
        // Spaces, controls and half-width characters go; pairs stay.
        if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() && text[i + 1] != '\0') {
            // Pairs fit only while the size stays within 255, so at most 254 bytes are kept.
            // Further pairs are still stepped over two bytes at a time.
            if (kept.size() + 2 <= kMaxText) kept.append(text.substr(i, 2));
            i += 2;
        } else {
            ++i;
        }
    }
    return kept;
}

Backlog::Entry Backlog::MakeEntry(int32_t speaker, std::string_view voice, std::string_view text) {
    // find gives npos when there is no NUL, so min cuts the voice at 31 bytes.
    return {speaker, std::string(voice.substr(0, std::min(voice.find('\0'), kMaxVoice))), KeptText(text)};
}

void Backlog::AddEntry(int32_t speaker, std::string_view voice, std::string_view text) {
    entries_.push_front(MakeEntry(speaker, voice, text));
    while (entries_.size() > Capacity()) entries_.pop_back();
}

void Backlog::AppendEntry(int32_t speaker, std::string_view voice, std::string_view text) {
    entries_.push_back(MakeEntry(speaker, voice, text));
}

std::vector<uint8_t> Backlog::Serialise() const {
    std::vector<BacklogRecord> records;
    records.reserve(entries_.size());
    for (const Entry& e : entries_) records.push_back({e.speaker, e.voice, e.text});
    return WriteBacklogBlock(records);
}

void Backlog::Restore(const std::vector<BacklogRecord>& stored) {
    entries_.clear();
    for (const BacklogRecord& e : stored) AppendEntry(e.speaker, e.voice, e.text);
}

nlohmann::json Backlog::Dump(const Platform& platform) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const Entry& e : entries_) {
        entries.push_back({{"speaker", e.speaker}, {"voice", e.voice}, {"text", platform.ToUtf8(e.text)}});
    }
    return {{"count", entries_.size()}, {"capacity", Capacity()}, {"entries", std::move(entries)}};
}

}  // namespace vn
