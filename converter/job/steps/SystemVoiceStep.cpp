/*
 * Converts system voices to loose MP3 files using the music settings, not the voice settings.
 */
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 12, SystemVoice.pac.
std::unique_ptr<EntryBatch> SystemVoiceEntries(JobContext& job, PacSource source, std::string output) {
    const AudioTarget target = MusicTarget(job.settings);
    // Here output names the folder that receives each entry's MP3.
    return Mp3FileEntries(job, std::move(source), std::move(output), target);
}

}  // namespace vn
