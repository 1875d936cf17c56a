#include "formats/jbp/JbpKernels.h"

#include <gtest/gtest.h>

#include <random>

#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpEncoder.h"
#include "formats/jbp/JbpWriter.h"
#include "formats/picture/SamplePicture.h"

namespace vn {
namespace {

constexpr size_t kStride = 24;  // wider than a macroblock: nothing may land beside it

struct Macroblock {
    alignas(64) int32_t blocks[6][64];
    unsigned acBlocks;
};

// Dequantised blocks as a stream could give them: sparse and small as real
// pictures, dense, near the bound where the SIMD lanes still hold, and far
// beyond it (the clamp's whole 16-bit range) where the kernels fall back.
Macroblock RandomMacroblock(std::mt19937& rng, int kind) {
    static constexpr int kLimit[] = {300, 2200, 6400, 32767};
    const int limit = kLimit[kind % 4];
    std::uniform_int_distribution<int> value(-limit, limit);
    Macroblock m{};
    m.acBlocks = rng() % 64;
    for (int b = 0; b < 6; ++b) {
        m.blocks[b][0] = value(rng);
        if (!(m.acBlocks >> b & 1)) continue;
        const unsigned keep = kind % 4 == 1 ? 1 : 2 + rng() % 12;  // one in keep is set
        for (int i = 1; i < 64; ++i) {
            if (rng() % keep == 0) m.blocks[b][i] = value(rng);
        }
    }
    return m;
}

std::vector<uint16_t> Pixels(const JbpKernels& k, Macroblock m) {
    std::vector<uint16_t> out(16 * kStride, 0xABCD);
    k.reconstruct(m.blocks, m.acBlocks, out.data(), kStride);
    return out;
}

TEST(JbpKernels, EverySimdKernelGivesTheScalarPixels) {
    const auto kernels = JbpSimdKernelsAll();
    if (kernels.empty()) GTEST_SKIP() << "no SIMD kernel on this processor";
    std::mt19937 rng(31);
    for (int n = 0; n < 4000; ++n) {
        const Macroblock m = RandomMacroblock(rng, n);
        const auto expected = Pixels(JbpScalarKernels(), m);
        for (const JbpKernels& k : kernels) ASSERT_EQ(Pixels(k, m), expected) << k.name << " macroblock " << n;
    }
}

// Whole pictures through the decoder: a photo-like picture at two
// qualities and random coefficients with large values.
TEST(JbpKernels, DecodedPicturesAreTheSameWithEveryKernel) {
    std::vector<std::vector<uint8_t>> streams;
    for (int quality : {100, 80}) streams.push_back(*JbpEncode(MakeSamplePicture(200, 136, 24, 9), quality));
    JbpCoefficients c;
    c.width = 72;
    c.height = 40;
    for (auto& t : c.quant) t.fill(200);
    std::mt19937 rng(4);
    c.blocks.assign(JbpBlockCount(c.width, c.height) * 64, 0);
    for (auto& v : c.blocks) v = rng() % 4 == 0 ? static_cast<int16_t>(static_cast<int>(rng() % 2001) - 1000) : 0;
    streams.push_back(*WriteJbpStream(c));

    for (const auto& stream : streams) {
        JbpDecoder scalar(JbpScalarKernels());
        const auto expected = scalar.JbpDecode(stream);
        ASSERT_TRUE(expected) << scalar.LastError();
        for (const JbpKernels& k : JbpSimdKernelsAll()) {
            JbpDecoder decoder(k);
            EXPECT_EQ(decoder.JbpDecode(stream), expected) << k.name;
        }
    }
}

}  // namespace
}  // namespace vn
