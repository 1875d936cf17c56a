/*
 * Holds plain LZSS routines for comparison. ReferenceExpand copies every output byte into its own
 * 2048-byte ring and reads matches at absolute ring positions. ReferenceCompressor keeps a binary
 * tree of 17-byte strings for each first byte. As each byte enters the window it deletes the
 * oldest string and inserts the newest, then emits groups of one flag byte and up to eight items.
 */
#pragma once
// The LZSS expander and compressor as first written, straight from the
// rules: a separate 2048-byte window filled byte by byte, and the classic
// binary-tree match finder. The fast ones must give exactly what these give.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/mlz/LzssExpander.h"

namespace vn::test {

// Returns Ok only when the input ends exactly as dest fills, Overrun when an item would write past
// dest, and ShortData otherwise.
inline LzssResult ReferenceExpand(std::span<uint8_t> dest, std::span<const uint8_t> source) {
    constexpr unsigned N = 2048;
    std::array<uint8_t, N> window{};

    // Output starts at 2031, so an early match may read the ring's initial zeros.
    unsigned r = N - 17;
    unsigned flags = 0;
    size_t in = 0;
    size_t out = 0;
    const size_t inEnd = source.size();
    const size_t outEnd = dest.size();
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in == inEnd) break;
            // The 0xFF00 bits act as a counter. After eight shifts bit 8 is clear and a new flag
            // byte is read. For example, 0x05 makes items 0 and 2 literals and the rest matches.
            flags = source[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in == inEnd) break;
            if (out == outEnd) return LzssResult::Overrun;
            const uint8_t c = source[in++];
            dest[out++] = c;
            window[r] = c;
            r = (r + 1) & (N - 1);
        } else {
            // A lone byte at the end ends the stream; the result then depends only on how much was
            // written.
            if (inEnd - in < 2) break;
            const unsigned b0 = source[in++];
            const unsigned b1 = source[in++];
            // For example, b0 0x34 and b1 0x5A give p = 0x534 (1332) and n = 10 + 2 = 12.
            const unsigned p = b0 | ((b1 & 0xF0) << 4);
            const unsigned n = (b1 & 0x0F) + 2;
            if (outEnd - out < n) return LzssResult::Overrun;
            // Byte by byte: a match may overlap the bytes it produces.
            for (unsigned k = 0; k < n; ++k) {
                // When p + k reaches r, this reads bytes of the same match; p = r - 1 repeats the
                // last byte n times.
                const uint8_t c = window[(p + k) & (N - 1)];
                dest[out++] = c;
                window[r] = c;
                r = (r + 1) & (N - 1);
            }
        }
    }
    return out == outEnd ? LzssResult::Ok : LzssResult::ShortData;
}

// Nodes are window positions 0 to 2047, and Nil is 2048. Positions 2049 to 2304 hold each first
// byte's root as their right child. left_ and parent_ reach index Nil, so writes to a missing
// child's parent land there harmlessly.
class ReferenceCompressor {
private:
    // Only the holders' roots and the parents mark tree membership, so the other entries need no
    // reset.
    void ResetTree() {
        for (int i = N + 1; i <= N + 256; ++i) right_[i] = Nil;
        for (int i = 0; i < N; ++i) parent_[i] = Nil;
    }

    void InsertNode(int r) {
        const uint8_t* key = &window_[r];
        // The first step goes right from the holder, to the root.
        int cmp = 1;
        int p = N + 1 + key[0];
        right_[r] = left_[r] = Nil;
        matchLength_ = 0;
        for (;;) {
            if (cmp >= 0) {
                if (right_[p] == Nil) {
                    right_[p] = r;
                    parent_[r] = p;
                    return;
                }
                p = right_[p];
            } else {
                if (left_[p] == Nil) {
                    left_[p] = r;
                    parent_[r] = p;
                    return;
                }
                p = left_[p];
            }
            // Byte 0 already chose the tree. The 16-byte mirror past the window's end lets p + i
            // run to p + 16 without wrapping.
            int i = 1;
            for (; i < F; ++i) {
                cmp = key[i] - window_[p + i];
                if (cmp != 0) break;
            }
            // Only a strictly longer match wins, so the first met among equals stays.
            if (i > matchLength_) {
                matchPosition_ = p;
                matchLength_ = i;
                if (i >= F) break;
            }
        }
        // Full-length match: r takes p's place in the tree.
        parent_[r] = parent_[p];
        left_[r] = left_[p];
        right_[r] = right_[p];
        parent_[left_[p]] = r;
        parent_[right_[p]] = r;
        if (right_[parent_[p]] == p) {
            right_[parent_[p]] = r;
        } else {
            left_[parent_[p]] = r;
        }
        parent_[p] = Nil;
    }

