/*
 * Mixes up to kSlots sounds, each a SoundChannel around an Mp3Stream, into 16-bit stereo buffers
 * that the wave device plays in turn. Open primes the device with kBuffers silent buffers. Each
 * completion then runs Complete, which advances fades, lets every playing channel Refill (read its
 * PCM and convert it to the device's rate) and Mix, drops channels marked StopRequested and writes
 * the buffer back. Start opens a channel before publishing it in its slot, and Stop marks a slot
 * and polls until a completion removes it. lock_ guards the slots, device_ and closing_ between
 * callers and the completion path.
 */
#include "engine/sound/SoundMixer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/platform/interface/PlatformFiles.h"

namespace vn {

// Owns one sound. It lives in a slot and is touched by Complete and the public calls under lock_,
// except while Start is still building it.
struct SoundChannel {
    SoundChannel(const Mp3Decoder& decoder, PlatformFiles& files) : stream(decoder, files) {}

    Mp3Stream stream;
    std::string name;
    PcmFormat format;
    PcmConversion conversion;
    std::vector<int16_t> converted;  // this channel's share of the next output buffer
    std::vector<uint8_t> held;       // the whole file, when read into memory
    // Raw PCM from the stream, kDecodeBytes long, which Refill reads into before conversion.
    std::vector<uint8_t> decode;
    // Half of the last source sample per side, kept between buffers so that a doubled stream's
    // first output frame blends with the previous buffer's last sample.
    std::array<int16_t, 2> previous{};
    bool mixedOnce = false;
    uint32_t firstBufferMark = 0;
    int effectiveVolume = 0;
    // A percent applied on top of effectiveVolume in Mix; 100 leaves samples unscaled.
    int gain = 100;
    int volume = 0;
    // The device byte counter at the last position update; with bytesPlayed, PositionMs turns
    // device progress into this sound's played bytes.
    uint64_t deviceBytesLast = 0;
    int64_t bytesPlayed = 0;
    int state = SoundMixer::Idle;
    bool loop = false;
    bool fadeIn = false, fadeOut = false;
    uint32_t fadeDurationMs = 0, fadeStartTick = 0;
    int fadeFactor = 100;

