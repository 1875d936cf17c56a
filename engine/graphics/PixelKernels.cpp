// The row kernels: the plain ones here, the SIMD ones compiled once per
// instruction set by Highway from the part between the markers below.

#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes the file named here once per compiled instruction set, each time
// under a different HWY_NAMESPACE; the guard below keeps the plain kernels to one copy.
#define HWY_TARGET_INCLUDE "engine/graphics/PixelKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// After foreach_target.h, which includes this file once per target.
#include <hwy/highway.h>

#include <cstring>

#include "engine/graphics/PixelKernels.h"

#ifndef VN_PIXEL_KERNELS_ONCE
#define VN_PIXEL_KERNELS_ONCE
namespace vn::pixk {

// Alpha 0 leaves the destination pixel untouched, as AlphaChannel would. Otherwise each channel is
// toned (when kTone) and blended. Example: source 200, alpha 128 and destination 100 give (200 ×
// 128) >> 8 = 100 plus (128 × 100) >> 8 = 50, so 150.
template <bool kTone>
inline void AlphaPixels(uint8_t* d, const uint8_t* s, int count, int tone) {
    for (int i = 0; i < count; ++i, d += 3, s += 4) {
        const int a = s[3];
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) {
            const int st = kTone ? ToneOf(s[c], tone) : s[c];
            d[c] = static_cast<uint8_t>(AlphaChannel(st, a, d[c]));
        }
    }
}

// With kTone false the tone argument is never read.
inline void AlphaRowScalar(uint8_t* d, const uint8_t* s, int count, int) { AlphaPixels<false>(d, s, count, 256); }
inline void AlphaToneRowScalar(uint8_t* d, const uint8_t* s, int count, int tone) {
    AlphaPixels<true>(d, s, count, tone);
}

// The colours copied, the alpha not looked at.
inline void OpaqueRowScalar(uint8_t* d, const uint8_t* s, int count) {
    for (int i = 0; i < count; ++i, d += 3, s += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2];
}

inline void CaptureRowScalar(uint8_t* d, const uint8_t* s, int count) {
    for (int i = 0; i < count; ++i, d += 4, s += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
}

inline void Pack565RowScalar(uint8_t* d, const uint8_t* s, int count) {
    for (int i = 0; i < count; ++i, d += 2, s += 3) {
        // Blue, green, red 0xFF, 0x80, 0x10 give 31 | 32 << 5 | 2 << 11 = 0x141F, stored low byte
        // first: 0x1F, then 0x14.
        const int v = (s[0] >> 3) | ((s[1] >> 2) << 5) | ((s[2] >> 3) << 11);
        d[0] = static_cast<uint8_t>(v);
        d[1] = static_cast<uint8_t>(v >> 8);
    }
}

inline void Transpose16Scalar(const uint8_t* s, ptrdiff_t sourceStride, uint8_t* d, ptrdiff_t destStride) {
    for (int r = 0; r < 8; ++r) {
        // Destination row c, column r takes source row r, column c. Each value is two bytes,
        // copied with memcpy so neither pointer needs alignment.
        for (int c = 0; c < 8; ++c) std::memcpy(d + c * destStride + 2 * r, s + r * sourceStride + 2 * c, 2);
    }
}

}  // namespace vn::pixk
#endif

HWY_BEFORE_NAMESPACE();
namespace vn::pixk::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// One lane is no SIMD: the plain code.
void AlphaRow(uint8_t* d, const uint8_t* s, int count, int tone) { AlphaRowScalar(d, s, count, tone); }
void AlphaToneRow(uint8_t* d, const uint8_t* s, int count, int tone) { AlphaToneRowScalar(d, s, count, tone); }
void OpaqueRow(uint8_t* d, const uint8_t* s, int count) { OpaqueRowScalar(d, s, count); }
void CaptureRow(uint8_t* d, const uint8_t* s, int count) { CaptureRowScalar(d, s, count); }
void Pack565Row(uint8_t* d, const uint8_t* s, int count) { Pack565RowScalar(d, s, count); }
void Transpose16(const uint8_t* s, ptrdiff_t sourceStride, uint8_t* d, ptrdiff_t destStride) {
    Transpose16Scalar(s, sourceStride, d, destStride);
}
#else
using D8 = hn::ScalableTag<uint8_t>;
using V8 = hn::Vec<D8>;