    void DeleteNode(int p) {
        if (parent_[p] == Nil) return;
        int q;
        if (right_[p] == Nil) {
            q = left_[p];
        } else if (left_[p] == Nil) {
            q = right_[p];
        } else {
            q = left_[p];
            if (right_[q] != Nil) {
                do {
                    q = right_[q];
                } while (right_[q] != Nil);
                right_[parent_[q]] = left_[q];
                parent_[left_[q]] = parent_[q];
                left_[q] = left_[p];
                parent_[left_[p]] = q;
            }
            right_[q] = right_[p];
            parent_[right_[p]] = q;
        }
        parent_[q] = parent_[p];
        if (right_[parent_[p]] == p) {
            right_[parent_[p]] = q;
        } else {
            left_[parent_[p]] = q;
        }
        parent_[p] = Nil;
    }

public:
    std::optional<std::vector<uint8_t>> Compress(std::span<const uint8_t> source) {
        if (source.empty()) return std::nullopt;
        window_.fill(0);
        ResetTree();

        size_t next = 0;  // next source byte to enter the window
        int s = 0;
        // s stays 17 ahead of r modulo 2048, at the oldest string, whose byte is overwritten next.
        int r = N - F;
        int lookAhead = 0;
        while (lookAhead < F && next < source.size()) window_[r + lookAhead++] = source[next++];
        // The 17 strings before r each run into the first input bytes, so a match may start in the
        // zeros.
        for (int i = 1; i <= F; ++i) InsertNode(r - i);
        InsertNode(r);

        std::vector<uint8_t> out;
        out.reserve(source.size() + source.size() / 8 + 2);
        uint8_t group[1 + 8 * 2];
        int groupLength = 1;
        uint8_t mask = 1;
        group[0] = 0;
        do {
            // Near the end fewer than 17 bytes remain, so a match is cut to what is left.
            if (matchLength_ > lookAhead) matchLength_ = lookAhead;
            if (matchLength_ < 2) {
                matchLength_ = 1;
                group[0] |= mask;
                group[groupLength++] = window_[r];
            } else {
                group[groupLength++] = static_cast<uint8_t>(matchPosition_ & 0xFF);
                // The position's top four bits share a byte with length - 2; position 1332 with
                // length 12 gives 0x34, 0x5A.
                group[groupLength++] = static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - 2));
            }
            mask = static_cast<uint8_t>(mask << 1);
            // After eight items the mask shifts out to 0 and the group is flushed.
            if (mask == 0) {
                out.insert(out.end(), group, group + groupLength);
                group[0] = 0;
                groupLength = 1;
                mask = 1;
            }
            const int consumed = matchLength_;
            int i = 0;
            for (; i < consumed && next < source.size(); ++i) {
                DeleteNode(s);
                const uint8_t c = source[next++];
                window_[s] = c;
                // The mirror keeps the compares' reads past position 2047 equal to the ring's
                // start.
                if (s < F - 1) window_[s + N] = c;
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                InsertNode(r);
            }
            // With the input used up, the window drains, and no string is inserted once nothing is
            // left to look ahead.
            for (; i < consumed; ++i) {
                DeleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--lookAhead != 0) InsertNode(r);
            }
        } while (lookAhead > 0);
        // A partial group's missing items have clear flag bits, but the input ends before they are
        // read.
        if (groupLength > 1) out.insert(out.end(), group, group + groupLength);
        return out;
    }

private:
    static constexpr int N = 2048;
    static constexpr int F = 17;
    static constexpr int Nil = N;

    std::array<uint8_t, N + F - 1> window_{};
    std::array<int, N + 1> left_{};
    std::array<int, N + 257> right_{};
    std::array<int, N + 1> parent_{};
    int matchPosition_ = 0;
    int matchLength_ = 0;
};

}  // namespace vn::test
