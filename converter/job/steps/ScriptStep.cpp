#include "converter/job/steps/Steps.h"

namespace vn {

// Step 2, Script.pac: every entry, or its override from Update.pac.
std::unique_ptr<EntryBatch> ScriptEntries(JobContext& job, PacSource source, std::string output) {
    return RepackEntries(job, std::move(source), std::move(output), true, nullptr);
}

}  // namespace vn
