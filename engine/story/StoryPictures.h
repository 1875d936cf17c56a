#pragma once
// The story's pictures: the visual behind everything, the three standing
// pictures, the face beside the text, the dark overlay, the tint of newly
// loaded visuals, the free-display setting, and the screen effect that the
// fade, snapshot and rule transition commands start and every story frame
// advances. Everything is shown through the picture slots and sprites of
// Graphics; the state kept here is what a save point stores.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Transition.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"
#include "formats/info/InfoTables.h"

namespace vn {

// The running screen effect, as a save point stores it.
struct ScreenEffectState {
    int32_t running = 0;
    uint16_t opcode = 0;  // the command that started it; 0xFFFF a rule transition
    int32_t frameCount = 0;
    int32_t parameter = 0;  // T0 of the command, stored only
    int32_t secondPhase = 0;
};

// Everything a save point stores of the pictures.
struct StoryPictureState {
    int32_t visual = -1;
    std::array<int32_t, 3> stands{-1, -1, -1};  // centre, left, right
    std::array<std::string, 3> standNames;      // Shift-JIS, at most 23 bytes
    std::string visualName;                     // the shown visual's picture name
    uint32_t tint = 0;                          // 0 none, else 0xRRGGBB
    bool darkOverlay = false;
    ScreenEffectState effect;
};

// Where the message text starts after a face change, for window types 0-2.
struct TextOrigin {
    int x = 64;
    int y = 56;
    int glyphsPerLine = 25;
    int lines = 4;
};

class StoryPictures {
public:
    // seen is told every visual picture name that is shown (the story's
    // seen-pictures list adds it once).
    StoryPictures(Graphics& graphics, ArchiveSet& archives, const InfoTables& tables, const Settings& settings,
                  GameTick& tick, std::function<void(const std::string&)> seen);

    // Command 1044 (and 1058/1059 before their effect): a no-op for the
    // number already shown.
    void ShowVisual(int n, uint32_t& fatalFlags);
    // After every visual change (fromMenu false) and a change of
    // DISP_FREE_MODE (fromMenu true); only inStory. maskFlag is row word 49.
    void ApplyFreeDisplay(bool fromMenu, bool inStory, int32_t& maskFlag);
    // Positions 0-2; others do nothing.
    void ShowStand(int position, int n, uint32_t& fatalFlags);
    void RemoveStand(int position);
    // -1, -2 and -11 show no face. Stands whose name matches the face's in
    // its first five bytes follow the face.
    TextOrigin ShowFace(int n, uint32_t& fatalFlags);
    void DarkOverlay(bool on, uint32_t& fatalFlags);
    void SetTint(uint32_t colour) { state_.tint = colour; }

    // The effect commands: opcodes 1046-1053 (fades), 1058-1063 (snapshot
    // transitions); the first step runs at once.
    void StartScreenEffect(uint16_t opcode, int32_t parameter, const EffectKeys& keys, uint32_t& fatalFlags);
    // Commands 1064-1066: the wipe through filter picture filter, then
    // effect 0xFFFF.
    void StartRuleTransition(uint16_t opcode, int filter, int32_t parameter, const EffectKeys& keys,
                             uint32_t& fatalFlags);
    // Once per story frame and by the effect commands while they wait.
    void UpdateScreenEffect(const EffectKeys& keys, uint32_t& fatalFlags);
    bool EffectRunning() const { return state_.effect.running != 0; }
    // A newly loaded script starts with no effect running.
    void EndScreenEffect() { state_.effect.running = 0; }
    // Command 1067.
    void ClearScene();

    // The return to the title: numbers -1, names empty, no tint, no overlay
    // flag, no effect. The sprites and slots are freed by the caller.
    void Reset();
    // A loaded save point: puts the state back and shows the visual, the
    // stands and the overlay again (the face is shown by the message side).
    void Restore(const StoryPictureState& saved, uint32_t& fatalFlags);
    const StoryPictureState& State() const { return state_; }
    int Face() const { return face_; }

    // "visual", "visualName", "stands" (number and name each), "face",
    // "tint", "darkOverlay", "effect".
    nlohmann::json Dump(const Platform& platform) const;

private:
    struct EffectRow;
    static const EffectRow* FindEffect(uint16_t opcode);

    // Removes the sprite and frees the picture of one of the story's slots.
    void FreeSlot(int slot);
    void MarkScreen();
    // The whole picture of slot as the sprite of the same number, its top
    // left at (x, y); null when the slot is empty or no sprite can be made.
    Sprite* ShowWhole(int slot, int x, int y, int priority, uint32_t& fatalFlags);
    void RemoveVisual();
    void RemoveOverlay();
    void BeginEffect(uint16_t opcode, int32_t parameter);
    // Ends the effect at once and removes its picture.
    void StopEffect();
    void StartFadeClock(const EffectRow& row, uint32_t& fatalFlags);
    bool FadeStep(const EffectRow& row, const EffectKeys& keys, uint32_t& fatalFlags);

    Graphics& graphics_;
    ArchiveSet& archives_;
    const InfoTables& tables_;
    const Settings& settings_;
    GameTick& tick_;
    std::function<void(const std::string&)> seen_;
    StoryPictureState state_;
    int face_ = -1;
    uint32_t effectStartTick_ = 0;
    // The fade clock runs from the effect's first update; a save point
    // restores the effect with the clock stopped.
    bool clockRunning_ = false;
};

}  // namespace vn
