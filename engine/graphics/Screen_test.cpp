/*
 * Checks how Screen turns the 24-bit back buffer into the frame buffer's 5-6-5 pixels on two build
 * profiles: the Sigmarion3 320 × 240 bottom-up bitmap and the PocketPc portrait buffer. Rig pairs
 * a counting headless platform with a Screen sized and oriented from the profile. It writes
 * back-buffer pixels with Set and reads frame-buffer values back with Raw. The first tests cover
 * single pixels, dirty rectangles, shake and clipping through PresentFrame and PresentWhole.
 * DemandRig runs one random frame sequence through Graphics twice, presenting at once and on
 * demand, and requires every look at the display and both platforms' DumpState to match.
 */
#include "engine/graphics/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/graphics/Graphics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "host/Png.h"

namespace vn {
namespace {

// Counts BeginDraw calls and records each rectangle handed to PresentRect; the PresentRect
// override does not forward to HeadlessPlatform.
class CountingPlatform : public HeadlessPlatform {
public:
    explicit CountingPlatform(const BuildProfile& p) : HeadlessPlatform(p, "\\nowhere\\", {}) {}
    uint8_t* BeginDraw() override {
        ++beginDraws;
        return HeadlessPlatform::BeginDraw();
    }
    void PresentRect(const Rect& r) override { rects.push_back(r); }
    int beginDraws = 0;
    std::vector<Rect> rects;
};

struct Rig {
    // Opens the display before copying its properties, so Present addresses the frame buffer with
    // the pitches the platform reports.
    explicit Rig(const BuildProfile& profile) : platform(profile) {
        platform.OpenDisplay();
        screen.Init(profile.logicalWidth, profile.logicalHeight);
        screen.properties = platform.GetDisplayProperties();
    }
    void Set(int x, int y, uint8_t b, uint8_t g, uint8_t r) {
        // Pixels are three bytes, blue first, rows logicalWidth pixels apart: (17, 101) on the
        // 320-wide screen starts at byte (101 × 320 + 17) × 3 = 97,011.
        uint8_t* p = &screen.backBuffer[(static_cast<size_t>(y) * screen.logicalWidth + x) * 3];
        p[0] = b, p[1] = g, p[2] = r;
    }
    // The frame buffer's bytes from its lowest address.
    uint16_t Raw(size_t pixelIndex) {
        const DisplayProperties d = screen.properties;
        // Each call goes through BeginDraw, so Raw also raises CountingPlatform's beginDraws.
        uint8_t* origin = platform.BeginDraw();
        // The bitmap build's origin is its last pixel.
        uint8_t* base = d.xPitch < 0 ? origin - (static_cast<size_t>(d.width) * d.height - 1) * 2 : origin;
        return static_cast<uint16_t>(base[pixelIndex * 2] | (base[pixelIndex * 2 + 1] << 8));
    }
    CountingPlatform platform;
    Screen screen;
};

// Blue 0xFF keeps 31 (0x1F), green 0x80 becomes 32 shifted to 0x400, red 0x10 becomes 2 shifted to
// 0x1000: together 0x141F.
TEST(Screen, To565) { EXPECT_EQ(Screen::To565(0xFF, 0x80, 0x10), 0x141F); }

TEST(Screen, Sigmarion3LogicalPixelShowsAtTheSameWindowPixel) {
    Rig rig(Sigmarion3Profile());
    const int points[][2] = {{0, 0}, {319, 0}, {0, 239}, {319, 239}, {17, 101}};
    for (const auto& pt : points) rig.Set(pt[0], pt[1], 0xFF, 0, 0);
    PresentWhole(rig.platform, rig.screen);
    for (const auto& pt : points) {
        // Window pixel (x, y) of the bottom-up bitmap is row 239 - y.
        EXPECT_EQ(rig.Raw(static_cast<size_t>(239 - pt[1]) * 320 + pt[0]), 0x001F) << pt[0] << "," << pt[1];
    }
    // A pixel that no point set stays black, so the whole-screen conversion wrote no stray values.
    EXPECT_EQ(rig.Raw(static_cast<size_t>(239 - 1) * 320 + 1), 0);
}

TEST(Screen, PocketPcCornersOfThePortraitFrameBuffer) {
    Rig rig(PocketPcProfile());
    // Logical (0, 0) lands in the frame buffer's last row and (639, 479) in its first: the
    // portrait buffer is 480 values wide, so raw index 639 × 480 is row 639, column 0.
    rig.Set(0, 0, 0, 0, 0xFF);
    rig.Set(639, 479, 0, 0xFF, 0);
    PresentWhole(rig.platform, rig.screen);
    EXPECT_EQ(rig.Raw(639 * 480 + 0), 0xF800);  // frame-buffer (0, 639)
    EXPECT_EQ(rig.Raw(0 * 480 + 479), 0x07E0);  // frame-buffer (479, 0)
}

TEST(Screen, EmptyDirtyListPresentsNothing) {
    Rig rig(Sigmarion3Profile());
    rig.Set(5, 5, 0xFF, 0xFF, 0xFF);
    PresentFrame(rig.platform, rig.screen, {}, {});
    // An empty list without shake returns before BeginDraw, so the white pixel never reaches the
    // display.
    EXPECT_EQ(rig.platform.beginDraws, 0);
    EXPECT_EQ(rig.platform.Display().LogicalPixel(5, 5), 0);
}

TEST(Screen, DirtyRectanglesOnly) {
    Rig rig(Sigmarion3Profile());
    rig.Set(5, 5, 0xFF, 0xFF, 0xFF);
    rig.Set(50, 50, 0xFF, 0xFF, 0xFF);
    // Only (5, 5) lies inside the 10 × 10 rectangle, and PresentRect receives that rectangle
    // unchanged.
    PresentFrame(rig.platform, rig.screen, {{0, 0, 10, 10}}, {});
    EXPECT_EQ(rig.platform.beginDraws, 1);
    EXPECT_EQ(rig.platform.Display().LogicalPixel(5, 5), 0xFFFF);
    EXPECT_EQ(rig.platform.Display().LogicalPixel(50, 50), 0);
    ASSERT_EQ(rig.platform.rects.size(), 1u);
    EXPECT_EQ(rig.platform.rects[0], (Rect{0, 0, 10, 10}));
}

TEST(Screen, ShakeShiftsTheWholeScreen) {
    const struct {
        Point shake;
        Point from, to;
    } cases[] = {
        {{3, 0}, {10, 10}, {13, 10}},
        {{-3, 0}, {10, 10}, {7, 10}},
        {{0, 2}, {10, 10}, {10, 12}},
        {{-1, -2}, {10, 10}, {9, 8}},
    };
    // A fresh rig per case keeps the frame buffer black, so the old position reads 0. For shake
    // (-3, 0) the whole-screen rectangle takes source x from 3 and ends at 637, so logical 10
    // shows at 7.
    for (const auto& c : cases) {
        Rig rig(PocketPcProfile());
        rig.Set(c.from.x, c.from.y, 0xFF, 0xFF, 0xFF);
        PresentFrame(rig.platform, rig.screen, {}, c.shake);
        EXPECT_EQ(rig.platform.Display().LogicalPixel(c.to.x, c.to.y), 0xFFFF) << c.shake.x << "," << c.shake.y;
        EXPECT_EQ(rig.platform.Display().LogicalPixel(c.from.x, c.from.y), 0);
    }
}

TEST(Screen, RectanglesOutsideTheScreenAreClipped) {
    Rig rig(Sigmarion3Profile());
    rig.Set(0, 0, 0xFF, 0xFF, 0xFF);
    // The first rectangle's source starts at (-50, -50); clipping moves both to 0 and limits the
    // width to 320, so (0, 0) is converted. The second starts at x 400, past the 320-wide screen,
    // and converts nothing.
    PresentFrame(rig.platform, rig.screen, {{-50, -50, 1000, 1000}, {400, 0, 500, 10}}, {});
    EXPECT_EQ(rig.platform.Display().LogicalPixel(0, 0), 0xFFFF);
}

}  // namespace
}  // namespace vn

