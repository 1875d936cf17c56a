/*
 * Drives the sprite table through whole frames on a headless screen and checks the draw order, the
 * clamping setters, picture geometry, the dirty rectangles that a move or a delete leaves,
 * animations ending in delete or hide, the dirty list's merging and clipping, fill and tone away
 * from the normal level, text strips and leaving out the fill. Stage ties a screen, picture slots,
 * a dirty list and the table together, and Frame runs one frame through test::ComposeFrame. The
 * cover cases compare two runs over different back-buffer contents, which can only match where
 * every pixel is drawn.
 */
#include "engine/graphics/SpriteTable.h"

#include <gtest/gtest.h>

#include "engine/graphics/SceneShots_test.h"
#include "engine/graphics/Transition.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace vn {
namespace {

// A screen, its picture slots and the sprite table over them.
struct Stage {
    // The table takes the screen's own size as its scale, so script units are halved on a 320 ×
    // 240 stage.
    Stage(int w, int h) : pictures(w, h), sprites({w, h}, pictures, dirty) {
        screen.Init(w, h);
        dirty.SetSize(w, h);
    }
    // One frame's graphics steps at time now; the dirty list is kept in
    // composed and emptied.
    void Frame(uint32_t now) { composed = test::ComposeFrame(sprites, dirty, screen, state, wipe, now); }
    // Three bytes per pixel, row by row; a box of colour 0x0000FF gives 255 in byte 0.
    const uint8_t* Pixel(int x, int y) const {
        return &screen.backBuffer[(static_cast<size_t>(y) * screen.logicalWidth + x) * 3];
    }

