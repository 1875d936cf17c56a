#pragma once
// The message window: its pictures at the bottom of the screen, the wait
// cursor, the text renderer, and the message commands' work on the story's
// message: the reveal with its colour and voice, the click wait with
// automatic advance, skipping, the hide keys and the quick save and load
// keys, and the hand-over of every acknowledged message to the backlog.

#include <cstdint>
#include <functional>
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
#include "engine/story/StorySides.h"
#include "engine/story/TextRenderer.h"
#include "engine/story/VoiceChannel.h"

namespace vn {

// What the window asks of the story around it.
class MessageHost {
public:
    virtual ~MessageHost() = default;
    // The read marks of the current script file.
    virtual bool IsRead(int32_t identity) = 0;
    // The shown visual is darkened or blacked out by the manner mode.
    virtual bool VisualMasked() = 0;
    // The face picture beside the text goes with the acknowledged message.
    virtual void RemoveFace() = 0;
    // The backlog view and its game mode.
    virtual void OpenBacklog() = 0;
};

// What the window is built from. flags is the story's: every call of the
// side hands the same object.
struct MessageLinks {
    Platform& platform;
    Graphics& graphics;
    ArchiveSet& archives;
    const Settings& settings;
    GameTick& tick;
    VoiceChannel& voice;
    Backlog& backlog;
    SaveRequests& saves;
    MessageHost& host;
    WindowFlags& flags;
    uint32_t& fatalFlags;
    std::function<MessageKeys()> keys;  // this frame's input
};

class MessageWindow : public MessageSide {
public:
    static constexpr int kWindowSprite = 512, kMascotSprite = 515, kCursorSprite = 516, kFaceSprite = 21;
    static constexpr int kWindowSlot = 128, kButtonSlot = 129, kCursorSlot = 130;

    explicit MessageWindow(const MessageLinks& links);
    ~MessageWindow() override;

    // The side: the window shown or hidden (created at its first showing
    // after a reset: pictures, text renderer, font and marks), its type,
    // where the text starts, the reveal, the click wait.
    void ShowWindow(bool on, WindowFlags& flags) override;
    void SetWindowType(int32_t type, WindowFlags& flags) override;
    void SetTextOrigin(const TextOrigin& origin) override;
    void RevealFrame(MessageState& message) override;
    void BeginClickWait(MessageState& message) override;
    bool ClickWaitFrame(MessageState& message, uint32_t waitFrames) override;
    bool HadVoice() const override { return renderer_ && !renderer_->VoiceName().empty(); }
    void Reset(WindowFlags& flags) override;
    void DrawGlyphs() override;
    void ReturnFromBacklog() override;
    nlohmann::json Dump(const Platform& platform) const override;

    // A whole string into a 32-bit surface with the glyph machinery (x, y
    // and size in design units), colour and coverage written as they are.
    bool DrawStringToSurface(std::string_view text, Surface& surface, int x, int y, int size, uint32_t colour) override;
    // The text colour of a speaker: MESSAGE_COLOR by speaker group when
    // MES_COLOR_USE is on, else white.
    uint32_t SpeakerColour(int32_t speaker) const override;

    // The mascot figure (re)built for MASCOT_CHAR_MODE: when the window is
    // made, when the setting changes and after loading.
    void ShowMascot();

    bool UserHidden() const { return renderer_ != nullptr && renderer_->userHidden; }
    const TextRenderer* Renderer() const { return renderer_.get(); }

private:
    void CreateWindow();
    void BuildWindowPicture();
    void ApplyFont();
    void SetUiVisible(bool on);
    void HideCursor(MessageState& message);
    // The window hidden by the player's key.
    void HideByPlayer();
    void OpenBacklog();
    // The keys that bring a window the player hid back.
    void HiddenFrame(uint32_t waitFrames, MessageKeys& keys);
    void Acknowledge(MessageState& message, MessageKeys& keys);
    void PlayVoice(const std::string& file, const MessageKeys& keys);
    int AutoWaitMs() const;
    Rect Scaled(int x, int y, int right, int bottom) const;
    int Get(Setting s) const { return links_.settings.Get(s); }

    MessageLinks links_;
    WindowFlags& flags_;
    GlyphPainter painter_;
    std::unique_ptr<TextRenderer> renderer_;
    TextOrigin origin_{64, 52, 25, 3};  // as created; kept for a window made later
    uint32_t autoStart_ = 0;            // the click wait's automatic advance
    bool voiceHeard_ = false;
    uint32_t acknowledged_ = 0;  // messages acknowledged since start-up
};

}  // namespace vn