// The arithmetic runs in 16-bit lanes, the even bytes of a vector in one
// and the odd bytes in another; no product of the rules exceeds 65,280.
template <class D>
struct Halves {
    // even holds bytes 0, 2, 4… widened to 16 bits, odd holds bytes 1, 3, 5…
    hn::Vec<hn::Repartition<uint16_t, D> > even, odd;
};

template <class D>
HWY_INLINE Halves<D> Split(D, hn::Vec<D> v) {
    const hn::Repartition<uint16_t, D> d16;
    const auto w = hn::BitCast(d16, v);
    // Masking the low byte of each 16-bit lane gives the even byte; shifting right by 8 brings the
    // odd one down.
    return {hn::And(w, hn::Set(d16, 0xFF)), hn::ShiftRight<8>(w)};
}

template <class D>
HWY_INLINE hn::Vec<D> Join(D d, const Halves<D>& h) {
    // The OR reassembles bytes only while both halves stay below 256, which the tone and alpha
    // rules keep.
    return hn::BitCast(d, hn::Or(h.even, hn::ShiftLeft<8>(h.odd)));
}

// (x × k) >> 8 + c, lane by lane.
template <class V>
HWY_INLINE V Scale(V x, V k, V c) {
    // With c zero this is one side of AlphaChannel's blend; with a tone line's k and c it is
    // ToneOf.
    return hn::Add(c, hn::ShiftRight<8>(hn::Mul(x, k)));
}

// ToneOf(v, t) = c + ((k × v) >> 8).
template <class D>
struct ToneLine {
    hn::Vec<hn::Repartition<uint16_t, D> > k, c;
};

template <class D>
HWY_INLINE Halves<D> Toned(const Halves<D>& v, const ToneLine<D>& t) {
    return {Scale(v.even, t.k, t.c), Scale(v.odd, t.k, t.c)};
}

// The alpha rule; opaque lanes take the source as it is.
template <class D>
HWY_INLINE hn::Vec<D> Blend(D d8, const Halves<D>& s, hn::Vec<D> sBytes, const Halves<D>& a, const Halves<D>& inverse,
                            hn::Vec<D> d, hn::Mask<D> opaque) {
    const Halves<D> dh = Split(d8, d);
    const auto zero = hn::Zero(hn::Repartition<uint16_t, D>());
    // Alpha 0 gives (d × 256) >> 8 = d, matching the scalar skip.
    const Halves<D> out{hn::Add(Scale(s.even, a.even, zero), Scale(dh.even, inverse.even, zero)),
                        hn::Add(Scale(s.odd, a.odd, zero), Scale(dh.odd, inverse.odd, zero))};
    // The mask is needed. At alpha 255, for source 200 over destination 17, the formula gives (200
    // × 255) >> 8 = 199, where AlphaChannel returns 200.
    return hn::IfThenElse(opaque, sBytes, Join(d8, out));
}

