// The screen effects on a Graphics over the headless driver's virtual clock
// (its Sleep moves the tick): the strip sweep's geometry, the fade, the
// wipe, the shake and the keys that cut them short, and a sweep and a wipe
// in progress pinned by hash at both sizes.
#include "engine/graphics/Transition.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/SceneShots_test.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzWriter.h"
#include "formats/picture/Bitmap.h"
#include "formats/rbp/RbpWriter.h"

namespace vn {
namespace {

// Members are built in declaration order, so the screen exists before Graphics receives it, and
// Init sizes it to the profile inside graphics' initializer.
struct Rig {
    explicit Rig(const BuildProfile& profile)
        : platform(profile, "\\nowhere\\", {}), tick(platform), graphics(platform, Init(screen, profile), tick) {}
    static Screen& Init(Screen& s, const BuildProfile& p) {
        s.Init(p.logicalWidth, p.logicalHeight);
        return s;
    }
    void Frame() {
        graphics.BeginFrame();
        graphics.Update();
        graphics.Compose();
        graphics.EndFrame();
    }
    // The headless platform's Sleep advances its virtual tick, so this moves the clock the effects
    // read without any real waiting.
    void Wait(uint32_t ms) { platform.Sleep(ms); }
    // The keys hold references to the rig's counters, so a step that consumes a key clears the
    // rig's field, and the tests check that field afterwards.
    EffectKeys Keys() { return {countLeft, countRight, countC, tapped, skipping, effectsOn}; }
    // The old scene: a noisy pattern over the whole screen in slot 1 as
    // sprite 10; the new one: a box and a pattern picture in slot 2.
    void OldScene() {
        MakePattern(1, 3);
        graphics.sprites.Show(10, 1, 0, 0, 640, 480, 0, 0, 0, 0, 100, fatal);
        Frame();
    }
    void NewScene() {
        graphics.sprites.Delete(10, true);
        graphics.sprites.CreateBox(11, 0, 0, 640, 480, 0x203040, fatal);
        graphics.sprites.SetPriority(11, 120);
        MakePattern(2, 7);
        graphics.sprites.Show(12, 2, 0, 0, 320, 300, 160, 90, 0, 0, 50, fatal);
        graphics.sprites.SetOpacity(12, 220);
    }
    // Slot 1 is 640 × 480 and any other slot is 320 × 300, at 4 bytes a pixel. A linear
    // congruential generator adds noise to colour gradients, and the fourth byte ramps with x + y
    // up to 255.
    void MakePattern(int slot, int seed) {
        graphics.pictures.CreateBlank(slot, slot == 1 ? 640 : 320, slot == 1 ? 480 : 300, fatal);
        Surface& s = *graphics.pictures.Get(slot);
        uint32_t r = static_cast<uint32_t>(seed);
        for (size_t i = 0; i < s.pixels.size(); i += 4) {
            r = r * 1103515245u + 12345u;
            const size_t px = i / 4, x = px % s.width, y = px / s.width;
            s.pixels[i] = static_cast<uint8_t>(x * seed + (r >> 28));
            s.pixels[i + 1] = static_cast<uint8_t>(y * 3 + (r >> 27));
            s.pixels[i + 2] = static_cast<uint8_t>((x + y) * seed / 4);
            s.pixels[i + 3] = static_cast<uint8_t>(std::min<size_t>(255, (x + y) * 2));
        }
    }
    // The back buffer holds 3 bytes a pixel, row after row, each logicalWidth pixels long.
    const uint8_t* Pixel(int x, int y) const {
        return &screen.backBuffer[(static_cast<size_t>(y) * screen.logicalWidth + x) * 3];
    }

