#pragma once
// Bad script data the story carries on past: each kind is bounded where it
// happens, counted, and reported once through the platform's log, so a
// broken script never reads or writes outside a table and never floods the
// log.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/platform/interface/Platform.h"

namespace vn {

enum class StoryFault {
    UnreadableScript,  // a script entry that cannot be read or is not a script
    StackFull,         // a push onto 16 records: dropped
    StackShort,        // an operand below the stack's bottom: an empty record
    TextUnterminated,  // a push-text without a zero within its bytes: cut there
    RowIndex,          // a variable row index above 53: reads 0
    SpeakerIndex,      // a speaker name number outside 0-31: ignored
    SceneFlagIndex,    // outside 0-35: ignored
    MarkIndex,         // outside 0-63: ignored
    LabelIndex,        // a label number outside the table: the script stops there
    CodeEnd,           // pc outside the code, or an instruction cut off: the script stops there
    NoYield,           // too many instructions in one frame: the frame ends
    ChoiceFull,        // a seventh choice: dropped
    VisualIndex,       // a number outside VisualInfo
    StandIndex,        // a stand or face number outside StandInfo
    TrackIndex,        // a music number outside BgmInfo: nothing plays
    ChannelIndex,      // a looping sound slot past the mixer's channels: nothing plays
    Count
};

class StoryFaults {
public:
    explicit StoryFaults(Platform& platform) : platform_(platform) {}

    // Counts the fault; the first of its kind goes to the log with where
    // (Shift-JIS: script and offset, and what was wrong).
    void Report(StoryFault fault, const std::string& where);
    uint32_t Count(StoryFault fault) const { return counts_[static_cast<size_t>(fault)]; }
    static const char* Name(StoryFault fault);

    // The kinds seen, by name, with their counts.
    nlohmann::json Dump() const;

private:
    Platform& platform_;
    std::array<uint32_t, static_cast<size_t>(StoryFault::Count)> counts_{};
};

}  // namespace vn