// Whole vectors of pixels; the count left over is returned.
template <bool kTone, class D>
HWY_INLINE int AlphaVectors(D d8, uint8_t*& d, const uint8_t*& s, int count, int tone) {
    const hn::Repartition<uint16_t, D> d16;
    const int n = static_cast<int>(hn::Lanes(d8));
    // Both branches of ToneOf as one line. Tone 384 gives k 128 and c (97,920 − 65,280) >> 8 =
    // 127, so a value of 100 tones to 127 + 50 = 177. Tone 512 gives k 0 and c 255.
    const ToneLine<D> line{hn::Set(d16, static_cast<uint16_t>(tone <= 256 ? tone : 512 - tone)),
                           hn::Set(d16, static_cast<uint16_t>(tone <= 256 ? 0 : (255 * tone - 65280) >> 8))};
    const auto v256 = hn::Set(d16, 256);
    for (; count >= n; count -= n, d += 3 * n, s += 4 * n) {
        hn::Vec<D> b, g, r, a;
        hn::LoadInterleaved4(d8, s, b, g, r, a);
        // A vector whose alphas are all 0 leaves the destination as it is, so the destination is
        // neither loaded nor stored.
        if (hn::AllTrue(d8, hn::Eq(a, hn::Zero(d8)))) continue;
        Halves<D> hb = Split(d8, b), hg = Split(d8, g), hr = Split(d8, r);
        if constexpr (kTone) {
            hb = Toned(hb, line), hg = Toned(hg, line), hr = Toned(hr, line);
            // Rejoined so that the opaque lanes store the toned bytes, as the scalar code does.
            b = Join(d8, hb), g = Join(d8, hg), r = Join(d8, hr);
        }
        const auto opaque = hn::Eq(a, hn::Set(d8, 0xFF));
        // All opaque: the destination is only overwritten, never read.
        if (hn::AllTrue(d8, opaque)) {
            hn::StoreInterleaved3(b, g, r, d8, d);
            continue;
        }
        const Halves<D> ha = Split(d8, a);
        const Halves<D> inverse{hn::Sub(v256, ha.even), hn::Sub(v256, ha.odd)};
        hn::Vec<D> db, dg, dr;
        hn::LoadInterleaved3(d8, d, db, dg, dr);
        hn::StoreInterleaved3(Blend(d8, hb, b, ha, inverse, db, opaque), Blend(d8, hg, g, ha, inverse, dg, opaque),
                              Blend(d8, hr, r, ha, inverse, dr, opaque), d8, d);
    }
    return count;
}

// Wide vectors, then 16 pixels at a time (a wide vector leaves up to 63),
// then pixel by pixel.
template <bool kTone>
HWY_INLINE void AlphaRowT(uint8_t* dest, const uint8_t* source, int count, int tone) {
    uint8_t* d = dest;
    const uint8_t* s = source;
    // d and s are advanced through their references, so each stage starts where the last one
    // stopped. 64-byte vectors leave up to 63 pixels; the 16-byte pass brings that below 16 for
    // the plain loop.
    count = AlphaVectors<kTone>(D8(), d, s, count, tone);
    if constexpr (HWY_MAX_BYTES > 16) count = AlphaVectors<kTone>(hn::FixedTag<uint8_t, 16>(), d, s, count, tone);
    AlphaPixels<kTone>(d, s, count, tone);
}

void AlphaRow(uint8_t* d, const uint8_t* s, int count, int tone) { AlphaRowT<false>(d, s, count, tone); }

// Each 16-byte block's four pixels lose their alpha bytes (12 bytes left at
// the block's start), then the blocks' 32-bit lanes close up. The whole
// vector is stored: the quarter past the colours lands where the next
// pixels go, so only while the row has room for it. The count left over
// is returned.
template <class D>
HWY_INLINE int OpaqueVectors(D d8, uint8_t*& d, const uint8_t*& s, int count) {
    const hn::Repartition<uint32_t, D> d32;
    const int n = static_cast<int>(hn::Lanes(d32));  // pixels a vector
    alignas(16) static constexpr uint8_t kDrop[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0};
    // TableLookupBytes shuffles only within each 128-bit block, so the 16-byte table is repeated
    // into every block.
    const auto drop = hn::LoadDup128(d8, kDrop);
    HWY_ALIGN uint32_t lanes[hn::MaxLanes(d32)];
    // With n 8 (two blocks), lanes 0-5 take 0, 1, 2, 4, 5, 6, the three colour lanes of each
    // block, and the rest take 0, which lands in the overrun past the colours.
    for (int i = 0; i < n; ++i) lanes[i] = static_cast<uint32_t>(i < n / 4 * 3 ? i / 3 * 4 + i % 3 : 0);
    const auto close = hn::SetTableIndices(d32, lanes);
    // Each store writes 4n bytes, though only 3n are this pass's colours, so the loop runs only
    // while the row's remaining 3 × count bytes can hold it: with n 4, while count is 6 or more.
    // Since 3 × (count − n) ≥ n, the next pixels overwrite the surplus.
    for (; 3 * count >= 4 * n; count -= n, s += 4 * n, d += 3 * n) {
        const auto packed = hn::TableLookupBytes(hn::LoadU(d8, s), drop);
        hn::StoreU(hn::TableLookupLanes(hn::BitCast(d32, packed), close), d32, reinterpret_cast<uint32_t*>(d));
    }
    return count;
}

