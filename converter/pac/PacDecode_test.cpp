/*
 * Checks the PAC decoders on hand-traced streams with known output or refusal. It also compares
 * the table Huffman decoder with the bit-by-bit walk on random inputs and random bytes, and
 * round-trips each encoder. Huffman streams are written by hand with Bits, and ChainTree builds
 * the deepest tree the tables accept. Every refusal must also fill the error string.
 */
#include "converter/pac/PacDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "converter/pac/PacEncode.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct LzssCase {
    const char* what;
    Bytes stream;
    uint32_t expandedSize;
    std::optional<Bytes> expected;  // nullopt: refused
};

TEST(PacLzssExpand, WorkedStreams) {
    // A flag byte of 0 makes all eight items matches. Each pair 0x00 0x0F is offset 0 with length
    // 15 + 3 = 18, giving 144 bytes, which is within 1 + 256.
    Bytes manyMatches(1, 0x00);  // one flag byte, eight 18-byte matches
    for (int i = 0; i < 8; ++i) manyMatches.insert(manyMatches.end(), {0x00, 0x0F});
    // Doubled to sixteen matches, or 288 bytes, which is more than the 257 allowed for a size of
    // 1.
    Bytes tooManyMatches = manyMatches;
    tooManyMatches.insert(tooManyMatches.end(), manyMatches.begin(), manyMatches.end());
    // In the second case, flag bit 1 makes 'A' a literal at 0xFEE. The pair 0xEE 0xF0 then reads
    // offset 0xFEE with length 0 + 3, so it copies 'A' three more times.
    const LzssCase cases[] = {
        {"match from the initial zeros", {0x00, 0x00, 0x02}, 5, Bytes(5, 0)},
        {"literal then a match reading its own output", {0x01 | 0x00, 'A', 0xEE, 0xF0}, 4, Text("AAAA")},
        {"literals", {0x07, 'a', 'b', 'c'}, 3, Text("abc")},
        {"last match runs past the expanded size", {0x01, 'x', 0xEE, 0xFF}, 3, Text("xxx")},
        {"144 bytes from the spare room", manyMatches, 1, Bytes(1, 0)},
        {"writes past the spare bytes", tooManyMatches, 1, std::nullopt},
        {"ends before the expanded size", {0x01, 'x'}, 10, std::nullopt},
        {"ends inside a match", {0x00, 0x00}, 3, std::nullopt},
        {"size the stream cannot describe", {0x00, 0x00, 0x0F}, 1u << 20, std::nullopt},
        {"empty stream, empty entry", {}, 0, Bytes{}},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto out = PacLzssExpand(c.stream, c.expandedSize, &error);
        EXPECT_EQ(out, c.expected) << c.what;
        if (!c.expected) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}

// Bits most significant first, for hand-made Huffman streams.
class Bits {
public:
    // Appends the low n bits of value, most significant first, and starts a new zero byte every
    // eighth bit.
    Bits& Put(unsigned value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (count_ % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1u) bytes.back() |= static_cast<uint8_t>(0x80u >> (count_ % 8));
            ++count_;
        }
        return *this;
    }
    Bytes bytes;

private:
    size_t count_ = 0;
};

TEST(PacHuffmanExpand, SingleLeafNeedsNoCodeBits) {
    // One 0 bit for a leaf plus eight bits for 'A' makes 9 bits, padded to two bytes.
    const Bytes stream = Bits().Put(0, 1).Put('A', 8).bytes;
    ASSERT_EQ(stream.size(), 2u);
    // 1000 codes exceed the 16 bits held, yet the stream passes because a lone leaf returns before
    // the size check.
    EXPECT_EQ(PacHuffmanExpand(stream, 1000), Bytes(1000, 'A'));
}

// 255 inner nodes, each the child 0 of the one before: the most the tables hold.
Bits ChainTree(int innerNodes) {
    Bits bits;
    bits.Put(0xFFFFFFFFu, 0);
    for (int i = 0; i < innerNodes; ++i) bits.Put(1, 1);
    // Values run from 0 to n; for n = 256 the last leaf keeps only its low 8 bits.
    for (int leaf = 0; leaf <= innerNodes; ++leaf) bits.Put(0, 1).Put(leaf, 8);
    return bits;
}

TEST(PacHuffmanExpand, TreeAtTheInnerNodeLimit) {
    // Leaves in pre-order: 0 and 1 hang from the deepest node, then the
    // child 1 of each node upwards; the root's child 1 is the last, 255.
    Bits bits = ChainTree(255);
    bits.Put(0b1, 1).Put(0b1, 1).Put(0b01, 2);  // root's child 1, twice; then leaf 254
    EXPECT_EQ(PacHuffmanExpand(bits.bytes, 3), (Bytes{255, 255, 254}));
}

