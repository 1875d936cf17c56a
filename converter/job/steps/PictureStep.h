#pragma once
// Steps 4 to 9: the picture archives, converted by converter/picture.

#include <memory>
#include <string>

#include "converter/job/JobContext.h"
#include "converter/picture/PictureConversions.h"

namespace vn {

std::unique_ptr<EntryBatch> PictureEntries(JobContext& job, PacSource source, std::string output, PictureStep step);

}  // namespace vn
