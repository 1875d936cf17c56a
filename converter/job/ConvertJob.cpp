/*
 * Runs one conversion: it creates the output folders, then submits each enabled step's archive,
 * and finally the movie files, to the worker pool as entry batches, while keeping the progress
 * totals and a profile. A step whose archive cannot be opened is replaced by a batch that only
 * records it, so its note comes in its turn. Run drains the pool before any step marked
 * afterEarlier and again at the end, then marks the totals final and the job finished.
 */
#include "converter/job/ConvertJob.h"

#include "converter/job/ThreadClock.h"
#include "host/Cp932.h"

namespace vn {
namespace {

constexpr const char* kMovieFolder = "jmv";

}  // namespace

// context_ is given the member settings_, since the parameter has already been moved from.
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
    // A first pass finds the last step that runs, so that its submission can mark the total final.
    const JobStep* last = nullptr;
    for (const JobStep& step : JobSteps()) {
        if (StepRuns(step, settings_)) last = &step;
    }
    for (const JobStep& step : JobSteps()) {
        if (!StepRuns(step, settings_)) continue;
        if (step.afterEarlier) context_.pool.Drain();
        // Once stopped, no further step and no movie batch is submitted; what was already
        // submitted is still drained.
        if (context_.Stopped()) break;
        SubmitStep(step, &step == last);
    }
    if (!context_.Stopped()) SubmitMovies(movies);
    context_.pool.Drain();
    progress_.SetTotalFinal();
    profile_.Finish();
    progress_.SetFinished();
    return 0;
}

void ConvertJob::CreateFolders() {
    // The data root comes first. The first folder that cannot be created is reported, and the rest
    // are not tried.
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
    // Nothing is converted: Finish only adds the archive to the missing list and writes the note.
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
        // A step with no what text is optional, so its missing archive is skipped without a note.
        if (step.what == nullptr) return;  // optional
        if (error.empty()) error = "not found in " + DisplayPath(settings_.sourceFolder);
        const std::string note = std::string(step.source) + ": " + error + "; " + step.what + " not converted";
        context_.pool.Submit(std::make_unique<MissingArchive>(context_, step.source, note));
        return;
    }
    source.directory = std::move(*directory);
    const auto count = static_cast<uint32_t>(source.directory.entries.size());
    // Only steps numbered 2 and up add their entry count to the total here.
    if (step.number >= 2) progress_.AddTotal(count);
    // With the last archive counted the total can no longer grow.
    if (last) progress_.SetTotalFinal();
    const std::string output = step.output[0] == '\0'
                                   ? std::string()
                                   : context_.DataPath(StepOutputName(step, settings_.scalePercent).c_str());
    const size_t timed = profile_.AddStep(step.source, count);
    auto entries = step.entries(context_, std::move(source), output);
    // The thread's CPU time spent opening the archive and preparing its entries is charged to this
    // step.
    profile_.AddJobCpu(timed, ThreadCpuSeconds() - cpu);
    context_.pool.Submit(std::move(entries), timed);
}

// The movie folder is no part of the thirteen steps: its files are copied
// as they are, with the pictures and script.
std::vector<std::string> ConvertJob::MovieFiles() {
    FolderOps* folders = context_.staged.Folders();
    // There are no movies without folder listing or with pictures off. An unlistable folder also
    // gives none.
    if (folders == nullptr || !settings_.convertPictures) return {};
    const std::string folder = JoinPath(settings_.sourceFolder, kMovieFolder);
    return folders->ListFiles(folder.c_str()).value_or(std::vector<std::string>{});
}

namespace {

// The movie files, read on the workers and written in their order.
class MovieBatch : public EntryBatch {
public:
    MovieBatch(JobContext& job, std::vector<std::string> names, std::string from, std::string to)
        : job_(job), names_(std::move(names)), from_(std::move(from)), to_(std::move(to)), read_(names_.size()) {}
    size_t Count() const override { return names_.size(); }
    uint64_t Cost(size_t) const override { return 0; }

    bool Begin() override {
        if (job_.files.CreateFolder(to_.c_str())) return true;
        job_.WriteFailed(to_, "cannot create the folder");
        return false;
    }
    void Convert(size_t i, EntryWorker&) override {
        job_.progress.SetEntryName(names_[i].c_str());
        read_[i].ok = job_.files.ReadWholeFile(JoinPath(from_, names_[i].c_str()).c_str(), read_[i].bytes);
    }
    bool Write(size_t i) override {
        const Read r = std::move(read_[i]);
        // An unreadable file is listed as left out and counted both skipped and done, and the
        // write returns true. Only a failure to write returns false.
        if (!r.ok) {
            job_.report.leftOut.push_back(std::string(kMovieFolder) + "/" + Cp932ToUtf8Lossy(names_[i]));
            job_.progress.AddSkipped();
            job_.Note(DisplayPath(JoinPath(from_, names_[i].c_str())) + ": cannot be read; not copied");
        } else {
            const std::string target = JoinPath(to_, names_[i].c_str());
            auto file = job_.files.Create(target.c_str());
            // An empty file skips Write but is still created and closed.
            const bool written = file && (r.bytes.empty() || file->Write(r.bytes));
            if (!file || !file->Close() || !written) {
                job_.WriteFailed(target, "cannot write the file");
                return false;
            }
        }
        job_.progress.AddDone();
        return true;
    }

private:
    struct Read {
        std::vector<uint8_t> bytes;
        bool ok = false;
    };
    JobContext& job_;
    const std::vector<std::string> names_;
    const std::string from_, to_;
    std::vector<Read> read_;
};

}  // namespace

void ConvertJob::SubmitMovies(std::vector<std::string> names) {
    // With no movie files, nothing is submitted and no profile step is added.
    if (names.empty()) return;
    const size_t timed = profile_.AddStep(kMovieFolder, static_cast<uint32_t>(names.size()));
    context_.pool.Submit(
        std::make_unique<MovieBatch>(context_, std::move(names), JoinPath(settings_.sourceFolder, kMovieFolder),
                                     context_.DataPath(kMovieFolder)),
        timed);
}

}  // namespace vn
