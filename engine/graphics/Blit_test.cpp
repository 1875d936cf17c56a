/*
 * Checks every row of the blit table against a per-pixel reference and a pinned hash, then checks
 * single cases of the rules. Each Scene fills a 48 × 40 back buffer and a 29 × 23 picture from a
 * seeded Random, so two scenes built from one seed start byte-equal. DrawWithTable draws through
 * the public entry points, and DrawWithReference redoes the same draws pixel by pixel through
 * RefPixel and RefChannel. The first test compares the buffers after each Params set and folds
 * them into one running FNV-1a hash. The other tests cover alpha runs, the opaque flag, alpha
 * zero, exact opacity and tone values, FillRect and draws that do nothing.
 */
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

// Folds each byte in by XOR and then a multiply. Passing an earlier result as h continues the same
// stream, which is how the first test chains one hash over several buffers.
uint64_t Fnv1a64(const std::vector<uint8_t>& bytes, uint64_t h = 0xcbf29ce484222325ull) {
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// A 64-bit linear congruential generator. Next returns the upper 31 bits of the state; the callers
// that cast to uint8_t keep only the low byte of that.
struct Random {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Builds the label used in failure messages, with the names in the same order as kPinned's
// comments, for example picture/transformed/additive/opacity.
std::string RowName(const BlitRow& r) {
    return std::string(r.source == S::Picture ? "picture" : "box") +
           (r.placement == P::OneToOne ? "/one-to-one" : "/transformed") +
           (r.blend == B::Alpha ? "/alpha" : "/additive") + (r.opacity ? "/opacity" : "") + (r.tone ? "/tone" : "");
}

// The rules again, one pixel at a time, as plainly as they read.
int RefTone(int v, int t) {
    // Tones up to 256 scale v by t/256, so t 128 and v 255 give 127. Above 256 the value moves
    // toward 255: t 384 gives 127 plus about half of v, so v 255 gives 254, and t 512 gives 255
    // for any v.
    if (t <= 256) return (t * v) >> 8;
    return ((255 * t - 65280) >> 8) + (((512 - t) * v) >> 8);
}

// Computes one output channel from s (source), a (alpha, 255 for boxes), d (destination), o
// (opacity), t (tone) and c (channel index). Additive rows add the weighted source, clamp at 255
// and then tone the sum. Box rows mix by opacity alone. Picture rows mix by alpha, with the
// opacity folded into the alpha as k.
int RefChannel(const BlitRow& row, int s, int a, int d, int o, int t, int c) {
    const bool box = row.source == S::Box;
    if (row.blend == B::Additive) {
        // Without opacity, s 200, a 128 and d 100 add 200 × 128 / 256 = 100, so the sum is 200.
        int add = a == 255 ? s : s * a / 256;
        if (row.opacity) {
            // With opacity, the weight becomes o, or (o × a) >> 8 below full alpha, and it
            // replaces the alpha weight.
            const int k = a == 255 ? o : (o * a) >> 8;
            add = (k * s) / 256;
        }
        const int sum = std::min(255, d + add);
        return row.tone ? RefTone(sum, t) : sum;
    }
    if (box) {
        if (!row.opacity) return row.tone ? RefTone(s, t) : s;
        if (!row.tone) return (o * s) / 256 + (((256 - o) * d) >> 8);
        // Because o - 256 is negative, the subtraction adds the destination's share. For o 173, s
        // 200 and d 100 this gives 135 - (-32) = 167 before the tone; the cast keeps the low byte.
        return RefTone(static_cast<uint8_t>(((o * s) >> 8) - ((d * (o - 256) + 255) >> 8)), t);
    }
    // Fully opaque pixels copy the source exactly. Partial alpha weights d by 256 - a and s by a,
    // and rounds each part down on its own.
    if (!row.opacity && !row.tone) return a == 255 ? s : (((256 - a) * d) >> 8) + (s * a) / 256;
    if (!row.opacity) {
        // The tone applies to the source before the mix, not to the mixed result.
        const int st = RefTone(s, t);
        return a == 255 ? st : st * a / 256 + (((256 - a) * d) >> 8);
    }
    const int k = o * a / 256;
    if (!row.tone) {
        // Opacity without tone keeps 5-6-5 precision: green (channel 1) is cut to a multiple of 4,
        // and blue and red to multiples of 8.
        const int mask = c == 1 ? 0xFC : 0xF8;
        return (a == 255 ? (o * s - (o - 256) * d) >> 8 : (d * (256 - k) + k * s) >> 8) & mask;
    }
    // With a tone, the opaque case uses the same negative-factor form as the box rule. The result
    // is toned after its low byte is kept, and the 5-6-5 mask does not apply.
    const int blend = a == 255 ? (o * s >> 8) - ((d * (o - 256) + 255) >> 8) : (d * (256 - k) + k * s) >> 8;
    return RefTone(static_cast<uint8_t>(blend), t);
}

// The buffer is wider and taller than the 29 × 23 picture, so both clipped and unclipped draws
// happen in it.
constexpr int kW = 48, kH = 40;

struct Scene {
    explicit Scene(uint64_t seed) : random{seed} {
        buffer.resize(kW * kH * 3);
        for (uint8_t& b : buffer) b = static_cast<uint8_t>(random.Next());
        // A 29 × 23 picture of four bytes per pixel with alpha last, which is how the reference
        // indexes it.
        surface.Allocate(29, 23, 320, 240);
        for (size_t i = 0; i < surface.pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) surface.pixels[i + c] = static_cast<uint8_t>(random.Next());
            const uint32_t r = random.Next();
            // Transparent and opaque pixels often, everything between too.
            surface.pixels[i + 3] = r % 5 == 0 ? 0 : r % 5 == 1 ? 255 : static_cast<uint8_t>(r >> 8);
        }
    }
    // This view is what the entry points draw into; its width is also the stride.
    PixelBuffer Target() { return {buffer.data(), kW, kH}; }
    Random random;
    std::vector<uint8_t> buffer;
    Surface surface;
};

struct Params {
    int opacity, tone;
    uint32_t colour;
};

// Three transformed draws. The reference plans each one against kClip with PlanTransform.
const DrawItem kItems[] = {
    {2, 1, 27, 22, 10, 6, 1300, 900, 30, 12, 10},
    {0, 0, 29, 23, -4, 3, 700, 1500, 0, 5, 5},
    {3, 3, 20, 9, 20, 20, 1000, 1000, 250, 0, 0},
};
// The clip leaves a margin of 3 columns and 2 rows on each side of the 48 × 40 buffer.
constexpr Rect kClip{3, 2, 45, 38};

// One-to-one boxes: a 16 × 16 grid of small boxes whose channels take all
// 256 values, so that every rounding of a box rule is reached.
struct BoxCell {
    Rect rect;
    uint32_t colour;
};
// Cell k sits at x 4 + 2(k mod 16), y 5 + 2(k / 16) and is 3 × 2 pixels, so it overlaps its right
// neighbour by one column and a later cell draws over it; k 17 gives the rect {6, 7, 9, 9}. Blue
// is k, green 255 - k and red 37k mod 256, all XORed with the given colour. The last cell ends at
// 37, inside the buffer.
std::vector<BoxCell> BoxCells(uint32_t colour) {
    std::vector<BoxCell> cells;
    for (uint32_t k = 0; k < 256; ++k) {
        const int x = 4 + 2 * static_cast<int>(k % 16), y = 5 + 2 * static_cast<int>(k / 16);
        cells.push_back({{x, y, x + 3, y + 2}, (k | (255 - k) << 8 | ((k * 37) & 0xFF) << 16) ^ colour});
    }
    return cells;
}

// The table's draws over the scene, through the entry points.
void DrawWithTable(const BlitRow& row, Scene& scene, const Params& p) {
    // The entry points take blend as an int, 0 for alpha and 1 for additive. FillBoxTransformed
    // takes no blend argument.
    const int blend = row.blend == B::Additive ? 1 : 0;
    if (row.placement == P::OneToOne) {
        if (row.source == S::Picture) {
            // The first draw lies wholly inside the buffer. The second, at 30, 25, runs past the
            // right and bottom edges (30 + 29 > 48, 25 + 23 > 40), so the entry point's clipping
            // is exercised.
            BlitPicture(scene.surface, scene.Target(), 5, 7, {3, 2, 27, 21}, p.opacity, p.tone, blend);
            BlitPicture(scene.surface, scene.Target(), 30, 25, {0, 0, 29, 23}, p.opacity, p.tone, blend);
        } else {
            for (const BoxCell& cell : BoxCells(p.colour))
                FillBox(cell.colour, scene.Target(), cell.rect, p.opacity, p.tone, blend);
        }
        return;
    }
    // Picture and box rows share the same three items. The entry point picks a row from whether
    // opacity and tone equal 256, and ParamsFor arranges those values.
    for (const DrawItem& item : kItems) {
        if (row.source == S::Picture) {
            BlitPictureTransformed(scene.surface, scene.Target(), item, kClip, p.opacity, p.tone, blend);
        } else {
            FillBoxTransformed(p.colour, scene.Target(), item, kClip, p.opacity, p.tone);
        }
    }
}

void RefPixel(const BlitRow& row, Scene& scene, int x, int y, const uint8_t* s, const Params& p) {
    // Boxes count as fully opaque. Alpha 0 and pixels outside the buffer leave the destination
    // untouched.
    const int a = row.source == S::Picture ? s[3] : 255;
    if (a == 0 || x < 0 || y < 0 || x >= kW || y >= kH) return;
    uint8_t* d = &scene.buffer[(y * kW + x) * 3];
    // Channels are written in place, so the d[c] that RefChannel reads is the value from before
    // this draw.
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(RefChannel(row, s[c], a, d[c], p.opacity, p.tone, c));
}

// The same draws, one pixel at a time; the transformed ones walk the plan.
void DrawWithReference(const BlitRow& row, Scene& scene, const Params& p) {
    // Splits the 0x00RRGGBB colour into blue, green and red order to match the buffer.
    const uint8_t colour[3] = {static_cast<uint8_t>(p.colour), static_cast<uint8_t>(p.colour >> 8),
                               static_cast<uint8_t>(p.colour >> 16)};
    // For boxes, every sample gives the same three bytes. For pictures, it gives a pointer to the
    // four-byte pixel, so RefPixel can read the alpha at index 3.
    auto pixel = [&](int sx, int sy) {
        return row.source == S::Box ? colour : &scene.surface.pixels[(sy * scene.surface.width + sx) * 4];
    };
    if (row.placement == P::OneToOne) {
        if (row.source == S::Box) {
            for (const BoxCell& cell : BoxCells(p.colour)) {
                const uint8_t c[3] = {static_cast<uint8_t>(cell.colour), static_cast<uint8_t>(cell.colour >> 8),
                                      static_cast<uint8_t>(cell.colour >> 16)};
                for (int y = cell.rect.top; y < cell.rect.bottom; ++y)
                    for (int x = cell.rect.left; x < cell.rect.right; ++x) RefPixel(row, scene, x, y, c, p);
            }
            return;
        }
        // These are the same two draws as in DrawWithTable. The second Rect of each pair is used
        // only for its left and top, as the destination corner.
        const Rect parts[][2] = {{{3, 2, 27, 21}, {5, 7}}, {{0, 0, 29, 23}, {30, 25}}};
        for (const auto& [src, at] : parts)
            for (int y = src.top; y < src.bottom; ++y)
                for (int x = src.left; x < src.right; ++x)
                    RefPixel(row, scene, at.left + x - src.left, at.top + y - src.top, pixel(x, y), p);
        return;
    }
    for (const DrawItem& item : kItems) {
        // Walks the plan produced for kClip, one destination pixel for each i, j.
        const DrawPlan plan = PlanTransform(item, kClip);
        for (int j = 0; j < plan.height; ++j) {
            for (int i = 0; i < plan.width; ++i) {
                // u and v are computed afresh for each pixel from the start and the per-step
                // deltas, not accumulated. They count in 1/1024 of a source pixel, so u 2560 lands
                // two pixels past srcLeft.
                const int u = plan.startU + (plan.skipX + i) * plan.uPerX + (plan.skipY + j) * plan.uPerY;
                const int v = plan.startV + (plan.skipX + i) * plan.vPerX + (plan.skipY + j) * plan.vPerY;
                const int sx = item.srcLeft + (u >> 10), sy = item.srcTop + (v >> 10);
                // Samples outside the item's source rectangle are skipped and leave the
                // destination as it was. A negative u shifts to a negative offset and is caught
                // here.
                if (sx < item.srcLeft || sy < item.srcTop || sx >= item.srcRight || sy >= item.srcBottom) continue;
                RefPixel(row, scene, plan.left + i, plan.top + j, pixel(sx, sy), p);
            }
        }
    }
}

std::vector<Params> ParamsFor(const BlitRow& row) {
    std::vector<Params> out;
    // Odd opacities and tones that keep most differences of one, so that a
    // changed rounding shows in the hash.
    const Params sets[] = {{173, 255, 0x00C86432}, {99, 300, 0x0017E0F5}, {255, 200, 0x00FFFFFF}, {1, 384, 0x00808080}};
    for (const Params& p : sets) {
        out.push_back({row.opacity ? p.opacity : 256, row.tone ? p.tone : 256, p.colour});
    }
    return out;
}

// FNV-1a 64 of the buffer after each row's draws; a change of any rounding
// changes these.
constexpr uint64_t kPinned[28] = {
    0x65df51693420759eull,  // picture/one-to-one/alpha
    0x17ab138eee3a75d5ull,  // picture/one-to-one/alpha/opacity
    0x9911d3665635900eull,  // picture/one-to-one/alpha/tone
    0x863ccb798182b236ull,  // picture/one-to-one/alpha/opacity/tone
    0x27f33fe22bbbe8d5ull,  // picture/one-to-one/additive
    0xdcc6b62b30bc7b5dull,  // picture/one-to-one/additive/opacity
    0xda5485b6f241973full,  // picture/one-to-one/additive/tone
    0x335253ff6a821630ull,  // picture/one-to-one/additive/opacity/tone
    0x0048d84b7a4b3331ull,  // picture/transformed/alpha
    0x1c8b9cb150130369ull,  // picture/transformed/alpha/opacity
    0x01f872b7440b5993ull,  // picture/transformed/alpha/tone
    0xe05f794f924a5d30ull,  // picture/transformed/alpha/opacity/tone
    0x27350fb6cfeb5d68ull,  // picture/transformed/additive
    0xa8823d171ed22045ull,  // picture/transformed/additive/opacity
    0xe235d838d0bbbd11ull,  // picture/transformed/additive/tone
    0x2bf240184f046a3aull,  // picture/transformed/additive/opacity/tone
    0xcfc4a19b0a288875ull,  // box/one-to-one/alpha
    0xcacd8562c1d15978ull,  // box/one-to-one/alpha/opacity
    0x123e2c5d3aea3771ull,  // box/one-to-one/alpha/tone
    0x20478db70040d28cull,  // box/one-to-one/alpha/opacity/tone
    0x87a4e39a2060ce79ull,  // box/one-to-one/additive
    0xb3adb52f38929a48ull,  // box/one-to-one/additive/opacity
    0x0eb5e9d703df0a7cull,  // box/one-to-one/additive/tone
    0x6a6a646e76ae2616ull,  // box/one-to-one/additive/opacity/tone
    0x90ba2dd7b6090be9ull,  // box/transformed/alpha
    0x146453a0d3d03a42ull,  // box/transformed/alpha/opacity
    0x8f57c4b4070c870dull,  // box/transformed/alpha/tone
    0x12684d5c9b34b7afull,  // box/transformed/alpha/opacity/tone
};

// Row i seeds both of its scenes with 1000 + i, so the two start equal and each row sees different
// noise.
TEST(Blit, EveryRowMatchesTheReferenceAndItsPinnedHash) {
    const auto table = BlitTable();
    ASSERT_EQ(table.size(), 28u);
    for (size_t i = 0; i < table.size(); ++i) {
        const BlitRow& row = table[i];
        // Looking a row up by its own flags must give back its own loop, so no lookup lands on
        // another row's loop.
        EXPECT_EQ(BlitRowFor(row.source, row.placement, row.blend, row.opacity, row.tone).loop, row.loop);
        Scene drawn(1000 + i), expected(1000 + i);
        // The hash takes the buffer after each draw, so that a later draw
        // cannot hide an earlier difference.
        uint64_t hash = Fnv1a64({});
        for (const Params& p : ParamsFor(row)) {
            DrawWithTable(row, drawn, p);
            DrawWithReference(row, expected, p);
            EXPECT_TRUE(drawn.buffer == expected.buffer) << RowName(row) << " " << p.opacity << " " << p.tone;
            hash = Fnv1a64(drawn.buffer, hash);
        }
        char hex[32];
        // Formats the new hash in the failure message in the same form kPinned uses.
        std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(hash));
        EXPECT_EQ(hash, kPinned[i]) << RowName(row) << " " << hex;
    }
}

