#pragma once
// Bytes of a file's head as a message shows them: "RLZ2", or "\x89PNG".

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace vn {

inline std::string QuotedBytes(std::span<const uint8_t> bytes) {
    std::string out = "\"";
    for (const uint8_t b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out + "\"";
}

}  // namespace vn
