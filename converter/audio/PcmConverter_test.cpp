/*
 * Checks ConvertChannels against exact sample values, ConvertRate by output length, error energy,
 * undithered constant levels and empty input, and ConvertPcm for the combined rate and channel
 * change.
 */
#include "converter/audio/PcmConverter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "converter/audio/AudioTestSupport.h"

namespace vn {
namespace {

// Does not check that the sample count is a multiple of the channel count; the empty-input test
// relies on that to build a one-sample stereo buffer.
Pcm16 Make(uint32_t rate, uint16_t channels, std::vector<int16_t> samples) {
    Pcm16 p;
    p.sampleRate = rate;
    p.channels = channels;
    p.samples = std::move(samples);
    return p;
}

struct ChannelCase {
    const char* what;
    uint16_t from;
    std::vector<int16_t> in;
    uint16_t to;
    std::vector<int16_t> out;
};

TEST(ConvertChannels, AveragesToMonoAndCopiesToStereo) {
    const ChannelCase cases[] = {
        {"stereo to mono", 2, {100, 201, -1, 0, 32767, 32767, -32768, -32768}, 1, {150, -1, 32767, -32768}},
        {"three to mono", 3, {3, 4, 6, -3, -3, -4}, 1, {4, -4}},
        {"mono to stereo", 1, {5, -7}, 2, {5, 5, -7, -7}},
        {"six to stereo keeps the front pair", 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, {1, 2, 7, 8}},
        {"stereo stays", 2, {1, 2, 3, 4}, 2, {1, 2, 3, 4}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = ConvertChannels(Make(22050, c.from, c.in), c.to);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->channels, c.to);
        EXPECT_EQ(out->sampleRate, 22050u);
        EXPECT_EQ(out->samples, c.out);
    }
    // A target of three channels is refused whatever the source holds.
    EXPECT_FALSE(ConvertChannels(Make(22050, 2, {1, 2}), 3));
}

// Energy of a tone survives resampling, and the length scales with the rate.
TEST(ConvertRate, HalvesAndDoublesTheRate) {
    const Pcm16 tone = audiotest::Tone(44100, 2, 0.5);
    const auto half = ConvertRate(tone, 22050);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->channels, 2);
    EXPECT_EQ(half->sampleRate, 22050u);
    // Halving the rate keeps about half the frames, allowing two frames of slack for rounding at
    // the ends.
    EXPECT_NEAR(static_cast<double>(half->FrameCount()), tone.FrameCount() / 2.0, 2);
    const auto back = ConvertRate(*half, 44100);
    ASSERT_TRUE(back);
    EXPECT_NEAR(static_cast<double>(back->FrameCount()), tone.FrameCount(), 4);
    // The tone, away from the edges, comes back within a small error.
    double error = 0, signal = 0;
    // Skips 2000 samples at each end, where the filter's start and end transients differ most from
    // the input.
    for (size_t i = 2000; i < tone.samples.size() - 2000; ++i) {
        const double d = back->samples[i] - tone.samples[i];
        error += d * d;
        signal += static_cast<double>(tone.samples[i]) * tone.samples[i];
    }
    // The round-trip error energy must stay below 0.1% of the signal energy.
    EXPECT_LT(error / signal, 1e-3);
}

// Without dither a constant level is rounded back to itself, away from the
// filter's edges; dithered output would wander by a step or more.
TEST(ConvertRate, RoundsWithoutDither) {
    for (const uint32_t rate : {22050u, 11025u, 48000u}) {
        SCOPED_TRACE(rate);
        const auto out = ConvertRate(Make(44100, 2, std::vector<int16_t>(2 * 44100, 1000)), rate);
        ASSERT_TRUE(out);
        // A second of input must give more than half a second of output, so the checked middle
        // below is not empty.
        ASSERT_GT(out->FrameCount(), rate / 2);
        // Skips rate/10 frames (two samples each) at both ends, a tenth of a second past the
        // filter's edges.
        for (size_t i = 2 * (rate / 10); i < out->samples.size() - 2 * (rate / 10); ++i) {
            ASSERT_EQ(out->samples[i], 1000) << "sample " << i;
        }
    }
}

TEST(ConvertRate, EmptyInputGivesEmptyOutput) {
    // The second buffer holds one sample on two channels, less than one frame, so it counts as
    // empty.
    for (const Pcm16& empty : {Make(44100, 2, {}), Make(44100, 2, {7})}) {
        const auto out = ConvertRate(empty, 22050);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->sampleRate, 22050u);
        EXPECT_TRUE(out->samples.empty());
    }
}

TEST(ConvertPcm, ChangesRateAndChannelsTogether) {
    const auto mono = ConvertPcm(audiotest::Tone(44100, 2, 0.25), 22050, 1);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->sampleRate, 22050u);
    EXPECT_NEAR(static_cast<double>(mono->FrameCount()), 22050 * 0.25, 2);
    const auto stereo = ConvertPcm(audiotest::Tone(22050, 1, 0.25), 44100, 2);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->sampleRate, 44100u);
    for (size_t i = 0; i < stereo->samples.size(); i += 2) {
        // Duplication happens after resampling, so each left/right pair must match exactly.
        ASSERT_EQ(stereo->samples[i], stereo->samples[i + 1]);
    }
}

}  // namespace
}  // namespace vn