// Runs of transparent and opaque pixels of every length and start, as
// pictures have them, so that groups of four alike are met in every loop.
TEST(Blit, RunsOfTransparentAndOpaquePixelsMatchTheReference) {
    for (const BlitRow& row : BlitTable()) {
        if (row.source != S::Picture) continue;
        Scene drawn(11), expected(11);
        for (Scene* scene : {&drawn, &expected}) {
            std::vector<uint8_t>& px = scene->surface.pixels;
            for (size_t i = 0; i < px.size() / 4; ++i) {
                // The run value changes at every multiple of 5 and of 7, which gives runs of mixed
                // lengths and starts. Run 0 clears the alpha, 1 makes it opaque, and 2 keeps the
                // random alpha. Indices are linear, so runs also cross picture rows.
                const size_t run = (i / 5 + i / 7) % 3;
                if (run < 2) px[i * 4 + 3] = run == 0 ? 0 : 255;
            }
        }
        for (const Params& p : ParamsFor(row)) {
            DrawWithTable(row, drawn, p);
            DrawWithReference(row, expected, p);
            EXPECT_TRUE(drawn.buffer == expected.buffer) << RowName(row) << " " << p.opacity << " " << p.tone;
        }
    }
}

// A picture marked opaque is copied by its own loop: the same bytes as the
// alpha loop gives, at every offset and width the scene's draws have.
TEST(Blit, APictureMarkedOpaqueDrawsTheSameBytes) {
    // Both scenes get all alpha set to 255, but only marked carries the opaque flag, which lets
    // the entry point choose its copying loop.
    Scene marked(21), plain(21);
    for (Scene* scene : {&marked, &plain}) {
        for (size_t i = 3; i < scene->surface.pixels.size(); i += 4) scene->surface.pixels[i] = 255;
    }
    marked.surface.opaque = true;
    for (int tone : {256, 300}) {
        for (Scene* scene : {&marked, &plain}) {
            BlitPicture(scene->surface, scene->Target(), 5, 7, {3, 2, 27, 21}, 256, tone, 0);
            // A destination x of -3 clips three columns on the left, so the copy starts partway
            // into each source row.
            BlitPicture(scene->surface, scene->Target(), -3, 25, {0, 0, 29, 23}, 256, tone, 0);
        }
        EXPECT_TRUE(marked.buffer == plain.buffer) << tone;
    }
}

