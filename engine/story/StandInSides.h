#pragma once
// What the story calls while the message window, the choice menu and the
// eye catch are not built: each finishes at once and counts in the state
// dump what it was asked to do, so a whole script runs through.

#include <cstdint>
#include <string>

#include "engine/story/StorySides.h"

namespace vn {

// stand-in until the message window and its backlog: every message is
// revealed on its first frame and acknowledged on the first frame of its
// click wait.
class StandInMessageSide : public MessageSide {
public:
    void ShowWindow(bool on, WindowFlags& flags) override;
    void SetWindowType(int32_t type, WindowFlags& flags) override { flags.type = type; }
    void SetTextOrigin(const TextOrigin& origin) override { origin_ = origin; }
    void RevealFrame(MessageState& message) override;
    void BeginClickWait(MessageState& message) override { message.cursorShown = true; }
    bool ClickWaitFrame(MessageState& message, uint32_t waitFrames) override;
    bool HadVoice() const override { return false; }
    void Reset(WindowFlags& flags) override { flags = {}; }
    nlohmann::json Dump(const Platform& platform) const override;

private:
    TextOrigin origin_;
    uint32_t revealed_ = 0;
    uint32_t acknowledged_ = 0;
    std::string lastText_;  // Shift-JIS
};

// stand-in until the choice menu: the first entry is chosen at once (0
// with no entries).
class StandInChoiceSide : public ChoiceSide {
public:
    int32_t RunChoiceFrame(const ChoiceList& choices, bool firstFrame) override;
    nlohmann::json Dump(const Platform& platform) const override;

private:
    uint32_t made_ = 0;
    int32_t lastValue_ = 0;
};

// stand-in until the eye catch mode: the chapter date and route are set and
// the eye catch is over at once.
class StandInEyeCatchSide : public EyeCatchSide {
public:
    bool Step(const EyeCatchCall& call, bool firstFrame, ChapterDate& date) override;
    nlohmann::json Dump(const Platform& platform) const override;

private:
    uint32_t shown_ = 0;
    int32_t lastRoute_ = -1;
};

}  // namespace vn
