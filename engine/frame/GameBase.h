#pragma once
// The story state: the game mode, the mode's sub-state and the fatal-error
// word. The script machine, backlog, info tables and save state join
// GameSystem as parts.

#include <cstdint>

#include "engine/frame/EngineBase.h"
#include "engine/graphics/PictureSlots.h"
#include "engine/graphics/SpriteTable.h"

namespace vn {

enum GameMode : int {
    ModeTitle = 0,
    ModeEyeCatch = 20,
    ModeGallery = 60,
    ModeReplay = 70,
    ModeSoundRoom = 80,
    ModeBacklog = 95,
    ModeScript = 99,
};

enum FatalFlag : uint32_t {
    FatalSlotRange = kFatalSlotRange,      // picture slot out of range
    FatalSpriteAlloc = kFatalSpriteAlloc,  // a sprite or per-picture object could not be allocated
};

class GameBase : public EngineBase {
public:
    explicit GameBase(Platform& platform) : EngineBase(platform) {}

    uint32_t fatalFlags = 0;
    int gameMode = ModeTitle;
    int titleStep = 0;  // the mode's sub-state
};

}  // namespace vn
