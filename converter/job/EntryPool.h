#pragma once
// The job's workers: the entries of the job's steps are converted side by
// side, each worker with its own compressor and MP3 encoder, and handed to
// one writer (the job's thread) in step order and each archive's entry
// order, so that what is written does not depend on the number of workers.
// The workers go on into the next step while the writer finishes one, so
// no step ends with workers waiting for its last entry. With one worker
// everything runs on the job's thread, as before there were workers.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "converter/audio/Mp3Encoder.h"
#include "converter/job/JobProfile.h"
#include "converter/pac/PacReader.h"
#include "formats/mlz/LzssCompressor.h"

namespace vn {

// What one worker owns; used by one thread at a time.
class EntryWorker {
public:
    EntryWorker(std::mutex& encoderSetup, LzssMode mode) : compressor(mode), encoderSetup_(encoderSetup) {}
    LzssCompressor compressor;
    // Loaded on first use.
    Mp3Encoder& Encoder();

private:
    std::mutex& encoderSetup_;
    std::unique_ptr<Mp3Encoder> encoder_;
};

// One step's entries as the pool converts and writes them.
class EntryBatch {
public:
    virtual ~EntryBatch() = default;
    virtual size_t Count() const = 0;
    // The bytes entry index works on: the workers take the largest of
    // their window first, so that no big entry is started last.
    virtual uint64_t Cost(size_t index) const = 0;
    // On any worker, entries of one batch side by side.
    virtual void Convert(size_t index, EntryWorker& worker) = 0;
    // On the job's thread, in entry order, each once its conversion has
    // ended; false stops the job.
    virtual bool Write(size_t index) = 0;
    // On the job's thread, in the batches' order: before the first entry is
    // written (and for a batch without entries before Finish), and after
    // the last. False stops the job.
    virtual bool Begin() { return true; }
    virtual bool Finish() { return true; }
};

class EntryPool {
public:
    // workers 0: one per processor.
    explicit EntryPool(int workers, LzssMode mode = LzssMode::Tree);
    ~EntryPool();
    int Size() const { return static_cast<int>(workers_.size()); }

    // Converted entries wait in memory for the writer, so the workers take
    // entries only within a window ahead of it: kAheadEntries per worker,
    // and more, up to kMostAheadEntries per worker, while the entries in it
    // work on at most kAheadCost bytes. Small entries behind a big one then
    // keep the workers busy until the writer has it.
    static constexpr size_t kAheadEntries = 8;
    static constexpr size_t kMostAheadEntries = 64;
    static constexpr uint64_t kAheadCost = uint64_t{64} << 20;

    // Queues a batch behind the others: the workers may start its entries
    // at once, within the window. Its times
    // go to profileStep of the profile. After a stop the batch is dropped.
    void Submit(std::unique_ptr<EntryBatch> batch, size_t profileStep = 0);
    // Writes every queued entry and finishes every queued batch, in order,
    // on the calling thread. False once a write has failed: from then on
    // nothing more is converted, written or finished.
    bool Drain();

    // One batch of count entries, submitted and drained: convert(i, worker)
    // on the workers, write(i) on the calling thread in order. cost (empty,
    // or one per entry) as Cost above.
    using Convert = std::function<void(size_t index, EntryWorker& worker)>;
    using Write = std::function<bool(size_t index)>;
    bool Run(size_t count, const Convert& convert, const Write& write, std::span<const uint64_t> cost = {});

    // Where conversion and writing times go (none: not measured); set
    // before the first batch.
    void ProfileInto(JobProfile* profile) { profile_ = profile; }

private:
    struct Slot;
    struct Queued;

    void StartThreads();
    void Work(EntryWorker& worker);
    size_t Pick() const;       // under the lock
    size_t WindowEnd() const;  // under the lock
    void Convert1(size_t slot, EntryWorker& worker);
    bool WriteBatch(Queued& queued);
    void Stop();

    // LAME fills tables it shares between encoders while it sets one up.
    std::mutex encoderSetup_;
    std::vector<std::unique_ptr<EntryWorker>> workers_;
    std::vector<std::thread> threads_;
    JobProfile* profile_ = nullptr;

    // The schedule: every member below is used under the one lock.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Slot> slots_;      // every entry submitted, in writing order
    std::deque<Queued> batches_;  // submitted and not yet finished
    size_t written_ = 0;          // slots before this one are written
    size_t converting_ = 0;       // conversions running
    bool stopped_ = false;
    bool closing_ = false;
};

// Each entry's expanded size, the cost the pool weighs entries by.
std::vector<uint64_t> EntryCosts(const PacDirectory& directory);

// The workers a settings value asks for: 0 means one per processor.
int WorkerCount(int asked);

}  // namespace vn
