/*
 * Checks every SIMD build the processor runs, and the dispatched best build, against the plain
 * kernels byte for byte. Inputs are random rows of lengths around each vector width, with several
 * alpha layouts and tones. Sentinel bytes around each destination turn any store past the row into
 * a mismatch. Worked cases pin the scalar alpha rule and 5-6-5 packing to exact values, the
 * transpose is checked against its definition, and Screen's Present is compared with PresentPlain
 * over several frame-buffer layouts and rectangles. Fixed seeds make each run repeat the same
 * inputs.
 */
#include "engine/graphics/PixelKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/graphics/Screen.h"

namespace vn {
namespace {

// The plain kernels, then every SIMD build the processor runs and the one
// the program picks.
std::vector<PixelKernels> FastKernels() {
    // The SIMD builds the processor runs, then the dispatched one; tests that also want the scalar
    // set append it themselves.
    std::vector<PixelKernels> all = PixelSimdKernelsAll();
    all.push_back(PixelBestKernels());
    return all;
}

// Row lengths around every vector width (16 to 64 bytes per register) and a
// screen row.
constexpr int kCounts[] = {0, 1, 2, 3, 5, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 96, 127, 128, 129, 200, 640};

// How a picture's alpha is laid out: pictures mix transparent and opaque
// runs with soft edges; the others reach every value and the all-alike
// groups the kernels treat apart.
enum class Alphas { Any, Runs, Transparent, Opaque, Edges };
constexpr Alphas kAlphas[] = {Alphas::Any, Alphas::Runs, Alphas::Transparent, Alphas::Opaque, Alphas::Edges};

// Each byte is the low eight bits of one generator output.
std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

std::vector<uint8_t> Picture(std::mt19937& rng, int pixels, Alphas kind) {
    std::vector<uint8_t> p = RandomBytes(rng, static_cast<size_t>(pixels) * 4);
    for (int i = 0; i < pixels; ++i) {
        uint8_t& a = p[static_cast<size_t>(i) * 4 + 3];
        // run steps up every 7 pixels and every 19: pixels 0-6 have run 0, and pixel 7 has run 1.
        const int run = (i / 7 + i / 19) % 4;
        switch (kind) {
            case Alphas::Any: break;
            // Runs: run 0 is transparent, 1 opaque, 2 keeps the random alpha, and 3 is a random
            // choice of 0 or 255.
            case Alphas::Runs: a = run == 0 ? 0 : run == 1 ? 255 : run == 2 ? a : (rng() % 2 ? 0 : 255); break;
            case Alphas::Transparent: a = 0; break;
            case Alphas::Opaque: a = 255; break;
            // Edges: blocks of 40 pixels alternate between 0 (pixels 0-39) and 255, with every
            // 29th pixel given a random alpha.
            case Alphas::Edges: a = static_cast<uint8_t>(i % 29 == 0 ? rng() : (i / 40) % 2 ? 255 : 0); break;
        }
    }
    return p;
}

// Every tone that changes a rounding: the ends, both sides of neutral, odd
// values on both halves of the curve.
constexpr int kTones[] = {0, 1, 77, 128, 255, 256, 257, 300, 384, 457, 511, 512};

TEST(PixelKernels, AlphaRowsGiveTheScalarBytes) {
    const PixelKernels scalar = PixelScalarKernels();
    std::mt19937 rng(17);
    for (const PixelKernels& k : FastKernels()) {
        for (int count : kCounts) {
            for (Alphas alphas : kAlphas) {
                for (int tone : kTones) {
                    // One pixel of slack on each side shows a store past the row.
                    const std::vector<uint8_t> source = Picture(rng, count + 2, alphas);
                    const std::vector<uint8_t> dest = RandomBytes(rng, static_cast<size_t>(count + 2) * 3);
                    std::vector<uint8_t> expected = dest, got = dest;
                    // A neutral tone goes through alphaRow and any other through alphaToneRow,
                    // since alphaRow treats the tone as neutral.
                    const bool toned = tone != 256;
                    (toned ? scalar.alphaToneRow : scalar.alphaRow)(expected.data() + 3, source.data() + 4, count,
                                                                    tone);
                    (toned ? k.alphaToneRow : k.alphaRow)(got.data() + 3, source.data() + 4, count, tone);
                    // ASSERT stops at the first mismatch, naming the kernel, length, alpha layout
                    // and tone.
                    ASSERT_EQ(got, expected)
                        << k.name << " count " << count << " alphas " << static_cast<int>(alphas) << " tone " << tone;
                }
            }
        }
    }
}

TEST(PixelKernels, OpaqueRowsGiveTheAlphaRowsBytesForOpaquePixels) {
    const PixelKernels scalar = PixelScalarKernels();
    std::mt19937 rng(29);
    std::vector<PixelKernels> kernels = FastKernels();
    // The scalar opaqueRow is checked too, against the scalar alpha row.
    kernels.push_back(scalar);
    for (const PixelKernels& k : kernels) {
        for (int count : kCounts) {
            const std::vector<uint8_t> source = Picture(rng, count + 2, Alphas::Opaque);
            const std::vector<uint8_t> dest = RandomBytes(rng, static_cast<size_t>(count + 2) * 3);
            std::vector<uint8_t> expected = dest, got = dest;
            scalar.alphaRow(expected.data() + 3, source.data() + 4, count, 256);
            k.opaqueRow(got.data() + 3, source.data() + 4, count);
            ASSERT_EQ(got, expected) << k.name << " count " << count;
            // Whatever the alpha: the colours, as the plain loop copies them.
            const std::vector<uint8_t> any = Picture(rng, count + 2, Alphas::Any);
            std::vector<uint8_t> plain = dest, fast = dest;
            scalar.opaqueRow(plain.data() + 3, any.data() + 4, count);
            k.opaqueRow(fast.data() + 3, any.data() + 4, count);
            ASSERT_EQ(fast, plain) << k.name << " count " << count;
        }
    }
}

TEST(PixelKernels, CaptureRowsGiveTheScalarBytes) {
    const PixelKernels scalar = PixelScalarKernels();
    std::mt19937 rng(31);
    for (const PixelKernels& k : FastKernels()) {
        for (int count : kCounts) {
            const std::vector<uint8_t> source = RandomBytes(rng, static_cast<size_t>(count) * 3);
            // Four bytes of 0x3C on each side of the destination catch writes outside the row.
            std::vector<uint8_t> expected(static_cast<size_t>(count) * 4 + 8, 0x3C), got = expected;
            scalar.captureRow(expected.data() + 4, source.data(), count);
            k.captureRow(got.data() + 4, source.data(), count);
            ASSERT_EQ(got, expected) << k.name << " count " << count;
        }
    }
    const uint8_t pixel[3] = {1, 2, 3};
    uint8_t out[4];
    scalar.captureRow(out, pixel, 1);
    // Blue, green and red are copied, and alpha is set to 255.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 255}));
}

TEST(PixelKernels, ScalarAlphaRowFollowsTheRule) {
    // Worked values: alpha 0 keeps the background, 255 takes the (toned)
    // source, between them each side is scaled and cut to whole units.
    struct Case {
        uint8_t s, a, d;
        int tone;
        uint8_t out;
    } const cases[] = {
        {200, 0, 17, 256, 17},   {200, 255, 17, 256, 200}, {200, 128, 100, 256, 150}, {255, 1, 0, 256, 0},
        {255, 254, 0, 256, 253}, {200, 255, 17, 128, 100}, {0, 255, 17, 512, 255},    {100, 128, 0, 384, 88},
    };
    // Traced: alpha 128 over 100 gives 100 + 50 = 150; alpha 1 gives (255 × 1) >> 8 = 0; alpha 254
    // gives 64,770 >> 8 = 253. Tone 128 halves 200 to 100, and tone 512 lifts 0 to 255. Tone 384
    // turns 100 into 177, and alpha 128 over 0 then gives 88.
    for (const Case& c : cases) {
        uint8_t source[4] = {c.s, c.s, c.s, c.a};
        uint8_t dest[3] = {c.d, c.d, c.d};
        (c.tone == 256 ? PixelScalarKernels().alphaRow : PixelScalarKernels().alphaToneRow)(dest, source, 1, c.tone);
        // Only blue is checked, since all three channels get the same inputs.
        EXPECT_EQ(dest[0], c.out) << int{c.s} << " " << int{c.a} << " " << int{c.d} << " " << c.tone;
    }
}

TEST(PixelKernels, Pack565RowsGiveTheScalarBytes) {
    const PixelKernels scalar = PixelScalarKernels();
    std::mt19937 rng(5);
    for (const PixelKernels& k : FastKernels()) {
        for (int count : kCounts) {
            // Source and destination start one and two bytes in, so the kernels get unaligned
            // pointers, with sentinel bytes on both sides.
            const std::vector<uint8_t> source = RandomBytes(rng, static_cast<size_t>(count) * 3 + 1);
            std::vector<uint8_t> expected(static_cast<size_t>(count) * 2 + 4, 0xA5), got = expected;
            scalar.pack565Row(expected.data() + 2, source.data() + 1, count);
            k.pack565Row(got.data() + 2, source.data() + 1, count);
            ASSERT_EQ(got, expected) << k.name << " count " << count;
        }
    }
    uint8_t out[2];
    const uint8_t pixel[3] = {0xFF, 0x80, 0x10};  // blue, green, red
    scalar.pack565Row(out, pixel, 1);
    // The same pixel through Screen::To565, compared with the output read as a little-endian
    // 16-bit value.
    EXPECT_EQ(out[0] | out[1] << 8, Screen::To565(0xFF, 0x80, 0x10));
}

TEST(PixelKernels, TransposedBlocksGiveTheScalarBytes) {
    const PixelKernels scalar = PixelScalarKernels();
    std::mt19937 rng(23);
    // Strides of either sign, unaligned starts; dest row c is source column c.
    const struct {
        ptrdiff_t sourceStride, destStride;
        size_t sourceAt, destAt;
    } cases[] = {{16, 16, 0, 0}, {128, 960, 2, 0}, {130, -960, 1, 960 * 7 + 6}, {18, -18, 3, 18 * 7 + 1}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> source = RandomBytes(rng, 2048);
        const std::vector<uint8_t> before = RandomBytes(rng, 960 * 9);
        std::vector<uint8_t> expected = before;
        scalar.transpose16(source.data() + c.sourceAt, c.sourceStride, expected.data() + c.destAt, c.destStride);
        // The scalar result is checked against the definition first, and each fast build is then
        // compared with it over the whole buffer, so stray writes show.
        for (int r = 0; r < 8; ++r) {
            for (int col = 0; col < 8; ++col) {
                const size_t from = c.sourceAt + r * c.sourceStride + 2 * col;
                const size_t to = c.destAt + col * c.destStride + 2 * r;
                ASSERT_EQ(expected[to], source[from]);
                ASSERT_EQ(expected[to + 1], source[from + 1]);
            }
        }
        for (const PixelKernels& k : FastKernels()) {
            std::vector<uint8_t> got = before;
            k.transpose16(source.data() + c.sourceAt, c.sourceStride, got.data() + c.destAt, c.destStride);
            ASSERT_EQ(got, expected) << k.name << " strides " << c.sourceStride << " " << c.destStride;
        }
    }
}

// A frame buffer laid out as each display gives it, the plain presentation
// beside the kernels' for rectangles that are whole, cut by the screen's
// edges, shifted against their source, and of odd sizes.
struct Layout {
    const char* name;
    int logicalWidth, logicalHeight;
    DisplayProperties properties;
    // The two bitmap layouts start at the buffer's last pixel.
    size_t originPixel;  // the origin's pixel index in the buffer
};

TEST(PixelKernels, PresentGivesThePlainFrameBuffer) {
    const Layout layouts[] = {
        {"portrait", 640, 480, {480, 640, 2, 960, 16, 0x80}, 0},
        {"bitmap", 320, 240, {240, 320, -640, -2, 16, 0x80}, 320 * 240 - 1},
        {"bitmap 640", 640, 480, {480, 640, -1280, -2, 16, 0x80}, 640 * 480 - 1},
        {"mirrored", 320, 240, {240, 320, 640, 2, 16, 0x80}, 0},
    };
    struct Area {
        Rect rect;
        Point source;
        bool whole;
    } const areas[] = {
        {{}, {}, true},
        {{0, 0, 640, 480}, {0, 0}, false},
        {{1, 2, 300, 33}, {1, 2}, false},
        {{37, 91, 250, 230}, {37, 91}, false},
        {{-20, -7, 700, 500}, {-20, -7}, false},
        {{13, 5, 320, 240}, {0, 0}, false},
        {{0, 0, 310, 231}, {10, 9}, false},
        {{5, 5, 6, 200}, {5, 5}, false},
        {{100, 100, 100, 140}, {100, 100}, false},
    };
    std::mt19937 rng(9);
    std::vector<PixelKernels> kernels = FastKernels();
    kernels.push_back(PixelScalarKernels());
    for (const Layout& layout : layouts) {
        Screen screen;
        screen.Init(layout.logicalWidth, layout.logicalHeight);
        screen.properties = layout.properties;
        screen.backBuffer = RandomBytes(rng, screen.backBuffer.size());
        // Two bytes for each 5-6-5 pixel.
        const size_t bytes = static_cast<size_t>(layout.logicalWidth) * layout.logicalHeight * 2;
        const std::vector<uint8_t> before = RandomBytes(rng, bytes);
        for (const Area& area : areas) {
            std::vector<uint8_t> expected = before;
            // The whole-screen area passes no rectangle. The others include one past every edge,
            // ones shifted against their source, and thin ones.
            const Rect* rect = area.whole ? nullptr : &area.rect;
            // PresentPlain gives the reference bytes; Present must match them with each kernel
            // set, the scalar one included.
            screen.PresentPlain(expected.data() + layout.originPixel * 2, rect, area.source);
            for (const PixelKernels& k : kernels) {
                std::vector<uint8_t> got = before;
                screen.Present(got.data() + layout.originPixel * 2, rect, area.source, k);
                ASSERT_EQ(got, expected) << layout.name << " " << k.name << " rect " << area.rect.left << ","
                                         << area.rect.top << "," << area.rect.right << "," << area.rect.bottom;
            }
        }
    }
}

}  // namespace
}  // namespace vn
