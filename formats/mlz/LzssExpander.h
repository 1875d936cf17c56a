#pragma once
// The archive's LZSS expander. The output is its own window: a match's
// absolute window position is turned into a distance back into the bytes
// already written (bytes before the start are the window's initial zeros),
// so nothing is copied twice and no state is kept between calls.

#include <cstdint>
#include <span>

namespace vn {

enum class LzssResult {
    Ok,         // the stream filled the destination exactly
    Overrun,    // the stream describes more bytes than the destination holds
    ShortData,  // the stream ended before the destination was full
};

class LzssExpander {
public:
    // Expands source into dest, never writing past dest's end. The stream
    // must describe exactly dest.size() bytes; anything else is refused.
    // Whole groups are copied in runs while input and output have room for
    // a group's worst case; the rest goes item by item with every bound
    // checked.
    LzssResult Expand(std::span<uint8_t> dest, std::span<const uint8_t> source);
};

}  // namespace vn
