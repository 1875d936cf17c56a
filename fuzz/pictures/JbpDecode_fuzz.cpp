// JBP streams from anywhere: every kernel gives the scalar kernel's pixels,
// and codes read through the look-up tables give the coefficients the tree
// walked bit by bit gives. The decoders live across inputs, as a movie's
// do (a stream without tables uses the last ones); each sees every input.
#include <cstdlib>
#include <vector>

#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpReference_test.h"
#include "fuzz/pictures/FuzzBase.h"

namespace {

struct Decoders {
    Decoders() {
        for (const vn::JbpKernels& kernels : vn::JbpSimdKernelsAll()) simd.emplace_back(kernels);
    }
    vn::JbpDecoder scalar{vn::JbpScalarKernels()};
    std::vector<vn::JbpDecoder> simd;
    vn::JbpDecoder coefficients;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Decoders decoders;
    const auto input = vn::FuzzInput(data, size, vn::ValidJbpStream());
    const auto pixels = decoders.scalar.JbpDecode(input);
    for (vn::JbpDecoder& simd : decoders.simd) {
        const auto other = simd.JbpDecode(input);
        if (other.has_value() != pixels.has_value() || (pixels && *other != *pixels)) std::abort();
    }
    // The plain reading needs the stream's own quantisation tables.
    const auto table = decoders.coefficients.DecodeCoefficients(input);
    if (table && (decoders.coefficients.Header().flags & vn::kJbpFlagQuantTables)) {
        const auto walked = vn::test::ReferenceCoefficients(input);
        if (!walked || walked->blocks != table->blocks) std::abort();
    }
    return 0;
}
