// Composed frames pinned by hash (FNV-1a 64 over the back buffer) at both
// screen sizes, from pictures made here. Every picture has soft alpha edges
// and noise in the low bits, so a change of any rounding of the blits, the
// zoom, the rotation, the tone, the level or the dirty-rectangle machinery
// changes a hash. Set VN_SHOT_DIR to a folder to get each scene as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/graphics/SceneShots_test.h"
#include "engine/graphics/SpriteTable.h"

namespace vn {
namespace {

// A 64-bit linear congruential step whose top five bits add small noise to the low bits of each
// channel.
struct Noise {
    uint64_t state;
    int Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>(state >> 59);  // 0-31
    }
};

struct Stage {
    // Members are built in declaration order, so screen, pictures and dirty exist before sprites
    // takes references to pictures and dirty. The sizes are set and the pictures made only after
    // that.
    Stage(int w, int h) : pictures(w, h), sprites({w, h}, pictures, dirty) {
        screen.Init(w, h);
        dirty.SetSize(w, h);
        MakePictures();
    }
    // Each call composes one frame at time now and keeps its dirty list in composed. The state and
    // wipe members persist from one call to the next.
    void Frame(uint32_t now) { composed = test::ComposeFrame(sprites, dirty, screen, state, wipe, now); }
    // Slot 1 a background of the whole design space; slots 2-4 standing
    // figures of 200 × 400 script units: an ellipse with a soft edge.
    void MakePictures() {
        const int W = screen.logicalWidth, H = screen.logicalHeight;
        // The noise is seeded by the logical width, so the two screen sizes get different pictures
        // as well as different scaling.
        Noise noise{static_cast<uint64_t>(W)};
        pictures.CreateBlank(1, 640, 480, fatal);
        // The background is 640 × 480 at either size, but its checks and gradients are laid out in
        // logical units. At 320 the blue gradient reaches 399 and wraps in the uint8_t cast.
        Surface& bg = *pictures.Get(1);
        for (int y = 0; y < bg.height; ++y) {
            for (int x = 0; x < bg.width; ++x) {
                uint8_t* p = &bg.pixels[(static_cast<size_t>(y) * bg.width + x) * 4];
                // The checks are 16 across and 12 down per logical screen, and the parity of the
                // two cell indices picks light or dark red.
                const bool check = ((x * 16 / W) + (y * 12 / H)) % 2 != 0;
                p[0] = static_cast<uint8_t>(x * 200 / W + noise.Next());
                p[1] = static_cast<uint8_t>(y * 200 / H + noise.Next());
                p[2] = static_cast<uint8_t>((check ? 180 : 40) + noise.Next());
                p[3] = 255;
            }
        }
        const uint8_t hues[3][3] = {{40, 90, 230}, {220, 120, 60}, {90, 220, 120}};
        for (int k = 0; k < 3; ++k) {
            pictures.CreateBlank(2 + k, 200, 400, fatal);
            Surface& s = *pictures.Get(2 + k);
            const double cx = s.width / 2.0, cy = s.height / 2.0;
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) {
                    uint8_t* p = &s.pixels[(static_cast<size_t>(y) * s.width + x) * 4];
                    const double dx = (x - cx) / cx, dy = (y - cy) / cy, r = dx * dx + dy * dy;
                    // The shade falls from 180 on the top row to 60 on the bottom row and scales
                    // each hue by shade / 180.
                    const int shade = 60 + (s.height - y) * 120 / s.height;
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(hues[k][c] * shade / 180 + noise.Next());
                    // Opaque inside, a soft rim of every alpha, clear outside.
                    p[3] = r < 0.6 ? 255 : r < 1.0 ? static_cast<uint8_t>((1.0 - r) / 0.4 * 254) : 0;
                }
            }
        }
    }
    // The background is sprite 10, showing slot 1.
    void Background() { sprites.Show(10, 1, 0, 0, 640, 480, 0, 0, 0, 0, 100, fatal); }
    // Figure k at script x, its anchor at its centre.
    Sprite* Stand(int index, int k, int x, int priority) {
        // Figure k shows slot 2 + k under the given sprite index and priority.
        return sprites.Show(index, 2 + k, 0, 0, 200, 400, x + 100, 270, 100, 200, priority, fatal);
    }

    Screen screen;
    PictureSlots pictures;
    DirtyList dirty;
    SpriteTable sprites;
    std::unique_ptr<Wipe> wipe;
    std::vector<DirtyList::Entry> composed;  // the last frame's dirty list
    ComposeState state;
    // fatal collects errors from the picture and sprite calls, and the test expects it to stay 0.
    uint32_t fatal = 0;
};