    HeadlessPlatform platform;
    GameTick tick;
    Screen screen;
    Graphics graphics;
    int32_t countLeft = 0, countRight = 0, countC = 0, tapped = 0;
    bool skipping = false, effectsOn = true;
    uint32_t fatal = 0;
};

// Strip t's cut at time p of the sweep.
int Cut(const Sprite& s, int t) { return s.effect.tiles[t].srcLeft - s.item.srcLeft - 8 * t; }

// Sigmarion3 has 40 strips (320 / 8) and 27 steps (39 / 2 + 8); PocketPC has 80 strips and 47
// steps (79 / 2 + 8). The transition's own sprite is sprite 0, at priority 0.
TEST(Transition, StripSweepAtStepTen) {
    for (const auto& [profile, strips, steps] :
         {std::tuple{Sigmarion3Profile(), 40, 27}, std::tuple{PocketPcProfile(), 80, 47}}) {
        Rig rig(profile);
        rig.OldScene();
        EXPECT_FALSE(rig.graphics.ScreenTransitionStep(1, false, true, rig.Keys(), rig.fatal));
        const Sprite& s = *rig.graphics.sprites.Get(0);
        EXPECT_EQ(s.effect.columns, strips);
        EXPECT_EQ(s.effect.steps, steps);
        EXPECT_EQ(s.priority, 0);
        // p = steps × elapsed ÷ 1000 = 10
        rig.Wait((10 * 1000 + steps - 1) / steps);
        // The wait rounds up: 371 ms at 27 steps gives 27 × 371 / 1000 = 10, and 213 ms at 47
        // steps also gives 10.
        rig.Frame();
        EXPECT_EQ(steps * (rig.tick.Tick() - s.effect.startTick) / 1000, 10u);
        // At p = 10 the cut is min(8, 10 − t / 2): 8 for strips 0-5, 7 for strips 6-7, 1 for
        // strips 18-19, and 0 from strip 20 on. Strip 20 therefore still stands at 8 × 20 = 160 on
        // either screen.
        for (int t = 0; t < 6; ++t) EXPECT_EQ(Cut(s, t), 8) << t;
        EXPECT_EQ(Cut(s, 6), 7);
        EXPECT_EQ(Cut(s, 7), 7);
        EXPECT_EQ(Cut(s, 18), 1);
        EXPECT_EQ(Cut(s, 19), 1);
        for (int t = 20; t < strips; ++t) EXPECT_EQ(Cut(s, t), 0) << t;
        EXPECT_EQ(s.effect.tiles[20].destX, 160);
        EXPECT_EQ(rig.fatal, 0u);
    }
}

TEST(Transition, FadeAtHalfTimeIsHalfOpaqueAndGoneAtTheEnd) {
    Rig rig(Sigmarion3Profile());
    rig.OldScene();
    // Index 0 gives the fade. At 500 of 1000 ms the tile's opacity is 256 − 128 = 128. After the
    // full second, the sprite and picture slot 0 are gone and the level is back at 256.
    EXPECT_FALSE(rig.graphics.ScreenTransitionStep(0, false, true, rig.Keys(), rig.fatal));
    ASSERT_NE(rig.graphics.pictures.Get(0), nullptr);
    rig.Wait(500);
    rig.Frame();
    ASSERT_NE(rig.graphics.sprites.Get(0), nullptr);
    EXPECT_EQ(rig.graphics.sprites.Get(0)->effect.tiles[0].opacity, 128);
    EXPECT_FALSE(rig.graphics.ScreenTransitionStep(0, false, false, rig.Keys(), rig.fatal));
    rig.Wait(500);
    rig.Frame();
    EXPECT_EQ(rig.graphics.sprites.Get(0), nullptr);
    EXPECT_TRUE(rig.graphics.ScreenTransitionStep(0, false, false, rig.Keys(), rig.fatal));
    EXPECT_EQ(rig.graphics.pictures.Get(0), nullptr);
    EXPECT_EQ(rig.graphics.level, 256);
}

TEST(Transition, KeyCEndsASweepAndKeyLeftSkipsOne) {
    Rig rig(Sigmarion3Profile());
    rig.OldScene();
    // With the second argument true the level drops to 0 as soon as the transition starts.
    EXPECT_FALSE(rig.graphics.ScreenTransitionStep(1, true, true, rig.Keys(), rig.fatal));
    EXPECT_EQ(rig.graphics.level, 0);
    rig.Wait(100);
    rig.Frame();
    rig.skipping = true;  // skipping that starts while it runs does not end it
    EXPECT_FALSE(rig.graphics.ScreenTransitionStep(1, true, false, rig.Keys(), rig.fatal));
    // KEY_C ends the sweep at once and is consumed.
    rig.countC = 1;
    EXPECT_TRUE(rig.graphics.ScreenTransitionStep(1, true, false, rig.Keys(), rig.fatal));
    EXPECT_EQ(rig.countC, 0);
    EXPECT_EQ(rig.graphics.sprites.Get(0), nullptr);
    EXPECT_EQ(rig.graphics.pictures.Get(0), nullptr);
    rig.Frame();
    EXPECT_EQ(rig.Pixel(100, 100)[0], 0);  // to black: it stays black
    EXPECT_EQ(rig.graphics.level, 0);

    Rig left(PocketPcProfile());
    left.OldScene();
    // KEY_LEFT held before the start skips the transition altogether: no sprite or picture is
    // made, and one dirty rectangle covers the screen.
    left.countLeft = 1;
    EXPECT_TRUE(left.graphics.ScreenTransitionStep(1, false, true, left.Keys(), left.fatal));
    EXPECT_EQ(left.graphics.sprites.Get(0), nullptr);
    EXPECT_EQ(left.graphics.pictures.Get(0), nullptr);
    EXPECT_EQ(left.graphics.level, 256);
    EXPECT_EQ(left.graphics.dirty.Count(), 1);  // the whole screen
}

TEST(Transition, AWipeOfMaskZeroKeptShowsTheNewSceneAtHalfTime) {
    Rig rig(Sigmarion3Profile());
    rig.OldScene();
    // The mask is all zeros and kept. At half time e = 500 × 512 / 1000 = 256, so k = 256 for
    // every pixel and the wipe leaves each composed pixel as it is.
    const std::vector<uint8_t> mask(16 * 16, 0);
    rig.graphics.StartWipe(mask.data(), 16, 16, 1, 1000, rig.fatal);
    rig.NewScene();
    EXPECT_FALSE(rig.graphics.WipeWaitStep(rig.Keys(), rig.fatal));
    rig.Frame();
    std::vector<uint8_t> old(rig.screen.backBuffer);  // at time 0 the old screen shows whole
    rig.Wait(500);
    EXPECT_FALSE(rig.graphics.WipeWaitStep(rig.Keys(), rig.fatal));
    rig.Frame();
    const std::vector<uint8_t> half(rig.screen.backBuffer);
    EXPECT_NE(half, old);
    // The new scene alone, composed without the wipe's sprite.
    rig.graphics.sprites.SetVisible(0, 0);
    // The whole 320 × 240 screen is recomposed, so the comparison covers every pixel.
    rig.graphics.MarkDirty({0, 0, 320, 240});
    rig.Frame();
    EXPECT_EQ(half, rig.screen.backBuffer);
    rig.graphics.sprites.SetVisible(0, 1);
    rig.Wait(500);
    rig.Frame();
    EXPECT_EQ(rig.graphics.wipe, nullptr);  // finished while composing
    EXPECT_TRUE(rig.graphics.WipeWaitStep(rig.Keys(), rig.fatal));
    EXPECT_EQ(rig.graphics.sprites.Get(0), nullptr);
    EXPECT_EQ(rig.graphics.pictures.Get(0), nullptr);
}

TEST(Transition, AMaskThatDoesNotTileLeavesTheStripUncoveredAtZero) {
    const uint8_t mask[2 * 3] = {10, 20, 30, 40, 50, 60};
    // A 5 × 4 screen with a 2 × 3 mask takes two copies across and one down.
    const Wipe kept(5, 4, mask, 2, 3, 1, 100, 0);
    // Copies (0, 0) and (0, 1) fill rows 0-2 of columns 0-3.
    std::vector<uint8_t> want(20, 0);
    for (int j = 0; j < 2; ++j) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 2; ++x) want[y * 5 + j * 2 + x] = mask[y * 2 + x];
        }
    }
    EXPECT_EQ(kept.mask, want);
    const Wipe inverted(5, 4, mask, 2, 3, 0, 100, 0);
    // This is 255 − 10; the uncovered pixels stay 0 after inversion as well.
    EXPECT_EQ(inverted.mask[0], 245);
    EXPECT_EQ(inverted.mask[4], 0);   // uncovered column
    EXPECT_EQ(inverted.mask[19], 0);  // uncovered row
}

