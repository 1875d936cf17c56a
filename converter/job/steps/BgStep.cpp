/*
 * Builds the batch for BG.pac by passing it to the shared picture batch as
 * PictureStep::Backgrounds.
 */
#include "converter/job/steps/PictureStep.h"
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 4, BG.pac.
std::unique_ptr<EntryBatch> BgEntries(JobContext& job, PacSource source, std::string output) {
    return PictureEntries(job, std::move(source), std::move(output), PictureStep::Backgrounds);
}

}  // namespace vn
