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

void EntryPool::Run(size_t count, const Convert& convert, const Write& write, std::span<const uint64_t> cost) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        size_t written = 0;  // entries written so far
        bool stop = false;
        std::vector<uint8_t> state;  // 0 waiting, 1 converting, 2 converted
    } s;
    s.state.assign(count, 0);
    // Converted entries wait in memory for the writer: only so many.
    const size_t window = workers_.size() * 8;
    // The costliest entry not yet started within the window, or count.
    auto pick = [&] {
        size_t best = count;
        const size_t end = std::min(count, s.written + window);
        for (size_t i = s.written; i < end; ++i) {
            if (s.state[i] != 0) continue;
            if (best == count) best = i;
            if (cost.empty()) break;
            if (cost[i] > cost[best]) best = i;
        }
        return best;
    };
    auto work = [&](EntryWorker& worker) {
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(s.mutex);
                s.changed.wait(lock, [&] { return s.stop || s.written >= count || pick() < count; });
                if (s.stop || s.written >= count) return;
                i = pick();
                s.state[i] = 1;
            }
            convert(i, worker);
            {
                std::lock_guard lock(s.mutex);
                s.state[i] = 2;
            }
            s.changed.notify_all();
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
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return s.state[i] == 2; });
        }
        const bool written = write(i);
        {
            std::lock_guard lock(s.mutex);
            s.written = i + 1;
            s.stop = !written;
        }
        s.changed.notify_all();
        if (!written) break;
    }
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
    }
    s.changed.notify_all();
    for (auto& t : threads) t.join();
}

std::vector<uint64_t> EntryCosts(const PacDirectory& directory) {
    std::vector<uint64_t> cost;
    for (const PacEntry& entry : directory.entries) cost.push_back(entry.expandedSize);
    return cost;
}

}  // namespace vn
