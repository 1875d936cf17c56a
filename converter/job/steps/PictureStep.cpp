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
        job_.WriteFailed(what == output_ ? what : output_ + ": " + what, why);
    }
    // The picture code's notes name the entry; the archive goes in front.
    void Note(const std::string& message) override {
        job_.Note(Cp932ToUtf8Lossy(ArchiveName(source_.path)) + ": " + Cp932ToUtf8Lossy(message));
    }

private:
    JobContext& job_;
    const PacSource& source_;
    const std::string& output_;
};

}  // namespace

void RunPictureStep(JobContext& job, const PacSource& source, const std::string& output, PictureStep step) {
    JobPictureProgress progress(job, source, output);
    const PictureArchiveJob pictures{
        job.files, progress, job.settings.scalePercent, job.settings.qualityIndex, job.standTable, job.visualTable};
    const auto& entries = source.directory.entries;
    MlzWriter writer(job.files);
    if (!writer.Create(output.c_str(), static_cast<uint32_t>(entries.size()))) {
        return progress.WriteFailed(output, writer.LastError());
    }
    std::vector<PictureEntryResult> results(entries.size());
    bool written = true;
    const auto convert = [&](size_t i, EntryWorker& worker) {
        job.progress.SetEntryName(entries[i].name);
        results[i] = ConvertPictureArchiveEntry(step, pictures, source.path.c_str(), source.directory,
                                                static_cast<uint32_t>(i), worker.compressor);
    };
    const auto write = [&](size_t i) {
        const PictureEntryResult result = std::move(results[i]);
        // Unfinished, the archive is discarded rather than left half written.
        written = WritePictureEntry(progress, writer, static_cast<uint32_t>(i), entries[i], result);
        if (written) job.progress.AddDone();
        return written;
    };
    job.pool.Run(entries.size(), convert, write, EntryCosts(source.directory));
    if (written && !writer.Finish()) progress.WriteFailed(output, writer.LastError());
}

}  // namespace vn