    // Volume scaled by the fade percent and capped at 100: volume 80 at fadeFactor 50 gives 40.
    void Relevel() { effectiveVolume = std::min(100, volume * fadeFactor / 100); }
};

namespace {

// Each kind names a source shape and rate change, and its index selects kHalfBytes below, so both
// lists must keep the same order. Counting in halves keeps the doubling kinds, which use half a
// source frame per output frame, whole.
enum ConversionKind { Copy, MonoToStereo, HalveStereo, HalveMono, DoubleStereo, DoubleMono };

// Source bytes per output frame, in halves, by kind.
constexpr uint32_t kHalfBytes[] = {8, 4, 16, 8, 4, 2};

// Saturates a mixed sum to the 16-bit range instead of letting it wrap.
int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(
        std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The device callback Open registers, with the mixer as user; it forwards each finished buffer
// index to Complete.
void Completed(void* user, uint32_t buffer) { static_cast<SoundMixer*>(user)->Complete(buffer); }

// A folder ends in a backslash; anything else names an archive.
bool IsArchiveSource(const std::string& source) { return !source.empty() && source.back() != '\\'; }

}  // namespace

// A 44,100 Hz source is halved when the device runs at kDeviceRate, a 22,050 Hz source is doubled
// when the device runs at another rate, and any other source is copied at its own rate; mono
// always becomes stereo.
PcmConversion ChooseConversion(uint32_t deviceRate, const PcmFormat& source) {
    const bool mono = source.channels == 1;
    ConversionKind kind = mono ? MonoToStereo : Copy;
    if (deviceRate == SoundMixer::kDeviceRate && source.sampleRate == 44100) kind = mono ? HalveMono : HalveStereo;
    if (deviceRate != SoundMixer::kDeviceRate && source.sampleRate == 22050) kind = mono ? DoubleMono : DoubleStereo;
    return {kind, kHalfBytes[kind]};
}

uint32_t ConvertPcm(const PcmConversion& conversion, const int16_t* in, uint32_t inBytes, int16_t* out,
                    uint32_t outFrames, std::array<int16_t, 2>& previous) {
    // Output frames are whatever the input covers, capped by outFrames: 400 bytes of DoubleStereo
    // give 800 / 4 = 200 frames, twice the 100 source frames. The product is taken in 64 bits so a
    // large inBytes cannot wrap.
    const uint32_t frames =
        std::min<uint32_t>(outFrames, static_cast<uint32_t>(uint64_t{inBytes} * 2 / conversion.halfBytesPerFrame));
    // Each sample is halved before adding, so two full-scale values still sum within int16.
    const auto half = [](int16_t s) { return static_cast<int16_t>(s / 2); };
    for (uint32_t f = 0; f < frames; ++f) {
        int16_t* o = out + 2 * f;
        switch (conversion.kind) {
            case Copy: o[0] = in[2 * f], o[1] = in[2 * f + 1]; break;
            case MonoToStereo: o[0] = o[1] = in[f]; break;
            case HalveStereo:
                o[0] = static_cast<int16_t>(half(in[4 * f]) + half(in[4 * f + 2]));
                o[1] = static_cast<int16_t>(half(in[4 * f + 1]) + half(in[4 * f + 3]));
                break;
            case HalveMono: o[0] = o[1] = static_cast<int16_t>(half(in[2 * f]) + half(in[2 * f + 1])); break;
            default: {
                // Two output frames per source frame: the mean with the
                // previous sample, then the sample itself.
                const bool mono = conversion.kind == DoubleMono;
                // Output frames f and f + 1 share source frame f / 2.
                const uint32_t s = f / 2;
                for (int side = 0; side < 2; ++side) {
                    const int16_t cur = mono ? in[s] : in[2 * s + side];
                    // The even frame adds half the current sample to previous, which holds half
                    // the earlier one, giving their mean. The odd frame stores half of this sample
                    // for the next even frame, including the first frame of the next call.
                    if (f % 2 == 0) {
                        o[side] = static_cast<int16_t>(previous[side] + half(cur));
                    } else {
                        o[side] = cur;
                        previous[side] = half(cur);
                    }
                }
            }
        }
    }
    // Frames beyond this count stay as the caller left them; Refill zeroes them first.
    return frames;
}

SoundMixer::SoundMixer(const Mp3Decoder& decoder, PlatformFiles& files, SoundClock clock)
    : decoder_(decoder), files_(files), clock_(std::move(clock)) {}

SoundMixer::~SoundMixer() { Close(); }

// Tries the requested rate, then kDeviceRate. If both fail, the mixer runs without a device: Start
// still opens streams, but no completion ever mixes them.
void SoundMixer::Open(WaveOut* device, uint32_t rate) {
    deviceRate_ = rate;
    if (device != nullptr && !device->Open(rate, Completed, this)) {
        deviceRate_ = kDeviceRate;
        if (!device->Open(kDeviceRate, Completed, this)) device = nullptr;
    }
    nextBuffer_ = 0;
    buffersDone_ = 0;
    closing_ = false;
    // 12,288 bytes is 3,072 stereo 16-bit frames; other rates get twice as many.
    bufferBytes_ = deviceRate_ == kDeviceRate ? 12288 : 24576;
    // A device may ask for smaller buffers: sounds then start sooner.
    if (const uint32_t frames = device != nullptr ? device->PreferredBufferFrames() : 0; frames != 0) {
        // Four bytes per stereo 16-bit frame.
        bufferBytes_ = std::clamp(frames, kMinBufferFrames, kMaxBufferFrames) * 4;
    }
    // Each buffer holds bufferBytes_ / 2 samples, zeroed so the priming writes play silence.
    for (auto& b : buffers_) b.assign(bufferBytes_ / 2, 0);
    {
        std::lock_guard guard(lock_);
        // Published under the lock because Complete and the stop path read device_.
        device_ = device;
    }
    if (device_ == nullptr) return;
    // Queues every buffer once; from then on, each completion refills and requeues the same index.
    for (uint32_t i = 0; i < kBuffers; ++i) {
        device_->Write(reinterpret_cast<const uint8_t*>(buffers_[i].data()), bufferBytes_, i);
    }
}

void SoundMixer::Close() {
    {
        std::lock_guard guard(lock_);
        // Set before the device closes, so a completion during the close does not write again.
        closing_ = true;
    }
    if (device_ != nullptr) device_->Close();
    device_ = nullptr;
    std::lock_guard guard(lock_);
    // Dropping a channel closes its stream; this happens under the lock, so no completion pass is
    // running over the slots at the time.
    for (auto& slot : slots_) slot.reset();
}

void SoundMixer::Complete(uint32_t buffer) {
    std::lock_guard guard(lock_);
    // An index outside the buffers Open queued is ignored.
    if (buffer >= kBuffers) return;
    std::vector<int16_t>& out = buffers_[buffer];
    std::fill(out.begin(), out.end(), int16_t{0});
    const uint32_t now = clock_.tick();
    for (auto& slot : slots_) {
        if (!slot) continue;
        SoundChannel& c = *slot;
        // Unsigned subtraction keeps elapsed right across a wrap of the tick counter.
        const uint32_t elapsed = now - c.fadeStartTick;
        if (c.fadeOut) {
            // A zero duration, which FadeOut gives for ms ≤ 0, stops the channel at once and is
            // never divided by. Otherwise, with 2,000 ms and 500 elapsed, the factor is 100 − 25 =
            // 75.
            if (elapsed >= c.fadeDurationMs) {
                c.fadeFactor = 0, c.state = StopRequested, c.fadeOut = false;
            } else {
                c.fadeFactor = 100 - static_cast<int>(uint64_t{elapsed} * 100 / c.fadeDurationMs);
            }
            c.Relevel();
        } else if (c.fadeIn) {
            if (elapsed < c.fadeDurationMs) {
                c.fadeFactor = static_cast<int>(uint64_t{elapsed} * 100 / c.fadeDurationMs);
            } else {
                c.fadeFactor = 100, c.fadeIn = false;
            }
            c.Relevel();
        }
        // Refill can set Idle when the stream has ended, so state is checked again before mixing.
        if (c.state == Playing) Refill(c);
        if (c.state == Playing) Mix(c, out.data());
        // This removal is what RequestStopAndWait polls for.
        if (c.state == StopRequested) slot.reset();
    }
    // During close, or without a device, the buffer is not requeued.
    if (closing_ || device_ == nullptr) return;
    device_->Write(reinterpret_cast<const uint8_t*>(out.data()), bufferBytes_, buffer);
    nextBuffer_ = (nextBuffer_ + 1) % kBuffers;
    ++buffersDone_;
}

void SoundMixer::Refill(SoundChannel& c) {
    // Zeroed first, so a short read leaves silence after the converted frames.
    std::fill(c.converted.begin(), c.converted.end(), int16_t{0});
    // The stream ends on a short read. The buffer holding that last PCM was still mixed; only the
    // next pass turns the channel Idle.
    if (c.stream.IsEnded()) {
        c.state = Idle;
        return;
    }
    const uint32_t frames = bufferBytes_ / 4;
    // Source bytes for one buffer, capped by the decode buffer: 3,072 frames of HalveStereo want
    // 3,072 × 16 / 2 = 24,576 bytes.
    const uint32_t wanted = std::min(kDecodeBytes, frames * c.conversion.halfBytesPerFrame / 2);
    const uint32_t read = c.stream.Read(std::span(c.decode.data(), wanted), c.loop);
    ConvertPcm(c.conversion, reinterpret_cast<const int16_t*>(c.decode.data()), read, c.converted.data(), frames,
               c.previous);
}

void SoundMixer::Mix(SoundChannel& c, int16_t* out) {
    if (!c.mixedOnce) {
        // Position tracking starts at the first mixed buffer, from the device's byte counter at
        // that moment.
        c.mixedOnce = true;
        c.firstBufferMark = buffersDone_;
        c.deviceBytesLast = device_ != nullptr ? device_->PositionBytes() : 0;
        // This buffer is heard after the others already queued: counting
        // from here would put a movie's picture that far ahead of its sound.
        c.bytesPlayed = -int64_t{kBuffers - 1} * bufferBytes_;
    }
    // gain and effectiveVolume are both percents; below 100 each sample is scaled, and at 100 it
    // is added as is.
    const int level = c.gain * c.effectiveVolume / 100;
    const size_t samples = bufferBytes_ / 2;
    for (size_t i = 0; i < samples; ++i) {
        int32_t s = c.converted[i];
        if (level < 100) s = level * s / 100;
        // Earlier channels are already summed into out, and Clamp16 saturates the total.
        out[i] = Clamp16(out[i] + s);
    }
}

bool SoundMixer::OpenStream(SoundChannel& c, const std::string& name, const std::string& source, MlzArchive* archive,
                            bool wholeFileInMemory) {
    // An archive entry is read whole into held, which must outlive the stream because OpenMemory
    // keeps only its pointer.
    if (IsArchiveSource(source)) {
        if (archive == nullptr) return false;
        auto entry = archive->ReadEntry(source.c_str(), name.c_str());
        // Empty entries and entries over kMaxHeldBytes are refused.
        if (!entry || entry->empty() || entry->size() > kMaxHeldBytes) return false;
        c.held = std::move(*entry);
        return c.stream.OpenMemory(c.held.data(), static_cast<uint32_t>(c.held.size())) == 0;
    }
    // Folder sources end in a backslash, so the name is appended directly; an empty source uses
    // the name alone.
    const std::string path = source + name;
    if (!wholeFileInMemory) {
        // Streaming maps the whole file: offset 0 and length 0 mean all of it.
        return files_.FileExists(path.c_str()) && c.stream.OpenFile(path.c_str(), 0, 0) == 0;
    }
    const int64_t size = files_.FileSize(path.c_str());
    if (size <= 0 || size > kMaxHeldBytes) return false;
    c.held.resize(static_cast<size_t>(size));
    // A short read fails the open rather than decoding partial data.
    if (files_.ReadAt(path.c_str(), 0, c.held) != size) return false;
    return c.stream.OpenMemory(c.held.data(), static_cast<uint32_t>(size)) == 0;
}

int SoundMixer::Start(int index, const std::string& name, const std::string& source, MlzArchive* archive, int volume,
                      int fadeInMs, bool loop, bool startNow, bool wholeFileInMemory) {
    if (!ValidSlot(index)) return 0;
    // Whatever plays in the slot is stopped first, even when the name below is then refused.
    RequestStopAndWait(index);
    if (name.size() > kMaxName) return 0;
    auto channel = std::make_unique<SoundChannel>(decoder_, files_);
    SoundChannel& c = *channel;
    c.name = name;
    // One output buffer's samples plus 4 spare.
    c.converted.assign(bufferBytes_ / 2 + 4, 0);
    // The stream is opened before the channel enters its slot, so a
    // failure leaves the slot empty without a pass of the device.
    if (!OpenStream(c, name, source, archive, wholeFileInMemory)) return 0;
    c.decode.assign(kDecodeBytes, 0);
    c.loop = loop;
    c.format = c.stream.Format();
    c.conversion = ChooseConversion(deviceRate_, c.format);
    // A volume outside 0 to 100 leaves the new channel at its default of 0.
    if (volume >= 0 && volume <= 100) c.volume = volume;
    c.Relevel();
    {
        std::lock_guard guard(lock_);
        // A fade-in starts silent, and its clock starts just before the channel is published.
        if (fadeInMs > 0) {
            c.fadeFactor = 0, c.fadeIn = true, c.fadeOut = false;
            c.fadeStartTick = clock_.tick();
            c.fadeDurationMs = static_cast<uint32_t>(fadeInMs);
            c.Relevel();
        }
        slots_[index] = std::move(channel);
    }
    // Otherwise the channel waits in its slot, not Playing, until Play.
    if (startNow) Play(index, loop);
    return 1;
}

void SoundMixer::Play(int index, bool loop) {
    if (!ValidSlot(index)) return;
    std::lock_guard guard(lock_);
    SoundChannel* c = slots_[index].get();
    // A second Play while playing changes nothing, not even loop.
    if (c == nullptr || c->state == Playing) return;
    c->state = Playing;
    c->loop = loop;
    // Resets position tracking, so Mix restarts it with the next buffer. A channel whose stream
    // has ended goes back to Idle at the next Refill.
    c->firstBufferMark = 0;
    c->mixedOnce = false;
    c->deviceBytesLast = 0;
    c->bytesPlayed = 0;
}

// Callers check the index. Marks the channel StopRequested, then waits in 1 ms sleeps until
// Complete removes it, releasing lock_ between polls so that the completion can run.
void SoundMixer::RequestStopAndWait(int index) {
    {
        std::lock_guard guard(lock_);
        if (!slots_[index]) return;
        // Without a device no completion ever comes to remove it.
        if (device_ == nullptr || closing_) {
            slots_[index].reset();
            return;
        }
        slots_[index]->state = StopRequested;
    }
    for (;;) {
        clock_.sleep(1);
        std::lock_guard guard(lock_);
        if (!slots_[index]) return;
    }
}

void SoundMixer::Stop(int index) {
    if (ValidSlot(index)) RequestStopAndWait(index);
}

void SoundMixer::StopAll() {
    // Stops the slots one after another, each waiting for its own removal.
    for (int i = 0; i < kSlots; ++i) Stop(i);
}

void SoundMixer::FadeOut(int index, int ms) {
    if (!ValidSlot(index)) return;
    std::lock_guard guard(lock_);
    SoundChannel* c = slots_[index].get();
    if (c == nullptr) return;
    // A fade-out replaces any fade-in and starts from full level.
    c->fadeFactor = 100, c->fadeIn = false, c->fadeOut = true;
    c->fadeStartTick = clock_.tick();
    // A negative ms becomes 0, which ends the channel at the next completion.
    c->fadeDurationMs = static_cast<uint32_t>(std::max(ms, 0));
}

void SoundMixer::SetVolume(int index, int volume) {
    if (!ValidSlot(index)) return;
    std::lock_guard guard(lock_);
    SoundChannel* c = slots_[index].get();
    if (c == nullptr) return;
    // An out-of-range volume keeps the old one; the fade level is recomputed either way.
    if (volume >= 0 && volume <= 100) c->volume = volume;
    c->Relevel();
}

int SoundMixer::IsPlaying(int index) {
    if (!ValidSlot(index)) return 0;
    std::lock_guard guard(lock_);
    const SoundChannel* c = slots_[index].get();
    // A channel that is still Playing but whose stream has ended already reports 0.
    return c != nullptr && c->state == Playing && !c->stream.IsEnded() ? 1 : 0;
}

int SoundMixer::PositionMs(int index) {
    if (!ValidSlot(index)) return -1;
    std::lock_guard guard(lock_);
    SoundChannel* c = slots_[index].get();
    if (c == nullptr || c->state != Playing) return -1;
    // Returns 0 until the first buffer is mixed, or when there is no device.
    if (!c->mixedOnce || device_ == nullptr) return 0;
    const uint64_t now = device_->PositionBytes();
    // Each call adds the device's progress since the last call and keeps the new counter, so
    // successive calls accumulate.
    c->bytesPlayed += static_cast<int64_t>(now - c->deviceBytesLast);
    c->deviceBytesLast = now;
    // Still negative while the buffers queued ahead of this sound's first one are playing.
    if (c->bytesPlayed <= 0) return 0;
    // Four bytes per frame: at 44,100 Hz, 176,400 bytes are 1,000 ms.
    return static_cast<int>(static_cast<double>(c->bytesPlayed) / (deviceRate_ * 4.0) * 1000.0);
}

void SoundMixer::SetDeviceVolume(uint32_t value) {
    // Capped at 0xFFFF.
    if (device_ != nullptr) device_->SetVolume(std::min<uint32_t>(value, 0xFFFF));
}

nlohmann::json SoundMixer::Dump() {
    static constexpr const char* kStates[] = {"idle", "playing", "idle", "stopping"};
    nlohmann::json channels = nlohmann::json::array();
    for (int i = 0; i < kSlots; ++i) {
        // Taken before the guard because PositionMs takes lock_ itself; it also advances the
        // channel's played-byte count.
        const int position = PositionMs(i);
        std::lock_guard guard(lock_);
        const SoundChannel* c = slots_[i].get();
        if (c == nullptr) continue;
        channels.push_back({{"channel", i},
                            {"name", c->name},
                            {"state", kStates[c->state & 3]},
                            {"playing", c->state == Playing && !c->stream.IsEnded()},
                            {"loop", c->loop},
                            {"volume", c->volume},
                            {"effectiveVolume", c->effectiveVolume},
                            {"fade", c->fadeOut  ? "out"
                                     : c->fadeIn ? "in"
                                                 : "none"},
                            {"positionMs", position}});
    }
    // deviceRate_ is the rate the device was opened at, or kDeviceRate after the first rate
    // failed.
    return {{"deviceRate", deviceRate_}, {"deviceOpen", device_ != nullptr}, {"channels", std::move(channels)}};
}

}  // namespace vn
