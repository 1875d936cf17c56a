#pragma once
// What the scene tests share: the hash a composed back buffer is pinned by,
// one frame of the sprite table's steps, and the back buffer as a PNG in
// VN_SHOT_DIR when that is set.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Screen.h"
#include "engine/graphics/SpriteTable.h"
#include "host/Png.h"

namespace vn::test {

// FNV-1a 64: every byte moves it.
inline uint64_t Fnv1a64(const std::vector<uint8_t>& bytes, uint64_t h = 0xcbf29ce484222325ull) {
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// One frame of the sprite table's steps at time now, composed into screen;
// returns that frame's dirty list and leaves the list empty.
inline std::vector<DirtyList::Entry> ComposeFrame(SpriteTable& sprites, DirtyList& dirty, Screen& screen,
                                                  const ComposeState& state, std::unique_ptr<Wipe>& wipe,
                                                  uint32_t now) {
    sprites.BeginFrame();
    sprites.Update(now);
    sprites.RemoveDeleted();
    sprites.MarkChanged();
    sprites.Compose({screen.backBuffer.data(), screen.logicalWidth, screen.logicalHeight}, state, wipe, now);
    std::vector<DirtyList::Entry> composed = dirty.Entries();
    dirty.Clear();
    return composed;
}

inline void ShootBackBuffer(const Screen& screen, const std::string& name) {
    const char* dir = std::getenv("VN_SHOT_DIR");
    if (dir == nullptr) return;
    RgbaImage image{screen.logicalWidth, screen.logicalHeight, {}};
    for (size_t i = 0; i + 2 < screen.backBuffer.size(); i += 3) {
        image.rgba.insert(image.rgba.end(),
                          {screen.backBuffer[i + 2], screen.backBuffer[i + 1], screen.backBuffer[i], 255});
    }
    EXPECT_TRUE(WritePngFile(std::string(dir) + "/" + name + ".png", image));
}

}  // namespace vn::test
