#pragma once
// A stand-in MP3 decoder whose frames carry the sample value they decode
// to, and a wave-out device the test plays buffer by buffer: the sound
// tests' fixtures.

#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "engine/platform/interface/WaveOut.h"
#include "engine/sound/Mp3Decoder.h"
#include "engine/sound/SoundMixer.h"

namespace vn::test {

// The stand-in's frames: FF, channels, length (16 bits), the sample value
// (16 bits), a rate code (0: 22,050 Hz, 1: 44,100 Hz), padding. Each
// decodes to kSamples sample frames of that value on every channel.
constexpr int kSamples = 100;
constexpr uint16_t kFrameLength = 8;

struct FakeState {
    uint8_t bytes[72] = {};
};

template <typename T>
void Put(FakeState* s, size_t offset, T value) {
    std::memcpy(s->bytes + offset, &value, sizeof value);
}

inline uint32_t FakeVersion() { return 1; }
inline Mp3DecoderState* FakeCreate(const uint8_t* h) {
    if (h[0] != 0xFF) return nullptr;
    auto* s = new FakeState;
    Put<uint16_t>(s, 12, h[1]);
    Put<uint32_t>(s, 60, 32);
    Put<uint32_t>(s, 64, h[6] == 1 ? 44100 : 22050);
    return reinterpret_cast<Mp3DecoderState*>(s);
}
inline void FakeDestroy(Mp3DecoderState* d) { delete reinterpret_cast<FakeState*>(d); }
inline int FakePredecode(Mp3DecoderState* d, const uint8_t* h) {
    if (h[0] != 0xFF) return 1;
    Put<uint32_t>(reinterpret_cast<FakeState*>(d), 48, h[2] | h[3] << 8);
    return 0;
}
inline int FakeDecode(Mp3DecoderState*, int16_t* pcm, const uint8_t* frame, uint32_t length) {
    if (length < 6) return 0;
    int16_t value;
    std::memcpy(&value, frame + 4, 2);
    for (int i = 0; i < kSamples * frame[1]; ++i) pcm[i] = value;
    return kSamples;
}
constexpr Mp3Exports kFake{FakeVersion, FakeCreate, FakeDestroy, FakePredecode, FakeDecode};

using Bytes = std::vector<uint8_t>;

// frames frames of stereo 22,050 Hz PCM, each sample value.
inline Bytes Sound(std::initializer_list<int16_t> values, uint8_t channels = 2) {
    Bytes out;
    for (int16_t v : values) {
        Bytes f(kFrameLength, 0);
        f[0] = 0xFF, f[1] = channels, f[2] = kFrameLength;
        std::memcpy(&f[4], &v, 2);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

// A device the test plays buffer by buffer.
class StepDevice : public WaveOut {
public:
    bool Open(uint32_t, Completion done, void* user) override {
        done_ = done, user_ = user;
        return true;
    }
    bool Write(const uint8_t* data, uint32_t bytes, uint32_t buffer) override {
        queue_.push_back({data, bytes, buffer});
        return true;
    }
    uint64_t PositionBytes() const override { return position_; }
    void SetVolume(uint32_t level) override { level_ = level; }
    void Close() override { queue_.clear(); }

    // Plays the oldest buffer; its completion mixes it anew: the samples
    // the mixer just put in.
    std::vector<int16_t> Cycle() {
        const Pending p = queue_.front();
        queue_.pop_front();
        position_ += p.bytes;
        done_(user_, p.buffer);
        const auto* s = reinterpret_cast<const int16_t*>(p.data);
        return {s, s + p.bytes / 2};
    }
    uint32_t level_ = 0xFFFF;

private:
    struct Pending {
        const uint8_t* data;
        uint32_t bytes;
        uint32_t buffer;
    };
    Completion done_ = nullptr;
    void* user_ = nullptr;
    std::deque<Pending> queue_;
    uint64_t position_ = 0;
};

// The mixer over the stand-in on a stepped device, opened; each completion
// stands for one buffer period of the clock, and a wait of the game thread
// lets the device play one buffer.
struct MixerRig {
    MixerRig() {
        decoder.Bind(kFake);
        mixer.Open(&device);
    }
    std::vector<int16_t> Cycle() {
        now += 139;
        return device.Cycle();
    }

    uint32_t now = 0;
    Mp3Decoder decoder;
    MemoryPlatformFiles files;
    StepDevice device;
    SoundMixer mixer{decoder,
                     files,
                     {[this] { return now; },
                      [this](uint32_t ms) {
                          now += ms;
                          device.Cycle();
                      }}};
};

}  // namespace vn::test
