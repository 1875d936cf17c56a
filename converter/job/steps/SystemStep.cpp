/*
 * Hands System.pac to the shared picture conversion in its System mode and returns that batch
 * unchanged.
 */
#include "converter/job/steps/PictureStep.h"
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 9, System.pac.
std::unique_ptr<EntryBatch> SystemEntries(JobContext& job, PacSource source, std::string output) {
    return PictureEntries(job, std::move(source), std::move(output), PictureStep::System);
}

}  // namespace vn
