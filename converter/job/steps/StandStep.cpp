/*
 * Hands Stand.pac to the shared picture conversion in its Stands mode and returns that batch
 * unchanged.
 */
#include "converter/job/steps/PictureStep.h"
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 5, Stand.pac.
std::unique_ptr<EntryBatch> StandEntries(JobContext& job, PacSource source, std::string output) {
    return PictureEntries(job, std::move(source), std::move(output), PictureStep::Stands);
}

}  // namespace vn
