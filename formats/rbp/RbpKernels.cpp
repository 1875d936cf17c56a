// The RBP pixel kernels: the plain ones here, the SIMD ones compiled once
// per instruction set by Highway from the part between the markers below.

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once per instruction set being compiled. Code
// outside the VN_RBP_KERNELS_ONCE guard and the HWY_ONCE block is therefore built once per target,
// each time in its own HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "formats/rbp/RbpKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// After foreach_target.h, which includes this file once per target.
#include <hwy/highway.h>

#include "formats/rbp/RbpKernels.h"

#ifndef VN_RBP_KERNELS_ONCE
#define VN_RBP_KERNELS_ONCE
namespace vn::rbpk {

inline void Expand565(uint8_t lo, uint8_t hi, uint8_t* px) {
    // The colour is stored low byte first: lo 0x1F and hi 0xF8 give 0xF81F, which expands to blue
    // 0xF8, green 0 and red 0xF8.
    const unsigned v = lo | hi << 8;
    px[0] = static_cast<uint8_t>((v << 3) & 0xF8);
    px[1] = static_cast<uint8_t>((v >> 3) & 0xFC);
    px[2] = static_cast<uint8_t>((v >> 8) & 0xF8);
}

inline uint8_t WidenAlpha(uint8_t a, bool wide) {
    if (a == 0) return 0;
    // The | 3 form turns 0x80 into 0x83. The wide form turns 0x3F into 0xFF, and for a ≥ 64 the
    // cast keeps only the low byte: 0x80 × 4 + 3 = 0x203 gives 3.
    return static_cast<uint8_t>(wide ? a * 4 + 3 : a | 3);
}

inline bool ExpandAlphaScalar(const uint8_t* in, size_t pixels, bool wide, uint8_t* out) {
    // With zero pixels, all stays 0xFF and the result is true.
    unsigned all = 0xFF;
    for (size_t i = 0; i < pixels; ++i, in += 3, out += 4) {
        Expand565(in[0], in[1], out);
        out[3] = WidenAlpha(in[2], wide);
        all &= out[3];
    }
    return all == 0xFF;
}

inline void ExpandScalar(const uint8_t* in, size_t pixels, uint8_t* out) {
    for (size_t i = 0; i < pixels; ++i, in += 2, out += 4) {
        Expand565(in[0], in[1], out);
        out[3] = 255;
    }
}

}  // namespace vn::rbpk
#endif

HWY_BEFORE_NAMESPACE();
namespace vn::rbpk::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// One lane is no SIMD: the plain code.
bool ExpandAlpha(const uint8_t* in, size_t pixels, bool wide, uint8_t* out) {
    return ExpandAlphaScalar(in, pixels, wide, out);
}
void Expand(const uint8_t* in, size_t pixels, uint8_t* out) { ExpandScalar(in, pixels, out); }
#else
using D8 = hn::ScalableTag<uint8_t>;
using V8 = hn::Vec<D8>;

// Blue is the low byte's five low bits, green three bits of each byte, red
// the high byte's five high bits.
HWY_INLINE void Components(V8 lo, V8 hi, V8& b, V8& g, V8& r) {
    const D8 d8;
    // An 8-bit lane drops bits shifted past bit 7, so lo << 3 leaves exactly blue's five bits in
    // 0xF8 and needs no mask.
    b = hn::ShiftLeft<3>(lo);
    // lo >> 3 moves green's low three bits (lo bits 5-7) to bits 2-4, and hi << 5 moves its high
    // three (hi bits 0-2) to bits 5-7. The 0xFC mask clears the two blue bits that lo >> 3 leaves
    // at the bottom.
    g = hn::And(hn::Or(hn::ShiftLeft<5>(hi), hn::ShiftRight<3>(lo)), hn::Set(d8, 0xFC));
    r = hn::And(hi, hn::Set(d8, 0xF8));
}

