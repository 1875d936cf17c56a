#pragma once
// Reads a movie's frames ahead on a worker thread into two buffers of at
// most two frames each, so the game thread only decodes and draws. While
// one buffer holds the frame the game asked for, the worker fills the
// other with the frames after it; a frame in neither (a jump) is read into
// the buffer the game is not using. Everything the two threads share is
// guarded by one lock; the file is read outside it, into a buffer whose
// range is cleared first, so the game thread never looks at bytes being
// written.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/interface/PlatformFiles.h"
#include "formats/jmv/JmvReader.h"

namespace vn {

class MovieReader {
public:
    static constexpr int kBuffers = 2;
    static constexpr uint32_t kFramesPerBuffer = 2;

    explicit MovieReader(PlatformFiles& files) : files_(files) {}
    ~MovieReader() { Close(); }
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Reads the header and index (checked against the file: no frame
    // outside it, none larger than a read buffer), fills both buffers from
    // frame 0 and starts the worker. False with a reason.
    bool Open(const std::string& path, std::string* error);
    // The bytes of frame index, once read; they stay valid until the next
    // call. Empty for an index outside the movie or a read that failed.
    std::span<const uint8_t> GetFrame(uint32_t index);
    // Ends the worker and forgets the movie.
    void Close();

    bool IsOpen() const { return open_; }
    const JmvInfo& Info() const { return info_; }
    uint32_t BufferSize() const { return bufferSize_; }
    // File reads so far, each of up to two frames.
    uint32_t Reads() const { return reads_.load(); }

private:
    struct Range {
        uint32_t first = 0, count = 0;
        std::array<uint32_t, kFramesPerBuffer> at{};  // each frame's place in the buffer
        uint32_t End() const { return first + count; }
        bool Holds(uint32_t i) const { return i >= first && i - first < count; }
    };
    // The frames from first that fit one buffer, at most two, back to back.
    Range Plan(uint32_t first) const;
    // Reads range into buffer k (one read for frames that follow each other
    // in the file); false when the file could not be read.
    bool ReadInto(int k, const Range& range);
    // The buffer to fill next and from which frame, decided under the lock;
    // false when both hold what the game needs.
    bool NextFill(int& k, uint32_t& first) const;
    void Run();

    PlatformFiles& files_;
    std::string path_;
    JmvInfo info_;
    uint32_t bufferSize_ = 0;
    bool open_ = false;
    std::thread worker_;
    std::atomic<uint32_t> reads_{0};

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::array<std::vector<uint8_t>, kBuffers> buffers_;
    std::array<Range, kBuffers> ranges_{};
    int held_ = -1;  // the buffer the game thread's last frame lies in
    uint32_t requested_ = 0;
    bool failed_ = false;
    bool closing_ = false;
};

}  // namespace vn
