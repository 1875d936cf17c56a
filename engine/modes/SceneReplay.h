#pragma once
// The scene replay (game mode 70): twelve scenes, each opened by its scene
// flag (12 + k) that the story sets, shown by the thumbnails of its
// pictures. A chosen scene plays its script "Replay%z2.bin" as a story that
// saves nothing and comes back here when it ends; the return button goes
// back to the title.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/modes/ExtraMode.h"
#include "engine/story/ScriptMachine.h"

namespace vn {

using SceneFlags = std::array<int32_t, ScriptMachine::kSceneFlags>;

class SceneReplay : public ExtraMode {
public:
    static constexpr int kScenes = 12, kFirstSceneFlag = 12;
    // Cursor positions: scenes 0-11, return 12.
    static constexpr int kReturn = 12, kPositions = 13;
    static constexpr int kFirstThumbSlot = 24, kLastThumbSlot = 127;

    // sceneFlags: the story's scene flags; play begins a scene's script
    // as a replay (false when it cannot be read).
    SceneReplay(const ExtraLinks& links, const SceneFlags& sceneFlags, std::function<bool(const std::string&)> play)
        : ExtraMode(links), sceneFlags_(sceneFlags), play_(std::move(play)) {}

    // "Replay01.bin" for scene 0.
    static std::string ScriptName(int scene);
    nlohmann::json Dump() const;

private:
    struct Scene {
        bool open = false;
        std::vector<int> visuals;  // every picture of its group
        ThumbnailRange thumbnails;
    };

    void Build() override;
    void Run(int& step) override;
    void Choose();
    void Play();
    void PlaceCursor() override;
    int PositionAt(const MessageKeys& keys) const override;
    std::vector<bool> OpenScenes() const;

    const SceneFlags& sceneFlags_;
    std::function<bool(const std::string&)> play_;
    int chosen_ = -1;  // the last scene chosen
    std::array<Scene, kScenes> scenes_;
};

}  // namespace vn
