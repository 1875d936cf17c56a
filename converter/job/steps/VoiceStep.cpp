/*
 * Packs Voice.pac into a single stored archive of MP3s, using the voice settings rather than the
 * music ones.
 */
#include "converter/job/steps/Steps.h"

namespace vn {

// Step 13, Voice.pac.
std::unique_ptr<EntryBatch> VoiceEntries(JobContext& job, PacSource source, std::string output) {
    const AudioTarget target = VoiceTarget(job.settings);
    return Mp3ArchiveEntries(job, std::move(source), std::move(output), target);
}

}  // namespace vn
