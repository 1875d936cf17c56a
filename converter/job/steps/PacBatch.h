#pragma once
// What the steps' batches share: one entry of a PAC archive per index, its
// expanded size as its cost, and, for those written into one MLZ archive,
// the archive created before the first entry and finished after the last.

#include <cstdint>
#include <string>
#include <utility>

#include "converter/job/JobContext.h"
#include "formats/mlz/MlzWriter.h"

namespace vn {

class PacBatch : public EntryBatch {
public:
    size_t Count() const override { return source_.directory.entries.size(); }
    uint64_t Cost(size_t i) const override { return source_.directory.entries[i].expandedSize; }

protected:
    PacBatch(JobContext& job, PacSource source) : job_(job), source_(std::move(source)) {}
    // The entry a worker starts on; the progress line names it.
    const PacEntry& Start(size_t i) {
        const PacEntry& entry = source_.directory.entries[i];
        job_.progress.SetEntryName(entry.name);
        return entry;
    }

    JobContext& job_;
    const PacSource source_;
};

class PacToMlzBatch : public PacBatch {
public:
    bool Begin() override {
        if (writer_.Create(output_.c_str(), EntriesWritten())) return true;
        job_.WriteFailed(output_, writer_.LastError());
        return false;
    }
    bool Finish() override {
        if (writer_.Finish()) return true;
        job_.WriteFailed(output_, writer_.LastError());
        return false;
    }

protected:
    PacToMlzBatch(JobContext& job, PacSource source, std::string output)
        : PacBatch(job, std::move(source)), output_(std::move(output)), writer_(job.files) {}
    // How many entries the archive will hold (all, unless a batch leaves some out).
    virtual uint32_t EntriesWritten() const { return static_cast<uint32_t>(Count()); }

    const std::string output_;
    MlzWriter writer_;
};

}  // namespace vn
