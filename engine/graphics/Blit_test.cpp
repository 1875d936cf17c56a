#include "engine/graphics/Blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vn {
namespace {

using S = BlitSource;
using P = BlitPlacement;
using B = BlitBlend;

uint64_t Fnv1a64(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

struct Random {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

std::string RowName(const BlitRow& r) {
    return std::string(r.source == S::Picture ? "picture" : "box") +
           (r.placement == P::OneToOne ? "/one-to-one" : "/transformed") +
           (r.blend == B::Alpha ? "/alpha" : "/additive") + (r.opacity ? "/opacity" : "") + (r.tone ? "/tone" : "");
}

// The rules again, one pixel at a time, as plainly as they read.
int RefTone(int v, int t) {
    if (t <= 256) return (t * v) >> 8;
    return ((255 * t - 65280) >> 8) + (((512 - t) * v) >> 8);
}

int RefChannel(const BlitRow& row, int s, int a, int d, int o, int t, int c) {
    const bool box = row.source == S::Box;
    if (row.blend == B::Additive) {
        int add = a == 255 ? s : s * a / 256;
        if (row.opacity) {
            const int k = a == 255 ? o : (o * a) >> 8;
            add = (k * s) / 256;
        }
        const int sum = std::min(255, d + add);
        return row.tone ? RefTone(sum, t) : sum;
    }
    if (box) {
        if (!row.opacity) return row.tone ? RefTone(s, t) : s;
        if (!row.tone) return (o * s) / 256 + (((256 - o) * d) >> 8);
        return RefTone(static_cast<uint8_t>(((o * s) >> 8) - ((d * (o - 256) + 255) >> 8)), t);
    }
    if (!row.opacity && !row.tone) return a == 255 ? s : (((256 - a) * d) >> 8) + (s * a) / 256;
    if (!row.opacity) {
        const int st = RefTone(s, t);
        return a == 255 ? st : st * a / 256 + (((256 - a) * d) >> 8);
    }
    const int k = o * a / 256;
    if (!row.tone) {
        const int mask = c == 1 ? 0xFC : 0xF8;
        return (a == 255 ? (o * s - (o - 256) * d) >> 8 : (d * (256 - k) + k * s) >> 8) & mask;
    }
    const int blend = a == 255 ? (o * s >> 8) - ((d * (o - 256) + 255) >> 8) : (d * (256 - k) + k * s) >> 8;
    return RefTone(static_cast<uint8_t>(blend), t);
}

constexpr int kW = 48, kH = 40;

struct Scene {
    explicit Scene(uint64_t seed) : random{seed} {
        buffer.resize(kW * kH * 3);
        for (uint8_t& b : buffer) b = static_cast<uint8_t>(random.Next());
        surface.Allocate(29, 23, 320, 240);
        for (size_t i = 0; i < surface.pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) surface.pixels[i + c] = static_cast<uint8_t>(random.Next());
            const uint32_t r = random.Next();
            // Transparent and opaque pixels often, everything between too.
            surface.pixels[i + 3] = r % 5 == 0 ? 0 : r % 5 == 1 ? 255 : static_cast<uint8_t>(r >> 8);
        }
    }
    PixelBuffer Target() { return {buffer.data(), kW, kH}; }
    Random random;
    std::vector<uint8_t> buffer;
    Surface surface;
};

struct Params {
    int opacity, tone;
    uint32_t colour;
};

const DrawItem kItems[] = {
    {2, 1, 27, 22, 10, 6, 1300, 900, 30, 12, 10},
    {0, 0, 29, 23, -4, 3, 700, 1500, 0, 5, 5},
    {3, 3, 20, 9, 20, 20, 1000, 1000, 250, 0, 0},
};
constexpr Rect kClip{3, 2, 45, 38};

// The table's draws over the scene, through the entry points.
void DrawWithTable(const BlitRow& row, Scene& scene, const Params& p) {
    const int blend = row.blend == B::Additive ? 1 : 0;
    if (row.placement == P::OneToOne) {
        if (row.source == S::Picture) {
            BlitPicture(scene.surface, scene.Target(), 5, 7, {3, 2, 27, 21}, p.opacity, p.tone, blend);
            BlitPicture(scene.surface, scene.Target(), 30, 25, {0, 0, 29, 23}, p.opacity, p.tone, blend);
        } else {
            FillBox(p.colour, scene.Target(), {4, 5, 40, 33}, p.opacity, p.tone, blend);
        }
        return;
    }
    for (const DrawItem& item : kItems) {
        if (row.source == S::Picture) {
            BlitPictureTransformed(scene.surface, scene.Target(), item, kClip, p.opacity, p.tone, blend);
        } else {
            FillBoxTransformed(p.colour, scene.Target(), item, kClip, p.opacity, p.tone);
        }
    }
}

void RefPixel(const BlitRow& row, Scene& scene, int x, int y, const uint8_t* s, const Params& p) {
    const int a = row.source == S::Picture ? s[3] : 255;
    if (a == 0 || x < 0 || y < 0 || x >= kW || y >= kH) return;
    uint8_t* d = &scene.buffer[(y * kW + x) * 3];
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(RefChannel(row, s[c], a, d[c], p.opacity, p.tone, c));
}

// The same draws, one pixel at a time; the transformed ones walk the plan.
void DrawWithReference(const BlitRow& row, Scene& scene, const Params& p) {
    const uint8_t colour[3] = {static_cast<uint8_t>(p.colour), static_cast<uint8_t>(p.colour >> 8),
                               static_cast<uint8_t>(p.colour >> 16)};
    auto pixel = [&](int sx, int sy) {
        return row.source == S::Box ? colour : &scene.surface.pixels[(sy * scene.surface.width + sx) * 4];
    };
    if (row.placement == P::OneToOne) {
        if (row.source == S::Box) {
            for (int y = 5; y < 33; ++y)
                for (int x = 4; x < 40; ++x) RefPixel(row, scene, x, y, colour, p);
            return;
        }
        const Rect parts[][2] = {{{3, 2, 27, 21}, {5, 7}}, {{0, 0, 29, 23}, {30, 25}}};
        for (const auto& [src, at] : parts)
            for (int y = src.top; y < src.bottom; ++y)
                for (int x = src.left; x < src.right; ++x)
                    RefPixel(row, scene, at.left + x - src.left, at.top + y - src.top, pixel(x, y), p);
        return;
    }
    for (const DrawItem& item : kItems) {
        const DrawPlan plan = PlanTransform(item, kClip);
        for (int j = 0; j < plan.height; ++j) {
            for (int i = 0; i < plan.width; ++i) {
                const int u = plan.startU + (plan.skipX + i) * plan.uPerX + (plan.skipY + j) * plan.uPerY;
                const int v = plan.startV + (plan.skipX + i) * plan.vPerX + (plan.skipY + j) * plan.vPerY;
                const int sx = item.srcLeft + (u >> 10), sy = item.srcTop + (v >> 10);
                if (sx < item.srcLeft || sy < item.srcTop || sx >= item.srcRight || sy >= item.srcBottom) continue;
                RefPixel(row, scene, plan.left + i, plan.top + j, pixel(sx, sy), p);
            }
        }
    }
}

std::vector<Params> ParamsFor(const BlitRow& row) {
    std::vector<Params> out;
    for (const Params& p : {Params{173, 77, 0x00C86432}, Params{40, 333, 0x0017E0F5}, Params{255, 512, 0x00FFFFFF}}) {
        out.push_back({row.opacity ? p.opacity : 256, row.tone ? p.tone : 256, p.colour});
    }
    return out;
}

// FNV-1a 64 of the buffer after each row's draws; a change of any rounding
// changes these.
constexpr uint64_t kPinned[28] = {
    0x4fbd146c105b8d1cull,  // picture/one-to-one/alpha
    0x5fdeeb4fa023e4a1ull,  // picture/one-to-one/alpha/opacity
    0x6cbfeb607c6df3e5ull,  // picture/one-to-one/alpha/tone
    0x00de6dee3332c88cull,  // picture/one-to-one/alpha/opacity/tone
    0x24e658dcaa9ab5d9ull,  // picture/one-to-one/additive
    0x86454e4c8abd6af0ull,  // picture/one-to-one/additive/opacity
    0x6fe969a945ab4ef3ull,  // picture/one-to-one/additive/tone
    0x7fc7d18f95dae396ull,  // picture/one-to-one/additive/opacity/tone
    0xdd67511c628532f2ull,  // picture/transformed/alpha
    0xbb4ad9f3df09d703ull,  // picture/transformed/alpha/opacity
    0x3c2c5313df52457cull,  // picture/transformed/alpha/tone
    0xd98ec345429ad0ebull,  // picture/transformed/alpha/opacity/tone
    0x70a779caa3edbbbdull,  // picture/transformed/additive
    0xc5f4a10083e5214bull,  // picture/transformed/additive/opacity
    0xf6ed8aa5572b36eaull,  // picture/transformed/additive/tone
    0x3a45f2b9d9f410e1ull,  // picture/transformed/additive/opacity/tone
    0x8be290534f535d74ull,  // box/one-to-one/alpha
    0x808a25fdd1dec878ull,  // box/one-to-one/alpha/opacity
    0xfc63fd3d514486e4ull,  // box/one-to-one/alpha/tone
    0xc207299606b3b0fdull,  // box/one-to-one/alpha/opacity/tone
    0x3d20a2ed119a1993ull,  // box/one-to-one/additive
    0x57f7c0639a7eb80cull,  // box/one-to-one/additive/opacity
    0xa30f1b40bc18f0bbull,  // box/one-to-one/additive/tone
    0xbdb9a325c4ec8e19ull,  // box/one-to-one/additive/opacity/tone
    0x48bbce51c7421bdfull,  // box/transformed/alpha
    0x8c6160c8bc6d9c75ull,  // box/transformed/alpha/opacity
    0x50482d80c256f4acull,  // box/transformed/alpha/tone
    0x1eefca4d8cdf89ceull,  // box/transformed/alpha/opacity/tone
};

TEST(Blit, EveryRowMatchesTheReferenceAndItsPinnedHash) {
    const auto table = BlitTable();
    ASSERT_EQ(table.size(), 28u);
    for (size_t i = 0; i < table.size(); ++i) {
        const BlitRow& row = table[i];
        EXPECT_EQ(BlitRowFor(row.source, row.placement, row.blend, row.opacity, row.tone).loop, row.loop);
        Scene drawn(1000 + i), expected(1000 + i);
        for (const Params& p : ParamsFor(row)) {
            DrawWithTable(row, drawn, p);
            DrawWithReference(row, expected, p);
        }
        EXPECT_TRUE(drawn.buffer == expected.buffer) << RowName(row);
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(Fnv1a64(drawn.buffer)));
        EXPECT_EQ(Fnv1a64(drawn.buffer), kPinned[i]) << RowName(row) << " " << hex;
    }
}

TEST(Blit, AlphaZeroLeavesTheBufferInEveryPictureLoop) {
    for (const BlitRow& row : BlitTable()) {
        if (row.source != S::Picture) continue;
        Scene scene(7);
        for (size_t i = 3; i < scene.surface.pixels.size(); i += 4) scene.surface.pixels[i] = 0;
        const std::vector<uint8_t> before = scene.buffer;
        for (const Params& p : ParamsFor(row)) DrawWithTable(row, scene, p);
        EXPECT_TRUE(scene.buffer == before) << RowName(row);
    }
}

// One opaque pixel drawn over one background pixel.
std::array<uint8_t, 3> DrawOne(std::array<uint8_t, 4> src, std::array<uint8_t, 3> dest, int opacity, int tone) {
    Surface s;
    s.Allocate(1, 1, 640, 480);
    std::copy(src.begin(), src.end(), s.pixels.begin());
    PixelBuffer b{dest.data(), 1, 1};
    BlitPicture(s, b, 0, 0, {0, 0, 1, 1}, opacity, tone, 0);
    return dest;
}

TEST(Blit, OpaquePixelsAreCopiedExactlyAndOpacity255KeepsOnly565Bits) {
    using A = std::array<uint8_t, 3>;
    EXPECT_EQ(DrawOne({0x37, 0x9B, 0xFF, 255}, {1, 2, 3}, 256, 256), (A{0x37, 0x9B, 0xFF}));
    // (255 s + d) >> 8, then blue and red to multiples of 8, green of 4.
    EXPECT_EQ(DrawOne({0x37, 0x9B, 0xFF, 255}, {0, 0, 0}, 255, 256), (A{0x30, 0x98, 0xF8}));
    EXPECT_EQ(DrawOne({0x3F, 0x9F, 0x07, 255}, {0xFF, 0xFF, 0xFF}, 255, 256), (A{0x38, 0x9C, 0x00}));
}

TEST(Blit, ToneDarkensAndLightens) {
    const int cases[][3] = {{0, 200, 0},   {0, 255, 0},     {512, 0, 255}, {512, 77, 255},
                            {384, 0, 127}, {384, 255, 254}, {256, 93, 93}, {128, 255, 127}};
    for (const auto& [t, v, out] : cases) EXPECT_EQ(ToneOf(v, t), out) << t << " " << v;
    using A = std::array<uint8_t, 3>;
    EXPECT_EQ(DrawOne({10, 128, 250, 255}, {9, 9, 9}, 256, 0), (A{0, 0, 0}));
    EXPECT_EQ(DrawOne({10, 128, 250, 255}, {9, 9, 9}, 256, 512), (A{255, 255, 255}));
    EXPECT_EQ(DrawOne({0, 255, 0, 255}, {9, 9, 9}, 256, 384), (A{127, 254, 127}));
}

TEST(Blit, FillRectStores565OrThreeBytesInsideTheBuffer) {
    std::vector<uint8_t> wide(4 * 3 * 2, 0xAA);
    FillRect({wide.data(), 4, 3}, {1, 1, 9, 2}, 0x00FF8040, 2);
    EXPECT_EQ(wide[(1 * 4 + 0) * 2], 0xAA);
    for (int x = 1; x < 4; ++x) EXPECT_EQ(wide[(4 + x) * 2] | wide[(4 + x) * 2 + 1] << 8, 0xFC08);
    std::vector<uint8_t> three(2 * 2 * 3, 0);
    FillRect({three.data(), 2, 2}, {-5, 1, 1, 7}, 0x00123456, 3);
    EXPECT_EQ((std::vector<uint8_t>(three.begin() + 6, three.begin() + 9)), (std::vector<uint8_t>{0x56, 0x34, 0x12}));
    EXPECT_EQ(three[9], 0);
}

TEST(Blit, DrawsOutsideTheSurfaceOrWithoutPixelsDoNothing) {
    Scene scene(3);
    const std::vector<uint8_t> before = scene.buffer;
    Surface empty;
    EXPECT_EQ(BlitPicture(empty, scene.Target(), 0, 0, {0, 0, 1, 1}, 256, 256, 0), 0);
    EXPECT_EQ(BlitPicture(scene.surface, scene.Target(), 0, 0, {20, 0, 30, 5}, 256, 256, 0), 0);
    EXPECT_EQ(BlitPicture(scene.surface, scene.Target(), kW, 0, {0, 0, 5, 5}, 256, 256, 0), 0);
    DrawItem outside{0, 0, 29, 40, 0, 0, 1000, 1000, 45, 0, 0};
    EXPECT_EQ(BlitPictureTransformed(scene.surface, scene.Target(), outside, {0, 0, kW, kH}, 256, 256, 0), 0);
    DrawItem flat{0, 0, 5, 5, 0, 0, 0, 1000, 0, 0, 0};
    EXPECT_EQ(FillBoxTransformed(0xFFFFFF, scene.Target(), flat, {0, 0, kW, kH}, 256, 256), 0);
    EXPECT_TRUE(scene.buffer == before);
}

}  // namespace
}  // namespace vn