struct Scene {
    const char* name;
    std::function<void(Stage&)> build;  // ends with the frame(s) to compose
};

const Scene kScenes[] = {
    {"background",
     [](Stage& s) {
         s.Background();
         s.Frame(0);
     }},
    {"three-stands",
     [](Stage& s) {
         s.Background();
         s.Stand(21, 0, 20, 50);
         s.Stand(22, 1, 200, 40);
         s.Stand(23, 2, 380, 50);
         s.Frame(0);
     }},
    {"rotated-zoomed",
     [](Stage& s) {
         s.Background();
         // The angle is written directly on the sprite, so Recompute is called after it for each
         // turned figure.
         s.Stand(21, 0, 220, 50)->SetZoom(1400, 1100);
         s.sprites.Get(21)->angle = 30;
         s.sprites.Get(21)->Recompute();
         s.Stand(22, 1, 0, 40)->SetZoom(700, 700);
         s.sprites.Get(22)->angle = 135;
         s.sprites.Get(22)->Recompute();
         s.Stand(23, 2, 440, 60)->SetZoom(1333, 1251);  // zoomed, not turned
         // A box that is zoomed, turned and faded, drawn among the transformed figures.
         s.sprites.CreateBox(30, 400, 330, 160, 90, 0x80F0A0, s.fatal);
         s.sprites.SetZoom(30, 900, 900);
         s.sprites.Get(30)->angle = 345;
         s.sprites.SetOpacity(30, 190);
         s.Frame(0);
     }},
    {"additive",
     [](Stage& s) {
         s.Background();
         s.Stand(21, 1, 100, 50);
         // Every sprite here uses blend 1, with and without opacity and tone, so additive draws of
         // pictures and boxes meet each combination used.
         s.sprites.SetBlend(21, 1, s.fatal);
         s.sprites.CreateBox(30, 300, 100, 200, 150, 0x305070, s.fatal);
         s.sprites.SetBlend(30, 1, s.fatal);
         s.sprites.SetOpacity(30, 180);
         s.Stand(22, 0, 380, 40);
         s.sprites.SetBlend(22, 1, s.fatal);
         s.sprites.SetOpacity(22, 171);
         s.Stand(23, 2, 240, 45);
         s.sprites.SetBlend(23, 1, s.fatal);
         s.sprites.SetTone(23, 200);
         // A figure at script x -40 starts left of the screen, so its additive draw is clipped.
         s.Stand(24, 1, -40, 30);
         s.sprites.SetBlend(24, 1, s.fatal);
         s.sprites.SetOpacity(24, 131);
         s.sprites.SetTone(24, 330);
         s.Frame(0);
     }},
    {"faded-toned",
     [](Stage& s) {
         s.Background();
         s.Stand(21, 0, 0, 50);
         s.sprites.SetOpacity(21, 150);
         s.Stand(22, 1, 150, 50);
         s.sprites.SetTone(22, 90);
         s.Stand(23, 2, 300, 50);
         s.sprites.SetTone(23, 420);
         s.Stand(24, 1, 450, 50);
         s.sprites.SetOpacity(24, 200);
         s.sprites.SetTone(24, 300);
         // Boxes over black and over the background: opacity alone, and
         // opacity with a tone.
         s.sprites.CreateBox(30, 20, 400, 300, 60, 0x000000, s.fatal);
         s.sprites.SetPriority(30, 60);
         s.sprites.CreateBox(31, 40, 380, 200, 90, 0xC0704F, s.fatal);
         s.sprites.SetOpacity(31, 157);
         s.sprites.SetTone(31, 333);
         s.sprites.CreateBox(32, 300, 380, 300, 90, 0x4FA0BB, s.fatal);  // 141 × 0xBB ends in 255
         s.sprites.SetOpacity(32, 141);
         s.Frame(0);
     }},
    {"level-grey",
     [](Stage& s) {
         // Sets the compose state's level and fill flag before the frame, and marks the box
         // kLevelFree, so flagged and unflagged draws are both composed under the level.
         s.state.level = 170;
         s.state.fillWithLevel = 1;
         s.sprites.Show(10, 1, 0, 0, 640, 480, 40, 30, 0, 0, 100, s.fatal);
         s.Stand(21, 2, 200, 50);
         s.sprites.CreateBox(30, 20, 380, 300, 60, 0xE0E0E0, s.fatal);
         s.sprites.SetOpacity(30, 100);
         s.sprites.Get(30)->item.flags = DrawItem::kLevelFree;
         s.Frame(0);
     }},
    {"moved-partly-recomposed",
     [](Stage& s) {
         s.Background();
         s.Stand(21, 0, 20, 50);
         s.Stand(22, 2, 300, 50);
         // The first frame composes the whole scene. The second, at time 16, follows a move and a
         // rezoom, so the hash also covers recomposing after changes.
         s.Frame(0);
         s.sprites.SetPosition(21, 240, 250);
         s.sprites.SetZoom(22, 800, 800);
         s.Frame(16);
     }},
};

