#pragma once
// The wave-out device over SDL's audio callback: SDL pulls bytes from the
// buffers written, in order; a buffer drained to its end completes, on
// SDL's audio thread. With no buffer queued the device plays silence.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/platform/interface/WaveOut.h"

namespace vn {

class SdlWaveOut : public WaveOut {
public:
    static constexpr size_t kQueueSize = 8;

    ~SdlWaveOut() override { Close(); }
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
