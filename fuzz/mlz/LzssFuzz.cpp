// The archive's LZSS alone. Any stream expands into a destination of any
// size without leaving it; any bytes compress, by the tree and by hash
// chains, to a stream that expands back to exactly them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/mlz/LzssCompressor.h"
#include "formats/mlz/LzssExpander.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    vn::LzssExpander expander;
    if (size > 2) {
        // First two bytes: the expanded size asked for.
        std::vector<uint8_t> out(data[0] | data[1] << 8);
        (void)expander.Expand(out, bytes.subspan(2));
    }
    for (const vn::LzssMode mode : {vn::LzssMode::Tree, vn::LzssMode::HashChain}) {
        vn::LzssCompressor compressor(mode);
        const auto packed = compressor.Compress(bytes);
        if (!packed) {
            if (size != 0) std::abort();
            continue;
        }
        std::vector<uint8_t> back(size);
        if (expander.Expand(back, *packed) != vn::LzssResult::Ok) std::abort();
        if (!std::equal(back.begin(), back.end(), bytes.begin(), bytes.end())) std::abort();
    }
    return 0;
}
