/*
 * Maps each kind of script fault to a name for dumps and a sentence for the log, and counts how
 * often each occurs. Report raises a kind's counter and writes a log line only on its first
 * occurrence, so repeats stay silent. Dump lists only the kinds seen. A compile-time check ties
 * the table's order to the enum, which lets Row index the table directly by the fault's value.
 */
#include "engine/story/StoryFaults.h"

#include <nlohmann/json.hpp>

namespace vn {
namespace {

struct FaultRow {
    StoryFault fault;
    const char* name;
    const char* what;  // the log's words
};

constexpr FaultRow kFaults[] = {
    {StoryFault::UnreadableScript, "unreadableScript", "cannot read the script; back to the title"},
    {StoryFault::StackFull, "stackFull", "a 17th argument; the push is dropped"},
    {StoryFault::StackShort, "stackShort", "an operand below the argument stack; taken as empty"},
    {StoryFault::TextUnterminated, "textUnterminated", "a text without its zero; cut at its bytes' end"},
    {StoryFault::RowIndex, "rowIndex", "a variable index above 53; read as 0"},
    {StoryFault::SpeakerIndex, "speakerIndex", "a speaker name number outside 0-31; ignored"},
    {StoryFault::SceneFlagIndex, "sceneFlagIndex", "a scene flag outside 0-35; ignored"},
    {StoryFault::MarkIndex, "markIndex", "a mark outside 0-63; ignored"},
    {StoryFault::LabelIndex, "labelIndex", "a label outside the label table; the script stops here"},
    {StoryFault::CodeEnd, "codeEnd", "no whole instruction here; the script stops here"},
    {StoryFault::NoYield, "noYield", "the script runs on without waiting; the frame ends"},
    {StoryFault::ChoiceFull, "choiceFull", "a seventh choice; dropped"},
    {StoryFault::VisualIndex, "visualIndex", "a visual number outside VisualInfo"},
    {StoryFault::StandIndex, "standIndex", "a stand or face number outside StandInfo"},
    {StoryFault::TrackIndex, "trackIndex", "a music number outside BgmInfo; nothing plays"},
    {StoryFault::ChannelIndex, "channelIndex", "a looping sound slot past the channels; nothing plays"},
};
// True only if every row sits at the index of its own enum value and there is one row per kind
// before Count. Adding a kind without a row, or reordering rows, fails to compile.
constexpr bool InEnumOrder() {
    for (size_t i = 0; i < std::size(kFaults); ++i) {
        if (static_cast<size_t>(kFaults[i].fault) != i) return false;
    }
    return std::size(kFaults) == static_cast<size_t>(StoryFault::Count);
}
static_assert(InEnumOrder());

// Direct indexing relies on the static_assert above. StoryFault::Count itself has no row.
const FaultRow& Row(StoryFault fault) { return kFaults[static_cast<size_t>(fault)]; }

}  // namespace

const char* StoryFaults::Name(StoryFault fault) { return Row(fault).name; }

void StoryFaults::Report(StoryFault fault, const std::string& where) {
    // The post-increment compares the old count, so only the first report of a kind logs. For
    // example, three StackShort reports leave a count of 3 and one line, "<where>: an operand
    // below the argument stack; taken as empty".
    if (counts_[static_cast<size_t>(fault)]++ == 0) platform_.Log(where + ": " + Row(fault).what);
}

// Kinds with a zero count are left out, so a run without faults dumps an empty object, and one
// with three stack underruns dumps {"stackShort": 3}.
nlohmann::json StoryFaults::Dump() const {
    nlohmann::json out = nlohmann::json::object();
    for (const FaultRow& row : kFaults) {
        if (Count(row.fault) != 0) out[row.name] = Count(row.fault);
    }
    return out;
}

}  // namespace vn
