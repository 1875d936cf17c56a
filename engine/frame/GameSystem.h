#pragma once
// The player's one application object: the last class of the chain, with
// the window procedure that saves on destroy, the game initialisation, the
// idle step, the frame and the state dump. Each subsystem is a part held
// here, built from the narrow references it needs.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/frame/GameBase.h"
#include "engine/frame/ModeTable.h"
#include "engine/graphics/Graphics.h"
#include "engine/modes/Gallery.h"
#include "engine/modes/SceneReplay.h"
#include "engine/modes/SoundRoom.h"
#include "engine/modes/SystemVoice.h"
#include "engine/modes/Title.h"
#include "engine/persist/SaveFiles.h"
#include "engine/sound/BgmPlayer.h"
#include "engine/sound/Movie.h"
#include "engine/sound/Mp3Decoder.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundVolumes.h"
#include "engine/story/Story.h"

namespace vn {

class GameSystem;

// Whoever runs the game from outside (the command line's frame count, shots
// and dumps; a benchmark) sees the end of every frame.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void AfterFrame(GameSystem& game) = 0;
};

class GameSystem : public GameBase {
public:
    static constexpr uint32_t kFramePeriodMs = 16;

    explicit GameSystem(Platform& platform);
    int32_t WindowProc(const Message& message) override;

    void InitGame();
    // Dispatches messages, running IdleStep whenever none is waiting, until
    // the quit message; returns its code.
    int MessageLoop();
    void IdleStep();
    void RunFrame();
    void RequestClose() { platform.PostMessage({MsgClose, 0, 0}); }

    // What may cut a screen effect short, for the graphics' effect steps.
    EffectKeys Keys() {
        return {input.countLeft, input.countRight, input.countC,
                input.tapped,    skipping,         settings.Get(Setting::EFFECT_USE) != 0};
    }

    // The same keys with the rest the message window and the choices read.
    // What the title reads.
    TitleKeys TitleInput() {
        return {input.countUp, input.countDown, input.countRight,   input.countC,       input.tapped,
                input.penX,    input.penY,      input.penHeld != 0, input.released != 0};
    }

    MessageKeys Input() {
        return {input.countUp, input.countDown, input.countLeft, input.countRight, input.countStart, input.countC,
                input.countA,  input.tapped,    input.penX,      input.penY,       skipping};
    }

    // One object per part, the frame's own fields at the top.
    nlohmann::json DumpState();

    // The save slots: index 0-14 the listed slots, 600 the choice slot.
    void SaveToSlot(int index);
    // False, with the story as it was, when the slot cannot be loaded.
    bool LoadFromSlot(int index);
    // Labels, pictures and marks of the load and save menus.
    void RefreshSlotMenus();
    void ReturnToLastChoice();
    void LoadSystemData();
    void SaveSystemData();
    // Each slot's state and label, "newest", "choiceSaveReady".
    nlohmann::json DumpSaves() const;
    // The entries ("count", newest first, UTF-8) and the view.
    nlohmann::json DumpBacklog() const;

    // The popup menu: its tree, the marks of every setting, its commands.
    void BuildMenu();
    void OnCommand(int id);
    void ShowSetting(Setting setting);
    void ShowAllSettings();
    void SelectFont(int index);

    // Plays data\jmv\name (Shift-JIS) as the title plays its opening;
    // false when it cannot be played.
    bool StartMovie(const std::string& name);

    // The mascot's voice n on channel 10, started now or only prepared;
    // nothing without a mascot or with voices off.
    bool PlaySystemVoice(int n, bool startNow) { return systemVoice.Play(n, startNow); }

    Mp3Decoder decoder;  // first, so that it outlives every part that decodes
    SoundMixer sound;
    BgmPlayer bgm;
    Movie movie;  // while it plays it takes over the idle step
    SoundVolumes volumes;
    Graphics graphics;
    Story story;
    SaveFiles saves;
    SystemVoice systemVoice;  // the mascot's voices on channel 10
    Gallery gallery;
    SceneReplay replay;
    SoundRoom soundRoom;
    Title titleScreen;  // game mode 0
    ModeTable modes;
    std::vector<std::string> fontList;  // the fonts the font menu offers
    bool storyAvailable = true;         // loading is on offer (never cleared)
    FrameObserver* observer = nullptr;

    uint32_t frame = 0;  // frames run so far, and 16 ms steps of a playing movie
    bool configWritten = false;

private:
    ExtraLinks MakeExtraLinks();
    void AdvanceMannerMode();
    void MenuStep();
    void UpdateStoryMenus();
    std::unique_ptr<SaveRequests> MakeSaveRequests();
    void MovieStep();
};

// The start-up sequence after the single-instance check: the window and its
// title, the display and input, the display's properties, the decoder
// overlay, showing the window, the game initialisation. On failure, null and the message the
// user is shown (Shift-JIS).
std::unique_ptr<GameSystem> StartGame(Platform& platform, const char*& failure);

}  // namespace vn
