#pragma once
// The message window: its pictures at the bottom of the screen, the wait
// cursor, the text renderer, and the message commands' work: starting a
// message with its colour, face and voice, the reveal, the click wait with
// automatic advance, skipping, the hide keys and the quick save and load
// keys, and the hand-over of every acknowledged message to the backlog and
// the read marks.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"
#include "engine/story/Backlog.h"
#include "engine/story/GlyphPainter.h"
#include "engine/story/MessageKeys.h"
#include "engine/story/SaveRequests.h"
#include "engine/story/StoryPictures.h"
#include "engine/story/TextRenderer.h"
#include "engine/story/VoiceChannel.h"

namespace vn {

// Saved by the save point beside the pictures' tint and overlay flags.
struct MessageWindowFlags {
    int32_t windowShown = 0;
    int32_t windowCreated = 0;
    int32_t windowType = 0;  // 0, 1, 2; other values show no window picture
};

// The message as a save point stores it.
struct MessageState {
    static constexpr size_t kMaxText = 255;
    int32_t messageActive = 0;  // still being revealed
    int32_t revealFrames = 0;
    int32_t revealDone = 0;
    int32_t clickWaitStarted = 0;
    int32_t identity = -1;  // the pc of the instruction that showed it
    int32_t face = -1;
    int32_t speaker = 0;
    int32_t cursorShown = 0;
    std::string text;  // Shift-JIS
};

// What the window asks of the story around it.
class MessageHost {
public:
    virtual ~MessageHost() = default;
    // Shows face n (removing the old one) and says where the text starts.
    virtual TextOrigin ShowFace(int face, uint32_t& fatalFlags) = 0;
    // The read marks of the current script file.
    virtual bool IsRead(int32_t identity) = 0;
    virtual void MarkRead(int32_t identity) = 0;
    // The shown visual is darkened or blacked out by the manner mode.
    virtual bool VisualMasked() = 0;
    // The backlog view and its game mode.
    virtual void OpenBacklog() = 0;
};

class MessageWindow {
public:
    static constexpr int kWindowSprite = 512, kMascotSprite = 515, kCursorSprite = 516, kFaceSprite = 21;
    static constexpr int kWindowSlot = 128, kButtonSlot = 129, kCursorSlot = 130, kFaceSlot = 21;

    MessageWindow(Graphics& graphics, ArchiveSet& archives, const Settings& settings, Platform& platform,
                  GameTick& tick, VoiceChannel& voice, Backlog& backlog, SaveRequests& saves, MessageHost& host);
    ~MessageWindow();

    // Once, at the first showing after a reset: the pictures, the text
    // renderer with the font and the marks.
    void CreateWindow(uint32_t& fatalFlags);
    void SetWindowType(int type, uint32_t& fatalFlags);
    void ShowWindow(bool on, uint32_t& fatalFlags);
    // Command 1078: the window hidden and the face removed.
    void HideWindow(uint32_t& fatalFlags);
    void RemoveFace(uint32_t& fatalFlags);

    // The message commands' start (after their save point): shows the
    // window, fills the message state, shows the face and reveals once.
    void StartMessage(int32_t speaker, int32_t face, std::string_view text, int32_t identity, MessageKeys& keys,
                      uint32_t& fatalFlags);
    // Every story frame while a message is active.
    void RevealFrame(MessageKeys& keys);
    bool Revealing() const { return state_.messageActive != 0; }
    // The wait cursor and the click-wait state.
    void BeginClickWait(uint32_t& fatalFlags);
    // One frame of the click wait; true on the frame the message is
    // acknowledged. waitFrames is the script's (2 on the wait's first frame).
    bool ClickWaitFrame(uint32_t waitFrames, MessageKeys& keys, uint32_t& fatalFlags);
    // The automatic advance of commands 1081 and 1086: the timer, and one
    // frame of the wait (true: go on).
    void StartAutoTimer() { autoTimer_ = tick_.Tick(); }
    bool AutoAdvanceFrame(MessageKeys& keys);

    // After composition, before presentation: the glyphs into the back
    // buffer where the sprites were redrawn.
    void DrawGlyphs();

    void SetOrigin(int x, int y);
    void SetLineLength(int perLine, int lines);
    // A whole string into a 32-bit surface with the glyph machinery (x, y
    // and size in design units), colour and coverage written as they are.
    bool DrawStringToSurface(std::string_view text, Surface& surface, int x, int y, int size, uint32_t colour);
    // The text colour of a speaker: MESSAGE_COLOR by speaker group when
    // MES_COLOR_USE is on, else white.
    uint32_t SpeakerColour(int32_t speaker) const;

    // Leaving the backlog view: the window back as the player left it.
    void ReturnFromBacklog(uint32_t& fatalFlags);
    // The story's reset: renderer and window sprites gone, not created.
    void Reset(uint32_t& fatalFlags);

    const MessageWindowFlags& Flags() const { return flags_; }
    const MessageState& State() const { return state_; }
    bool UserHidden() const { return renderer_ != nullptr && renderer_->userHidden; }
    const TextRenderer* Renderer() const { return renderer_.get(); }

    // "active", "identity", "speaker", "face", "text", "glyphs", "revealed",
    // "clickWait", "windowShown", "windowType", "userHidden", "skipping", "auto".
    nlohmann::json Dump(bool skipping) const;

private:
    void BuildWindowPicture(uint32_t& fatalFlags);
    void SetUiVisible(bool on);
    void HideCursor();
    // The window hidden by the player's key.
    void HideByPlayer(uint32_t& fatalFlags);
    void OpenBacklog(uint32_t& fatalFlags);
    // step 6 of the click wait: the keys that bring a hidden window back.
    void HiddenFrame(uint32_t waitFrames, MessageKeys& keys, uint32_t& fatalFlags);
    void Acknowledge(MessageKeys& keys, uint32_t& fatalFlags);
    void PlayVoice(const std::string& file, const MessageKeys& keys);
    int AutoWaitMs() const;
    Rect Scaled(int x, int y, int right, int bottom) const;
    int Get(Setting s) const { return settings_.Get(s); }

    Graphics& graphics_;
    ArchiveSet& archives_;
    const Settings& settings_;
    Platform& platform_;
    GameTick& tick_;
    VoiceChannel& voice_;
    Backlog& backlog_;
    SaveRequests& saves_;
    MessageHost& host_;
    GlyphPainter painter_;
    std::unique_ptr<TextRenderer> renderer_;
    MessageWindowFlags flags_;
    MessageState state_;
    uint32_t autoStart_ = 0;  // the click wait's automatic advance
    uint32_t autoTimer_ = 0;  // the auto commands' timer
    bool voiceHeard_ = false;
};

}  // namespace vn
