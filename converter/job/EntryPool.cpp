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

EntryPool::EntryPool(int workers) {
    for (int i = 0; i < WorkerCount(workers); ++i) workers_.push_back(std::make_unique<EntryWorker>(encoderSetup_));
}

void EntryPool::Run(size_t count, const Convert& convert, const Write& write) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        size_t next = 0;     // the next entry to convert
        size_t written = 0;  // entries written so far
        bool stop = false;
        std::vector<bool> converted;
    } s;
    s.converted.assign(count, false);
    // Converted entries wait in memory for the writer; this many at most.
    const size_t ahead = workers_.size() * 2;
    auto work = [&](EntryWorker& worker) {
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(s.mutex);
                s.changed.wait(lock, [&] { return s.stop || s.next >= count || s.next < s.written + ahead; });
                if (s.stop || s.next >= count) return;
                i = s.next++;
            }
            convert(i, worker);
            {
                std::lock_guard lock(s.mutex);
                s.converted[i] = true;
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
            s.changed.wait(lock, [&] { return s.converted[i]; });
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

}  // namespace vn