TEST(Blit, AlphaZeroLeavesTheBufferInEveryPictureLoop) {
    for (const BlitRow& row : BlitTable()) {
        if (row.source != S::Picture) continue;
        Scene scene(7);
        // Every alpha is 0, so no loop may change a byte, whatever the opacity, tone or blend.
        for (size_t i = 3; i < scene.surface.pixels.size(); i += 4) scene.surface.pixels[i] = 0;
        const std::vector<uint8_t> before = scene.buffer;
        for (const Params& p : ParamsFor(row)) DrawWithTable(row, scene, p);
        EXPECT_TRUE(scene.buffer == before) << RowName(row);
    }
}

// One opaque pixel drawn over one background pixel.
std::array<uint8_t, 3> DrawOne(std::array<uint8_t, 4> src, std::array<uint8_t, 3> dest, int opacity, int tone) {
    // A 1 × 1 picture is drawn into a 1 × 1 buffer that points at the by-value dest, and dest is
    // returned after the draw.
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
    // Over white, the result is (255 s + 255) >> 8. Blue 0x3F gives 63, cut to 0x38; green 0x9F
    // gives 159, cut to 0x9C; red 7 gives 7, cut to 0.
    EXPECT_EQ(DrawOne({0x3F, 0x9F, 0x07, 255}, {0xFF, 0xFF, 0xFF}, 255, 256), (A{0x38, 0x9C, 0x00}));
}

