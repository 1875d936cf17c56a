#include "converter/job/ConvertJob.h"

#include "converter/job/ThreadClock.h"
#include "host/Cp932.h"

namespace vn {
namespace {

constexpr const char* kMovieFolder = "jmv";

}  // namespace

ConvertJob::ConvertJob(JobSettings settings, FileSystem& files, JobLog& log, FolderOps* folders)
    : settings_(std::move(settings)), context_(settings_, files, folders, progress_, log) {}

ConvertJob::~ConvertJob() { Wait(); }

int ConvertJob::Run() {
    profile_.Start(context_.pool.Size());
    context_.pool.ProfileInto(&profile_);
    progress_.Reset();
    CreateFolders();
    const std::vector<std::string> movies = MovieFiles();
    progress_.AddTotal(static_cast<uint32_t>(movies.size()));
    const JobStep* last = nullptr;
    for (const JobStep& step : JobSteps()) {
        if (StepRuns(step, settings_)) last = &step;
    }
    for (const JobStep& step : JobSteps()) {
        if (!StepRuns(step, settings_)) continue;
        if (step.afterEarlier) context_.pool.Drain();
        if (context_.Stopped()) break;
        SubmitStep(step, &step == last);
    }
    context_.pool.Drain();
    progress_.SetTotalFinal();
    if (!context_.Stopped()) CopyMovies(movies);
    profile_.Finish();
    progress_.SetFinished();
    return 0;
}

void ConvertJob::CreateFolders() {
    for (const char* folder : {"", "bgm", "se", "sys"}) {
        const std::string path = context_.DataPath(folder);
        if (!context_.files.CreateFolder(path.c_str())) return context_.WriteFailed(path, "cannot create the folder");
    }
}

namespace {

// A source archive that is missing or unreadable: noted in its turn, after
// the steps before it are written.
class MissingArchive : public EntryBatch {
public:
    MissingArchive(JobContext& job, const char* archive, std::string note)
        : job_(job), archive_(archive), note_(std::move(note)) {}
    size_t Count() const override { return 0; }
    uint64_t Cost(size_t) const override { return 0; }
    void Convert(size_t, EntryWorker&) override {}
    bool Write(size_t) override { return true; }
    bool Finish() override {
        job_.report.missing.push_back(archive_);
        job_.Note(note_);
        return true;
    }

private:
    JobContext& job_;
    const char* archive_;
    std::string note_;
};

}  // namespace

void ConvertJob::SubmitStep(const JobStep& step, bool last) {
    const double cpu = ThreadCpuSeconds();
    PacSource source;
    source.path = JoinPath(settings_.sourceFolder, step.source);
    std::string error;
    auto directory = PacOpen(context_.files, source.path.c_str(), &error);
    if (!directory) {
        if (step.what == nullptr) return;  // optional
        if (error.empty()) error = "not found in " + DisplayPath(settings_.sourceFolder);
        const std::string note = std::string(step.source) + ": " + error + "; " + step.what + " not converted";
        context_.pool.Submit(std::make_unique<MissingArchive>(context_, step.source, note));
        return;
    }
    source.directory = std::move(*directory);
    const auto count = static_cast<uint32_t>(source.directory.entries.size());
    if (step.number >= 2) progress_.AddTotal(count);
    // With the last archive counted the total can no longer grow.
    if (last) progress_.SetTotalFinal();
    const std::string output = step.output[0] == '\0'
                                   ? std::string()
                                   : context_.DataPath(StepOutputName(step, settings_.scalePercent).c_str());
    const size_t timed = profile_.AddStep(step.source, count);
    auto entries = step.entries(context_, std::move(source), output);
    profile_.AddJobCpu(timed, ThreadCpuSeconds() - cpu);
    context_.pool.Submit(std::move(entries), timed);
}

// The movie folder is no part of the thirteen steps: its files are copied
// as they are, with the pictures and script.
std::vector<std::string> ConvertJob::MovieFiles() {
    FolderOps* folders = context_.staged.Folders();
    if (folders == nullptr || !settings_.convertPictures) return {};
    const std::string folder = JoinPath(settings_.sourceFolder, kMovieFolder);
    return folders->ListFiles(folder.c_str()).value_or(std::vector<std::string>{});
}

void ConvertJob::CopyMovies(const std::vector<std::string>& names) {
    if (names.empty()) return;
    const size_t timed = profile_.AddStep(kMovieFolder, static_cast<uint32_t>(names.size()));
    const double cpu = ThreadCpuSeconds();
    CopyMovieFiles(names);
    profile_.AddJobCpu(timed, ThreadCpuSeconds() - cpu);
    profile_.StepFinished(timed);
}

void ConvertJob::CopyMovieFiles(const std::vector<std::string>& names) {
    const std::string from = JoinPath(settings_.sourceFolder, kMovieFolder);
    const std::string to = context_.DataPath(kMovieFolder);
    if (!context_.files.CreateFolder(to.c_str())) return context_.WriteFailed(to, "cannot create the folder");
    for (const std::string& name : names) {
        progress_.SetEntryName(name.c_str());
        std::vector<uint8_t> bytes;
        const std::string source = JoinPath(from, name.c_str());
        if (!context_.files.ReadWholeFile(source.c_str(), bytes)) {
            context_.report.leftOut.push_back(std::string(kMovieFolder) + "/" + Cp932ToUtf8Lossy(name));
            progress_.AddSkipped();
            context_.Note(DisplayPath(source) + ": cannot be read; not copied");
        } else {
            const std::string target = JoinPath(to, name.c_str());
            auto file = context_.files.Create(target.c_str());
            const bool written = file && (bytes.empty() || file->Write(bytes));
            if (!file || !file->Close() || !written) return context_.WriteFailed(target, "cannot write the file");
        }
        progress_.AddDone();
    }
}

}  // namespace vn