void OpaqueRow(uint8_t* dest, const uint8_t* source, int count) {
    uint8_t* d = dest;
    const uint8_t* s = source;
    count = OpaqueVectors(D8(), d, s, count);
    if constexpr (HWY_MAX_BYTES > 16) count = OpaqueVectors(hn::FixedTag<uint8_t, 16>(), d, s, count);
    OpaqueRowScalar(d, s, count);
}
void AlphaToneRow(uint8_t* d, const uint8_t* s, int count, int tone) { AlphaRowT<true>(d, s, count, tone); }

// HWY_RESTRICT tells the compiler that dest and source do not overlap; callers must keep to that.
void CaptureRow(uint8_t* HWY_RESTRICT d, const uint8_t* HWY_RESTRICT s, int count) {
    const D8 d8;
    const int n = static_cast<int>(hn::Lanes(d8));
    // n pixels per pass: 3n bytes read and 4n written, the fourth plane a constant 255.
    for (; count >= n; count -= n, d += 4 * n, s += 3 * n) {
        V8 b, g, r;
        hn::LoadInterleaved3(d8, s, b, g, r);
        hn::StoreInterleaved4(b, g, r, hn::Set(d8, 0xFF), d8, d);
    }
    CaptureRowScalar(d, s, count);
}

// The 5-6-5 value's low byte is blue's top five bits under green's next
// three; its high byte red's top five over green's top three.
void Pack565Row(uint8_t* HWY_RESTRICT d, const uint8_t* HWY_RESTRICT s, int count) {
    const D8 d8;
    const int n = static_cast<int>(hn::Lanes(d8));
    int i = 0;
    for (; i + n <= count; i += n, d += 2 * n, s += 3 * n) {
        V8 b, g, r;
        hn::LoadInterleaved3(d8, s, b, g, r);
        // Green's bits 2-4 (mask 0x1C) shifted up by 3 sit in bits 5-7, above blue's top five;
        // 0x1C << 3 is 0xE0, so the 8-bit lane loses nothing.
        const V8 low = hn::Or(hn::ShiftRight<3>(b), hn::ShiftLeft<3>(hn::And(g, hn::Set(d8, 0x1C))));
        // Red masked to its top five bits already sits in bits 3-7; green's top three shift down
        // into bits 0-2.
        const V8 high = hn::Or(hn::And(r, hn::Set(d8, 0xF8)), hn::ShiftRight<5>(g));
        // Writing low then high stores each value little-endian, as the scalar loop does.
        hn::StoreInterleaved2(low, high, d8, d);
    }
    Pack565RowScalar(d, s, count - i);
}

