#pragma once
// Where a conversion's time went, archive by archive: the processor time of
// the entries' conversions (on whichever thread ran them) and of the job's
// thread (opening, writing in order), the wall clock from opening an
// archive to finishing its output, and how long the workers and the writer
// waited for each other. convVarnek --profile prints it. Processor times do
// not grow when the machine is busy with other work, so they tell what more
// workers can gain even where the wall clock cannot.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vn {

struct StepTimes {
    std::string archive;  // "BG.pac"
    uint32_t entries = 0;
    double entryCpu = 0;      // every entry's conversion, summed
    double longestEntry = 0;  // the costliest one
    double jobCpu = 0;        // the job's thread opening it and writing its entries
    double wallStart = 0;     // seconds since the job began: opened
    double wallEnd = 0;       // written
};

class JobProfile {
public:
    void Start(int workers);
    // A step opened now; its index.
    size_t AddStep(const std::string& archive, uint32_t entries);
    void StepFinished(size_t step);
    // These from any thread.
    void AddJobCpu(size_t step, double seconds);
    void EntryConverted(size_t step, double cpuSeconds);
    // A worker found no entry to take: all taken, or (forWriter) the rest
    // beyond the window of entries the writer lets be converted ahead.
    void AddWorkerWait(double seconds, bool forWriter);
    void AddWriterWait(double seconds);  // the writer waited for the next entry
    void Finish();

    const std::vector<StepTimes>& Steps() const { return steps_; }
    double WallSeconds() const { return wall_; }
    double JobCpuSeconds() const { return jobCpu_; }
    double WorkerWaitSeconds() const { return workerWait_; }
    double WorkerWaitForWriterSeconds() const { return workerWaitForWriter_; }
    double WriterWaitSeconds() const { return writerWait_; }
    int Workers() const { return workers_; }

private:
    double Now() const;

    std::mutex mutex_;
    std::chrono::steady_clock::time_point start_{};
    double jobCpuAtStart_ = 0;
    std::vector<StepTimes> steps_;
    double wall_ = 0, jobCpu_ = 0, workerWait_ = 0, workerWaitForWriter_ = 0, writerWait_ = 0;
    int workers_ = 1;
};

// The report as a table: one row per archive and a total. "least wall" is
// the least time the entries could take on the workers: their processor
// time shared out evenly, but no less than the costliest entry.
std::string FormatProfile(const JobProfile& profile);

}  // namespace vn