struct Pin {
    const char* scene;
    uint64_t small;  // 320 × 240
    uint64_t large;  // 640 × 480
};

// The pinned hashes; a change of output that is meant rewrites them.
const Pin kPins[] = {
    {"background", 0x8fb46ae6817e30c2ull, 0x69be091405589025ull},
    {"three-stands", 0x9d54dec8e26c9bcull, 0x72080fe1f590512cull},
    {"rotated-zoomed", 0x7698239d494195dfull, 0x72e75fa116985a5full},
    {"additive", 0x75058cebfe7fcb21ull, 0xac1c88d5622f5cadull},
    {"faded-toned", 0xc863796b49f86184ull, 0xe758927781905e7dull},
    {"level-grey", 0xb56f29c2d35c10abull, 0x9da649266e1af36dull},
    {"moved-partly-recomposed", 0x7caf9cba6693d64aull, 0x4359e5d1da6e4084ull},
};

class ComposedScene : public ::testing::TestWithParam<int> {};

TEST_P(ComposedScene, MatchesItsPinnedHash) {
    const Scene& scene = kScenes[GetParam()];
    const Pin& pin = kPins[GetParam()];
    // Pins are matched to scenes by index, and the name check stops a reordering of either array
    // from comparing against the wrong hash.
    ASSERT_STREQ(scene.name, pin.scene);
    // Each size builds a fresh Stage, so nothing carries over between the 320 × 240 and 640 × 480
    // runs.
    for (const auto& [w, h, expected] : {std::tuple{320, 240, pin.small}, std::tuple{640, 480, pin.large}}) {
        Stage st(w, h);
        scene.build(st);
        EXPECT_EQ(st.fatal, 0u);
        const uint64_t got = test::Fnv1a64(st.screen.backBuffer);
        // The failure message shows the new hash in hex, ready to copy into kPins.
        EXPECT_EQ(got, expected) << scene.name << " " << w << "x" << h << std::hex << " got 0x" << got;
        test::ShootBackBuffer(st.screen, std::to_string(w) + "x" + std::to_string(h) + "-" + scene.name);
    }
}

// Creates one test per scene, indexed from 0 to the scene count minus one. Test names swap '-' for
// '_' because parameter names may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, ComposedScene, ::testing::Range(0, static_cast<int>(std::size(kScenes))),
                         [](const auto& info) {
                             std::string n = kScenes[info.param].name;
                             for (char& c : n) c = c == '-' ? '_' : c;
                             return n;
                         });

}  // namespace
}  // namespace vn