bool ExpandAlpha(const uint8_t* HWY_RESTRICT in, size_t pixels, bool wide, uint8_t* HWY_RESTRICT out) {
    const D8 d8;
    const size_t n = hn::Lanes(d8);
    V8 all = hn::Set(d8, 0xFF);
    size_t i = 0;
    // Only whole vectors of n pixels go through this loop. The fewer than n pixels left over go to
    // the scalar loop, so no load or store reaches past the pixels.
    for (; i + n <= pixels; i += n, in += 3 * n, out += 4 * n) {
        V8 lo, hi, a, b, g, r;
        hn::LoadInterleaved3(d8, in, lo, hi, a);
        Components(lo, hi, b, g, r);
        // The lane addition wraps the way the scalar cast to uint8_t does, so both give the same
        // bytes.
        const V8 widened = wide ? hn::Add(hn::ShiftLeft<2>(a), hn::Set(d8, 3)) : hn::Or(a, hn::Set(d8, 3));
        // A zero alpha stays 0, since both widenings would otherwise give 3.
        const V8 alpha = hn::IfThenZeroElse(hn::Eq(a, hn::Zero(d8)), widened);
        all = hn::And(all, alpha);
        hn::StoreInterleaved4(b, g, r, alpha, d8, out);
    }
    // The result needs the scalar tail and every vector lane to be opaque. When pixels < n the
    // loop never runs, all stays 0xFF, and the tail alone decides.
    const bool rest = ExpandAlphaScalar(in, pixels - i, wide, out);
    return rest && hn::AllTrue(d8, hn::Eq(all, hn::Set(d8, 0xFF)));
}

void Expand(const uint8_t* HWY_RESTRICT in, size_t pixels, uint8_t* HWY_RESTRICT out) {
    const D8 d8;
    const size_t n = hn::Lanes(d8);
    size_t i = 0;
    for (; i + n <= pixels; i += n, in += 2 * n, out += 4 * n) {
        V8 lo, hi, b, g, r;
        hn::LoadInterleaved2(d8, in, lo, hi);
        Components(lo, hi, b, g, r);
        hn::StoreInterleaved4(b, g, r, hn::Set(d8, 0xFF), d8, out);
    }
    ExpandScalar(in, pixels - i, out);
}
#endif

}  // namespace vn::rbpk::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vn {
namespace rbpk {
// HWY_EXPORT builds a table of each target's build, from which HWY_DYNAMIC_DISPATCH picks the best
// supported one at the first call.
HWY_EXPORT(ExpandAlpha);
HWY_EXPORT(Expand);

bool ExpandAlphaBest(const uint8_t* in, size_t pixels, bool wide, uint8_t* out) {
    return HWY_DYNAMIC_DISPATCH(ExpandAlpha)(in, pixels, wide, out);
}
void ExpandBest(const uint8_t* in, size_t pixels, uint8_t* out) { HWY_DYNAMIC_DISPATCH(Expand)(in, pixels, out); }

// One row per instruction set this file is compiled for.
struct TargetKernels {
    int64_t target;
    RbpExpandAlphaFn expandAlpha;
    RbpExpandFn expand;
};
// The table lists only the targets compiled in; RbpSimdKernelsAll further keeps only those the
// processor supports at run time.
constexpr TargetKernels kTargets[] = {
#if HWY_TARGETS & HWY_AVX3
    {HWY_AVX3, &N_AVX3::ExpandAlpha, &N_AVX3::Expand},
#endif
#if HWY_TARGETS & HWY_AVX2
    {HWY_AVX2, &N_AVX2::ExpandAlpha, &N_AVX2::Expand},
#endif
#if HWY_TARGETS & HWY_SSE4
    {HWY_SSE4, &N_SSE4::ExpandAlpha, &N_SSE4::Expand},
#endif
#if HWY_TARGETS & HWY_SSSE3
    {HWY_SSSE3, &N_SSSE3::ExpandAlpha, &N_SSSE3::Expand},
#endif
#if HWY_TARGETS & HWY_NEON
    {HWY_NEON, &N_NEON::ExpandAlpha, &N_NEON::Expand},
#endif
#if HWY_TARGETS & HWY_EMU128
    {HWY_EMU128, &N_EMU128::ExpandAlpha, &N_EMU128::Expand},
#endif
};

}  // namespace rbpk

// These are the plain functions with no dispatch, the reference the tests compare the SIMD kernels
// with.
RbpKernels RbpScalarKernels() { return {"scalar", &rbpk::ExpandAlphaScalar, &rbpk::ExpandScalar}; }

RbpKernels RbpBestKernels() { return {"best", &rbpk::ExpandAlphaBest, &rbpk::ExpandBest}; }

std::vector<RbpKernels> RbpSimdKernelsAll() {
    std::vector<RbpKernels> all;
    const int64_t supported = hwy::SupportedTargets();
    for (const auto& k : rbpk::kTargets) {
        if (supported & k.target) all.push_back({hwy::TargetName(k.target), k.expandAlpha, k.expand});
    }
    return all;
}

}  // namespace vn
#endif
