#pragma once
// Byte layout of a movie file: a 48-byte header, a 24-byte index entry per
// frame, then the frames' JBP streams in playing order.

#include <cstdint>

#include "formats/io/RecordFields.h"

namespace vn {

constexpr uint32_t kJmvHeaderSize = 48;
constexpr uint32_t kJmvEntrySize = 24;

// The player reads frames into two buffers of this size and cannot take a
// frame larger than one buffer.
constexpr uint32_t JmvReadBufferSize(uint32_t width) { return width >= 640 ? 262144 : 65536; }

struct JmvHeader {
    static constexpr size_t kSize = kJmvHeaderSize;
    uint8_t magic[4] = {'J', 'M', 'V', '1'};  // not read by the player
    uint32_t frameCount = 0;
    uint32_t fps = 0;
    uint32_t dataSize = 0;  // bytes of frame data
    uint32_t width = 0;
    uint32_t height = 0;
};

template <class F>
constexpr void Describe(F& f, JmvHeader& h) {
    f.Bytes(0, h.magic, 4);
    f.U32(8, h.frameCount);
    f.U32(12, h.fps);
    f.U32(16, h.dataSize);
    f.U32(20, h.width);
    f.U32(24, h.height);
}
static_assert(RecordFits<JmvHeader>());

struct JmvIndexEntry {
    static constexpr size_t kSize = kJmvEntrySize;
    uint32_t frameNumber = 0;
    uint32_t size = 0;
    uint32_t timeMs = 0;  // when the frame is due
    uint32_t offset = 0;  // from the end of the index
};

template <class F>
constexpr void Describe(F& f, JmvIndexEntry& e) {
    f.U32(0, e.frameNumber);
    f.U32(4, e.size);
    f.U32(8, e.timeMs);
    f.U32(16, e.offset);
}
static_assert(RecordFits<JmvIndexEntry>());

constexpr uint64_t JmvDataStart(uint32_t frameCount) { return kJmvHeaderSize + uint64_t{kJmvEntrySize} * frameCount; }

}  // namespace vn
