#pragma once
// The platform's wave-out device: 16-bit stereo PCM buffers played in the
// order written, one completion call per finished buffer, the play position
// in bytes. The completion may come on another thread (SDL) or on the game
// thread while the clock advances (headless).

#include <cstdint>

namespace vn {

class WaveOut {
public:
    // user: the value given to Open; buffer: the value given to Write.
    using Completion = void (*)(void* user, uint32_t buffer);

    virtual ~WaveOut() = default;
    // False when the device cannot be opened at this rate.
    virtual bool Open(uint32_t rate, Completion done, void* user) = 0;
    // Queues whole sample frames; the bytes stay the caller's until their
    // completion.
    virtual bool Write(const uint8_t* data, uint32_t bytes, uint32_t buffer) = 0;
    virtual uint64_t PositionBytes() const = 0;
    // The buffer size the device asks the mixer for, in sample frames; 0
    // leaves the mixer's own (about 139 ms per buffer).
    virtual uint32_t PreferredBufferFrames() const { return 0; }
    // Both sides' output level, 0 to 65,535.
    virtual void SetVolume(uint32_t level) = 0;
    // Returns once no completion runs any more.
    virtual void Close() = 0;
};

}  // namespace vn
