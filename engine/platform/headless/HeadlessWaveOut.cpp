/*
 * Implements a wave-out device that plays only when AdvanceTo moves its clock. Write queues up to
 * eight buffers in a ring. AdvanceTo completes, in order, each buffer whose frames fit in the time
 * elapsed since Open, appending its bytes to the WAVE file and calling the completion callback.
 * PositionBytes reports progress inside the buffer playing. A frame is 4 bytes throughout.
 */
#include "engine/platform/headless/HeadlessWaveOut.h"

#include <algorithm>

namespace vn {
namespace {

// Little-endian, as the RIFF format requires.
void PutLe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 44-byte header of a 16-bit stereo PCM WAVE holding dataBytes.
std::array<uint8_t, 44> WavHeader(uint32_t rate, uint32_t dataBytes) {
    std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                              ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0,   0,   0,   0,   0,   0,
                              0,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    // The RIFF size counts everything after its own 8-byte id and size field: the 36 header bytes
    // left plus the data.
    PutLe32(&h[4], 36 + dataBytes);
    PutLe32(&h[24], rate);
    // Byte rate is 4 bytes per frame: 22050 Hz gives 88200.
    PutLe32(&h[28], rate * 4);
    PutLe32(&h[40], dataBytes);
    return h;
}

}  // namespace

bool HeadlessWaveOut::Open(uint32_t rate, Completion done, void* user) {
    // Closing first drops any queued buffers and the previous file, so Open can be called again.
    Close();
    if (rate == 0) return false;
    rate_ = rate;
    done_ = done;
    user_ = user;
    // Device time starts from the last clock seen through SetClock or AdvanceTo.
    openMs_ = nowMs_;
    playedFrames_ = 0;
    if (!wavPath_.empty()) {
        wav_ = std::fopen(wavPath_.c_str(), "wb");
        if (wav_ != nullptr) {
            const auto h = WavHeader(rate_, 0);
            std::fwrite(h.data(), 1, h.size(), wav_);
            std::fflush(wav_);
        }
    }
    open_ = true;
    return true;
}

uint64_t HeadlessWaveOut::PositionBytes() const {
    if (!open_) return playedFrames_ * 4;
    // At 22050 Hz, 100 ms after opening gives 2205 frames due. The result is capped at the end of
    // the buffer now playing, so with an empty queue the position holds at playedFrames_.
    const uint64_t due = static_cast<uint64_t>(nowMs_ - openMs_) * rate_ / 1000;
    const uint64_t playing = count_ > 0 ? queue_[head_].bytes / 4 : 0;
    return std::min(due, playedFrames_ + playing) * 4;
}

bool HeadlessWaveOut::Write(const uint8_t* data, uint32_t bytes, uint32_t buffer) {
    // Rejects writes while closed, when all eight slots are full, or when the data is not a whole
    // number of 4-byte frames.
    if (!open_ || count_ == kQueueSize || bytes % 4 != 0) return false;
    queue_[(head_ + count_) % kQueueSize] = {data, bytes, buffer};
    ++count_;
    return true;
}

void HeadlessWaveOut::AdvanceTo(uint32_t nowMs) {
    nowMs_ = nowMs;
    if (!open_) return;
    const uint64_t due = static_cast<uint64_t>(nowMs - openMs_) * rate_ / 1000;
    // A buffer completes only once its last frame is due. At 22050 Hz, a first buffer of 8820
    // bytes (2205 frames) stays queued at 96 ms (2116 due) and completes at 112 ms (2469 due).
    // open_ is rechecked so a callback that closes the device ends the loop.
    while (open_ && count_ > 0 && playedFrames_ + queue_[head_].bytes / 4 <= due) {
        const Pending p = queue_[head_];
        head_ = (head_ + 1) % kQueueSize;
        --count_;
        playedFrames_ += p.bytes / 4;
        Append(p);
        // The bytes are written to the file before the callback gets the buffer back.
        done_(user_, p.buffer);
    }
    // With nothing queued the device falls silent and its position stops.
}

// The header is rewritten after every append and flushed, then the write position returns to the
// end for the next buffer.
void HeadlessWaveOut::Append(const Pending& p) {
    if (wav_ == nullptr) return;
    std::fwrite(p.data, 1, p.bytes, wav_);
    wavFrames_ += p.bytes / 4;
    const auto h = WavHeader(rate_, static_cast<uint32_t>(wavFrames_ * 4));
    std::fseek(wav_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), wav_);
    std::fseek(wav_, 0, SEEK_END);
    std::fflush(wav_);
}

// playedFrames_ survives, so PositionBytes after Close reports what was played.
void HeadlessWaveOut::Close() {
    open_ = false;
    count_ = 0;
    head_ = 0;
    if (wav_ != nullptr) {
        std::fclose(wav_);
        wav_ = nullptr;
    }
}

}  // namespace vn
