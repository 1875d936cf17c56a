#include "overlay/Mp3FrameHeader.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

TEST(Mp3FrameHeader, LengthsRatesAndChannelsOfEachVersionAndLayer) {
    struct Case {
        uint8_t bytes[4];
        Mp3FrameHeader expected;  // length, kbit/s, rate, channels, samples, layer, version
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, {417, 128, 44100, 2, 1152, 3, 1}},  // the common case
        {{0xFF, 0xFB, 0x92, 0xC0}, {418, 128, 44100, 1, 1152, 3, 1}},  // padded, mono
        {{0xFF, 0xFB, 0xE8, 0x40}, {1440, 320, 32000, 2, 1152, 3, 1}},
        {{0xFF, 0xF3, 0x40, 0xC0}, {104, 32, 22050, 1, 576, 3, 2}},     // MPEG-2: half the samples
        {{0xFF, 0xE3, 0x18, 0xC4}, {72, 8, 8000, 1, 576, 3, 3}},        // MPEG-2.5
        {{0xFF, 0xFD, 0xE8, 0x00}, {1728, 384, 32000, 2, 1152, 2, 1}},  // layer II
        {{0xFF, 0xE5, 0xE8, 0x00}, {2880, 160, 8000, 2, 1152, 2, 3}},   // the longest frame there is, unpadded
        {{0xFF, 0xFF, 0xEA, 0x00}, {676, 448, 32000, 2, 384, 1, 1}},    // layer I: 4-byte slots
    };
    for (const Case& c : cases) {
        Mp3FrameHeader h;
        ASSERT_TRUE(ParseFrameHeader(c.bytes, h)) << c.expected.frameLength;
        EXPECT_EQ(h.frameLength, c.expected.frameLength);
        EXPECT_EQ(h.bitrateKbps, c.expected.bitrateKbps);
        EXPECT_EQ(h.sampleRate, c.expected.sampleRate);
        EXPECT_EQ(h.channels, c.expected.channels);
        EXPECT_EQ(h.samplesPerFrame, c.expected.samplesPerFrame);
        EXPECT_EQ(h.layer, c.expected.layer);
        EXPECT_EQ(h.version, c.expected.version);
    }
}

TEST(Mp3FrameHeader, RefusesWhatIsNoDecodableHeader) {
    const uint8_t cases[][4] = {
        {0xFE, 0xFB, 0x90, 0x00},  // no sync
        {0xFF, 0xDB, 0x90, 0x00},  // sync cut short
        {0xFF, 0xEB, 0x90, 0x00},  // reserved version
        {0xFF, 0xF9, 0x90, 0x00},  // reserved layer
        {0xFF, 0xFB, 0x00, 0x00},  // free format
        {0xFF, 0xFB, 0xF0, 0x00},  // reserved bit rate
        {0xFF, 0xFB, 0x9C, 0x00},  // reserved sample rate
        {'I', 'D', '3', 0x03},    {'T', 'A', 'G', 0x00},
    };
    for (const auto& bytes : cases) {
        Mp3FrameHeader h;
        EXPECT_FALSE(ParseFrameHeader(bytes, h))
            << std::hex << int{bytes[0]} << " " << int{bytes[1]} << " " << int{bytes[2]};
    }
    Mp3FrameHeader h;
    EXPECT_FALSE(ParseFrameHeader(nullptr, h));
}

}  // namespace
}  // namespace vn
