/*
 * Collects per-archive and job-wide timings under one mutex, so workers and the job's thread can
 * report at the same time. Start clears everything and fixes the clock origin and the calling
 * thread's processor-time baseline. AddStep returns the index that StepFinished, AddJobCpu and
 * EntryConverted take, and Finish fixes the wall and job-thread totals. FormatProfile reads the
 * results through the getters, which take no lock.
 */
#include "converter/job/JobProfile.h"

#include <algorithm>
#include <cstdio>

#include "converter/job/ThreadClock.h"

namespace vn {

double JobProfile::Now() const {
    // Seconds since Start's time point; every wallStart and wallEnd is on this scale.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void JobProfile::Start(int workers) {
    std::lock_guard lock(mutex_);
    workers_ = workers;
    steps_.clear();
    wall_ = jobCpu_ = workerWait_ = workerWaitForWriter_ = writerWait_ = 0;
    start_ = std::chrono::steady_clock::now();
    // Job CPU is the difference between this reading and Finish's, both taken on the calling
    // thread, so Start and Finish belong on the same thread.
    jobCpuAtStart_ = ThreadCpuSeconds();
}

size_t JobProfile::AddStep(const std::string& archive, uint32_t entries) {
    std::lock_guard lock(mutex_);
    StepTimes step;
    step.archive = archive;
    step.entries = entries;
    // Start and end are both set to now, so a step that never calls StepFinished shows a zero
    // span.
    step.wallStart = step.wallEnd = Now();
    steps_.push_back(step);
    return steps_.size() - 1;
}

void JobProfile::StepFinished(size_t step) {
    std::lock_guard lock(mutex_);
    // An index that is out of range, such as one from before the last Start cleared the steps, is
    // ignored here and in the two methods below.
    if (step < steps_.size()) steps_[step].wallEnd = Now();
}

void JobProfile::AddJobCpu(size_t step, double seconds) {
    std::lock_guard lock(mutex_);
    if (step < steps_.size()) steps_[step].jobCpu += seconds;
}

void JobProfile::EntryConverted(size_t step, double cpuSeconds) {
    std::lock_guard lock(mutex_);
    if (step >= steps_.size()) return;
    steps_[step].entryCpu += cpuSeconds;
    steps_[step].longestEntry = std::max(steps_[step].longestEntry, cpuSeconds);
}

void JobProfile::AddWorkerWait(double seconds, bool forWriter) {
    std::lock_guard lock(mutex_);
    workerWait_ += seconds;
    if (forWriter) workerWaitForWriter_ += seconds;
}

void JobProfile::AddWriterWait(double seconds) {
    std::lock_guard lock(mutex_);
    writerWait_ += seconds;
}

void JobProfile::Finish() {
    std::lock_guard lock(mutex_);
    wall_ = Now();
    jobCpu_ = ThreadCpuSeconds() - jobCpuAtStart_;
}

std::string FormatProfile(const JobProfile& p) {
    std::string out;
    char line[200];
    const char* const kRow = "%-16s %7s %10.3f %9s %8.3f %10.3f %8.3f %8.3f\n";
    std::snprintf(line, sizeof line, "%-16s %7s %10s %9s %8s %10s %8s %8s\n", "archive", "entries", "entry CPU",
                  "longest", "job CPU", "least wall", "opened", "written");
    out += line;
    double entryCpu = 0, jobCpu = 0, longest = 0;
    uint32_t entries = 0;
    for (const StepTimes& s : p.Steps()) {
        char longestText[16];
        // The longest entry is formatted apart so that the total row can pass an empty string
        // through the same %9s column.
        std::snprintf(longestText, sizeof longestText, "%.3f", s.longestEntry);
        // Least wall is max(entryCpu / workers, longestEntry): 8 s of entry time on 4 workers with
        // a 3 s longest entry gives 3 s, not 2 s.
        std::snprintf(line, sizeof line, kRow, s.archive.c_str(), std::to_string(s.entries).c_str(), s.entryCpu,
                      longestText, s.jobCpu, std::max(s.entryCpu / p.Workers(), s.longestEntry), s.wallStart,
                      s.wallEnd);
        out += line;
        entryCpu += s.entryCpu;
        jobCpu += s.jobCpu;
        longest = std::max(longest, s.longestEntry);
        entries += s.entries;
    }
    // The total row spans from 0 to the whole job's wall time, and its least wall uses the longest
    // entry of any step.
    std::snprintf(line, sizeof line, kRow, "all", std::to_string(entries).c_str(), entryCpu, "", jobCpu,
                  std::max(entryCpu / p.Workers(), longest), 0.0, p.WallSeconds());
    out += line;
    std::snprintf(line, sizeof line,
                  "%d workers, %.3f s wall; the job's thread used %.3f s of processor time and waited %.3f s for "
                  "conversions; workers waited %.3f s for entries (%.3f s of it for the writer)\n",
                  p.Workers(), p.WallSeconds(), p.JobCpuSeconds(), p.WriterWaitSeconds(), p.WorkerWaitSeconds(),
                  p.WorkerWaitForWriterSeconds());
    out += line;
    return out;
}

}  // namespace vn