TEST(Blit, ToneDarkensAndLightens) {
    // Each case is tone, value, expected. Tone 0 gives black, 512 gives white, 256 leaves the
    // value unchanged, and 384 lifts 0 to 127 and 255 to 254.
    const int cases[][3] = {{0, 200, 0},   {0, 255, 0},     {512, 0, 255}, {512, 77, 255},
                            {384, 0, 127}, {384, 255, 254}, {256, 93, 93}, {128, 255, 127}};
    for (const auto& [t, v, out] : cases) EXPECT_EQ(ToneOf(v, t), out) << t << " " << v;
    using A = std::array<uint8_t, 3>;
    // Through a draw, tone 0 blacks out and tone 512 whitens any opaque source, whatever lay
    // beneath.
    EXPECT_EQ(DrawOne({10, 128, 250, 255}, {9, 9, 9}, 256, 0), (A{0, 0, 0}));
    EXPECT_EQ(DrawOne({10, 128, 250, 255}, {9, 9, 9}, 256, 512), (A{255, 255, 255}));
    EXPECT_EQ(DrawOne({0, 255, 0, 255}, {9, 9, 9}, 256, 384), (A{127, 254, 127}));
}

TEST(Blit, FillRectStores565OrThreeBytesInsideTheBuffer) {
    // The buffer is 4 × 3 pixels at two bytes each. The rect runs past the right edge and is cut
    // to x 1 to 3 of row 1.
    std::vector<uint8_t> wide(4 * 3 * 2, 0xAA);
    FillRect({wide.data(), 4, 3}, {1, 1, 9, 2}, 0x00FF8040, 2);
    EXPECT_EQ(wide[(1 * 4 + 0) * 2], 0xAA);
    // In 5-6-5, 0x00FF8040 becomes red 0xFF >> 3 = 31, green 0x80 >> 2 = 32 and blue 0x40 >> 3 =
    // 8. That packs to 31 << 11 | 32 << 5 | 8 = 0xFC08, stored low byte first.
    for (int x = 1; x < 4; ++x) EXPECT_EQ(wide[(4 + x) * 2] | wide[(4 + x) * 2 + 1] << 8, 0xFC08);
    std::vector<uint8_t> three(2 * 2 * 3, 0);
    // The rect {-5, 1, 1, 7} is cut to the single pixel at 0, 1, which is bytes 6 to 8. Pixel 1, 1
    // at byte 9 stays 0.
    FillRect({three.data(), 2, 2}, {-5, 1, 1, 7}, 0x00123456, 3);
    EXPECT_EQ((std::vector<uint8_t>(three.begin() + 6, three.begin() + 9)), (std::vector<uint8_t>{0x56, 0x34, 0x12}));
    EXPECT_EQ(three[9], 0);
}

