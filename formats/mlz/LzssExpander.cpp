#include "formats/mlz/LzssExpander.h"

#include <bit>
#include <cstring>

namespace vn {
namespace {

constexpr unsigned kWindow = 2048;
constexpr unsigned kFirstPosition = kWindow - 17;  // where the first byte produced goes
constexpr unsigned kMaxMatch = 17;

// A group whose flag byte and eight items lie in the input, with room for
// the eight-byte literal copies to read past the last item.
constexpr ptrdiff_t kFastInput = 1 + 8 * 2 + 8;
// Eight matches of 17 and the widest over-copy past the last one.
constexpr ptrdiff_t kFastOutput = 8 * kMaxMatch + 16;

// Distance back from the byte about to be written at output index `produced`
// to the byte at window position p: 1 to 2048 (p equal to the write position
// is the byte written 2048 steps ago).
inline unsigned Distance(unsigned p, size_t produced) {
    const unsigned r = (kFirstPosition + static_cast<unsigned>(produced)) & (kWindow - 1);
    return ((r - p - 1) & (kWindow - 1)) + 1;
}

// For a distance below 8 the first eight bytes repeat the pattern; the rest
// copies from this far back, the smallest multiple of the distance of at
// least 8, so that eight bytes move at once.
constexpr uint8_t kPatternStride[8] = {0, 8, 8, 9, 8, 10, 12, 14};

// The eight bytes of a pattern of period d (1-7) starting at phase r (0 to
// d - 1), from its first eight bytes p (little-endian): the bytes past p's
// end are p's bytes one period back.
inline uint64_t Phase(uint64_t p, unsigned d, unsigned r) {
    if (r == 0) return p;
    return (p >> (8 * r)) | ((p >> (8 * (8 - d))) << (64 - 8 * r));
}

// Writes 24 bytes of the pattern of period d (1-7) whose bytes lie at from:
// built in a register from byte reads, so that no read waits for the
// stores just made.
inline void CopyPattern(uint8_t* out, const uint8_t* from, unsigned d) {
    uint64_t p = 0;
    for (unsigned k = 0; k < d; ++k) p |= uint64_t{from[k]} << (8 * k);
    for (unsigned length = d; length < 8; length *= 2) p |= p << (8 * length);
    // 8 % d and 16 % d without a division.
    static constexpr uint8_t kPhase8[8] = {0, 0, 0, 2, 0, 3, 2, 1};
    static constexpr uint8_t kPhase16[8] = {0, 0, 0, 1, 0, 1, 4, 2};
    const uint64_t second = Phase(p, d, kPhase8[d]), third = Phase(p, d, kPhase16[d]);
    std::memcpy(out, &p, 8);
    std::memcpy(out + 8, &second, 8);
    std::memcpy(out + 16, &third, 8);
}

// Copies n (2 to 17) bytes from d back; may write up to 24 bytes. Bytes a
// match takes from before the output's start are the window's zeros.
inline void CopyMatch(uint8_t* out, unsigned d, unsigned n, size_t produced) {
    if (d > produced) {
        for (unsigned k = 0; k < n; ++k) out[k] = k + produced < d ? 0 : out[static_cast<ptrdiff_t>(k) - d];
        return;
    }
    const uint8_t* from = out - d;
    if (d >= 16) {
        std::memcpy(out, from, 16);
        out[16] = from[16];  // already written when d is 16
    } else if (d >= 8) {
        // Each eight bytes read lie wholly before the eight being written.
        std::memcpy(out, from, 8);
        std::memcpy(out + 8, from + 8, 8);
        out[16] = from[16];
    } else if constexpr (std::endian::native == std::endian::little) {
        CopyPattern(out, from, d);
    } else {
        for (unsigned k = 0; k < 8; ++k) out[k] = from[k];
        const unsigned stride = kPatternStride[d];
        std::memcpy(out + 8, out + 8 - stride, 8);
        std::memcpy(out + 16, out + 16 - stride, 8);
    }
}

}  // namespace

LzssResult LzssExpander::Expand(std::span<uint8_t> dest, std::span<const uint8_t> source) {
    uint8_t* const start = dest.data();
    uint8_t* out = start;
    uint8_t* const outEnd = start + dest.size();
    const uint8_t* in = source.data();
    const uint8_t* const inEnd = in + source.size();

    // Whole groups without a bound check per item: literals in runs of the
    // flag byte's trailing ones, matches as block copies.
    while (inEnd - in >= kFastInput && outEnd - out >= kFastOutput) {
        unsigned flags = *in++;
        int items = 8;
        for (;;) {
            const int run = std::countr_one(flags);  // never past the group's items
            std::memcpy(out, in, 8);
            out += run;
            in += run;
            items -= run;
            if (items == 0) break;
            const unsigned p = in[0] | ((in[1] & 0xF0u) << 4);
            const unsigned n = (in[1] & 0x0Fu) + 2;
            in += 2;
            CopyMatch(out, Distance(p, out - start), n, out - start);
            out += n;
            flags >>= run + 1;
            if (--items == 0) break;
        }
    }

    // The rest item by item, as the stream says, every read and write checked.
    unsigned flags = 0;
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in == inEnd) break;
            flags = *in++ | 0xFF00u;
        }
        if (flags & 1) {
            if (in == inEnd) break;
            if (out == outEnd) return LzssResult::Overrun;
            *out++ = *in++;
        } else {
            if (inEnd - in < 2) break;
            const unsigned p = in[0] | ((in[1] & 0xF0u) << 4);
            const unsigned n = (in[1] & 0x0Fu) + 2;
            in += 2;
            if (static_cast<size_t>(outEnd - out) < n) return LzssResult::Overrun;
            const size_t produced = out - start;
            const unsigned d = Distance(p, produced);
            for (unsigned k = 0; k < n; ++k) {
                out[k] = k + produced < d ? 0 : out[static_cast<ptrdiff_t>(k) - d];
            }
            out += n;
        }
    }
    return out == outEnd ? LzssResult::Ok : LzssResult::ShortData;
}

}  // namespace vn