TEST(Transition, WipeMasksAreType9PicturesOfTheSystemArchive) {
    const char* root = "\\Storage\\my.game\\";
    MemoryFileSystem fs;
    // In this 4 × 2 picture the first byte of pixel i is 10 × i + 5. It is filed once as a mask
    // (Filter05) and once as a colour picture (Filter06), and StartWipe is asked for each by its
    // number.
    Bitmap picture = *Bitmap::Create(4, 2, 32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) picture.RowFromTop(y)[x * 4] = static_cast<uint8_t>(10 * (y * 4 + x) + 5);
    }
    MlzWriter writer(fs);
    ASSERT_TRUE(writer.Create((std::string(root) + "data\\System.mlz").c_str(), 2));
    ASSERT_TRUE(writer.AddEntry(0, "Filter05.rbp", RbpMaskFromPicture(picture), 1));
    ASSERT_TRUE(writer.AddEntry(1, "Filter06.rbp", *RbpFromPicture(picture, 0, 0, 0), 1));
    ASSERT_TRUE(writer.Finish());
    ArchiveSet archives(fs, root, 320);
    Rig rig(Sigmarion3Profile());
    rig.OldScene();
    rig.graphics.StartWipe(archives, 5, 1, 1000, rig.fatal);
    ASSERT_NE(rig.graphics.wipe, nullptr);
    EXPECT_EQ(rig.graphics.wipe->mask.size(), 320u * 240u);
    // Whole copies across the screen: 80 × 120 of them.
    EXPECT_EQ(rig.graphics.wipe->mask[0], 5);
    // Column 3 of row 0 is 10 × 3 + 5. mask[4] starts the second copy, and the last pixel is row
    // 1, column 3 of its copy: 10 × 7 + 5 = 75.
    EXPECT_EQ(rig.graphics.wipe->mask[3], 35);
    EXPECT_EQ(rig.graphics.wipe->mask[4], 5);
    EXPECT_EQ(rig.graphics.wipe->mask[320 + 1], 55);
    EXPECT_EQ(rig.graphics.wipe->mask[239 * 320 + 319], 75);
    EXPECT_EQ(rig.graphics.sprites.Get(0)->item.wipeMarker, DrawItem::kWipeMask);
    EXPECT_NE(rig.graphics.pictures.Get(0), nullptr);
    rig.graphics.StartWipe(archives, 6, 1, 1000, rig.fatal);  // a colour picture is no mask
    EXPECT_EQ(rig.graphics.wipe, nullptr);
    rig.graphics.StartWipe(archives, 7, 1, 1000, rig.fatal);  // missing
    EXPECT_EQ(rig.graphics.wipe, nullptr);
    EXPECT_EQ(rig.fatal, 0u);
}

