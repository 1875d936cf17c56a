#pragma once
// Writes a movie file from its frames' JBP streams.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vn {

class JmvWriter {
public:
    // The whole file; nullopt with a reason for no frames per second, a
    // zero size, or a frame larger than the player's read buffer.
    static std::optional<std::vector<uint8_t>> Build(uint32_t width, uint32_t height, uint32_t fps,
                                                     const std::vector<std::vector<uint8_t>>& frames,
                                                     std::string* error);
};

}  // namespace vn