// Three rounds of interleaving: pairs of 16-bit values, then of 32, then of 64.
void Transpose16(const uint8_t* s, ptrdiff_t sourceStride, uint8_t* d, ptrdiff_t destStride) {
    const hn::FixedTag<uint16_t, 8> d16;
    const hn::Repartition<uint32_t, decltype(d16)> d32;
    const hn::Repartition<uint64_t, decltype(d16)> d64;
    using V = hn::Vec<decltype(d16)>;
    V r[8];
    // Eight rows of eight 16-bit values, each row 16 bytes loaded unaligned at its own stride, so
    // strides of either sign work.
    for (int i = 0; i < 8; ++i) r[i] = hn::LoadU(d16, reinterpret_cast<const uint16_t*>(s + i * sourceStride));
    hn::Vec<decltype(d32)> t[8];
    for (int i = 0; i < 4; ++i) {
        // After this round, t[2i] pairs rows 2i and 2i + 1 for columns 0-3, and t[2i + 1] pairs
        // them for columns 4-7.
        t[2 * i] = hn::BitCast(d32, hn::InterleaveLower(d16, r[2 * i], r[2 * i + 1]));
        t[2 * i + 1] = hn::BitCast(d32, hn::InterleaveUpper(d16, r[2 * i], r[2 * i + 1]));
    }
    hn::Vec<decltype(d64)> u[8];
    for (int i = 0; i < 2; ++i) {
        const int k = 4 * i;
        // u[k] and u[k + 1] hold columns 0-1 and 2-3 of rows k to k + 3; u[k + 2] and u[k + 3]
        // hold columns 4-5 and 6-7. So u[c] carries columns 2c and 2c + 1.
        u[k] = hn::BitCast(d64, hn::InterleaveLower(d32, t[k], t[k + 2]));
        u[k + 1] = hn::BitCast(d64, hn::InterleaveUpper(d32, t[k], t[k + 2]));
        u[k + 2] = hn::BitCast(d64, hn::InterleaveLower(d32, t[k + 1], t[k + 3]));
        u[k + 3] = hn::BitCast(d64, hn::InterleaveUpper(d32, t[k + 1], t[k + 3]));
    }
    for (int c = 0; c < 4; ++c) {
        // Joining the 64-bit halves for rows 0-3 (u[c]) and rows 4-7 (u[c + 4]) completes column
        // 2c, then column 2c + 1; these are stored as destination rows 2c and 2c + 1.
        hn::StoreU(hn::BitCast(d16, hn::InterleaveLower(d64, u[c], u[c + 4])), d16,
                   reinterpret_cast<uint16_t*>(d + 2 * c * destStride));
        hn::StoreU(hn::BitCast(d16, hn::InterleaveUpper(d64, u[c], u[c + 4])), d16,
                   reinterpret_cast<uint16_t*>(d + (2 * c + 1) * destStride));
    }
}
#endif

}  // namespace vn::pixk::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vn {
namespace pixk {
// Only in the final pass (HWY_ONCE): HWY_EXPORT builds, for dynamic dispatch, a table of each
// compiled target's version of the function.
HWY_EXPORT(AlphaRow);
HWY_EXPORT(AlphaToneRow);
HWY_EXPORT(OpaqueRow);
HWY_EXPORT(CaptureRow);
HWY_EXPORT(Pack565Row);
HWY_EXPORT(Transpose16);

void AlphaRowBest(uint8_t* d, const uint8_t* s, int count, int tone) {
    // HWY_DYNAMIC_DISPATCH picks the target from that table on its first call and reuses the
    // choice afterwards.
    HWY_DYNAMIC_DISPATCH(AlphaRow)(d, s, count, tone);
}
void AlphaToneRowBest(uint8_t* d, const uint8_t* s, int count, int tone) {
    HWY_DYNAMIC_DISPATCH(AlphaToneRow)(d, s, count, tone);
}
void OpaqueRowBest(uint8_t* d, const uint8_t* s, int count) { HWY_DYNAMIC_DISPATCH(OpaqueRow)(d, s, count); }
void CaptureRowBest(uint8_t* d, const uint8_t* s, int count) { HWY_DYNAMIC_DISPATCH(CaptureRow)(d, s, count); }
void Pack565RowBest(uint8_t* d, const uint8_t* s, int count) { HWY_DYNAMIC_DISPATCH(Pack565Row)(d, s, count); }
void Transpose16Best(const uint8_t* s, ptrdiff_t sourceStride, uint8_t* d, ptrdiff_t destStride) {
    HWY_DYNAMIC_DISPATCH(Transpose16)(s, sourceStride, d, destStride);
}

// One row per instruction set this file is compiled for.
struct TargetKernels {
    // The target's Highway bit, tested against hwy::SupportedTargets().
    int64_t target;
    AlphaRowFn alphaRow, alphaToneRow;
    OpaqueRowFn opaqueRow;
    CaptureRowFn captureRow;
    Pack565RowFn pack565Row;
    Transpose16Fn transpose16;
};
// Only targets in HWY_TARGETS are compiled, so only their rows exist; HWY_SCALAR has no row here.
constexpr TargetKernels kTargets[] = {
#if HWY_TARGETS & HWY_AVX3
    {HWY_AVX3, &N_AVX3::AlphaRow, &N_AVX3::AlphaToneRow, &N_AVX3::OpaqueRow, &N_AVX3::CaptureRow, &N_AVX3::Pack565Row,
     &N_AVX3::Transpose16},
#endif
#if HWY_TARGETS & HWY_AVX2
    {HWY_AVX2, &N_AVX2::AlphaRow, &N_AVX2::AlphaToneRow, &N_AVX2::OpaqueRow, &N_AVX2::CaptureRow, &N_AVX2::Pack565Row,
     &N_AVX2::Transpose16},
#endif
#if HWY_TARGETS & HWY_SSE4
    {HWY_SSE4, &N_SSE4::AlphaRow, &N_SSE4::AlphaToneRow, &N_SSE4::OpaqueRow, &N_SSE4::CaptureRow, &N_SSE4::Pack565Row,
     &N_SSE4::Transpose16},
#endif
#if HWY_TARGETS & HWY_SSSE3
    {HWY_SSSE3, &N_SSSE3::AlphaRow, &N_SSSE3::AlphaToneRow, &N_SSSE3::OpaqueRow, &N_SSSE3::CaptureRow,
     &N_SSSE3::Pack565Row, &N_SSSE3::Transpose16},
#endif
#if HWY_TARGETS & HWY_NEON
    {HWY_NEON, &N_NEON::AlphaRow, &N_NEON::AlphaToneRow, &N_NEON::OpaqueRow, &N_NEON::CaptureRow, &N_NEON::Pack565Row,
     &N_NEON::Transpose16},
#endif
#if HWY_TARGETS & HWY_EMU128
    {HWY_EMU128, &N_EMU128::AlphaRow, &N_EMU128::AlphaToneRow, &N_EMU128::OpaqueRow, &N_EMU128::CaptureRow,
     &N_EMU128::Pack565Row, &N_EMU128::Transpose16},
#endif
};

}  // namespace pixk

PixelKernels PixelScalarKernels() {
    // The plain functions themselves, with no dispatch.
    return {"scalar",
            &pixk::AlphaRowScalar,
            &pixk::AlphaToneRowScalar,
            &pixk::OpaqueRowScalar,
            &pixk::CaptureRowScalar,
            &pixk::Pack565RowScalar,
            &pixk::Transpose16Scalar};
}

PixelKernels PixelBestKernels() {
    return {"best",
            &pixk::AlphaRowBest,
            &pixk::AlphaToneRowBest,
            &pixk::OpaqueRowBest,
            &pixk::CaptureRowBest,
            &pixk::Pack565RowBest,
            &pixk::Transpose16Best};
}

std::vector<PixelKernels> PixelSimdKernelsAll() {
    std::vector<PixelKernels> all;
    const int64_t supported = hwy::SupportedTargets();
    // Rows come out in kTargets' order, skipping the targets this processor cannot run.
    for (const auto& k : pixk::kTargets) {
        if (supported & k.target)
            all.push_back({hwy::TargetName(k.target), k.alphaRow, k.alphaToneRow, k.opaqueRow, k.captureRow,
                           k.pack565Row, k.transpose16});
    }
    return all;
}

}  // namespace vn
#endif
