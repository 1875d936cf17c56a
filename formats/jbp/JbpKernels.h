#pragma once
// How one macroblock's six dequantised blocks (four luminance blocks, then
// C1 and C2, natural order) become its 16 × 16 RGB565 pixels: the inverse
// transform of each block that has AC terms (the others are flat at their
// DC over eight), then the colour step. The scalar kernel is the plain
// code; the SIMD kernels give exactly its pixels for any input, falling back
// to it for the rare values their 32-bit arithmetic could not hold.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vn {

// blocks: 64-byte aligned, overwritten. acBlocks: bit b set when block b
// has an AC term. out: the macroblock's top-left pixel, rows stride apart.
using JbpReconstructFn = void (*)(int32_t (*blocks)[64], unsigned acBlocks, uint16_t* out, size_t stride);

struct JbpKernels {
    const char* name;
    JbpReconstructFn reconstruct;
};

JbpKernels JbpScalarKernels();
// The best SIMD kernel the processor runs (the scalar one where it has none).
JbpKernels JbpSimdKernels();
// Every SIMD kernel built into the program that the processor runs.
std::vector<JbpKernels> JbpSimdKernelsAll();

}  // namespace vn
