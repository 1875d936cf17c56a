#pragma once
// The row loops a frame spends its time in: a picture row drawn one-to-one
// with alpha (optionally toned) over the 24-bit back buffer, and back-buffer
// pixels packed to the frame buffer's 5-6-5. The scalar kernels are the
// plain code; the SIMD kernels (Highway, one build per instruction set,
// chosen at run time) give exactly their bytes for any input.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vn {

// count pixels: dest blue, green, red; source blue, green, red, alpha. tone
// 0-512 (256 neutral) is applied to the source before the blend.
using AlphaRowFn = void (*)(uint8_t* dest, const uint8_t* source, int count, int tone);
// count pixels of a picture whose every alpha is 255: their colours
// copied, which is what the alpha row gives for such pixels.
using OpaqueRowFn = void (*)(uint8_t* dest, const uint8_t* source, int count);
// count back-buffer pixels (blue, green, red) to opaque 32-bit ones.
using CaptureRowFn = void (*)(uint8_t* dest, const uint8_t* source, int count);
// count back-buffer pixels (blue, green, red) to little-endian 5-6-5.
using Pack565RowFn = void (*)(uint8_t* dest, const uint8_t* source, int count);

// An 8 × 8 block of 16-bit values turned over: dest row c (destStride bytes
// apart, either sign) gets source column c (rows sourceStride bytes apart).
using Transpose16Fn = void (*)(const uint8_t* source, ptrdiff_t sourceStride, uint8_t* dest, ptrdiff_t destStride);

struct PixelKernels {
    const char* name;
    AlphaRowFn alphaRow;      // the tone is taken as neutral
    AlphaRowFn alphaToneRow;  // any tone
    OpaqueRowFn opaqueRow;
    CaptureRowFn captureRow;
    Pack565RowFn pack565Row;
    Transpose16Fn transpose16;
};

PixelKernels PixelScalarKernels();
// The best build the processor runs, chosen at the first call (no
// processor query per call).
PixelKernels PixelBestKernels();
// Every SIMD build in the program that the processor runs.
std::vector<PixelKernels> PixelSimdKernelsAll();

// One channel of the alpha rule: s the (toned) source, a its alpha, d the
// back buffer. Alpha 0 gives d.
constexpr int AlphaChannel(int s, int a, int d) { return a == 255 ? s : ((s * a) >> 8) + (((256 - a) * d) >> 8); }

// tone applied to one channel value.
constexpr int ToneOf(int v, int t) {
    return t <= 256 ? (t * v) >> 8 : ((255 * t - 65280) >> 8) + (((512 - t) * v) >> 8);
}

}  // namespace vn
