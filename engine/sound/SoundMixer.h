#pragma once
// The one software mixer: up to 64 channels, each an MP3 stream, mixed into
// three output buffers that circulate through the wave-out device. Decoding
// and mixing run in the device's completion; the game thread only starts,
// stops, fades and re-levels channels, under the same lock for a moment.
// Every buffer a channel needs is made in Start, so the completion never
// allocates.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/platform/interface/WaveOut.h"
#include "engine/sound/Mp3Stream.h"
#include "formats/mlz/MlzArchive.h"

namespace vn {

struct SoundChannel;

// The game's time and its waits, as the mixer sees them.
struct SoundClock {
    std::function<uint32_t()> tick;
    std::function<void(uint32_t)> sleep;
};

class SoundMixer {
public:
    static constexpr int kSlots = 64;
    static constexpr int kBuffers = 3;
    static constexpr uint32_t kDeviceRate = 22050;
    static constexpr uint32_t kDecodeBytes = 131072;
    static constexpr size_t kMaxName = 63;
    static constexpr uint32_t kMaxHeldBytes = 64u << 20;  // a whole file read into memory
    // The range of buffer sizes a device may ask for, in sample frames.
    static constexpr uint32_t kMinBufferFrames = 64, kMaxBufferFrames = 6144;

    enum State { Idle = 0, Playing = 1, StopRequested = 3 };

    SoundMixer(const Mp3Decoder& decoder, PlatformFiles& files, SoundClock clock);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Opens the device (null: no device, the mixer runs silent) and queues
    // the three buffers of silence.
    void Open(WaveOut* device, uint32_t rate = kDeviceRate);
    void Close();

    // source is a folder ending in a backslash, or the path of an .mlz
    // archive whose entry name is read through archive into memory (null:
    // archive sources fail). 1 on success, 0 on failure (slot empty).
    int Start(int index, const std::string& name, const std::string& source, MlzArchive* archive, int volume,
              int fadeInMs, bool loop, bool startNow, bool wholeFileInMemory);
    // The same for a folder source.
    int Start(int index, const std::string& name, const std::string& folder, int volume, int fadeInMs, bool loop,
              bool startNow, bool wholeFileInMemory) {
        return Start(index, name, folder, nullptr, volume, fadeInMs, loop, startNow, wholeFileInMemory);
    }
    void Play(int index, bool loop);
    void Stop(int index);
    void StopAll();
    void FadeOut(int index, int ms);
    void SetVolume(int index, int volume);
    int IsPlaying(int index);
    int PositionMs(int index);
    void SetDeviceVolume(uint32_t value);

    uint32_t DeviceRate() const { return deviceRate_; }
    uint32_t BufferBytes() const { return bufferBytes_; }
    nlohmann::json Dump();

    // The completion of one output buffer: fades, refills and mixes every
    // channel into it, then queues it again.
    void Complete(uint32_t buffer);

private:
    void RequestStopAndWait(int index);
    void Refill(SoundChannel& c);
    void Mix(SoundChannel& c, int16_t* out);
    bool OpenStream(SoundChannel& c, const std::string& name, const std::string& source, MlzArchive* archive,
                    bool wholeFileInMemory);
    bool ValidSlot(int index) const { return index >= 0 && index < kSlots; }

    const Mp3Decoder& decoder_;
    PlatformFiles& files_;
    SoundClock clock_;
    WaveOut* device_ = nullptr;
    std::array<std::vector<int16_t>, kBuffers> buffers_;
    uint32_t bufferBytes_ = 12288;
    uint32_t deviceRate_ = kDeviceRate;
    uint32_t nextBuffer_ = 0;
    uint32_t buffersDone_ = 0;
    bool closing_ = false;
    std::array<std::unique_ptr<SoundChannel>, kSlots> slots_;
    std::mutex lock_;
};

// One conversion of source PCM to 16-bit stereo at the device rate; the
// source bytes it takes per output frame, in halves.
struct PcmConversion {
    int kind = 0;
    uint32_t halfBytesPerFrame = 8;
};
PcmConversion ChooseConversion(uint32_t deviceRate, const PcmFormat& source);
// Converts up to outFrames frames; returns the frames written. previous
// holds half of the last source sample per side, for the doubling.
uint32_t ConvertPcm(const PcmConversion& conversion, const int16_t* in, uint32_t inBytes, int16_t* out,
                    uint32_t outFrames, std::array<int16_t, 2>& previous);

}  // namespace vn
