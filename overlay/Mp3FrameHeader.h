#pragma once
// The four bytes that start an MPEG audio frame (layers I to III, MPEG 1, 2
// and 2.5): what the decoder needs to know before it is fed the frame.

#include <cstdint>

namespace vn {

struct Mp3FrameHeader {
    uint32_t frameLength = 0;  // bytes, header included
    uint32_t bitrateKbps = 0;
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t samplesPerFrame = 0;  // per channel
    uint8_t layer = 0;             // 1, 2 or 3
    uint8_t version = 0;           // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
};

// False for anything that is not the header of a frame we can decode: no
// sync, a reserved version, layer, bit rate or sample rate, or free format
// (its length cannot be known from the header alone).
bool ParseFrameHeader(const uint8_t* bytes, Mp3FrameHeader& header);

}  // namespace vn
