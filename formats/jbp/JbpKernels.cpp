// The macroblock kernels: the plain one here, the SIMD ones compiled once
// per instruction set by Highway from the part between the markers below.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "formats/jbp/JbpKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// After foreach_target.h, which includes this file once per target.
#include <hwy/highway.h>

#include "formats/jbp/JbpKernels.h"
#include "formats/jbp/JbpTransform.h"

#ifndef VN_JBP_KERNELS_ONCE
#define VN_JBP_KERNELS_ONCE
namespace vn::jbpk {

// What the transform gives for a block without AC terms.
inline void FillFlat(int32_t block[64]) {
    const int32_t v = block[0] >> 3;
    for (int i = 0; i < 64; ++i) block[i] = v;
}

inline void ReconstructScalar(int32_t (*blocks)[64], unsigned acBlocks, uint16_t* out, size_t stride) {
    for (int b = 0; b < 6; ++b) {
        if (acBlocks >> b & 1) {
            JbpInverseTransform(blocks[b]);
        } else {
            FillFlat(blocks[b]);
        }
    }
    JbpColourMacroblock(blocks, out, stride);
}

}  // namespace vn::jbpk
#endif

HWY_BEFORE_NAMESPACE();
namespace vn::jbpk::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// One lane is no SIMD: the plain code.
void Reconstruct(int32_t (*blocks)[64], unsigned acBlocks, uint16_t* out, size_t stride) {
    ReconstructScalar(blocks, acBlocks, out, stride);
}
#else
// A block row of eight 32-bit values in one vector where the target has
// 256 bits, else in two of four lanes ("parts": columns 0-3, then 4-7).
#if HWY_CAP_GE256
using D = hn::FixedTag<int32_t, 8>;
#else
using D = hn::FixedTag<int32_t, 4>;
#endif
using V = hn::Vec<D>;
constexpr int kParts = 8 / static_cast<int>(hn::MaxLanes(D()));
using D16 = hn::FixedTag<int16_t, 8>;
using V16 = hn::Vec<D16>;

// Every product of a pass over values of at most this size fits in 32 bits
// (the largest is 2 × kBound × 167963 < 2^31), so (x × k) >> 16 in 32-bit
// lanes equals the 64-bit product's. Real coefficients stay below 2200 and
// a first pass over them below 6000.
constexpr int32_t kBound = 6392;

HWY_INLINE V Mul(V x, int32_t k) { return hn::ShiftRight<16>(hn::Mul(x, hn::Set(D(), k))); }

// One 8-point pass, lane-wise over in[0..7], as the plain code computes it.
template <int kShift>
HWY_INLINE void Pass(V* in) {
    V z2 = in[2], z3 = in[6];
    V z1 = Mul(hn::Add(z2, z3), k0541);
    const V e2 = hn::Add(z1, Mul(z3, kN1847));
    const V e3 = hn::Add(z1, Mul(z2, k0765));
    const V e0 = hn::Add(in[0], in[4]);
    const V e1 = hn::Sub(in[0], in[4]);
    const V t10 = hn::Add(e0, e3), t13 = hn::Sub(e0, e3), t11 = hn::Add(e1, e2), t12 = hn::Sub(e1, e2);

    V o0 = in[7], o1 = in[5], o2 = in[3], o3 = in[1];
    z1 = hn::Add(o0, o3);
    z2 = hn::Add(o1, o2);
    z3 = hn::Add(o0, o2);
    V z4 = hn::Add(o1, o3);
    const V z5 = Mul(hn::Add(z3, z4), k1175);
    o0 = Mul(o0, k0298);
    o1 = Mul(o1, k2053);
    o2 = Mul(o2, k3072);
    o3 = Mul(o3, k1501);
    z1 = Mul(z1, kN0899);
    z2 = Mul(z2, kN2562);
    z3 = hn::Add(Mul(z3, kN1961), z5);
    z4 = hn::Add(Mul(z4, kN0390), z5);
    o0 = hn::Add(o0, hn::Add(z1, z3));
    o1 = hn::Add(o1, hn::Add(z2, z4));
    o2 = hn::Add(o2, hn::Add(z2, z3));
    o3 = hn::Add(o3, hn::Add(z1, z4));

    in[0] = hn::ShiftRight<kShift>(hn::Add(t10, o3));
    in[7] = hn::ShiftRight<kShift>(hn::Sub(t10, o3));
    in[1] = hn::ShiftRight<kShift>(hn::Add(t11, o2));
    in[6] = hn::ShiftRight<kShift>(hn::Sub(t11, o2));
    in[2] = hn::ShiftRight<kShift>(hn::Add(t12, o1));
    in[5] = hn::ShiftRight<kShift>(hn::Sub(t12, o1));
    in[3] = hn::ShiftRight<kShift>(hn::Add(t13, o0));
    in[4] = hn::ShiftRight<kShift>(hn::Sub(t13, o0));
}