namespace vn {
namespace {

// A frame sequence run twice: once presenting at once, once on demand.
// Each frame writes the back buffer only inside the rectangles it marks (as
// composition and glyphs do), and some frames shake, compose under an open
// menu (no present), draw into the frame buffer from outside (as the menu,
// the status line and the movie do), or look at the frame buffer; every
// look must see the same bytes, and the driver the same calls.
struct DemandRig {
    // Both rigs get the same profile and the same frames; only PresentOnDemand tells them apart.
    explicit DemandRig(const BuildProfile& profile, bool onDemand)
        : platform(profile, "\\nowhere\\", {}), tick(platform) {
        platform.OpenDisplay();
        screen.Init(profile.logicalWidth, profile.logicalHeight);
        screen.properties = platform.GetDisplayProperties();
        graphics = std::make_unique<Graphics>(platform, screen, tick);
        graphics->clearBeforeDraw = 0;  // no sprites: the back buffer keeps what the frame wrote
        if (onDemand) graphics->PresentOnDemand();
    }
    std::vector<uint8_t> Look() {
        RgbaImage image;
        // Reads the display as RGBA bytes, so the rigs compare whole images whatever the frame
        // buffer's orientation.
        platform.Display().ToNative(image);
        return image.rgba;
    }
    HeadlessPlatform platform;
    GameTick tick;
    Screen screen;
    std::unique_ptr<Graphics> graphics;
};

enum class FrameKind { Plain, Shaken, MenuOpen, DrawnOutside, Looked };

struct FrameStep {
    FrameKind kind;
    std::vector<Rect> rects;
    Point shake;
    uint32_t seed;
};

// Of the twelve values of k, one each gives Shaken, MenuOpen and DrawnOutside, two give Looked and
// seven Plain. Each frame marks 0 to 3 rectangles up to half the screen wide and high, which may
// run past the right or bottom edge; x and y are drawn before the whole-screen choice.
std::vector<FrameStep> RandomFrames(int width, int height, uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<FrameStep> frames;
    for (int i = 0; i < count; ++i) {
        FrameStep f;
        const uint32_t k = rng() % 12;
        f.kind = k == 0   ? FrameKind::Shaken
                 : k == 1 ? FrameKind::MenuOpen
                 : k == 2 ? FrameKind::DrawnOutside
                 : k < 5  ? FrameKind::Looked
                          : FrameKind::Plain;
        const int n = static_cast<int>(rng() % 4);
        for (int r = 0; r < n; ++r) {
            const int x = static_cast<int>(rng() % width), y = static_cast<int>(rng() % height);
            // Now and then the whole screen, as a new background marks it.
            if (rng() % 6 == 0) {
                f.rects.push_back({0, 0, width, height});
            } else {
                f.rects.push_back({x, y, x + 1 + static_cast<int>(rng() % (width / 2)),
                                   y + 1 + static_cast<int>(rng() % (height / 2))});
            }
        }
        // Shake spans -10 to 10 in x and -2 to 2 in y; a Shaken frame may draw (0, 0), which then
        // presents like a still frame.
        if (f.kind == FrameKind::Shaken) f.shake = {static_cast<int>(rng() % 21) - 10, static_cast<int>(rng() % 5) - 2};
        // The per-frame seed lets RunFrameStep draw the same random bytes in both rigs.
        f.seed = rng();
        frames.push_back(std::move(f));
    }
    return frames;
}

void RunFrameStep(DemandRig& rig, const FrameStep& f) {
    Graphics& g = *rig.graphics;
    std::mt19937 rng(f.seed);
    const int w = rig.screen.logicalWidth, h = rig.screen.logicalHeight;
    if (f.kind == FrameKind::DrawnOutside) {
        // A writer of the frame buffer between frames: a band of one value.
        uint8_t* fb = rig.platform.BeginDraw();
        const DisplayProperties p = rig.screen.properties;
        const int y = static_cast<int>(rng() % h);
        for (int x = 0; x < w; ++x) {
            // The same addressing as Screen's clipping, so the band covers logical row y in either
            // frame buffer layout.
            uint8_t* d = fb + int64_t{y} * p.xPitch + int64_t{w - 1 - x} * p.yPitch;
            d[0] = 0x5A, d[1] = 0xA5;
        }
        rig.platform.EndDraw();
    }
    g.BeginFrame();
    g.shakeOffset = f.shake;
    for (const Rect& r : f.rects) g.MarkDirty(r);
    const bool presents = f.kind != FrameKind::MenuOpen;
    g.Compose(presents);
    // The back buffer changes after Compose, only inside this frame's dirty entries and before
    // Present, which is the condition under which deferred conversion stays exact. About one pixel
    // in three gets one channel inverted.
    for (const DirtyList::Entry& e : g.dirty.Entries()) {
        for (int y = e.rect.top; y < e.rect.bottom; ++y) {
            for (int x = e.rect.left; x < e.rect.right; ++x) {
                if (rng() % 3 == 0) rig.screen.backBuffer[(static_cast<size_t>(y) * w + x) * 3 + rng() % 3] ^= 0xFF;
            }
        }
    }
    // A MenuOpen frame composes without presenting, one of the cases where waiting rectangles have
    // to be converted first for the looks to stay equal.
    if (presents) g.Present();
    g.EndFrame();
}

TEST(Screen, PresentingOnDemandShowsWhatPresentingAtOnceShows) {
    for (const BuildProfile& profile : {PocketPcProfile(), Sigmarion3Profile()}) {
        DemandRig atOnce(profile, false), onDemand(profile, true);
        ASSERT_TRUE(onDemand.screen.onDemand);
        int looks = 0, waited = 0;
        // Seed 77 and 240 frames fix the sequence, so a mismatch reproduces; each FrameStep goes
        // to both rigs in turn.
        for (const FrameStep& f : RandomFrames(profile.logicalWidth, profile.logicalHeight, 77, 240)) {
            RunFrameStep(atOnce, f);
            RunFrameStep(onDemand, f);
            // Counts frames that end with rectangles still waiting, so the comparison covers
            // deferral and not only immediate conversion.
            waited += onDemand.screen.Waiting() ? 1 : 0;
            if (f.kind != FrameKind::Looked) continue;
            ++looks;
            ASSERT_EQ(onDemand.Look(), atOnce.Look()) << profile.executable << " look " << looks;
        }
        EXPECT_GT(waited, 20);  // the frames did wait
        EXPECT_EQ(onDemand.Look(), atOnce.Look()) << profile.executable;
        // Beyond the pixels, the platforms' dumped state must match.
        EXPECT_EQ(onDemand.platform.DumpState(), atOnce.platform.DumpState()) << profile.executable;
    }
}

TEST(Screen, WhatWaitsReachesTheFrameBufferWhenTheGraphicsGo) {
    DemandRig atOnce(PocketPcProfile(), false), onDemand(PocketPcProfile(), true);
    const FrameStep f{FrameKind::Plain, {{10, 20, 300, 200}}, {}, 5};
    RunFrameStep(atOnce, f);
    RunFrameStep(onDemand, f);
    ASSERT_TRUE(onDemand.screen.Waiting());
    // Destroying Graphics is expected to convert the waiting rectangle, matching the rig that
    // presented at once.
    onDemand.graphics.reset();
    EXPECT_FALSE(onDemand.screen.Waiting());
    EXPECT_EQ(onDemand.Look(), atOnce.Look());
}

TEST(Screen, AReopenedDisplayStartsBlackAndClosingForgetsWhatWaits) {
    DemandRig rig(PocketPcProfile(), true);
    const FrameStep f{FrameKind::Plain, {{0, 0, 640, 480}}, {}, 9};
    RunFrameStep(rig, f);
    ASSERT_TRUE(rig.screen.Waiting());
    // Reopening the display is expected to drop the waiting full-screen rectangle without
    // converting it, so (5, 5) stays black; CloseDisplay must drop it too.
    rig.platform.OpenDisplay();
    EXPECT_FALSE(rig.screen.Waiting());
    EXPECT_EQ(rig.platform.Display().LogicalPixel(5, 5), 0);
    RunFrameStep(rig, f);
    rig.platform.CloseDisplay();
    EXPECT_FALSE(rig.screen.Waiting());
}

}  // namespace
}  // namespace vn
