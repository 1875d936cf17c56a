#include "overlay/Mp3FrameHeader.h"

namespace vn {

namespace {

// kbit/s by bit-rate index; 0 is free format, 15 is reserved.
constexpr uint16_t kBitrates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 layers II, III
};

constexpr uint32_t kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// The version bits 00, 01, 10, 11 as MPEG-2.5, reserved, MPEG-2, MPEG-1.
constexpr uint8_t kVersions[4] = {3, 0, 2, 1};

}  // namespace

bool ParseFrameHeader(const uint8_t* b, Mp3FrameHeader& h) {
    if (b == nullptr || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    const uint8_t version = kVersions[(b[1] >> 3) & 3];
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (version == 0 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    const uint8_t layer = static_cast<uint8_t>(4 - layerBits);
    const int table = version == 1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const uint32_t padding = (b[2] >> 1) & 1;
    h.version = version;
    h.layer = layer;
    h.bitrateKbps = kBitrates[table][bitrateIndex];
    h.sampleRate = kSampleRates[version - 1][rateIndex];
    h.channels = (b[3] >> 6) == 3 ? 1 : 2;
    const uint32_t bitsPerSecond = h.bitrateKbps * 1000;
    if (layer == 1) {
        h.samplesPerFrame = 384;
        h.frameLength = (12 * bitsPerSecond / h.sampleRate + padding) * 4;
    } else {
        // Layer III of MPEG-2 and 2.5 has one granule per frame, so half
        // the samples and half the bytes.
        const bool half = layer == 3 && version != 1;
        h.samplesPerFrame = half ? 576 : 1152;
        h.frameLength = (half ? 72 : 144) * bitsPerSecond / h.sampleRate + padding;
    }
    return true;
}

}  // namespace vn