// Lanes 0 and 1 of each 128-bit half of a and b, as 64-bit pairs.
HWY_INLINE V Lower64(V a, V b) {
    const D d;
    const hn::Repartition<int64_t, D> d64;
    return hn::BitCast(d, hn::InterleaveLower(d64, hn::BitCast(d64, a), hn::BitCast(d64, b)));
}
HWY_INLINE V Upper64(V a, V b) {
    const D d;
    const hn::Repartition<int64_t, D> d64;
    return hn::BitCast(d, hn::InterleaveUpper(d64, hn::BitCast(d64, a), hn::BitCast(d64, b)));
}

// Transposes 4 × 4 lanes within each 128-bit half: rows a[0..3] into b[0..3].
HWY_INLINE void Transpose4(const V* a, V* b) {
    const D d;
    const V t0 = hn::InterleaveLower(d, a[0], a[1]), t1 = hn::InterleaveLower(d, a[2], a[3]);
    const V t2 = hn::InterleaveUpper(d, a[0], a[1]), t3 = hn::InterleaveUpper(d, a[2], a[3]);
    b[0] = Lower64(t0, t1);
    b[1] = Upper64(t0, t1);
    b[2] = Lower64(t2, t3);
    b[3] = Upper64(t2, t3);
}

// rows[part * 8 + k]: part of row k. Transposed in place.
HWY_INLINE void Transpose8(V* rows) {
    V t[16];
    if constexpr (kParts == 1) {
        // Each half transposed 4 × 4, then the halves exchanged.
        Transpose4(rows, t);
        Transpose4(rows + 4, t + 4);
        const D d;
        for (int c = 0; c < 4; ++c) {
            rows[c] = hn::ConcatLowerLower(d, t[4 + c], t[c]);
            rows[4 + c] = hn::ConcatUpperUpper(d, t[4 + c], t[c]);
        }
    } else {
        // The off-diagonal 4 × 4 quarters change places.
        Transpose4(rows, t);            // top-left
        Transpose4(rows + 4, t + 8);    // bottom-left, to top-right
        Transpose4(rows + 8, t + 4);    // top-right, to bottom-left
        Transpose4(rows + 12, t + 12);  // bottom-right
        for (int i = 0; i < 16; ++i) rows[i] = t[i];
    }
}

HWY_INLINE bool WithinBound(const V* rows) {
    const D d;
    V m = hn::Abs(rows[0]);
    for (int i = 1; i < 8 * kParts; ++i) m = hn::Max(m, hn::Abs(rows[i]));
    // Abs of the most negative value stays negative; it is out of bound too.
    return hn::AllTrue(d, hn::And(hn::Lt(m, hn::Set(d, kBound + 1)), hn::Lt(hn::Set(d, -1), m)));
}

// Columns, then rows. False when a value was too large for the lanes; the
// plain transform has then done the block.
HWY_INLINE bool Transform(int32_t block[64]) {
    const D d;
    constexpr int kLanes = 8 / kParts;
    V rows[8 * kParts];
    for (int part = 0; part < kParts; ++part) {
        for (int k = 0; k < 8; ++k) rows[part * 8 + k] = hn::Load(d, block + k * 8 + part * kLanes);
    }
    if (!WithinBound(rows)) {
        JbpInverseTransform(block);
        return false;
    }
    for (int part = 0; part < kParts; ++part) Pass<0>(rows + part * 8);
    Transpose8(rows);
    if (!WithinBound(rows)) {
        JbpInverseTransform(block);
        return false;
    }
    // Lanes are rows now.
    for (int part = 0; part < kParts; ++part) Pass<3>(rows + part * 8);
    Transpose8(rows);
    for (int part = 0; part < kParts; ++part) {
        for (int k = 0; k < 8; ++k) hn::Store(rows[part * 8 + k], d, block + k * 8 + part * kLanes);
    }
    return true;
}

HWY_INLINE void Flat(int32_t block[64]) {
    const D d;
    const V v = hn::Set(d, block[0] >> 3);
    for (size_t i = 0; i < 64; i += hn::Lanes(d)) hn::Store(v, d, block + i);
}

// Eight 32-bit values as 16-bit lanes (they fit: the samples of bounded
// blocks stay far inside 16 bits).
template <class F>
HWY_INLINE V16 Eight16(F eight32) {
    if constexpr (kParts == 1) {
        return hn::DemoteTo(D16(), eight32(0));
    } else {
        return hn::ReorderDemote2To(D16(), eight32(0), eight32(4));
    }
}

HWY_INLINE V16 Row16(const int32_t* at) {
    return Eight16([&](int i) { return hn::Load(D(), at + i); });
}

// (x × k) >> 16 of a chroma row.
HWY_INLINE V16 Chroma16(const int32_t* at, int32_t k) {
    return Eight16([&](int i) { return Mul(hn::Load(D(), at + i), k); });
}

HWY_INLINE V16 Green16(const int32_t* cb, const int32_t* cr) {
    const D d;
    return Eight16([&](int i) {
        const V sum = hn::Add(hn::Mul(hn::Load(d, cb + i), hn::Set(d, kGreenCb)),
                              hn::Mul(hn::Load(d, cr + i), hn::Set(d, kGreenCr)));
        return hn::ShiftRight<16>(sum);
    });
}

