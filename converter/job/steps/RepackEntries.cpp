#include "converter/job/steps/Steps.h"

#include "formats/mlz/MlzLayout.h"
#include "formats/mlz/MlzWriter.h"
#include "host/Cp932.h"

namespace vn {
namespace {

// One entry as a worker leaves it for the writer.
struct Repacked {
    std::optional<std::vector<uint8_t>> bytes;  // after the override
    bool unreadable = false;
    std::string error;
    MlzPacked packed;
};

}  // namespace

void RepackEntries(JobContext& job, const PacSource& source, const std::string& output, bool overrides,
                   KeepEntry keep) {
    const auto& entries = source.directory.entries;
    MlzWriter writer(job.files);
    if (!writer.Create(output.c_str(), static_cast<uint32_t>(entries.size()))) {
        job.WriteFailed(output, writer.LastError());
        return;
    }
    std::vector<Repacked> results(entries.size());
    bool written = true;
    const auto convert = [&](size_t i, EntryWorker& worker) {
        const PacEntry& entry = entries[i];
        job.progress.SetEntryName(entry.name);
        Repacked& r = results[i];
        r.bytes = job.ReadEntryOnly(source, entry, r.error);
        r.unreadable = !r.bytes;
        const OverrideEntry* replacement = overrides ? job.overrides.Find(entry.name) : nullptr;
        // An override stands in even for an entry of Script.pac that does not decode.
        if (replacement) r.bytes = replacement->bytes;
        if (r.bytes) r.packed = MlzPack(worker.compressor, *r.bytes, kMlzMethodLzss);
    };
    const auto write = [&](size_t i) {
        const PacEntry& entry = entries[i];
        Repacked r = std::move(results[i]);
        if (r.unreadable) job.LeftOut(source.path, entry.name, r.error, "left out");
        if (r.bytes) {
            if (keep) keep(job, entry, *r.bytes);
            // Unfinished, the archive is discarded rather than left half written.
            if (!writer.AddPacked(static_cast<uint32_t>(i), entry.name, r.packed)) {
                job.WriteFailed(output + ": " + entry.name, writer.LastError());
                return written = false;
            }
        }
        job.progress.AddDone();
        return true;
    };
    job.pool.Run(entries.size(), convert, write, EntryCosts(source.directory));
    if (written && !writer.Finish()) job.WriteFailed(output, writer.LastError());
}

}  // namespace vn
