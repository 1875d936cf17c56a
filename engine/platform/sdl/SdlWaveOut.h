#pragma once
// The wave-out device over SDL's audio callback: SDL pulls bytes from the
// buffers written, in order; a buffer drained to its end completes, on
// SDL's audio thread. With no buffer queued the device plays silence.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/platform/interface/WaveOut.h"

namespace vn {

class SdlWaveOut : public WaveOut {
public:
    static constexpr size_t kQueueSize = 8;

    // bufferFrames: the buffers the mixer is asked for (0: its own), and
    // the size of SDL's own pull, up to 1,024 frames.
    explicit SdlWaveOut(uint32_t bufferFrames = 0) : bufferFrames_(bufferFrames) {}
    ~SdlWaveOut() override { Close(); }
    uint32_t PreferredBufferFrames() const override { return bufferFrames_; }
    // A measuring aid, set before Open: sees each pull's bytes as SDL
    // takes them, on SDL's audio thread.
    using PullObserver = std::function<void(const uint8_t* data, uint32_t bytes)>;
    void SetPullObserver(PullObserver observer) { observer_ = std::move(observer); }
    // The sample frames SDL pulls at a time, once open.
    uint32_t PullFrames() const { return pullFrames_; }
    bool Open(uint32_t rate, Completion done, void* user) override;
    bool Write(const uint8_t* data, uint32_t bytes, uint32_t buffer) override;
    uint64_t PositionBytes() const override { return played_.load(); }
    void SetVolume(uint32_t level) override { volume_ = level; }
    void Close() override;

private:
    struct Pending {
        const uint8_t* data = nullptr;
        uint32_t bytes = 0;
        uint32_t buffer = 0;
    };
    static void Pull(void* self, uint8_t* out, int length);
    void Fill(uint8_t* out, uint32_t length);
    void Scale(uint8_t* out, uint32_t length) const;

    uint32_t bufferFrames_ = 0;
    uint32_t pullFrames_ = 0;
    PullObserver observer_;
    uint32_t device_ = 0;
    Completion done_ = nullptr;
    void* user_ = nullptr;
    std::mutex queueLock_;  // never held while the completion runs
    std::array<Pending, kQueueSize> queue_{};
    size_t head_ = 0, count_ = 0;
    uint32_t frontRead_ = 0;
    std::atomic<uint64_t> played_{0};
    std::atomic<uint32_t> volume_{0xFFFF};
};

}  // namespace vn
