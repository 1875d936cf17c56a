#include "converter/job/steps/PictureStep.h"

#include "converter/picture/PictureArchive.h"
#include "host/Cp932.h"

namespace vn {
namespace {

// The job's counters and log as the picture conversion reports to them.
class JobPictureProgress : public PictureProgress {
public:
    JobPictureProgress(JobContext& job, const PacSource& source, const std::string& output)
        : job_(job), source_(source), output_(output) {}
    void AddTotal(uint32_t count) override { job_.progress.AddTotal(count); }
    void SetEntryName(const char* name) override {
        entry_ = name;
        job_.progress.SetEntryName(name);
    }
    void AddDone() override { job_.progress.AddDone(); }
    // The picture code has noted why already.
    void AddSkipped() override { job_.CountLeftOut(source_.path, entry_.c_str()); }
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
    std::string entry_;
};

}  // namespace

void RunPictureStep(JobContext& job, const PacSource& source, const std::string& output, PictureStep step) {
    JobPictureProgress progress(job, source, output);
    const PictureArchiveJob pictures{
        job.files, progress, job.settings.scalePercent, job.settings.qualityIndex, job.standTable, job.visualTable};
    ConvertPictureEntries(step, pictures, source.path.c_str(), source.directory, output.c_str());
}

}  // namespace vn
