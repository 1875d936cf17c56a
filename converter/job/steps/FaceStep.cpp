/*
 * Builds the batch for Face.pac by passing it to the shared picture batch as PictureStep::Faces.
 */
#include "converter/job/steps/PictureStep.h"
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 7, Face.pac.
std::unique_ptr<EntryBatch> FaceEntries(JobContext& job, PacSource source, std::string output) {
    return PictureEntries(job, std::move(source), std::move(output), PictureStep::Faces);
}

}  // namespace vn
