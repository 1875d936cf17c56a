/*
 * Feeds SDL's audio callback from a ring of up to eight caller-owned buffers. Open starts a device
 * whose callback (Pull, then Fill) copies queued bytes out in order, while Write appends under the
 * same lock. Each buffer drained to its end goes back through the completion with the lock
 * released, so the completion may call Write again. Any part of a pull left when the queue runs
 * dry is zeroed. The whole pull is then scaled by the volume and handed to the observer. Close
 * waits out the callback, then empties the ring.
 */
#include "engine/platform/sdl/SdlWaveOut.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace vn {

// Reopening first releases any device already open. Close does nothing when none is open.
bool SdlWaveOut::Open(uint32_t rate, Completion done, void* user) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    done_ = done;
    user_ = user;
    played_ = 0;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // SDL's pull is a power of two no larger than the mixer's buffers.
    want.samples = 1024;
    while (bufferFrames_ != 0 && want.samples > 64 && want.samples > bufferFrames_) want.samples /= 2;
    want.callback = [](void* self, Uint8* out, int length) { Pull(self, out, length); };
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the hardware takes
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL may grant another size than asked, so PullFrames reports the granted one.
    pullFrames_ = have.samples;
    // Unpausing lets the callback run from here on, which is why done_ and user_ are set before
    // the device opens.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlWaveOut::Write(const uint8_t* data, uint32_t bytes, uint32_t buffer) {
    std::lock_guard guard(queueLock_);
    // A false return means the buffer was not queued and will get no completion. This happens when
    // the device is closed, all eight slots are taken, or the write is empty.
    if (device_ == 0 || count_ == kQueueSize || bytes == 0) return false;
    // The slot after the last queued one, wrapping. For example, head 6 and count 3 give slot 1.
    queue_[(head_ + count_) % kQueueSize] = {data, bytes, buffer};
    ++count_;
    return true;
}

void SdlWaveOut::Pull(void* self, uint8_t* out, int length) {
    // SDL passes an int, and a negative length is treated as 0.
    static_cast<SdlWaveOut*>(self)->Fill(out, length > 0 ? static_cast<uint32_t>(length) : 0);
}

void SdlWaveOut::Fill(uint8_t* out, uint32_t length) {
    uint8_t* const start = out;
    const uint32_t total = length;
    while (length > 0) {
        Pending finished;
        {
            std::lock_guard guard(queueLock_);
            if (count_ == 0) break;
            const Pending& front = queue_[head_];
            // For example, a 4096-byte front buffer with 1000 bytes already read and a 2048-byte
            // pull copies 2048, leaving frontRead_ at 3048.
            const uint32_t n = std::min(length, front.bytes - frontRead_);
            std::memcpy(out, front.data + frontRead_, n);
            out += n, length -= n, frontRead_ += n;
            played_ += n;
            // This is reached only when the pull ran out first, so length is now 0 and the loop
            // ends without a completion.
            if (frontRead_ < front.bytes) continue;
            // The slot is copied before head_ moves, since a Write made after the lock drops may
            // reuse it.
            finished = front;
            head_ = (head_ + 1) % kQueueSize;
            --count_;
            frontRead_ = 0;
        }
        // The completion writes the buffer again, taking the queue's lock.
        done_(user_, finished.buffer);
    }
    // Whatever the queue could not supply is played as silence.
    std::memset(out, 0, length);
    Scale(start, total);
    if (observer_) observer_(start, total);
}

void SdlWaveOut::Scale(uint8_t* out, uint32_t length) const {
    const uint32_t level = volume_.load();
    // Levels of 0xFFFF and above are full volume and leave the bytes as they are.
    if (level >= 0xFFFF) return;
    // Steps over 16-bit samples; an odd trailing byte is left alone. For example, level 0x8000
    // turns 1000 into 1000 * 32768 / 65535 = 500.
    for (uint32_t i = 0; i + 1 < length; i += 2) {
        int16_t s;
        std::memcpy(&s, out + i, 2);
        s = static_cast<int16_t>(s * static_cast<int32_t>(level) / 0xFFFF);
        std::memcpy(out + i, &s, 2);
    }
}

void SdlWaveOut::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // returns once the callback has finished
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The lock is taken only after the device is closed, so no pull is running. Buffers still
    // queued are dropped without a completion.
    std::lock_guard guard(queueLock_);
    device_ = 0;
    count_ = head_ = 0;
    frontRead_ = 0;
}

}  // namespace vn
