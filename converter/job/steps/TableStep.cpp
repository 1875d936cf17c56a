/*
 * Repacks the table archive as it is, with no overrides, and keeps StandInfo.DAT and
 * VisualInfo.DAT on the job for the picture steps.
 */
#include "converter/job/steps/Steps.h"

#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// The picture steps need these two tables.
void KeepTables(JobContext& job, const PacEntry& entry, const std::vector<uint8_t>& bytes) {
    // Runs on the job's thread in entry order, so a later entry that matches replaces the earlier
    // copy.
    if (NameEquals(entry.name, "StandInfo.DAT")) job.standTable = bytes;
    if (NameEquals(entry.name, "VisualInfo.DAT")) job.visualTable = bytes;
}

}  // namespace

std::unique_ptr<EntryBatch> TableEntries(JobContext& job, PacSource source, std::string output) {
    // false: table entries are never replaced by overrides.
    return RepackEntries(job, std::move(source), std::move(output), false, KeepTables);
}

}  // namespace vn