TEST(Blit, DrawsOutsideTheSurfaceOrWithoutPixelsDoNothing) {
    Scene scene(3);
    const std::vector<uint8_t> before = scene.buffer;
    Surface empty;
    // An empty surface, a source rect reaching past the 29-pixel picture, and a destination
    // starting at the buffer's right edge each return 0.
    EXPECT_EQ(BlitPicture(empty, scene.Target(), 0, 0, {0, 0, 1, 1}, 256, 256, 0), 0);
    EXPECT_EQ(BlitPicture(scene.surface, scene.Target(), 0, 0, {20, 0, 30, 5}, 256, 256, 0), 0);
    EXPECT_EQ(BlitPicture(scene.surface, scene.Target(), kW, 0, {0, 0, 5, 5}, 256, 256, 0), 0);
    DrawItem outside{0, 0, 29, 40, 0, 0, 1000, 1000, 45, 0, 0};
    // The outside and flat items must also return 0, and after all five calls the buffer must
    // still be byte-equal to before.
    EXPECT_EQ(BlitPictureTransformed(scene.surface, scene.Target(), outside, {0, 0, kW, kH}, 256, 256, 0), 0);
    DrawItem flat{0, 0, 5, 5, 0, 0, 0, 1000, 0, 0, 0};
    EXPECT_EQ(FillBoxTransformed(0xFFFFFF, scene.Target(), flat, {0, 0, kW, kH}, 256, 256), 0);
    EXPECT_TRUE(scene.buffer == before);
}

}  // namespace
}  // namespace vn
