/*
 * ReferenceBits reads each 32-bit word through GetU32 and hands out its bits lowest first.
 * ReferenceCoefficients steps through the stream in layout order: the header, the 16 DC counts,
 * the run-coded AC counts padded to four bytes, then the required quantisation tables. After those
 * it reads every block's DC difference, and only then each block's AC symbols. Any overrun, zero
 * size, missing table or unbuildable tree gives nullopt.
 */
#pragma once
// A JBP stream's coefficients read straight from the rules, without look-up
// tables: each code walked down its tree one bit at a time, each value read
// bit by bit. The decoder's table-driven reading must give the same.

#include <cstring>
#include <optional>
#include <span>

#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpLayout.h"
#include "formats/jbp/JbpTree.h"

namespace vn::test {

class ReferenceBits {
public:
    explicit ReferenceBits(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // The next bit, or -1 past the end.
    int Bit() {
        if (at_ >= bytes_.size() * 8) return -1;
        // Byte offset of the word that holds bit at_; for example, bit 37 is bit 5 of the word at
        // byte 4.
        const size_t word = at_ / 32 * 4;
        const uint32_t w = GetU32(&bytes_[word]);
        return static_cast<int>(w >> (at_++ % 32) & 1);
    }
    // A leaf of the tree, or -1 past the end.
    int Symbol(const JbpTree& tree) {
        // Bit 0 or 1 picks Child(node, bit) until a leaf is reached, and the leaf's number is the
        // symbol.
        int node = tree.Root();
        while (!tree.IsLeaf(node)) {
            const int bit = Bit();
            if (bit < 0) return -1;
            node = tree.Child(node, bit);
        }
        return node;
    }
    // A value of category c, or nullopt past the end.
    std::optional<int> Value(int c) {
        // The c bits form b, most significant first; category 0 reads no bits at all.
        int b = 0;
        for (int i = 0; i < c; ++i) {
            const int bit = Bit();
            if (bit < 0) return std::nullopt;
            b = b * 2 + bit;
        }
        if (c == 0) return 0;
        // If the top bit is set the value is b itself, else b - 2^c + 1. For c = 3, bits 101 give
        // 5 and bits 010 give 2 - 8 + 1 = -5.
        return b >= (1 << (c - 1)) ? b : b - (1 << c) + 1;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

inline std::optional<JbpCoefficients> ReferenceCoefficients(std::span<const uint8_t> s) {
    const auto h = JbpDecoder::ReadHeader(s);
    if (!h || h->width == 0 || h->height == 0) return std::nullopt;
    size_t at = h->tableOffset;
    if (at + 64 > s.size()) return std::nullopt;
    std::vector<uint32_t> dcCounts(16), acCounts(256);
    for (int i = 0; i < 16; ++i) dcCounts[i] = GetU32(&s[at + i * 4]);
    at += 64;
    std::vector<uint8_t> raw;
    const size_t coded = at;
    // A non-zero byte stands for itself, and a zero byte followed by n stands for n + 1 zero
    // bytes. The loop stops once the 1024 bytes of 256 counts are reached.
    while (raw.size() < 1024) {
        if (at >= s.size()) return std::nullopt;
        const uint8_t b = s[at++];
        if (b != 0) {
            raw.push_back(b);
        } else {
            if (at >= s.size()) return std::nullopt;
            raw.insert(raw.end(), s[at++] + 1u, 0);
        }
    }
    // A zero run can carry past 1024 bytes, and such a stream is refused.
    if (raw.size() != 1024) return std::nullopt;
    for (int i = 0; i < 256; ++i) acCounts[i] = GetU32(&raw[i * 4]);
    // Rounds the coded counts up to whole four-byte words from where they began; for example, 10
    // coded bytes take 12.
    at = coded + (at - coded + 3) / 4 * 4;
    JbpCoefficients out;
    out.width = h->width;
    out.height = h->height;
    out.quality = static_cast<int>(h->quality);
    // The tables must be in this stream: unlike a decoder that has read an earlier stream, this
    // reading has no tables to keep.
    if (!(h->flags & kJbpFlagQuantTables) || at + 128 > s.size()) return std::nullopt;
    std::memcpy(out.quant[0].data(), &s[at], 64);
    std::memcpy(out.quant[1].data(), &s[at + 64], 64);
    at += 128;
    if (at + h->dcLength + h->acLength > s.size()) return std::nullopt;
    ReferenceBits dcBits(s.subspan(at, h->dcLength)), acBits(s.subspan(at + h->dcLength, h->acLength));
    JbpTree dcTree, acTree;
    if (!dcTree.Build(dcCounts) || !acTree.Build(acCounts)) return std::nullopt;
    const int64_t blocks = JbpBlockCount(h->width, h->height);
    out.blocks.assign(static_cast<size_t>(blocks) * 64, 0);
    // Each DC value is a difference from the previous block's DC, carried across all blocks in
    // order and wrapping as int16_t.
    int16_t previous = 0;
    for (int64_t b = 0; b < blocks; ++b) {
        const int c = dcBits.Symbol(dcTree);
        const auto v = c < 0 ? std::nullopt : dcBits.Value(c);
        if (!v) return std::nullopt;
        previous = static_cast<int16_t>(previous + *v);
        out.blocks[b * 64] = previous;
    }
    for (int64_t b = 0; b < blocks; ++b) {
        // Symbol 0 ends the block. 0xF0..0xFF skip (low nibble) + 15 positions without a value.
        // Any other symbol skips its high nibble of zeros and then places a value of its
        // low-nibble category.
        for (int pos = 1; pos < 64;) {
            const int symbol = acBits.Symbol(acTree);
            if (symbol < 0) return std::nullopt;
            if (symbol == 0) break;
            if (symbol >= 0xF0) {
                pos += (symbol & 15) + 15;
                // A skip may land exactly on 64, which ends the block with no end-of-block symbol;
                // anything beyond that is refused.
                if (pos > 64) return std::nullopt;
                continue;
            }
            pos += symbol >> 4;
            if (pos > 63) return std::nullopt;
            const auto v = acBits.Value(symbol & 15);
            if (!v) return std::nullopt;
            out.blocks[b * 64 + kJbpZigZag[pos++]] = static_cast<int16_t>(*v);
        }
    }
    return out;
}

}  // namespace vn::test