TEST(PacHuffmanExpand, RefusedStreams) {
    // The 256th inner node goes past the tables' limit and is refused before any leaf is read.
    Bits beyond = ChainTree(256);
    beyond.Put(0xFF, 8);
    Bytes truncated = PacHuffmanCompress(Text("abcabcabcabcabcabc"));
    truncated.pop_back();
    // {0xFF} is eight inner-node bits and then nothing. {0x40} is a leaf with only seven value
    // bits left. The last stream has 19 tree bits in three bytes, fewer than a size of 100 needs.
    const struct {
        const char* what;
        Bytes stream;
        uint32_t size;
    } cases[] = {
        {"256 inner nodes", beyond.bytes, 4},
        {"tree cut short", {0xFF}, 1},
        {"leaf value cut short", {0x40}, 1},
        {"codes end early", truncated, 18},
        {"size beyond eight codes a byte", Bits().Put(1, 1).Put(0, 1).Put('a', 8).Put(0, 1).Put('b', 8).bytes, 100},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(PacHuffmanExpand(c.stream, c.size, &error), std::nullopt) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The tables against the walk: the same bytes, or a refusal from both.
void ExpectSameAsWalk(const Bytes& stream, uint32_t size, const std::string& what) {
    // Both the result and the error text must match, so each refusal is the same refusal.
    std::string tableError, walkError;
    const auto tables = PacHuffmanExpand(stream, size, &tableError);
    const auto walk = PacHuffmanWalk(stream, size, &walkError);
    ASSERT_EQ(tables, walk) << what;
    EXPECT_EQ(tableError, walkError) << what;
}

TEST(PacHuffmanExpand, TablesAgreeWithTheWalkOnRandomInputs) {
    std::mt19937 rng(7);
    // Symbol spreads from a handful of values to all 256 with codes far
    // longer than one table look-up.
    const auto skewed = [&](double p) {
        std::geometric_distribution<int> d(p);
        // Geometric draws are capped at 255; the smaller p is, the wider the values spread and the
        // longer the rare codes.
        return [&rng, d]() mutable { return static_cast<uint8_t>(std::min(d(rng), 255)); };
    };
    const std::vector<std::pair<const char*, std::function<uint8_t()>>> sources = {
        {"uniform", [&] { return static_cast<uint8_t>(rng()); }},
        {"four values", [&] { return static_cast<uint8_t>(rng() % 4 * 60); }},
        {"geometric 0.5", skewed(0.5)},
        {"geometric 0.05", skewed(0.05)},
        {"geometric 0.9", skewed(0.9)},
    };
    for (const auto& [name, next] : sources) {
        for (int round = 0; round < 20; ++round) {
            Bytes in(rng() % 5000 + 1);
            for (auto& b : in) b = next();
            const Bytes stream = PacHuffmanCompress(in);
            const auto n = static_cast<uint32_t>(in.size());
            const std::string what = std::string(name) + " " + std::to_string(round);
            ASSERT_EQ(PacHuffmanExpand(stream, n), in) << what;
            ExpectSameAsWalk(stream, n, what);
            // Cut short, with a lying size, with a flipped bit.
            ExpectSameAsWalk(Bytes(stream.begin(), stream.begin() + rng() % stream.size()), n, what + " cut");
            // A size 1 to 64 too large makes both decoders read into the padding bits or past the
            // end.
            ExpectSameAsWalk(stream, n + rng() % 64 + 1, what + " longer");
            Bytes flipped = stream;
            flipped[rng() % flipped.size()] ^= static_cast<uint8_t>(1u << rng() % 8);
            ExpectSameAsWalk(flipped, n, what + " flipped");
        }
    }
}

TEST(PacHuffmanExpand, TablesAgreeWithTheWalkOnRandomStreams) {
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        Bytes stream(rng() % 600);
        for (auto& b : stream) b = static_cast<uint8_t>(rng());
        // Mostly inner nodes first, so that many streams hold a whole tree.
        if (!stream.empty()) stream[0] |= 0x80;
        // Sizes run from 0 to one past the stream's bit count, which covers both sides of the size
        // check.
        ExpectSameAsWalk(stream, rng() % (stream.size() * 8 + 2), std::to_string(round));
    }
}

TEST(PacHuffmanExpand, LongCodesAcrossSeveralTables) {
    // Codes of 1 to 255 bits: every table level, and leaves at each depth.
    Bits bits = ChainTree(255);
    std::mt19937 rng(3);
    Bytes expected;
    for (int i = 0; i < 3000; ++i) {
        // Leaf 255 - z is z zeros and a one; leaf 0 is 255 zeros.
        const int zeros = static_cast<int>(rng() % 256);
        for (int k = 0; k < zeros; ++k) bits.Put(0, 1);
        // z = 255 is leaf 0, whose code has no closing one.
        if (zeros < 255) bits.Put(1, 1);
        expected.push_back(static_cast<uint8_t>(255 - zeros));
    }
    // Codes of up to 255 bits run past the 10-bit root table through many 6-bit node tables.
    ExpectSameAsWalk(bits.bytes, 3000, "chain");
    EXPECT_EQ(PacHuffmanExpand(bits.bytes, 3000), expected);
}

TEST(PacEncoders, RoundTrip) {
    Bytes all(256 * 3);
    // Because 7 is odd, i * 7 takes all 256 byte values, each three times.
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
    Bytes noisy(20000);
    uint32_t x = 1;
    // The top five bits of a linear congruential sequence give values 0 to 31.
    for (auto& b : noisy) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 27);
    const Bytes inputs[] = {{}, Text("a"), Bytes(5000, 0), Text("abracadabra abracadabra"), all, noisy};
    for (const Bytes& in : inputs) {
        const uint32_t n = static_cast<uint32_t>(in.size());
        EXPECT_EQ(PacLzssExpand(PacLzssCompress(in), n), in) << n;
        EXPECT_EQ(PacHuffmanExpand(PacHuffmanCompress(in), n), in) << n;
    }
    // The window starts as zeros, so matching begins at once: about 278 two-byte matches plus one
    // flag byte per eight fit under 625 bytes.
    EXPECT_LT(PacLzssCompress(Bytes(5000, 0)).size(), 5000u / 8);  // 18-byte matches
}

}  // namespace
}  // namespace vn
