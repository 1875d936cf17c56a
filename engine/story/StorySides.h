#pragma once
// The story's state that the message window, the choice menu and the eye
// catch work on, and the interfaces through which the story calls them.
// The story owns the state (a save point stores it); each side only acts
// on what it is handed.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/interface/Platform.h"
#include "engine/story/StoryPictures.h"

namespace vn {

class Surface;

// The message window's flags a save point stores beside the pictures'
// tint and dark overlay.
struct WindowFlags {
    bool shown = false;
    bool created = false;
    int32_t type = 0;  // 0 large, 1 and 2 slim; others show no window picture
};

// The message being shown.
struct MessageState {
    bool active = false;  // its text is still being revealed
    int32_t revealFrames = 0;
    bool revealDone = false;
    bool clickWaitStarted = false;
    int32_t identity = -1;  // the offset of the instruction that showed it
    int32_t face = -1;
    int32_t speaker = 0;
    std::string text;  // Shift-JIS, at most 255 bytes
    bool cursorShown = false;
};

struct ChoiceList {
    static constexpr uint32_t kMax = 6;
    static constexpr size_t kMaxText = 63;
    uint32_t count = 0;
    int32_t last = 0;  // the value of the last choice made
    std::array<int32_t, kMax> values{};
    std::array<std::string, kMax> texts;  // Shift-JIS
};

// The eye-catch command's operands.
struct EyeCatchCall {
    int32_t route = -1;  // the route picture number
    int32_t music = 0;   // -1 plays the jingle
    int32_t month = 0;
    int32_t day = 0;
};

// The chapter date and route (variable row words 50-52) the eye catch sets.
struct ChapterDate {
    int32_t month = 0;
    int32_t day = 0;
    int32_t route = 0;
};

class MessageSide {
public:
    virtual ~MessageSide() = default;
    // Shows or hides the window (creating it the first time it is shown).
    virtual void ShowWindow(bool on, WindowFlags& flags) = 0;
    // Rebuilds the window with another type.
    virtual void SetWindowType(int32_t type, WindowFlags& flags) = 0;
    // Where the text starts after the face changed.
    virtual void SetTextOrigin(const TextOrigin& origin) = 0;
    // One frame of the reveal: once when the message starts, then every
    // story frame while it is active; clears active and sets revealDone
    // when the whole text is out.
    virtual void RevealFrame(MessageState& message) = 0;
    // Shows the wait cursor; waitFrames is 2 on this frame.
    virtual void BeginClickWait(MessageState& message) = 0;
    // True on the frame the message is acknowledged (it then went to the
    // backlog; the story marks it read).
    virtual bool ClickWaitFrame(MessageState& message, uint32_t waitFrames) = 0;
    // The message's text carried a voice.
    virtual bool HadVoice() const = 0;
    // The return to the title: the window and its text renderer gone, the
    // backlog emptied.
    virtual void Reset(WindowFlags& flags) = 0;
    // After the frame's composition, before it is presented: the text
    // straight into the back buffer.
    virtual void DrawGlyphs() {}
    // The backlog view has closed: the window back as the player left it.
    virtual void ReturnFromBacklog() {}
    // A line of the backlog view into a surface at design position (x, y);
    // false when nothing could be drawn.
    virtual bool DrawStringToSurface(std::string_view, Surface&, int, int, int, uint32_t) { return false; }
    // The text colour of a speaker.
    virtual uint32_t SpeakerColour(int32_t) const { return 0xFFFFFF; }
    virtual nlohmann::json Dump(const Platform& platform) const = 0;
};

class ChoiceSide {
public:
    virtual ~ChoiceSide() = default;
    // One frame of the choice menu (firstFrame on the command's first run);
    // the chosen entry's value (any value, negative ones too), or nothing
    // while nothing is chosen.
    virtual std::optional<int32_t> RunChoiceFrame(const ChoiceList& choices, bool firstFrame) = 0;
    // The menu's return to the last choice: available after a choice, once.
    virtual bool ReturnAvailable() const { return false; }
    virtual bool ReturnToLastChoice() { return false; }
    virtual nlohmann::json Dump(const Platform& platform) const = 0;
};

class EyeCatchSide {
public:
    virtual ~EyeCatchSide() = default;
    // One frame of the eye catch of a route picture (call.route is not -1);
    // it sets the chapter date and route. True when it has finished.
    virtual bool Step(const EyeCatchCall& call, bool firstFrame, ChapterDate& date) = 0;
    virtual nlohmann::json Dump(const Platform& platform) const = 0;
};

}  // namespace vn
