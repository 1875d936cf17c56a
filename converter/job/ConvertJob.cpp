#include "converter/job/ConvertJob.h"

#include "host/Cp932.h"

namespace vn {
namespace {

constexpr const char* kMovieFolder = "jmv";

}  // namespace

ConvertJob::ConvertJob(JobSettings settings, FileSystem& files, JobLog& log, FolderOps* folders)
    : settings_(std::move(settings)), context_(settings_, files, folders, progress_, log) {}

ConvertJob::~ConvertJob() { Wait(); }

int ConvertJob::Run() {
    progress_.Reset();
    CreateFolders();
    const std::vector<std::string> movies = MovieFiles();
    progress_.AddTotal(static_cast<uint32_t>(movies.size()));
    const JobStep* last = nullptr;
    for (const JobStep& step : JobSteps()) {
        if (StepRuns(step, settings_)) last = &step;
    }
    for (const JobStep& step : JobSteps()) {
        if (context_.Stopped() || !StepRuns(step, settings_)) continue;
        RunStep(step, &step == last);
    }
    progress_.SetTotalFinal();
    if (!context_.Stopped()) CopyMovies(movies);
    progress_.SetFinished();
    return 0;
}

void ConvertJob::CreateFolders() {
    for (const char* folder : {"", "bgm", "se", "sys"}) {
        const std::string path = context_.DataPath(folder);
        if (!context_.files.CreateFolder(path.c_str())) return context_.WriteFailed(path, "cannot create the folder");
    }
}

void ConvertJob::RunStep(const JobStep& step, bool last) {
    PacSource source;
    source.path = JoinPath(settings_.sourceFolder, step.source);
    std::string error;
    auto directory = PacOpen(context_.files, source.path.c_str(), &error);
    if (!directory) {
        if (step.what == nullptr) return;  // optional
        if (error.empty()) error = "not found in " + DisplayPath(settings_.sourceFolder);
        context_.report.missing.push_back(step.source);
        context_.Note(std::string(step.source) + ": " + error + "; " + step.what + " not converted");
        return;
    }
    source.directory = std::move(*directory);
    if (step.number >= 2) progress_.AddTotal(static_cast<uint32_t>(source.directory.entries.size()));
    // With the last archive counted the total can no longer grow.
    if (last) progress_.SetTotalFinal();
    const std::string output = step.output[0] == '\0'
                                   ? std::string()
                                   : context_.DataPath(StepOutputName(step, settings_.scalePercent).c_str());
    step.run(context_, source, output);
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
