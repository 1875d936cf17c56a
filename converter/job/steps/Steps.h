#pragma once
// One function per conversion step, each in its own file: each opens
// nothing and writes nothing yet, but gives the step's entries as a batch
// for the job's pool, which converts them on the workers and writes them in
// order on the job's thread.

#include <memory>
#include <string>

#include "converter/audio/WaveToMp3.h"
#include "converter/job/JobContext.h"

namespace vn {

std::unique_ptr<EntryBatch> UpdateEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> ScriptEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> TableEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> BgEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> StandEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> VisualEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> FaceEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> ThumbnailEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> SystemEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> BgmEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> SeEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> SystemVoiceEntries(JobContext& job, PacSource source, std::string output);
std::unique_ptr<EntryBatch> VoiceEntries(JobContext& job, PacSource source, std::string output);

// Shared by the steps that repack entries as they are: each entry decoded,
// replaced by its override when overrides is true, and added compressed
// under its own name. keep (may be null) sees every decoded entry, on the
// job's thread in entry order.
using KeepEntry = void (*)(JobContext& job, const PacEntry& entry, const std::vector<uint8_t>& bytes);
std::unique_ptr<EntryBatch> RepackEntries(JobContext& job, PacSource source, std::string output, bool overrides,
                                          KeepEntry keep);

// The sound steps' targets: music, effects and system voices from the music
// settings; voices from the voice settings, always mono.
AudioTarget MusicTarget(const JobSettings& settings);
AudioTarget VoiceTarget(const JobSettings& settings);

// Steps 10 to 12: every entry as folder\<name>.mp3, written empty when it
// gives no MP3; an entry whose name would leave the folder writes nothing.
std::unique_ptr<EntryBatch> Mp3FileEntries(JobContext& job, PacSource source, std::string folder,
                                           const AudioTarget& target);
// Step 13: the entries' MP3s stored (method 0) in one archive under their
// .mp3 names; names that are no plain file name, or too long for the
// archive, are left out.
std::unique_ptr<EntryBatch> Mp3ArchiveEntries(JobContext& job, PacSource source, std::string output,
                                              const AudioTarget& target);

}  // namespace vn