TEST(Transition, AMissingMaskEndsTheWipeAtOnce) {
    Rig rig(Sigmarion3Profile());
    rig.OldScene();
    // With no mask at all the wipe ends before it starts, and the waiting step reports done with
    // no sprite left behind.
    rig.graphics.StartWipe(nullptr, 0, 0, 1, 1000, rig.fatal);
    EXPECT_EQ(rig.graphics.wipe, nullptr);
    EXPECT_TRUE(rig.graphics.WipeWaitStep(rig.Keys(), rig.fatal));
    EXPECT_EQ(rig.graphics.sprites.Get(0), nullptr);
}

TEST(Transition, AShakeWithEffectsOffEndsAtOnceAndOtherwiseSixPhases) {
    Rig rig(Sigmarion3Profile());
    rig.effectsOn = false;
    EXPECT_TRUE(rig.graphics.ShakeStep(0, true, rig.Keys()));
    EXPECT_EQ(rig.graphics.shakeOffset, (Point{0, 0}));
    rig.effectsOn = true;
    // Each change of the vertical offset counts as one phase, and the loop runs until ShakeStep
    // reports the end.
    EXPECT_FALSE(rig.graphics.ShakeStep(1, true, rig.Keys()));
    std::vector<int> seen{rig.graphics.shakeOffset.y};
    int frames = 0;
    for (;;) {
        rig.Wait(16);
        ++frames;
        if (rig.graphics.ShakeStep(1, false, rig.Keys())) break;
        if (rig.graphics.shakeOffset.y != seen.back()) seen.push_back(rig.graphics.shakeOffset.y);
    }
    // The phases alternate between +10 and −10, starting at +10.
    EXPECT_EQ(seen, (std::vector<int>{10, -10, 10, -10, 10, -10}));
    EXPECT_EQ(frames, 24);  // each phase lasts four frames of 16 ms (just over 50 ms)
    EXPECT_EQ(rig.graphics.shakeOffset, (Point{0, 0}));
}

