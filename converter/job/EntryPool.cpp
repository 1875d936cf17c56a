/*
 * Runs a schedule of entry conversions. Submit appends each batch's entries as slots to one queue
 * in writing order. Worker threads take waiting slots inside a window ahead of the writer, and
 * Drain, on the calling thread, writes each slot in order once it is converted, then finishes its
 * batch. One mutex and one condition variable guard the slots, batches, written_ and converting_,
 * and every change is announced with notify_all. A failed Begin, Write or Finish calls Stop; the
 * destructor sets closing_ and joins the threads.
 */
#include "converter/job/EntryPool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "converter/job/ThreadClock.h"

namespace vn {

// The encoder is built on first call, so a worker that never encodes sound never builds one; no
// lock is taken because only one thread uses a worker at a time.
Mp3Encoder& EntryWorker::Encoder() {
    if (!encoder_) {
        encoder_ = std::make_unique<Mp3Encoder>();
        encoder_->ShareSetupLock(encoderSetup_);
    }
    return *encoder_;
}

// For example, asked 3 gives 3 and asked 100 gives 64. Zero or a negative value uses the processor
// count, and a reported count of 0 is raised to 1.
int WorkerCount(int asked) {
    if (asked > 0) return std::min(asked, 64);
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

namespace {

enum : uint8_t { kWaiting, kConverting, kConverted };

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Run's functions as a batch.
class FunctionBatch : public EntryBatch {
public:
    // The functions are held by reference, so they must outlive the batch; Run meets this by
    // draining before it returns.
    FunctionBatch(size_t count, const EntryPool::Convert& convert, const EntryPool::Write& write,
                  std::span<const uint64_t> cost)
        : count_(count), convert_(convert), write_(write), cost_(cost) {}
    size_t Count() const override { return count_; }
    // An empty span gives every entry cost 0; otherwise the span needs one value per entry.
    uint64_t Cost(size_t i) const override { return cost_.empty() ? 0 : cost_[i]; }
    void Convert(size_t i, EntryWorker& worker) override { convert_(i, worker); }
    bool Write(size_t i) override { return write_(i); }

private:
    size_t count_;
    const EntryPool::Convert& convert_;
    const EntryPool::Write& write_;
    std::span<const uint64_t> cost_;
};

}  // namespace

// Each slot is one entry in writing order. batch points into a batch owned by batches_. The state
// moves from waiting to converting to converted only when threads run.
struct EntryPool::Slot {
    EntryBatch* batch;
    size_t index;  // within the batch
    uint64_t cost;
    size_t profileStep;
    uint8_t state;
};

// first indexes slots_, which only grows, so it stays valid while the batch is queued.
struct EntryPool::Queued {
    std::unique_ptr<EntryBatch> batch;
    size_t first;  // its first slot
    size_t profileStep;
};

EntryPool::EntryPool(int workers, LzssMode mode) {
    // Only the workers are made here; threads start at the first submit that has entries.
    for (int i = 0; i < WorkerCount(workers); ++i)
        workers_.push_back(std::make_unique<EntryWorker>(encoderSetup_, mode));
}

EntryPool::~EntryPool() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
}

void EntryPool::Submit(std::unique_ptr<EntryBatch> batch, size_t profileStep) {
    if (!batch) return;
    // Costs are read before the lock is taken.
    std::vector<Slot> slots;
    for (size_t i = 0; i < batch->Count(); ++i)
        slots.push_back({batch.get(), i, batch->Cost(i), profileStep, kWaiting});
    {
        std::lock_guard lock(mutex_);
        // Returning here destroys the batch with its unique_ptr.
        if (stopped_) return;
        batches_.push_back({std::move(batch), slots_.size(), profileStep});
        slots_.insert(slots_.end(), slots.begin(), slots.end());
    }
    changed_.notify_all();
    // With one worker no thread starts, and WriteBatch converts each entry itself.
    if (threads_.empty() && workers_.size() > 1 && !slots.empty()) StartThreads();
}

void EntryPool::StartThreads() {
    for (auto& worker : workers_) {
        try {
            // Each thread holds its worker's unique_ptr by reference; workers_ does not change
            // after the constructor.
            threads_.emplace_back([this, &worker] { Work(*worker); });
        } catch (const std::system_error&) {
            break;  // fewer threads, or none: the writer converts itself
        }
    }
}

size_t EntryPool::WindowEnd() const {
    // Worked example: two workers, 1 MiB entries and written_ at 0 give least 16 and most 128. The
    // cost first exceeds 64 MiB when entry 64 is added, so the loop breaks with end 64 and leaves
    // that entry out. Entries that each cost kAheadCost or more stop the window at least, which is
    // 16 entries.
    const size_t least = written_ + workers_.size() * kAheadEntries;
    const size_t most = std::min(slots_.size(), written_ + workers_.size() * kMostAheadEntries);
    uint64_t cost = 0;
    size_t end = written_;
    for (; end < most; ++end) {
        cost += slots_[end].cost;
        if (end >= least && cost > kAheadCost) break;
    }
    return end;
}

// The costliest entry not yet started within the window, or none.
size_t EntryPool::Pick() const {
    size_t best = slots_.size();
    const size_t end = WindowEnd();
    for (size_t i = written_; i < end; ++i) {
        if (slots_[i].state != kWaiting) continue;
        // Strict greater keeps the earliest of equal costs.
        if (best == slots_.size() || slots_[i].cost > slots_[best].cost) best = i;
    }
    return best;
}

void EntryPool::Work(EntryWorker& worker) {
    for (;;) {
        size_t i;
        {
            std::unique_lock lock(mutex_);
            const auto waited = std::chrono::steady_clock::now();
            // Waiting with entries beyond the window: for the writer.
            const bool forWriter = Pick() == slots_.size() && WindowEnd() < slots_.size();
            // After a stop no slot is picked again, so workers never reach slots of dropped
            // batches; they sleep until closing_.
            changed_.wait(lock, [&] { return closing_ || (!stopped_ && Pick() < slots_.size()); });
            if (closing_) return;
            if (profile_) profile_->AddWorkerWait(Since(waited), forWriter);
            i = Pick();
            slots_[i].state = kConverting;
            ++converting_;
        }
        Convert1(i, worker);
        {
            std::lock_guard lock(mutex_);
            slots_[i].state = kConverted;
            --converting_;
        }
        // Wakes the writer waiting on this slot and any worker waiting for the window.
        changed_.notify_all();
    }
}

void EntryPool::Convert1(size_t slot, EntryWorker& worker) {
    EntryBatch* batch;
    size_t index, step;
    {
        // The fields are read under the lock because Submit may append to slots_ at the same time.
        std::lock_guard lock(mutex_);
        batch = slots_[slot].batch;
        index = slots_[slot].index;
        step = slots_[slot].profileStep;
    }
    if (!profile_) return batch->Convert(index, worker);
    const double start = ThreadCpuSeconds();
    batch->Convert(index, worker);
    profile_->EntryConverted(step, ThreadCpuSeconds() - start);
}

bool EntryPool::WriteBatch(Queued& queued) {
    EntryBatch& batch = *queued.batch;
    const double begun = ThreadCpuSeconds();
    const bool begin = batch.Begin();
    if (profile_) profile_->AddJobCpu(queued.profileStep, ThreadCpuSeconds() - begun);
    if (!begin) return false;
    for (size_t k = 0; k < batch.Count(); ++k) {
        const size_t slot = queued.first + k;
        // Without threads, the writer converts each entry itself, in order, on the first worker.
        if (threads_.empty()) {
            Convert1(slot, *workers_[0]);
        } else {
            std::unique_lock lock(mutex_);
            const auto waited = std::chrono::steady_clock::now();
            changed_.wait(lock, [&] { return slots_[slot].state == kConverted; });
            if (profile_) profile_->AddWriterWait(Since(waited));
        }
        const double cpu = ThreadCpuSeconds();
        const bool written = batch.Write(k);
        if (profile_) profile_->AddJobCpu(queued.profileStep, ThreadCpuSeconds() - cpu);
        {
            std::lock_guard lock(mutex_);
            // Advanced even when the write failed, and announced so that workers see the window
            // move.
            written_ = slot + 1;
        }
        changed_.notify_all();
        if (!written) return false;
    }
    const double cpu = ThreadCpuSeconds();
    const bool finished = batch.Finish();
    if (profile_) {
        profile_->AddJobCpu(queued.profileStep, ThreadCpuSeconds() - cpu);
        profile_->StepFinished(queued.profileStep);
    }
    return finished;
}

bool EntryPool::Drain() {
    for (;;) {
        Queued* next;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return false;
            if (batches_.empty()) return true;
            next = &batches_.front();  // only this thread removes batches
        }
        // The pointer stays valid during the write, because pushing onto a deque keeps references
        // to existing elements.
        if (!WriteBatch(*next)) {
            Stop();
            return false;
        }
        std::unique_ptr<EntryBatch> done;
        {
            std::lock_guard lock(mutex_);
            // The batch is moved out under the lock and destroyed when done leaves scope, after
            // the lock is released.
            done = std::move(batches_.front().batch);
            batches_.pop_front();
        }
    }
}

// No entry is started any more; the batches are dropped once the
// conversions running have ended.
void EntryPool::Stop() {
    std::deque<Queued> dropped;
    {
        std::unique_lock lock(mutex_);
        stopped_ = true;
        // Waiting for running conversions keeps any batch from being destroyed under a worker; the
        // swap lets the batches be destroyed outside the lock.
        changed_.wait(lock, [&] { return converting_ == 0; });
        dropped.swap(batches_);
    }
    changed_.notify_all();
}

bool EntryPool::Run(size_t count, const Convert& convert, const Write& write, std::span<const uint64_t> cost) {
    Submit(std::make_unique<FunctionBatch>(count, convert, write, cost));
    return Drain();
}

// One cost per directory entry, in directory order, matching each entry's index in its batch.
std::vector<uint64_t> EntryCosts(const PacDirectory& directory) {
    std::vector<uint64_t> cost;
    for (const PacEntry& entry : directory.entries) cost.push_back(entry.expandedSize);
    return cost;
}

}  // namespace vn
