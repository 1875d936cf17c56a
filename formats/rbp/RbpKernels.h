#pragma once
// The RBP decoder's pixel loops: stored 5-6-5 colours (and alpha bytes)
// into 32-bit pixels (blue, green, red, alpha), the low bits of each
// expanded component zero. The scalar kernels are the plain code; the SIMD
// kernels (Highway, one build per instruction set, chosen at run time)
// give exactly their bytes for any input.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vn {

// Type 1: three bytes a pixel, the colour (low byte first) and the alpha,
// widened as version 5 (a | 3) or version 1 (a × 4 + 3) has it; 0 stays 0.
// True when every widened alpha is 255.
using RbpExpandAlphaFn = bool (*)(const uint8_t* in, size_t pixels, bool wideAlpha, uint8_t* out);
// Type 13: two bytes a pixel, opaque.
using RbpExpandFn = void (*)(const uint8_t* in, size_t pixels, uint8_t* out);

struct RbpKernels {
    const char* name;
    RbpExpandAlphaFn expandAlpha;
    RbpExpandFn expand;
};

RbpKernels RbpScalarKernels();
// The best build the processor runs, chosen at the first call.
RbpKernels RbpBestKernels();
// Every SIMD build in the program that the processor runs.
std::vector<RbpKernels> RbpSimdKernelsAll();

}  // namespace vn
