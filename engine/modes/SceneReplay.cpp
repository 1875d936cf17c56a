/*
 * Runs the scene replay page and hands the chosen scene's script to the story. Build reads each
 * scene's open flag from sceneFlags_, takes its visual records from the first scene table block,
 * allots thumbnail slots and shows them. Run dispatches the steps: step 2 chooses, step 20 fades
 * out until FadeOut reports done, and step 21 calls Play. Play clears the page and passes the
 * script name built from chosen_ to play_.
 */
#include "engine/modes/SceneReplay.h"

#include <nlohmann/json.hpp>

#include "formats/text/FormatString.h"

namespace vn {
namespace {

constexpr int kBackgroundSlot = 10, kButtonSlot = 11, kCursorSlot = 12, kEmptySlot = 13;
constexpr int kBackgroundSprite = 10, kReturnSprite = 13, kCursorSprite = 16, kFirstSceneSprite = 32;
constexpr int kBackgroundPriority = 64, kButtonPriority = 56, kScenePriority = 48, kCursorPriority = 32;

// Scenes form four columns from x 40; scene 6 stands at x 40 + 288 = 328, y 56 + 104 = 160.
int SceneX(int k) { return 40 + 144 * (k % 4); }
int SceneY(int k) { return 56 + 104 * (k / 4); }

}  // namespace

// Scenes are counted from 0, but the number formatted into the name is scene + 1.
std::string SceneReplay::ScriptName(int scene) { return FormatString("Replay%z2.bin", {scene + 1}); }

void SceneReplay::Run(int& step) {
    switch (step) {
        case 2: Choose(); break;
        case 20:
            // FadeOut is polled every frame, and the step stays at 20 until it returns true.
            if (FadeOut()) step = 21;
            break;
        case 21: Play(); break;
        default: break;
    }
}

void SceneReplay::Build() {
    SpriteTable& sprites = links_.graphics.sprites;
    uint32_t& fatal = links_.fatalFlags;
    links_.bgm.Stop();
    links_.graphics.level = 0;
    Clear();
    LoadSystemPicture(kBackgroundSlot, "ReplayModeBG.bmp", true);
    LoadSystemPicture(kButtonSlot, "CGModeButton.bmp", true);
    LoadSystemPicture(kCursorSlot, "thum_cursor.bmp", false);
    LoadSystemPicture(kEmptySlot, "thum_nodata.bmp", true);
    sprites.Show(kBackgroundSprite, kBackgroundSlot, 0, 0, 640, 480, 0, 0, 0, 0, kBackgroundPriority, fatal);
    sprites.Show(kReturnSprite, kButtonSlot, 416, 0, 30, 20, 608, 9, 0, 0, kButtonPriority, fatal);

    scenes_ = {};
    const auto block = links_.tables.Scene(0);
    std::vector<int> counts;
    for (int k = 0; k < kScenes; ++k) {
        Scene& scene = scenes_[k];
        // A closed scene keeps no visuals, so it asks AllotThumbnails for no slots.
        scene.open = sceneFlags_[kFirstSceneFlag + k] != 0;
        if (scene.open && block) {
            for (int32_t index : block->slots[k]) {
                // Negative indices in the table block are skipped.
                if (index >= 0) scene.visuals.push_back(index);
            }
        }
        counts.push_back(static_cast<int>(scene.visuals.size()));
    }
    const auto ranges = AllotThumbnails(counts, kFirstThumbSlot, kLastThumbSlot);
    for (int k = 0; k < kScenes; ++k) {
        scenes_[k].thumbnails = ranges[k];
        LoadThumbnails(scenes_[k].visuals, ranges[k]);
        ShowThumbnails(kFirstSceneSprite + k, ranges[k], kEmptySlot, SceneX(k), SceneY(k), kScenePriority);
    }
    cursor_ = kNone;
    MarkScreen();
}

std::vector<bool> SceneReplay::OpenScenes() const {
    std::vector<bool> open(kScenes);
    for (int k = 0; k < kScenes; ++k) open[k] = scenes_[k].open;
    return open;
}

int SceneReplay::PositionAt(const MessageKeys& keys) const {
    // Only open scenes can be hit; this page has no page buttons, only return.
    for (int k = 0; k < kScenes; ++k) {
        if (scenes_[k].open && Hit(keys, SceneX(k), SceneY(k), kThumbWidth, kThumbHeight)) return k;
    }
    return HitReturn(keys) ? kReturn : kNone;
}

void SceneReplay::PlaceCursor() {
    SpriteTable& sprites = links_.graphics.sprites;
    sprites.Delete(kCursorSprite, true);
    if (cursor_ >= 0 && cursor_ < kScenes) {
        ThumbnailCursor(kCursorSprite, kCursorSlot, SceneX(cursor_), SceneY(cursor_), kCursorPriority);
    } else if (cursor_ == kReturn) {
        ReturnCursor(kCursorSprite, kCursorPriority);
    }
}

void SceneReplay::Choose() {
    MessageKeys keys = links_.input();
    MoveCursor(keys, OpenScenes(), kPositions);
    if (!TakeConfirm(keys)) return;
    if (cursor_ >= 0 && cursor_ < kScenes && scenes_[cursor_].open) {
        chosen_ = cursor_;
        // chosen_ is kept through the fade for Play at step 21.
        StartFade();
        links_.step = 20;
    } else if (cursor_ == kReturn) {
        LeaveForTitle();
    }
}

void SceneReplay::Play() {
    links_.bgm.Stop();
    // The level is restored to 256 and the page cleared before the story takes the screen.
    links_.graphics.level = 256;
    Clear();
    MarkScreen();
    // The story takes the game mode; a script that cannot be read comes
    // straight back to this mode's step 0.
    play_(ScriptName(chosen_));
}

nlohmann::json SceneReplay::Dump() const {
    nlohmann::json scenes = nlohmann::json::array();
    for (const Scene& s : scenes_) {
        scenes.push_back({{"open", s.open},
                          {"visuals", s.visuals},
                          {"firstSlot", s.thumbnails.firstSlot},
                          {"thumbnails", s.thumbnails.count}});
    }
    return {{"cursor", cursor_}, {"chosen", chosen_}, {"scenes", scenes}};
}

}  // namespace vn
