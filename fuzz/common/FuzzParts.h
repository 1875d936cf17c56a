#pragma once
// Several inputs in one fuzz input: each part is its length (four bytes,
// little-endian) and then its bytes. A length past the end takes what is
// left; parts that are not there are empty. The seed maker joins parts the
// same way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vn {

inline std::vector<std::span<const uint8_t>> SplitParts(std::span<const uint8_t> data, size_t count) {
    std::vector<std::span<const uint8_t>> parts(count);
    for (size_t i = 0; i < count && !data.empty(); ++i) {
        if (data.size() < 4) break;
        const size_t length = data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24;
        data = data.subspan(4);
        parts[i] = data.first(std::min(length, data.size()));
        data = data.subspan(parts[i].size());
    }
    return parts;
}

inline std::vector<uint8_t> JoinParts(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        const auto n = static_cast<uint32_t>(p.size());
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(n >> (8 * b)));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

}  // namespace vn
