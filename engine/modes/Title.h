#pragma once
// The title screen (game mode 0): the opening movie, the title picture
// scrolling in with music, sparkles and a fade, the logo with its beat, and
// the main and extras menus. A step machine on the game's titleStep,
// advanced once per frame; the extra modes come back at step 40.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/modes/SystemVoice.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/sound/BgmPlayer.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundVolumes.h"

namespace vn {

// The frame's input as the title reads it; the counts are consumed (set
// to 0) where they are used.
struct TitleKeys {
    int32_t& countUp;
    int32_t& countDown;
    int32_t& countRight;
    int32_t& countC;
    int32_t& tapped;
    int32_t penX = 0, penY = 0;  // logical
    bool penHeld = false;
    bool released = false;  // the pen came up since the previous frame

    // A tap, or a fresh KEY_C or KEY_RIGHT.
    bool Confirm() const { return tapped != 0 || countC == 1 || countRight == 1; }
    void ClearConfirm() { tapped = countC = countRight = 0; }
};

struct TitleLinks {
    Graphics& graphics;
    ArchiveSet& archives;
    GameTick& tick;
    BgmPlayer& bgm;
    SoundVolumes& volumes;
    SoundMixer& mixer;
    SystemVoice& voice;
    int& gameMode;
    int& titleStep;
    uint32_t& fatalFlags;
    std::function<TitleKeys()> input;
    // The movie of the movie folder; false when it cannot be played.
    std::function<bool(const std::string&)> startMovie;
    // The story from the start of a script (game mode 99).
    std::function<void(const std::string&)> beginStory;
    // The popup menu opened on its load menu and locked there.
    std::function<void()> openLoadMenu;
    // The close message to the main window: the program quits.
    std::function<void()> requestClose;
};

class Title {
public:
    // The game modes the extras menu leads to.
    static constexpr int kModeGallery = 60, kModeReplay = 70, kModeSoundRoom = 80;
    // Where the extra modes come back.
    static constexpr int kReturnStep = 40;
    static constexpr int kNone = 100;  // no entry selected
    static constexpr int kSparkles = 10;
    // Sprites.
    static constexpr int kBackground = 10, kLogo = 11, kMaker = 15, kWhite = 19, kFirstButton = 20, kFirstSparkle = 20;
    // Picture slots 10-15.
    static constexpr int kFirstSlot = 10;

    explicit Title(const TitleLinks& links) : links_(links) {}

    // One frame of the step machine.
    void Step();
    // "menuKind", "entryCount", "selected", "newSelection", the timers,
    // "logoPhase", "sparkleCount", the active sparkles.
    nlohmann::json Dump() const;

private:
    // The entry of menu kind under a logical point of a screen, or kNone.
    static int EntryAt(int menuKind, int x, int y, const ScreenScale& scale);

    struct StepRow;
    static const StepRow kSteps[];

    // Each step; false when it ended the frame's work early (the screen is
    // then not marked for a full redraw).
    bool PlayOpening(int);
    bool SetUpIntro(int);
    bool Intro(int);
    bool MenuZoomIn(int);
    bool Selection(int);
    bool FadeToStory(int);
    bool EnterStory(int);
    bool SwitchMenuOut(int kind);
    bool FadeToMode(int mode);
    bool SetUpReturn(int);
    bool FadeInReturn(int);
    bool OpenLoadMenu(int);

    void LoadPictures();
    void PlayTitleMusic();
    void BuildMenu();
    void MakeButtons();
    void SetButton(int entry, bool selected);
    void LogoBeat(uint32_t now);
    // The buttons' zoom in (grow past full size and settle) or out; true
    // when it is done.
    bool ZoomButtons(bool in, uint32_t now);
    void Sparkles(uint32_t now);
    void ClearSparkles();
    // The fade of steps 10 and 30-32: true once it reached black.
    bool FadeOut(uint32_t now);
    void MarkScreen();
    uint32_t Random();

    TitleLinks links_;
    int menuKind_ = 0;
    int entryCount_ = 5;
    int selected_ = kNone, newSelection_ = kNone;
    uint32_t introStart_ = 0, sparkleStart_ = 0, stepTimer_ = 0, logoTimer_ = 0, zoomTimer_ = 0;
    int logoPhase_ = 0;
    struct Sparkle {
        bool active = false;
        int x = 0, y = 0;
        uint32_t start = 0;
    };
    std::array<Sparkle, kSparkles> sparkles_{};
    int sparkleCount_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace vn
