#pragma once
// The pixel arithmetic of the JBP decoder, as plain code: the integer 8 × 8
// inverse DCT (the Loeffler-Ligtenberg-Moschytz flow of the JPEG library's
// accurate integer method) with 16-bit fraction constants, and the colour
// step. Every product is truncated ((x × k) >> 16) and nothing is rounded, as
// the handheld decoder computes it; transform results stay within a few
// units of the exact transform, slightly biased downwards. The SIMD kernels
// use the same constants and must give the same numbers.

#include <cstddef>
#include <cstdint>

namespace vn {

namespace jbpk {
// 0.541196100, 0.765366865, -1.847759065, 1.175875602, -0.899976223,
// -2.562915447, -1.961570560, -0.390180644, 1.501321110, 0.298631336,
// 3.072711026, 2.053119869 times 65536.
constexpr int32_t k0541 = 35467, k0765 = 50159, kN1847 = -121094, k1175 = 77062;
constexpr int32_t kN0899 = -58980, kN2562 = -167963, kN1961 = -128553, kN0390 = -25570;
constexpr int32_t k1501 = 98390, k0298 = 19571, k3072 = 201373, k2053 = 134553;
// JFIF pairing: C1 (Cb) weights blue with 1.772, C2 (Cr) red with 1.402;
// green takes 0.344136 of C1 and 0.714136 of C2; times 65536.
constexpr int32_t kBlueCb = 116129, kRedCr = 91881, kGreenCb = 22553, kGreenCr = 46801;
}  // namespace jbpk

// In place: dequantised coefficients in natural order in, samples (centred
// on 0, before the +128 of the colour step) out.
void JbpInverseTransform(int32_t block[64]);

// The 16 × 16 pixels of a macroblock from its four luminance sample blocks
// and its two chroma sample blocks; one chroma sample covers 2 × 2 pixels.
void JbpColourMacroblock(const int32_t (*blocks)[64], uint16_t* out, size_t stride);

}  // namespace vn
