#include "converter/job/EntryPool.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace vn {

Mp3Encoder& EntryWorker::Encoder() {
    if (!encoder_) {
        encoder_ = std::make_unique<Mp3Encoder>();
        encoder_->ShareSetupLock(encoderSetup_);
    }
    return *encoder_;
}

int WorkerCount(int asked) {
    if (asked > 0) return std::min(asked, 64);
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

EntryPool::EntryPool(int workers, LzssMode mode) {
    for (int i = 0; i < WorkerCount(workers); ++i)
        workers_.push_back(std::make_unique<EntryWorker>(encoderSetup_, mode));
}

namespace {

// Which entries the workers take and when the writer may go on; every
// member is used under the one lock.
class Schedule {
public:
    Schedule(size_t count, size_t window, std::span<const uint64_t> cost)
        : count_(count), window_(window), cost_(cost), state_(count, kWaiting) {}

    // The next entry for a worker, or count when there is none any more.
    size_t Take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || written_ >= count_ || Pick() < count_; });
        if (stop_ || written_ >= count_) return count_;
        const size_t i = Pick();
        state_[i] = kConverting;
        return i;
    }
    void Converted(size_t i) {
        {
            std::lock_guard lock(mutex_);
            state_[i] = kConverted;
        }
        changed_.notify_all();
    }
    void WaitConverted(size_t i) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return state_[i] == kConverted; });
    }
    // Entries before `written` are written; stop ends the run.
    void Written(size_t written, bool stop) {
        {
            std::lock_guard lock(mutex_);
            written_ = written;
            stop_ = stop_ || stop;
        }
        changed_.notify_all();
    }

private:
    enum : uint8_t { kWaiting, kConverting, kConverted };

    // The costliest entry not yet started within the window, or count.
    size_t Pick() const {
        size_t best = count_;
        const size_t end = std::min(count_, written_ + window_);
        for (size_t i = written_; i < end; ++i) {
            if (state_[i] != kWaiting) continue;
            if (best == count_) best = i;
            if (cost_.empty()) break;
            if (cost_[i] > cost_[best]) best = i;
        }
        return best;
    }

    const size_t count_, window_;
    const std::span<const uint64_t> cost_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t written_ = 0;
    bool stop_ = false;
    std::vector<uint8_t> state_;
};

}  // namespace

void EntryPool::Run(size_t count, const Convert& convert, const Write& write, std::span<const uint64_t> cost) {
    // Converted entries wait in memory for the writer: only so many.
    Schedule schedule(count, workers_.size() * 8, cost);
    auto work = [&](EntryWorker& worker) {
        for (size_t i = schedule.Take(); i < count; i = schedule.Take()) {
            convert(i, worker);
            schedule.Converted(i);
        }
    };
    std::vector<std::thread> threads;
    if (workers_.size() > 1 && count > 1) {
        for (auto& worker : workers_) {
            try {
                threads.emplace_back(work, std::ref(*worker));
            } catch (const std::system_error&) {
                break;  // fewer threads, or none: the loop below converts itself
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (threads.empty()) {
            convert(i, *workers_[0]);
        } else {
            schedule.WaitConverted(i);
        }
        const bool written = write(i);
        schedule.Written(i + 1, !written);
        if (!written) break;
    }
    schedule.Written(count, true);
    for (auto& t : threads) t.join();
}

std::vector<uint64_t> EntryCosts(const PacDirectory& directory) {
    std::vector<uint64_t> cost;
    for (const PacEntry& entry : directory.entries) cost.push_back(entry.expandedSize);
    return cost;
}

}  // namespace vn
