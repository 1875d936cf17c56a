// JBP streams from anywhere: every kernel gives the scalar kernel's pixels,
// and codes read through the look-up tables give the coefficients the tree
// walked bit by bit gives.
#include <cstdlib>

#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpReference_test.h"
#include "fuzz/pictures/FuzzBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = vn::FuzzInput(data, size, vn::ValidJbpStream());
    vn::JbpDecoder scalar(vn::JbpScalarKernels());
    const auto pixels = scalar.JbpDecode(input);
    for (const vn::JbpKernels& kernels : vn::JbpSimdKernelsAll()) {
        vn::JbpDecoder simd(kernels);
        const auto other = simd.JbpDecode(input);
        if (other.has_value() != pixels.has_value() || (pixels && *other != *pixels)) std::abort();
    }
    vn::JbpDecoder decoder;
    // The plain reading needs the stream's own quantisation tables.
    const auto table = decoder.DecodeCoefficients(input);
    if (table && (decoder.Header().flags & vn::kJbpFlagQuantTables)) {
        const auto walked = vn::test::ReferenceCoefficients(input);
        if (!walked || walked->blocks != table->blocks) std::abort();
    }
    return 0;
}
