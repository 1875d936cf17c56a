/*
 * Reads each entry of Update.pac on the workers without converting it. On the job's thread, Write
 * then appends each entry to the job's override list, which the repack steps can use. An entry
 * that fails to read is reported as left out, and the batch goes on.
 */
#include "converter/job/steps/Steps.h"

namespace vn {
namespace {

// Every entry of Update.pac goes into the override list; nothing is written
// and the counts do not move.
class UpdateBatch : public EntryBatch {
public:
    UpdateBatch(JobContext& job, PacSource source)
        : job_(job), source_(std::move(source)), read_(source_.directory.entries.size()) {}
    size_t Count() const override { return read_.size(); }
    uint64_t Cost(size_t i) const override { return source_.directory.entries[i].expandedSize; }
    void Convert(size_t i, EntryWorker&) override {
        read_[i].bytes = job_.ReadEntryOnly(source_, source_.directory.entries[i], read_[i].error);
    }
    bool Write(size_t i) override {
        const PacEntry& entry = source_.directory.entries[i];
        // The slot is moved out, so its bytes are released once they have been handed over.
        Read r = std::move(read_[i]);
        if (!r.bytes) {
            job_.LeftOut(source_.path, entry.name, r.error, "left out");
        } else {
            job_.overrides.Append(entry.name, std::move(*r.bytes));
        }
        return true;
    }

private:
    struct Read {
        std::optional<std::vector<uint8_t>> bytes;
        std::string error;
    };
    JobContext& job_;
    const PacSource source_;
    std::vector<Read> read_;
};

}  // namespace

// The output name is ignored because this step writes no file.
std::unique_ptr<EntryBatch> UpdateEntries(JobContext& job, PacSource source, std::string) {
    return std::make_unique<UpdateBatch>(job, std::move(source));
}

}  // namespace vn
