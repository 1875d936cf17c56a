#pragma once
// The job's workers: the entries of one step are converted side by side,
// each worker with its own compressor and MP3 encoder, and handed to one
// writer (the job's thread) in the archive's entry order, so that what is
// written does not depend on the number of workers. With one worker
// everything runs on the job's thread, as before there were workers.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "converter/audio/Mp3Encoder.h"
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

class EntryPool {
public:
    // workers 0: one per processor.
    explicit EntryPool(int workers, LzssMode mode = LzssMode::Tree);
    int Size() const { return static_cast<int>(workers_.size()); }

    // convert(i, worker) for every i below count, on the workers, at most a
    // window of entries ahead of the writer; write(i) on the calling thread
    // for i = 0, 1, … each once its conversion has ended. When write returns
    // false no further entry is started or written. cost (empty, or one per
    // entry: the bytes it works on) lets the workers take the largest entry
    // of the window first, so that the step does not end waiting for one
    // big entry started last.
    using Convert = std::function<void(size_t index, EntryWorker& worker)>;
    using Write = std::function<bool(size_t index)>;
    void Run(size_t count, const Convert& convert, const Write& write, std::span<const uint64_t> cost = {});

private:
    // LAME fills tables it shares between encoders while it sets one up.
    std::mutex encoderSetup_;
    std::vector<std::unique_ptr<EntryWorker>> workers_;
};

// Each entry's expanded size, the cost Run weighs entries by.
std::vector<uint64_t> EntryCosts(const PacDirectory& directory);

// The workers a settings value asks for: 0 means one per processor.
int WorkerCount(int asked);

}  // namespace vn
