#pragma once
// One conversion: the thirteen steps in order, on its own worker thread
// (their entries converted on the pool's workers).
// The front end reads Progress() while it runs and deletes the job after
// the thread has ended.

#include "converter/job/JobContext.h"
#include "converter/job/JobStep.h"
#include "converter/job/JobThread.h"

namespace vn {

class ConvertJob : public JobThread {
public:
    // Without folder operations outputs are written in place and no movie
    // folder is copied.
    ConvertJob(JobSettings settings, FileSystem& files, JobLog& log, FolderOps* folders = nullptr);
    ~ConvertJob() override;

    // The whole conversion; returns 0.
    int Run() override;

    const JobSettings& Settings() const { return settings_; }
    const JobProgress& Progress() const { return progress_; }
    // What the steps kept and what went wrong; read after the job has ended.
    const JobContext& Context() const { return context_; }
    const JobReport& Report() const { return context_.report; }
    // Where the time went; read after the job has ended.
    const JobProfile& Profile() const { return profile_; }

private:
    void CreateFolders();
    // Opens the step's archive and queues its entries on the pool.
    void SubmitStep(const JobStep& step, bool last);
    std::vector<std::string> MovieFiles();
    // The movie folder is copied as it is, after the steps.
    void SubmitMovies(std::vector<std::string> names);

    JobSettings settings_;
    JobProgress progress_;
    JobProfile profile_;
    JobContext context_;
};

}  // namespace vn