    Screen screen;
    PictureSlots pictures;
    DirtyList dirty;
    SpriteTable sprites;
    std::unique_ptr<Wipe> wipe;
    std::vector<DirtyList::Entry> composed;  // the last frame's dirty list
    ComposeState state;
    uint32_t fatal = 0;
};

std::vector<DirtyList::Entry> Entries(const DirtyList& d) { return d.Entries(); }

TEST(SpriteTable, WithinAPriorityTheLowerSlotIsOnTopAndPriorityZeroOverAll) {
    Stage st(640, 480);
    // Slots 5 and 3 keep the default priority 1; slot 7 is raised to 0 and slot 9 lowered to 127.
    st.sprites.CreateBox(5, 0, 0, 100, 100, 0x0000FF, st.fatal);
    st.sprites.CreateBox(3, 50, 0, 100, 100, 0x00FF00, st.fatal);
    st.sprites.CreateBox(7, 80, 0, 100, 100, 0xFF0000, st.fatal);
    st.sprites.SetPriority(7, 0);
    st.sprites.CreateBox(9, 0, 200, 10, 10, 0xFFFFFF, st.fatal);
    st.sprites.SetPriority(9, 127);
    st.Frame(0);
    std::vector<const DrawItem*> order;
    st.sprites.ForEachDrawn([&](const DrawItem& d) { order.push_back(&d); });
    // Priority 127 first, then slot 5 before slot 3, since the higher slot lies further back, then
    // priority 0 last.
    const std::vector<const DrawItem*> expected{&st.sprites.Get(9)->item, &st.sprites.Get(5)->item,
                                                &st.sprites.Get(3)->item, &st.sprites.Get(7)->item};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(st.Pixel(10, 10)[0], 255);  // slot 5 alone: blue
    EXPECT_EQ(st.Pixel(60, 10)[1], 255);  // slot 3 over slot 5
    EXPECT_EQ(st.Pixel(60, 10)[0], 0);
    EXPECT_EQ(st.Pixel(90, 10)[2], 255);  // priority 0 over both
    EXPECT_EQ(st.Pixel(90, 10)[1], 0);
    EXPECT_EQ(st.fatal, 0u);
}

TEST(SpriteTable, SettersClampOrIgnore) {
    Stage st(320, 240);
    st.sprites.CreateBox(1, 0, 0, 10, 10, 0, st.fatal);
    Sprite& s = *st.sprites.Get(1);
    // 200 is above the range and -1 below it: both leave the priority as it was.
    st.sprites.SetPriority(1, 200);
    EXPECT_EQ(s.priority, 1);
    st.sprites.SetPriority(1, 127);
    EXPECT_EQ(s.priority, 127);
    st.sprites.SetPriority(1, -1);
    EXPECT_EQ(s.priority, 127);
    // The opacity is clamped by both SpriteTable and Sprite, the tone by Sprite alone.
    st.sprites.SetOpacity(1, 300);
    EXPECT_EQ(s.item.opacity, 256);
    st.sprites.SetTone(1, 600);
    EXPECT_EQ(s.item.tone, 512);
    s.SetOpacity(1000);
    EXPECT_EQ(s.item.opacity, 256);
    st.sprites.SetPosition(1, 101, 51);  // script units, halved on the small screen
    // X(101) = 101 × 320 / 640 = 50, then multiplied by 1000.
    EXPECT_EQ(s.posX, 50000);
    EXPECT_EQ(s.posY, 25000);
    EXPECT_EQ(s.scriptX, 101000);
    // 20 and 30 scale to 10 and 15.
    st.sprites.SetAnchor(1, 20, 30);
    EXPECT_EQ(s.anchorX, 10);
    EXPECT_EQ(s.anchorY, 15);
    // Setters on empty slots do nothing, the blend setter excepted.
    st.sprites.SetTone(2, 10);
    // 600 is past the last slot: ignored, with no flag.
    st.sprites.SetPosition(600, 1, 1);
    EXPECT_EQ(st.fatal, 0u);
    st.sprites.SetBlend(2, 1, st.fatal);
    EXPECT_EQ(st.fatal, kFatalSpriteAlloc);
    st.fatal = 0;
    // 517 is one past the last slot, so it counts as empty.
    st.sprites.SetBlend(517, 1, st.fatal);
    EXPECT_EQ(st.fatal, kFatalSpriteAlloc);
}

TEST(SpriteTable, DefaultsAndPictureGeometry) {
    Stage st(320, 240);
    ASSERT_TRUE(st.pictures.CreateBlank(4, 640, 480, st.fatal));
    // Slot 2 shows picture 4 from source -5, 20 with size 100 × 60 at 40, 80, anchor 10, 10 and
    // priority 3.
    Sprite* s = st.sprites.Show(2, 4, -5, 20, 100, 60, 40, 80, 10, 10, 3, st.fatal);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->item.kind, DrawItem::KindPicture);
    EXPECT_EQ(s->item.srcLeft, 0);  // a negative x counts as 0
    // 20, 60 and 100 script units halve to 10, 30 and 50, so the bottom is 10 + 30.
    EXPECT_EQ(s->item.srcTop, 10);
    EXPECT_EQ(s->item.srcRight, 50);
    EXPECT_EQ(s->item.srcBottom, 40);
    EXPECT_EQ(s->width, 50);
    EXPECT_EQ(s->priority, 3);
    EXPECT_EQ(s->item.wipeMarker, -1);
    EXPECT_EQ(s->item.tone, 256);
    EXPECT_EQ(s->zoomX, 1000);
    EXPECT_EQ(s->animationStart[15], -1);
    // A negative size takes the surface's source size.
    st.sprites.SetPicture(2, 4, 0, 0, -1, -1);
    EXPECT_EQ(s->scriptWidth, st.pictures.Get(4)->sourceWidth);
}

TEST(SpriteTable, AMovedSpriteMarksOneRectangleOverBothPlaces) {
    Stage st(640, 480);
    // A 50 × 40 box at the origin, at scale 1 on the 640 × 480 stage.
    st.sprites.CreateBox(1, 0, 0, 50, 40, 0xFFFFFF, st.fatal);
    st.Frame(0);
    // The first frame marks only where the box now is; flag 1 is a compose entry.
    EXPECT_EQ(st.composed, (std::vector<DirtyList::Entry>{{{0, 0, 50, 40}, 1}}));
    st.sprites.SetPosition(1, 100, 0);
    st.Frame(16);
    // The old place, 0 to 50, and the new one, 100 to 150, join in one rectangle, and the old
    // place is composed without the box.
    EXPECT_EQ(st.composed, (std::vector<DirtyList::Entry>{{{0, 0, 150, 40}, 1}}));
    EXPECT_EQ(st.Pixel(10, 10)[0], 0);
    EXPECT_EQ(st.Pixel(110, 10)[0], 255);
    // Deleting marks where it was shown.
    st.sprites.Delete(1, true);
    st.Frame(32);
    // Only the place last shown: Area unions the current geometry with shownRect, both 100 to 150.
    EXPECT_EQ(st.composed, (std::vector<DirtyList::Entry>{{{100, 0, 150, 40}, 1}}));
    EXPECT_EQ(st.Pixel(110, 10)[0], 0);
}

