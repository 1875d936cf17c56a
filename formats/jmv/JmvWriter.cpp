/*
 * Builds a whole movie file in memory. It checks the parameters and each frame against the read
 * buffer for the width, totals the frame bytes, and refuses any file past 32 bits. It then writes
 * the header and one index entry per frame, numbered in order with a start time and an offset
 * counted from the end of the index. Last, it appends the frames' bytes in the same order.
 */
#include "formats/jmv/JmvWriter.h"

#include "formats/jmv/JmvLayout.h"

namespace vn {
namespace {

std::nullopt_t Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> JmvWriter::Build(uint32_t width, uint32_t height, uint32_t fps,
                                                     const std::vector<std::vector<uint8_t>>& frames,
                                                     std::string* error) {
    if (fps == 0 || width == 0 || height == 0) return Fail(error, "frame rate and size must not be 0");
    const uint32_t limit = JmvReadBufferSize(width);
    uint64_t data = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].size() > limit)
            return Fail(error, "frame " + std::to_string(i) + " has " + std::to_string(frames[i].size()) +
                                   " bytes, more than the player's read buffer of " + std::to_string(limit));
        data += frames[i].size();
    }
    // With frames of 3, 0 and 5 bytes: 48 + 3 × 24 = 120, and with the 8 data bytes the file is
    // 128.
    const uint64_t indexEnd = kJmvHeaderSize + uint64_t{kJmvEntrySize} * frames.size();
    // This bound is what makes the 32-bit casts of the data size, the sizes and the running
    // offsets below exact.
    if (indexEnd + data > UINT32_MAX) return Fail(error, "movie larger than 4 GB");
    std::vector<uint8_t> out(indexEnd);
    JmvHeader header;
    header.frameCount = static_cast<uint32_t>(frames.size());
    header.fps = fps;
    header.dataSize = static_cast<uint32_t>(data);
    header.width = width;
    header.height = height;
    WriteRecord(std::span(out).first(kJmvHeaderSize), header);
    uint32_t offset = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        JmvIndexEntry e;
        e.frameNumber = static_cast<uint32_t>(i);
        e.size = static_cast<uint32_t>(frames[i].size());
        // Truncated milliseconds: frame 2 at 12 fps is 2000 / 12 = 166.
        e.timeMs = static_cast<uint32_t>(i * 1000 / fps);
        e.offset = offset;
        WriteRecord(std::span(out).subspan(kJmvHeaderSize + kJmvEntrySize * i, kJmvEntrySize), e);
        // Each offset is the sum of all earlier frame sizes, so frame 2 in the example starts at
        // 3.
        offset += e.size;
    }
    for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
    return out;
}

}  // namespace vn
