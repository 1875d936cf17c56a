// Compiled scripts from anywhere through the story: whatever the bytes, the
// machine either refuses them or steps through them for a second of frames
// without reading or writing outside its tables.
#include <memory>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/sound/Mp3Decoder.h"
#include "engine/story/Story.h"

namespace {

// The screen has its size before the graphics are built on it.
struct SizedScreen {
    SizedScreen() { screen.Init(320, 240); }
    vn::Screen screen;
};

struct Rig : SizedScreen {
    Rig()
        : platform(vn::Sigmarion3Profile(), "\\nowhere\\", {}),
          tick(platform),
          graphics(platform, screen, tick),
          archives(platform.Files(), "\\nowhere\\", 320),
          mixer(decoder, platform.Files(),
                {[this] { return platform.Tick(); }, [this](uint32_t ms) { platform.Sleep(ms); }}),
          bgm(mixer, [this] { return platform.Tick(); }),
          story({platform, graphics, archives, settings, tick, mixer, bgm, gameMode, modeStep, fatalFlags,
                 [this] { return vn::EffectKeys{left, right, c, tapped, false, true}; },
                 [this] { return vn::MessageKeys{up, down, left, right, start, c, a, tapped, 160, 120, skipping}; }}) {
        mixer.Open(nullptr);
    }
    vn::HeadlessPlatform platform;
    vn::GameTick tick;
    vn::Graphics graphics;
    vn::ArchiveSet archives;
    vn::Settings settings;
    vn::Mp3Decoder decoder;
    vn::SoundMixer mixer;
    vn::BgmPlayer bgm;
    int gameMode = vn::Story::kModeScript;
    int modeStep = 0;
    uint32_t fatalFlags = 0;
    int32_t left = 0, right = 0, c = 0, tapped = 0, up = 0, down = 0, start = 0, a = 0;
    bool skipping = false;
    vn::Story story;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rig rig;
    if (!rig.story.machine.Load(std::vector<uint8_t>(data, data + size), nullptr)) return 0;
    for (int frame = 0; frame < 60 && rig.gameMode == vn::Story::kModeScript; ++frame) {
        rig.platform.Sleep(16);
        rig.graphics.BeginFrame();
        rig.story.StoryStep();
        rig.graphics.Update();
        rig.graphics.EndFrame();
        rig.c = frame % 7 == 0 ? 1 : 0;  // now and then a key, so that waits end
    }
    return 0;
}
