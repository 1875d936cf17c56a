#include "formats/rbp/RbpKernels.h"

#include <gtest/gtest.h>

#include <random>

namespace vn {
namespace {

// Pixel counts around every vector width (16 to 64 lanes) and a screen row.
constexpr size_t kCounts[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 640, 1000};

std::vector<RbpKernels> FastKernels() {
    std::vector<RbpKernels> all = RbpSimdKernelsAll();
    all.push_back(RbpBestKernels());
    return all;
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    // Alpha 0 and 255 are their own cases: set some bytes to each.
    for (size_t i = 0; i < n; i += 5) v[i] = i % 2 ? 0 : 255;
    return v;
}

TEST(RbpKernels, EveryKernelGivesTheScalarPixels) {
    const RbpKernels scalar = RbpScalarKernels();
    std::mt19937 rng(41);
    for (const RbpKernels& k : FastKernels()) {
        for (size_t count : kCounts) {
            // Four bytes of slack show a store past the pixels.
            const std::vector<uint8_t> in = RandomBytes(rng, count * 3 + 1);
            for (bool wide : {false, true}) {
                std::vector<uint8_t> expected(count * 4 + 4, 0x5A), got = expected;
                const bool opaque = scalar.expandAlpha(in.data() + 1, count, wide, expected.data());
                EXPECT_EQ(k.expandAlpha(in.data() + 1, count, wide, got.data()), opaque) << k.name << " " << count;
                ASSERT_EQ(got, expected) << k.name << " alpha, wide " << wide << ", " << count << " pixels";
            }
            // All opaque but one pixel, placed in the vectors and in the rest.
            for (size_t clear : {size_t{0}, count / 2, count - 1}) {
                if (count == 0) break;
                std::vector<uint8_t> opaque(count * 3, 0xFF), out(count * 4);
                EXPECT_TRUE(k.expandAlpha(opaque.data(), count, false, out.data())) << k.name << " " << count;
                opaque[clear * 3 + 2] = 0xFB;  // widens to 0xFB
                EXPECT_FALSE(k.expandAlpha(opaque.data(), count, false, out.data())) << k.name << " " << clear;
            }
            std::vector<uint8_t> expected(count * 4 + 4, 0x5A), got = expected;
            scalar.expand(in.data() + 1, count, expected.data());
            k.expand(in.data() + 1, count, got.data());
            ASSERT_EQ(got, expected) << k.name << " opaque, " << count << " pixels";
        }
    }
}

TEST(RbpKernels, ScalarKernelsExpandAndWiden) {
    // 0xF81F: red and blue full, green empty; alpha 0, 1, 0x80 and 0xFF.
    const uint8_t in[] = {0x1F, 0xF8, 0x00, 0xE0, 0x07, 0x01, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF};
    struct Case {
        bool wide;
        uint8_t alphas[4];
    } const cases[] = {{false, {0, 3, 0x83, 0xFF}}, {true, {0, 7, 3, 0xFF}}};
    for (const Case& c : cases) {
        uint8_t out[16];
        RbpScalarKernels().expandAlpha(in, 4, c.wide, out);
        const uint8_t expected[16] = {0xF8, 0,    0xF8, c.alphas[0], 0, 0xFC, 0, c.alphas[1],
                                      0xF8, 0xFC, 0xF8, c.alphas[2], 0, 0,    0, c.alphas[3]};
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), std::vector<uint8_t>(expected, expected + 16)) << c.wide;
    }
    uint8_t out[4];
    RbpScalarKernels().expand(in + 3, 1, out);  // 0x07E0, green full
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0xFC, 0, 0xFF}));
}

}  // namespace
}  // namespace vn
