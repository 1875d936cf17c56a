/*
 * Hands Thumbnail.pac to the shared picture conversion in its Thumbnails mode and returns that
 * batch unchanged.
 */
#include "converter/job/steps/PictureStep.h"
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 8, Thumbnail.pac.
std::unique_ptr<EntryBatch> ThumbnailEntries(JobContext& job, PacSource source, std::string output) {
    return PictureEntries(job, std::move(source), std::move(output), PictureStep::Thumbnails);
}

}  // namespace vn
