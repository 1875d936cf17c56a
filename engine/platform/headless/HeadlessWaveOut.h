#pragma once
// The headless wave-out device, clocked by the virtual clock: advancing the
// clock completes every queued buffer the elapsed time covers, on the
// calling thread, so a run plays the same samples at the same ticks every
// time. What it plays can go to a 16-bit stereo WAVE file whose header is
// brought up to date after every buffer, so that a killed run still leaves
// a readable file.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/platform/interface/WaveOut.h"

namespace vn {

class HeadlessWaveOut : public WaveOut {
public:
    static constexpr size_t kQueueSize = 8;

    explicit HeadlessWaveOut(std::string wavPath = {}) : wavPath_(std::move(wavPath)) {}
    ~HeadlessWaveOut() override { Close(); }

    // Opening starts the device's time at the clock's now.
    void SetClock(uint32_t nowMs) { nowMs_ = nowMs; }
    bool Open(uint32_t rate, Completion done, void* user) override;
    bool Write(const uint8_t* data, uint32_t bytes, uint32_t buffer) override;
    // As a real device reports it: the frames due by the clock, within the
    // buffer playing.
    uint64_t PositionBytes() const override;
    void SetVolume(uint32_t level) override { volume_ = level; }
    void Close() override;

    // Plays up to the clock's nowMs: the buffers whose last frame is due by
    // then complete, in order.
    void AdvanceTo(uint32_t nowMs);
    uint32_t Volume() const { return volume_; }
    uint64_t WrittenFrames() const { return wavFrames_; }

private:
    struct Pending {
        const uint8_t* data = nullptr;
        uint32_t bytes = 0;
        uint32_t buffer = 0;
    };
    void Append(const Pending& p);

    std::string wavPath_;
    std::FILE* wav_ = nullptr;
    uint64_t wavFrames_ = 0;
    bool open_ = false;
    uint32_t rate_ = 0;
    Completion done_ = nullptr;
    void* user_ = nullptr;
    uint32_t nowMs_ = 0;
    uint32_t openMs_ = 0;
    uint64_t playedFrames_ = 0;
    uint32_t volume_ = 0xFFFF;
    std::array<Pending, kQueueSize> queue_{};
    size_t head_ = 0, count_ = 0;
};

}  // namespace vn