// Animation 0 over frames 0 -> 1 -> 2 of 100 ms each, in picture slot 1.
Sprite* Animated(Stage& st, int endOfFrame1) {
    // Show gives slot 6 a 40 × 40 source before the animation replaces it.
    EXPECT_TRUE(st.pictures.CreateBlank(1, 640, 480, st.fatal));
    Sprite* s = st.sprites.Show(6, 1, 0, 0, 40, 40, 0, 0, 0, 0, 1, st.fatal);
    // Frame 0 starts animation 0 and leads to frame 1, frame 1 leads to endOfFrame1, and frame 2
    // ends in -1; each shows a 10 × 10 cell 10 pixels right of the one before.
    s->SetFrame({640, 480}, 0, 1, 100, 1, 0, 0, 10, 10, 0, 0, 0);
    s->SetFrame({640, 480}, 1, endOfFrame1, 100, 1, 10, 0, 10, 10, 0, 0, -1);
    s->SetFrame({640, 480}, 2, -1, 100, 1, 20, 0, 10, 10, 0, 0, -1);
    // Started at time 0, frame 0 is due to end at 100.
    s->StartAnimation(0, 0);
    return s;
}

TEST(SpriteTable, AnAnimationEndingInMinusOneDeletesTheSprite) {
    Stage st(640, 480);
    Sprite* s = Animated(st, 2);
    EXPECT_TRUE(s->animating);
    EXPECT_EQ(s->item.srcLeft, 0);
    EXPECT_EQ(s->width, 10);
    // 99 - 100 is negative, so frame 0 stays.
    st.Frame(99);
    EXPECT_EQ(s->frame, 0);
    // Exactly at 100 the frame moves on and the next change falls due at 200.
    st.Frame(100);
    EXPECT_EQ(s->frame, 1);
    EXPECT_EQ(s->item.srcLeft, 10);
    st.Frame(199);
    EXPECT_NE(st.sprites.Get(6), nullptr);
    st.Frame(200);  // frame 2 ends the animation: it is never shown
    // frames[2].next is -1, so the sprite asks to be deleted and is gone once the frame has run.
    EXPECT_EQ(st.sprites.Get(6), nullptr);
    // The old pointer refers to the freed sprite; a fresh sprite is made in slot 6.
    s = Animated(st, 2);
    s->StopAnimation();
    EXPECT_FALSE(s->animating);
    // The 40-wide source saved by StartAnimation comes back.
    EXPECT_EQ(s->item.srcRight, 40);  // the picture before the animation
}

TEST(SpriteTable, AnAnimationEndingInMinusThreeHidesTheSprite) {
    Stage st(640, 480);
    // Frame 1 now ends in -3.
    Sprite* s = Animated(st, -3);
    st.Frame(100);
    st.Frame(199);
    EXPECT_EQ(s->visible, 1);
    // At 200 the end is reached: the sprite is hidden, not deleted.
    st.Frame(200);
    ASSERT_EQ(st.sprites.Get(6), s);
    EXPECT_EQ(s->visible, 0);
    EXPECT_FALSE(s->animating);
    EXPECT_EQ(s->item.srcLeft, 10);  // it keeps its last frame
    int drawn = 0;
    st.sprites.ForEachDrawn([&](const DrawItem&) { ++drawn; });
    // A hidden sprite is updated but never linked into the chain.
    EXPECT_EQ(drawn, 0);
}

TEST(DirtyList, TouchingRectanglesMerge) {
    DirtyList d;
    d.SetSize(320, 240);
    // Rectangles that only share an edge merge; Add returns true when the list changed.
    EXPECT_TRUE(d.Add({0, 0, 10, 10}, 1));
    EXPECT_TRUE(d.Add({10, 0, 20, 10}, 1));
    EXPECT_EQ(Entries(d), (std::vector<DirtyList::Entry>{{{0, 0, 20, 10}, 1}}));
    EXPECT_FALSE(d.Add({5, 2, 8, 8}, 1));  // inside
    EXPECT_TRUE(d.Add({100, 100, 110, 110}, 1));
    EXPECT_TRUE(d.Add({-5, -5, 30, 30}, 1));  // encloses the first, clipped
    // The grown entry comes after the one it did not touch.
    EXPECT_EQ(Entries(d), (std::vector<DirtyList::Entry>{{{100, 100, 110, 110}, 1}, {{0, 0, 30, 30}, 1}}));
    // Growing into the first entry as well: the list stays disjoint.
    EXPECT_TRUE(d.Add({25, 25, 101, 101}, 1));
    EXPECT_EQ(Entries(d), (std::vector<DirtyList::Entry>{{{0, 0, 110, 110}, 1}}));
}

