// PNG files from anywhere, as the tools read pictures to encode: decoded
// whole or refused, never read or written outside their buffers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto image = vn::DecodePng({data, size}, &error);
    if (image && image->rgba.size() != size_t(image->width) * size_t(image->height) * 4) std::abort();
    return 0;
}
