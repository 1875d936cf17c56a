/*
 * Turns one picture PAC archive into an MLZ archive as an EntryBatch. Begin creates the archive
 * with one slot per entry. Convert runs on worker threads and stores each converted entry in its
 * own results_ slot. Write runs in entry order, moving each result into the archive and counting
 * it done, and Finish closes the archive. JobPictureProgress passes the picture code's progress,
 * failures and notes on to the job, with the archive name attached.
 */
#include "converter/job/steps/PictureStep.h"

#include "converter/picture/PictureArchive.h"
#include "host/Cp932.h"

namespace vn {
namespace {

// The job's counters and log as the picture conversion reports to them;
// used by the writer only, in entry order.
class JobPictureProgress : public PictureProgress {
public:
    JobPictureProgress(JobContext& job, const PacSource& source, const std::string& output)
        : job_(job), source_(source), output_(output) {}
    void AddTotal(uint32_t count) override { job_.progress.AddTotal(count); }
    void SetEntryName(const char* name) override { job_.progress.SetEntryName(name); }
    void AddDone() override { job_.progress.AddDone(); }
    // The picture code has noted why already.
    void AddSkipped(const char* entryName) override { job_.CountLeftOut(source_.path, entryName); }
    void WriteFailed(const std::string& what, const std::string& why) override {
        // Failures about an entry get the archive path in front; a failure about the archive
        // itself keeps its name unchanged.
        job_.WriteFailed(what == output_ ? what : output_ + ": " + what, why);
    }
    // The picture code's notes name the entry; the archive goes in front.
    void Note(const std::string& message) override {
        // Both the archive name and the message are Shift-JIS, so both are converted to UTF-8
        // before the two are joined.
        job_.Note(Cp932ToUtf8Lossy(ArchiveName(source_.path)) + ": " + Cp932ToUtf8Lossy(message));
    }

private:
    JobContext& job_;
    // These references point at PictureBatch's own source_ and output_; those members are declared
    // before progress_, so they are built first and live as long as it does.
    const PacSource& source_;
    const std::string& output_;
};

class PictureBatch : public EntryBatch {
public:
    // Member order matters here: progress_ is built from the already-moved source_ and output_,
    // and pictures_ takes progress_, which is declared before it.
    PictureBatch(JobContext& job, PacSource source, std::string output, PictureStep step)
        : job_(job),
          source_(std::move(source)),
          output_(std::move(output)),
          step_(step),
          progress_(job, source_, output_),
          // The tables are those of the steps written before this one.
          pictures_{job.files,      progress_,      job.settings.scalePercent, job.settings.qualityIndex,
                    job.standTable, job.visualTable},
          writer_(job.files),
          results_(source_.directory.entries.size()) {}

    size_t Count() const override { return results_.size(); }
    uint64_t Cost(size_t i) const override { return source_.directory.entries[i].expandedSize; }

    bool Begin() override {
        if (writer_.Create(output_.c_str(), static_cast<uint32_t>(Count()))) return true;
        progress_.WriteFailed(output_, writer_.LastError());
        return false;
    }

    void Convert(size_t i, EntryWorker& worker) override {
        job_.progress.SetEntryName(source_.directory.entries[i].name);
        // Each worker writes only slot i of results_, which the constructor sized to the entry
        // count, so workers never share a slot.
        results_[i] = ConvertPictureArchiveEntry(step_, pictures_, source_.path.c_str(), source_.directory,
                                                 static_cast<uint32_t>(i), worker.compressor);
    }

    bool Write(size_t i) override {
        // Moving the result out frees the converted picture once it has been written.
        const PictureEntryResult result = std::move(results_[i]);
        // Unfinished, the archive is discarded rather than left half written.
        if (!WritePictureEntry(progress_, writer_, static_cast<uint32_t>(i), source_.directory.entries[i], result)) {
            return false;
        }
        // An entry is counted done only after WritePictureEntry has accepted it.
        job_.progress.AddDone();
        return true;
    }

    bool Finish() override {
        if (writer_.Finish()) return true;
        progress_.WriteFailed(output_, writer_.LastError());
        return false;
    }

private:
    JobContext& job_;
    const PacSource source_;
    const std::string output_;
    const PictureStep step_;
    JobPictureProgress progress_;
    const PictureArchiveJob pictures_;
    MlzWriter writer_;
    std::vector<PictureEntryResult> results_;
};

}  // namespace

std::unique_ptr<EntryBatch> PictureEntries(JobContext& job, PacSource source, std::string output, PictureStep step) {
    return std::make_unique<PictureBatch>(job, std::move(source), std::move(output), step);
}

}  // namespace vn