// Eight pixels from luminance (+128 already added) and the chroma terms.
HWY_INLINE void Pixels(V16 y, V16 b, V16 g, V16 r, uint16_t* out) {
    const D16 d;
    const hn::RebindToUnsigned<D16> du;
    const V16 zero = hn::Zero(d), top = hn::Set(d, 255);
    const V16 blue = hn::Min(hn::Max(hn::Add(y, b), zero), top);
    const V16 green = hn::Min(hn::Max(hn::Sub(y, g), zero), top);
    const V16 red = hn::Min(hn::Max(hn::Add(y, r), zero), top);
    const V16 pixel = hn::Or(
        hn::Or(hn::ShiftLeft<8>(hn::And(red, hn::Set(d, 0xF8))), hn::ShiftLeft<3>(hn::And(green, hn::Set(d, 0xFC)))),
        hn::ShiftRight<3>(blue));
    hn::StoreU(hn::BitCast(du, pixel), du, out);
}

// Each chroma term is at most 1.772 × the largest bounded sample, and a
// luminance sample plus 128 plus a term stays inside 16 bits, so the
// 16-bit sums clamp as the plain 32-bit ones do.
HWY_INLINE void Colour(const int32_t (*blocks)[64], uint16_t* out, size_t stride) {
    const D16 d;
    const V16 bias = hn::Set(d, 128);
    for (int cy = 0; cy < 8; ++cy) {
        const int32_t* cb = blocks[4] + cy * 8;
        const int32_t* cr = blocks[5] + cy * 8;
        const V16 b = Chroma16(cb, kBlueCb), r = Chroma16(cr, kRedCr), g = Green16(cb, cr);
        // One chroma sample covers two neighbouring pixels.
        const V16 bl = hn::InterleaveLower(d, b, b), bh = hn::InterleaveUpper(d, b, b);
        const V16 gl = hn::InterleaveLower(d, g, g), gh = hn::InterleaveUpper(d, g, g);
        const V16 rl = hn::InterleaveLower(d, r, r), rh = hn::InterleaveUpper(d, r, r);
        for (int dy = 0; dy < 2; ++dy) {
            const int y = cy * 2 + dy;
            uint16_t* row = out + static_cast<size_t>(y) * stride;
            const int32_t* left = blocks[(y / 8) * 2] + (y % 8) * 8;
            const int32_t* right = blocks[(y / 8) * 2 + 1] + (y % 8) * 8;
            Pixels(hn::Add(Row16(left), bias), bl, gl, rl, row);
            Pixels(hn::Add(Row16(right), bias), bh, gh, rh, row + 8);
        }
    }
}

void Reconstruct(int32_t (*blocks)[64], unsigned acBlocks, uint16_t* out, size_t stride) {
    bool bounded = true;
    for (int b = 0; b < 6; ++b) {
        if (acBlocks >> b & 1) {
            bounded &= Transform(blocks[b]);
        } else {
            Flat(blocks[b]);
        }
    }
    if (bounded) {
        Colour(blocks, out, stride);
    } else {
        JbpColourMacroblock(blocks, out, stride);
    }
}
#endif

}  // namespace vn::jbpk::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vn {
namespace jbpk {
HWY_EXPORT(Reconstruct);

void ReconstructBest(int32_t (*blocks)[64], unsigned acBlocks, uint16_t* out, size_t stride) {
    HWY_DYNAMIC_DISPATCH(Reconstruct)(blocks, acBlocks, out, stride);
}

// One row per instruction set this file is compiled for.
struct TargetKernel {
    int64_t target;
    JbpReconstructFn reconstruct;
};
constexpr TargetKernel kTargets[] = {
#if HWY_TARGETS & HWY_AVX3
    {HWY_AVX3, &N_AVX3::Reconstruct},
#endif
#if HWY_TARGETS & HWY_AVX2
    {HWY_AVX2, &N_AVX2::Reconstruct},
#endif
#if HWY_TARGETS & HWY_SSE4
    {HWY_SSE4, &N_SSE4::Reconstruct},
#endif
#if HWY_TARGETS & HWY_SSSE3
    {HWY_SSSE3, &N_SSSE3::Reconstruct},
#endif
#if HWY_TARGETS & HWY_NEON
    {HWY_NEON, &N_NEON::Reconstruct},
#endif
#if HWY_TARGETS & HWY_EMU128
    {HWY_EMU128, &N_EMU128::Reconstruct},
#endif
};

}  // namespace jbpk

JbpKernels JbpScalarKernels() { return {"scalar", &jbpk::ReconstructScalar}; }

JbpKernels JbpSimdKernels() {
    const int64_t supported = hwy::SupportedTargets();
    for (const auto& k : jbpk::kTargets) {
        if (supported & k.target) return {hwy::TargetName(k.target), &jbpk::ReconstructBest};
    }
    return JbpScalarKernels();
}

std::vector<JbpKernels> JbpSimdKernelsAll() {
    std::vector<JbpKernels> all;
    const int64_t supported = hwy::SupportedTargets();
    for (const auto& k : jbpk::kTargets) {
        if (supported & k.target) all.push_back({hwy::TargetName(k.target), k.reconstruct});
    }
    return all;
}

}  // namespace vn
#endif