TEST(DirtyList, OffScreenRectanglesAreNotAdded) {
    DirtyList d;
    d.SetSize(320, 240);
    EXPECT_FALSE(d.Add({-20, 0, -1, 10}, 1));
    EXPECT_FALSE(d.Add({321, 0, 400, 10}, 1));
    EXPECT_FALSE(d.Add({0, -30, 10, -2}, 1));
    EXPECT_FALSE(d.Add({0, 241, 10, 250}, 1));
    EXPECT_FALSE(d.Add({-10, 0, 0, 10}, 1));  // touches the edge from outside: nothing left
    EXPECT_EQ(d.Count(), 0);
    // Only the part on the screen is kept.
    EXPECT_TRUE(d.Add({300, 200, 400, 300}, 1));
    EXPECT_EQ(d.Get(0).rect, (Rect{300, 200, 320, 240}));
}

TEST(DirtyList, PresentOnlyEntriesStayApartAndOverlapsSeesComposedOnes) {
    DirtyList d;
    d.SetSize(320, 240);
    // Flag 0 is present-only, flag 1 compose.
    d.Add({0, 0, 100, 100}, 0);
    d.Add({10, 10, 20, 20}, 1);
    d.Add({10, 10, 20, 20}, 0);
    // The present-only rectangle inside the first one and the compose entry over the same place
    // are all kept: three entries.
    EXPECT_EQ(d.Count(), 3);
    EXPECT_TRUE(d.Overlaps(20, 20, 30, 30));  // touching counts
    EXPECT_FALSE(d.Overlaps(21, 21, 30, 30));
    EXPECT_FALSE(d.Overlaps(50, 50, 60, 60));  // only the present-only entry there
}

TEST(SpriteTable, GreyFillAtLevel128HalvesTheTone) {
    Stage st(320, 240);
    // Level 128 with the fill following it gives grey 127.
    st.state.level = 128;
    st.state.fillWithLevel = 1;
    st.sprites.CreateBox(1, 0, 0, 20, 20, 0xC8C8C8, st.fatal);
    st.sprites.CreateBox(2, 40, 0, 20, 20, 0xC8C8C8, st.fatal);
    // Level-free, so its tone stays 256 at any level.
    st.sprites.Get(2)->item.flags = DrawItem::kLevelFree;
    st.sprites.Get(2)->Recompute();
    // 400 × 10 script units halve to 200 × 5 pixels at y 50; drawing nothing, the box leaves the
    // fill showing there.
    st.sprites.CreateBox(3, 0, 100, 400, 10, 0, st.fatal);
    st.sprites.SetOpacity(3, 0);  // marks its area, draws nothing
    st.Frame(0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(st.Pixel(100, 52)[c], 127);  // filled grey under the empty box
        EXPECT_EQ(st.Pixel(5, 5)[c], 100);     // tone 256 at level 128 is tone 128
        EXPECT_EQ(st.Pixel(25, 5)[c], 200);    // the level does not apply
    }
}

TEST(SpriteTable, FillAndToneAboveTheNormalLevel) {
    // The fields are level, fillWithLevel and clearBeforeDraw, in that order.
    EXPECT_EQ(FillColour({0, 1, 1}), 0u);
    // 128 × 255 >> 8 = 127.
    EXPECT_EQ(FillColour({128, 1, 1}), 0x7F7F7Fu);
    EXPECT_EQ(FillColour({256, 1, 1}), 0xFFFFFFu);
    // 384 × 255 >> 8 = 382, clamped to 255.
    EXPECT_EQ(FillColour({384, 1, 1}), 0xFFFFFFu);
    EXPECT_EQ(FillColour({512, 1, 1}), 0xFFFFFFu);
    EXPECT_EQ(FillColour({512, 0, 1}), 0u);
    DrawItem item;
    item.tone = 300;
    EXPECT_EQ(EffectiveTone(item, 256), 300);
    EXPECT_EQ(EffectiveTone(item, 512), 512);  // 600 clamped
    // 128 × 300 >> 8 = 150.
    EXPECT_EQ(EffectiveTone(item, 128), 150);
    item.flags = DrawItem::kLevelFree;
    EXPECT_EQ(EffectiveTone(item, 512), 300);
}