// A sweep at p = 10 and a wipe through a mask that does not tile the screen,
// each halfway, pinned.
struct Pin {
    // Names the scene in failure messages and in the name of the shot.
    const char* name;
    // The expected FNV-1a 64 hashes of the back buffer, at 320 × 240 and at 640 × 480.
    uint64_t small, large;
};

// The sweep at 371 ms: p = 10 on 320, 17 on 640. A change of output that is
// meant rewrites these.
const Pin kPins[] = {{"sweep", 0x5faa093476992aa3ull, 0xd2a77739ed5ac388ull},
                     {"wipe", 0x5ba45b4e2766d10bull, 0x147ca80d87fa841full}};

TEST(Transition, ScenesInProgressMatchTheirPinnedHashes) {
    for (int scene = 0; scene < 2; ++scene) {
        for (const auto& [profile, expected] :
             {std::pair{Sigmarion3Profile(), kPins[scene].small}, std::pair{PocketPcProfile(), kPins[scene].large}}) {
            Rig rig(profile);
            rig.OldScene();
            if (scene == 0) {
                rig.graphics.ScreenTransitionStep(1, false, true, rig.Keys(), rig.fatal);
                rig.NewScene();
                rig.Wait(371);
            } else {
                // Each mask byte is (x × 2 + y) mod 256 over 96 × 100, inverted because keep is 0,
                // for a wipe of 800 ms; after 300 ms, e = 300 × 512 / 800 = 192. Whole copies
                // cover 288 × 200 of the 320 × 240 screen and 576 × 400 of the 640 × 480 one, and
                // the rest of the mask stays 0.
                std::vector<uint8_t> mask(96 * 100);
                for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>((i % 96) * 2 + (i / 96));
                rig.graphics.StartWipe(mask.data(), 96, 100, 0, 800, rig.fatal);
                rig.NewScene();
                rig.Wait(300);
                rig.graphics.WipeWaitStep(rig.Keys(), rig.fatal);
            }
            rig.Frame();
            const uint64_t got = test::Fnv1a64(rig.screen.backBuffer);
            EXPECT_EQ(got, expected) << kPins[scene].name << " " << profile.logicalWidth << std::hex << " got 0x"
                                     << got;
            // The shot's name is built from the screen size and the scene name.
            test::ShootBackBuffer(rig.screen, std::to_string(rig.screen.logicalWidth) + "x" +
                                                  std::to_string(rig.screen.logicalHeight) + "-" + kPins[scene].name);
        }
    }
}

}  // namespace
}  // namespace vn
