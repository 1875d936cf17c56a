// Scenes composed from the sample game's converted pictures, pinned by hash
// (FNV-1a 64 over the back buffer) at both screen sizes. VN_SAMPLE_DATA
// names the folder with the two converted trees (the sample_data fixture);
// set VN_SHOT_DIR to a folder to get each scene as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/PictureSlots.h"
#include "engine/graphics/SceneShots_test.h"
#include "engine/graphics/Screen.h"
#include "engine/graphics/SpriteTable.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

// One converted tree with its pictures in slots: 1 the background, 2-4
// three standing pictures, 5 a face, 6 the message window.
struct SampleStage {
    SampleStage(const std::string& root, int w, int h)
        : archives(files, *InternalPath(root) + "\\", w), pictures(w, h), sprites({w, h}, pictures, dirty) {
        screen.Init(w, h);
        dirty.SetSize(w, h);
        const struct {
            int slot;
            const char* archive;
            const char* entry;
        } loads[] = {
            {1, "bg", "bg02_grove"},      {2, "Stand", "arlen_st01"}, {3, "Stand", "brisa_st01b"},
            {4, "Stand", "corvin_st01c"}, {5, "Face", "arlen_f01"},   {6, "System", "MessageWindow"},
        };
        for (const auto& l : loads) {
            EXPECT_TRUE(pictures.Load(l.slot, archives, l.archive, l.entry, 0, fatal)) << l.archive << " " << l.entry;
        }
    }
    // The whole picture of a slot, its top left at (x, y) in script units.
    Sprite* Put(int index, int slot, int x, int y, int priority) {
        const Surface* s = pictures.Get(slot);
        if (s == nullptr) return nullptr;
        return sprites.Show(index, slot, 0, 0, s->sourceWidth, s->sourceHeight, x, y, 0, 0, priority, fatal);
    }
    void Frame(uint32_t now) { test::ComposeFrame(sprites, dirty, screen, state, wipe, now); }

    HostFileSystem files;
    ArchiveSet archives;
    Screen screen;
    PictureSlots pictures;
    DirtyList dirty;
    SpriteTable sprites;
    std::unique_ptr<Wipe> wipe;
    ComposeState state;
    uint32_t fatal = 0;
};

struct Scene {
    const char* name;
    std::function<void(SampleStage&)> build;
    uint64_t small, large;  // 320 × 240, 640 × 480
};

const Scene kScenes[] = {
    {"room",
     [](SampleStage& s) {
         s.Put(10, 1, 0, 0, 100);
         s.Put(21, 2, 0, 40, 50);
         s.Put(22, 3, 220, 30, 40);
         s.Put(23, 4, 420, 40, 50);
         s.Put(30, 6, 0, 330, 10);
         s.Put(31, 5, 10, 340, 5);
     },
     0x465644429f6c5fb8ull, 0xbe2b8f28be8d4d2full},
    {"effects",
     [](SampleStage& s) {
         s.Put(10, 1, 0, 0, 100);
         Sprite* turned = s.Put(21, 2, 40, 20, 50);
         turned->SetZoom(1300, 900);
         turned->angle = 20;
         turned->Recompute();
         s.Put(22, 3, 220, 30, 40);
         s.sprites.SetBlend(22, 1, s.fatal);
         s.Put(23, 4, 420, 40, 45);
         s.sprites.SetOpacity(23, 160);
         s.sprites.SetTone(23, 380);
         s.Put(24, 2, 300, 120, 30);
         s.sprites.SetTone(24, 120);
     },
     0xff266312b6e08436ull, 0xcd5b2fdaf47aba46ull},
};

TEST(SampleScene, MatchesItsPinnedHash) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(data, nullptr) << "VN_SAMPLE_DATA names the converted sample trees";
    for (const Scene& scene : kScenes) {
        for (const auto& [w, h, pin] : {std::tuple{320, 240, scene.small}, std::tuple{640, 480, scene.large}}) {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            SampleStage stage(std::string(data) + "/" + size, w, h);
            scene.build(stage);
            stage.Frame(0);
            EXPECT_EQ(stage.fatal, 0u);
            const uint64_t hash = test::Fnv1a64(stage.screen.backBuffer);
            EXPECT_EQ(hash, pin) << scene.name << " at " << size << std::hex << ": 0x" << hash;
            test::ShootBackBuffer(stage.screen, "sample-" + std::string(scene.name) + "-" + size);
        }
    }
}

}  // namespace
}  // namespace vn