TEST(SpriteTable, TextStripsAboveSlot511AndOnEmptyPicturesAreFatal) {
    Stage st(320, 240);
    HeadlessPlatform platform(Sigmarion3Profile(), "\\nowhere\\", {});
    // A blank 640 × 100 picture in slot 3; slot 4 stays empty.
    ASSERT_TRUE(st.pictures.CreateBlank(3, 640, 100, st.fatal));
    // Index 512 is the first engine slot, so it is refused.
    EXPECT_EQ(st.sprites.CreateTextStrip(platform, st.screen, 512, 3, "AB", 0, 0, 0, 0, 24, 0, 0xFFFFFF, st.fatal),
              nullptr);
    EXPECT_EQ(st.fatal, kFatalSpriteAlloc);
    st.fatal = 0;
    EXPECT_EQ(st.sprites.CreateTextStrip(platform, st.screen, 10, 4, "AB", 0, 0, 0, 0, 24, 0, 0xFFFFFF, st.fatal),
              nullptr);
    EXPECT_EQ(st.fatal, kFatalSpriteAlloc);
    st.fatal = 0;
    // Four bytes are two cells of 24 with a gap of 2: 50 script units, 25 pixels.
    Sprite* s =
        st.sprites.CreateTextStrip(platform, st.screen, 511, 3, "ABCD", 8, 4, 100, 50, 24, 2, 0xFFFFFF, st.fatal);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(st.fatal, 0u);
    EXPECT_EQ(s->item.kind, DrawItem::KindText);
    EXPECT_EQ(s->item.srcLeft, 4);
    EXPECT_EQ(s->item.srcTop, 2);
    EXPECT_EQ(s->width, 25);
    EXPECT_EQ(s->height, 12);
    EXPECT_EQ(s->posX, 50000);
    // One byte is no cell: 4 × (0 - 1) + 24 × 0 = -4, held at 0.
    s = st.sprites.CreateTextStrip(platform, st.screen, 12, 3, "A", 0, 0, 0, 0, 24, 4, 0xFFFFFF, st.fatal);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 0);  // no whole cell: nothing, not the whole surface
    // Slots 512-516 are there for the engine and survive DeleteAll.
    EXPECT_NE(st.sprites.Create(516, st.fatal), nullptr);
    st.sprites.DeleteAll();
    EXPECT_EQ(st.sprites.Get(511), nullptr);
    EXPECT_NE(st.sprites.Get(516), nullptr);
}

}  // namespace
}  // namespace vn

