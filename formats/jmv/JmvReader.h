#pragma once
// Reads a movie file's header and index, checked against the file so that
// a lying count, size or offset cannot point outside it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vn {

struct JmvFrame {
    uint32_t size = 0;
    uint32_t offset = 0;  // from the end of the index
};

struct JmvInfo {
    uint32_t frameCount = 0;
    uint32_t fps = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t dataStart = 0;  // 48 + 24 * frameCount
    std::vector<JmvFrame> frames;
};

class JmvReader {
public:
    // nullopt with a reason for a file shorter than its header or index, no
    // frames per second, or a frame outside the file or larger than the
    // player's read buffer.
    static std::optional<JmvInfo> Parse(std::span<const uint8_t> bytes, std::string* error);
    // The same from the header and index alone (at least 48 + 24 x N
    // bytes), checked against the size of the whole file; a player that
    // reads frames as it goes reads only these.
    static std::optional<JmvInfo> ParseIndex(std::span<const uint8_t> headerAndIndex, uint64_t fileSize,
                                             std::string* error);
};

}  // namespace vn
