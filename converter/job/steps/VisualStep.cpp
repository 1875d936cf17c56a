/*
 * Hands Visual.pac to the shared picture conversion in its Visuals mode and returns that batch
 * unchanged.
 */
#include "converter/job/steps/PictureStep.h"
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 6, Visual.pac.
std::unique_ptr<EntryBatch> VisualEntries(JobContext& job, PacSource source, std::string output) {
    return PictureEntries(job, std::move(source), std::move(output), PictureStep::Visuals);
}

}  // namespace vn
