/*
 * Converts channel count (averaging to mono, duplicating or taking the first pair for stereo) and
 * sample rate (soxr_oneshot at high quality, no dither). ConvertPcm runs them in an order that
 * keeps the resampler on the smaller channel count.
 */
#include "converter/audio/PcmConverter.h"

#include <soxr.h>

#include <cmath>

namespace vn {

std::optional<Pcm16> ConvertChannels(const Pcm16& source, uint16_t channels) {
    if (channels != 1 && channels != 2) return std::nullopt;
    if (source.channels == 0) return std::nullopt;
    Pcm16 out;
    out.sampleRate = source.sampleRate;
    out.channels = channels;
    const size_t frames = source.FrameCount();
    out.samples.resize(frames * channels);
    const int16_t* in = source.samples.data();
    const uint16_t from = source.channels;
    // in steps by the source channel count, so with six channels each output frame reads only
    // in[0] and in[1].
    for (size_t i = 0; i < frames; ++i, in += from) {
        if (channels == 1) {
            int32_t sum = 0;
            // Example: {3, 4, 6} sums to 13, and 13/3 = 4.33 floors to 4; {-3, -3, -4} sums to
            // -10, and -3.33 floors to -4.
            for (uint16_t c = 0; c < from; ++c) sum += in[c];
            // Floor division, so -1 and 0 average to -1 like 0 and 1 to 0.
            out.samples[i] = static_cast<int16_t>(static_cast<int32_t>(std::floor(static_cast<double>(sum) / from)));
        } else {
            out.samples[2 * i] = in[0];
            out.samples[2 * i + 1] = from == 1 ? in[0] : in[1];
        }
    }
    return out;
}

std::optional<Pcm16> ConvertRate(const Pcm16& source, uint32_t sampleRate) {
    if (source.channels == 0 || source.sampleRate == 0 || sampleRate == 0) return std::nullopt;
    const size_t frames = source.FrameCount();
    // Rounded up so the buffer holds every frame the library can produce; 1000 frames from 44100
    // to 22050 Hz gives 500.
    const auto outFrames = static_cast<size_t>(std::ceil(static_cast<double>(frames) * sampleRate / source.sampleRate));
    Pcm16 out;
    out.sampleRate = sampleRate;
    out.channels = source.channels;
    out.samples.resize(outFrames * source.channels);
    if (outFrames == 0) return out;  // the library takes no empty buffers
    // The library dithers 16-bit output with a seed taken from the clock, so
    // every run would differ; plain rounding keeps the output a function of
    // the input. One thread, whatever OMP_NUM_THREADS says.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    size_t done = 0;
    const soxr_error_t error =
        soxr_oneshot(source.sampleRate, sampleRate, source.channels, source.samples.data(), frames, nullptr,
                     out.samples.data(), outFrames, &done, &io, &quality, &runtime);
    if (error) return std::nullopt;
    // The library may write fewer frames than the ceiling estimate, so the vector is trimmed to
    // the count it reports.
    out.samples.resize(done * source.channels);
    return out;
}

std::optional<Pcm16> ConvertPcm(Pcm16 source, uint32_t sampleRate, uint16_t channels) {
    std::optional<Pcm16> pcm(std::move(source));
    // Stereo at 44100 to mono at 22050 mixes first and resamples one channel, and the later
    // channel step is then skipped.
    if (channels < pcm->channels) pcm = ConvertChannels(*pcm, channels);
    if (pcm && pcm->sampleRate != sampleRate) pcm = ConvertRate(*pcm, sampleRate);
    // Mono at 22050 to stereo at 44100 resamples the single channel and duplicates it only
    // afterwards.
    if (pcm && pcm->channels != channels) pcm = ConvertChannels(*pcm, channels);
    return pcm;
}

}  // namespace vn