namespace vn {
namespace {

// Scenes over the whole 320 × 240 screen: the fill is left out only when
// the first thing drawn replaces every pixel, so what the back buffer held
// before never shows either way.
struct CoverCase {
    // Shown with each failing expectation.
    const char* what;
    // Sets the scene up on a fresh stage.
    void (*build)(Stage& st);
    // What CoveredOpaquely must return for the whole screen.
    bool covered;
};

// Picture slot 1: 320 × 240 of opaque pixels, marked so (as a picture of
// a type without alpha is); slot 2 the same with some clear ones, not marked.
void Pictures(Stage& st, uint32_t& fatal) {
    // Blank 640 × 480 pictures, 320 × 240 pixels on this stage.
    for (int slot : {1, 2}) {
        st.pictures.CreateBlank(slot, 640, 480, fatal);
        Surface* s = st.pictures.Get(slot);
        for (size_t i = 0; i < s->pixels.size(); ++i) {
            // Bytes with i % 4 == 3 are 255, except in slot 2, where each one at i % 388 == 3 is
            // 0; 388 is 4 × 97, so that is one pixel in 97. The other bytes vary with i.
            s->pixels[i] = i % 4 != 3 ? static_cast<uint8_t>(i * 7) : slot == 2 && i % 388 == 3 ? 0 : 255;
        }
        // Only slot 1 is flagged opaque, whatever its bytes hold.
        s->opaque = slot == 1;
    }
}

void Background(Stage& st, int slot, int priority = 100) {
    // The full source over the full screen from the origin, at priority 100 unless another is
    // given.
    st.sprites.Show(1, slot, 0, 0, 640, 480, 0, 0, 0, 0, priority, st.fatal);
}

// Toned and level-128 backgrounds still cover. A source from x 40 runs past the picture's right
// edge, a position of 2 shifts the destination by one pixel, and 600 units leave a 300-pixel
// picture.
const CoverCase kCoverCases[] = {
    {"opaque background", [](Stage& st) { Background(st, 1); }, true},
    {"toned", [](Stage& st) { Background(st, 1), st.sprites.SetTone(1, 90); }, true},
    {"at level 128", [](Stage& st) { Background(st, 1), st.state.level = 128; }, true},
    {"not marked opaque", [](Stage& st) { Background(st, 2); }, false},
    {"opacity 255", [](Stage& st) { Background(st, 1), st.sprites.SetOpacity(1, 255); }, false},
    {"additive", [](Stage& st) { Background(st, 1), st.sprites.SetBlend(1, 1, st.fatal); }, false},
    {"zoomed", [](Stage& st) { Background(st, 1), st.sprites.SetZoom(1, 1000, 999); }, false},
    {"smaller than the screen", [](Stage& st) { st.sprites.Show(1, 1, 0, 0, 600, 480, 0, 0, 0, 0, 100, st.fatal); },
     false},
    {"moved off an edge", [](Stage& st) { Background(st, 1), st.sprites.SetPosition(1, 2, 0); }, false},
    {"beyond its picture", [](Stage& st) { st.sprites.Show(1, 1, 40, 0, 640, 480, 0, 0, 0, 0, 100, st.fatal); }, false},
    {"a box drawn first",
     [](Stage& st) {
         // Priority 120 is drawn before 100, so the box is the first item there and spoils the
         // cover.
         Background(st, 1), st.sprites.CreateBox(2, 0, 0, 20, 20, 0xFF, st.fatal), st.sprites.SetPriority(2, 120);
     },
     false},
    {"a box drawn after",
     [](Stage& st) {
         // At priority 50 the box comes after the background, which decides first.
         Background(st, 1), st.sprites.CreateBox(2, 0, 0, 20, 20, 0xFF, st.fatal), st.sprites.SetPriority(2, 50);
     },
     true},
    {"an empty box drawn first",
     [](Stage& st) {
         // Even a box of opacity 0 is the first item in r, and it gives false.
         Background(st, 1), st.sprites.CreateBox(2, 0, 0, 20, 20, 0xFF, st.fatal), st.sprites.SetPriority(2, 120),
             st.sprites.SetOpacity(2, 0);
     },
     false},
    {"a sprite off screen drawn first",
     [](Stage& st) {
         // x 700 is 350 pixels, past the 320-wide screen: the box is skipped and the background
         // decides.
         Background(st, 1), st.sprites.CreateBox(2, 700, 0, 20, 20, 0xFF, st.fatal), st.sprites.SetPriority(2, 120);
     },
     true},
};

TEST(SpriteTable, TheFillIsLeftOutOnlyUnderAnOpaqueCover) {
    for (const CoverCase& c : kCoverCases) {
        // One back buffer per run.
        std::vector<uint8_t> results[2];
        for (int run = 0; run < 2; ++run) {
            Stage st(320, 240);
            st.state.fillWithLevel = 1;
            Pictures(st, st.fatal);
            c.build(st);
            // Two different earlier contents of the back buffer.
            for (size_t i = 0; i < st.screen.backBuffer.size(); ++i)
                st.screen.backBuffer[i] = static_cast<uint8_t>(i * (run + 3));
            // The chain has to be built before CoveredOpaquely can walk it.
            st.sprites.BeginFrame();
            st.sprites.Update(0);
            EXPECT_EQ(st.sprites.CoveredOpaquely({0, 0, 320, 240}), c.covered) << c.what;
            st.dirty.Add({0, 0, 320, 240});  // all of it composed
            st.Frame(0);
            results[run] = st.screen.backBuffer;
            EXPECT_EQ(st.fatal, 0u) << c.what;
        }
        // Equal results mean no pixel kept the old contents: either the fill was drawn, or the
        // cover replaced everything.
        EXPECT_TRUE(results[0] == results[1]) << c.what;
    }
}

}  // namespace
}  // namespace vn
