/*
 * Copies each entry of a PAC archive into one LZSS-packed MLZ archive. When `overrides` is set,
 * the entry can be replaced by an override of the same name, and a KeepEntry callback can see the
 * bytes kept for each entry. Convert runs on workers: it reads the entry, applies any override and
 * packs the bytes into results_[i]. Write runs in entry order: it notes unreadable entries, calls
 * the callback, adds the packed bytes and counts the entry, and Finish closes the archive.
 */
#include "converter/job/steps/Steps.h"
#include "formats/mlz/MlzLayout.h"
#include "formats/mlz/MlzWriter.h"
#include "host/Cp932.h"

namespace vn {
namespace {

class RepackBatch : public EntryBatch {
public:
    RepackBatch(JobContext& job, PacSource source, std::string output, bool overrides, KeepEntry keep)
        : job_(job),
          source_(std::move(source)),
          output_(std::move(output)),
          overrides_(overrides),
          keep_(keep),
          writer_(job.files),
          results_(source_.directory.entries.size()) {}

    size_t Count() const override { return results_.size(); }
    uint64_t Cost(size_t i) const override { return source_.directory.entries[i].expandedSize; }

    bool Begin() override {
        if (writer_.Create(output_.c_str(), static_cast<uint32_t>(Count()))) return true;
        job_.WriteFailed(output_, writer_.LastError());
        return false;
    }

    void Convert(size_t i, EntryWorker& worker) override {
        const PacEntry& entry = source_.directory.entries[i];
        job_.progress.SetEntryName(entry.name);
        Repacked& r = results_[i];
        // On failure ReadEntryOnly gives no bytes and puts its reason in r.error, which Write
        // reports later.
        r.bytes = job_.ReadEntryOnly(source_, entry, r.error);
        r.unreadable = !r.bytes;
        // Overrides are looked up by entry name, and only for batches that asked for them.
        const OverrideEntry* replacement = overrides_ ? job_.overrides.Find(entry.name) : nullptr;
        // An override stands in even for an entry of Script.pac that does not decode.
        if (replacement) r.bytes = replacement->bytes;
        // Packing happens on the worker, so the writer only appends bytes that are already
        // compressed.
        if (r.bytes) r.packed = MlzPack(worker.compressor, *r.bytes, kMlzMethodLzss);
    }

    bool Write(size_t i) override {
        const PacEntry& entry = source_.directory.entries[i];
        Repacked r = std::move(results_[i]);
        // Notes are made here rather than in Convert, so they come out in entry order whatever
        // order the workers finish in.
        if (r.unreadable) job_.LeftOut(source_.path, entry.name, r.error, "left out");
        if (r.bytes) {
            // The callback sees the bytes after any override, before they are added to the
            // archive.
            if (keep_) keep_(job_, entry, *r.bytes);
            // Unfinished, the archive is discarded rather than left half written.
            if (!writer_.AddPacked(static_cast<uint32_t>(i), entry.name, r.packed)) {
                job_.WriteFailed(output_ + ": " + entry.name, writer_.LastError());
                return false;
            }
        }
        // Every entry is counted done, whether or not it was written.
        job_.progress.AddDone();
        return true;
    }

    bool Finish() override {
        if (writer_.Finish()) return true;
        job_.WriteFailed(output_, writer_.LastError());
        return false;
    }

private:
    // One entry as a worker leaves it for the writer.
    struct Repacked {
        std::optional<std::vector<uint8_t>> bytes;  // after the override
        bool unreadable = false;
        std::string error;
        MlzPacked packed;
    };

    JobContext& job_;
    const PacSource source_;
    const std::string output_;
    const bool overrides_;
    const KeepEntry keep_;
    MlzWriter writer_;
    std::vector<Repacked> results_;
};

}  // namespace

std::unique_ptr<EntryBatch> RepackEntries(JobContext& job, PacSource source, std::string output, bool overrides,
                                          KeepEntry keep) {
    return std::make_unique<RepackBatch>(job, std::move(source), std::move(output), overrides, keep);
}

}  // namespace vn
