#pragma once
// The PCM a stream hands out, in the fields of the platform's wave format.

#include <cstdint>

namespace vn {

struct PcmFormat {
    uint16_t formatTag = 0;  // 1: PCM
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t averageBytesPerSecond = 0;  // sampleRate × blockAlign
    uint16_t blockAlign = 0;             // channels × 2
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;

    bool operator==(const PcmFormat&) const = default;
};

}  // namespace vn
