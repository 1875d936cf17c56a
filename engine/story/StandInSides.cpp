#include "engine/story/StandInSides.h"

#include <nlohmann/json.hpp>

namespace vn {

void StandInMessageSide::ShowWindow(bool on, WindowFlags& flags) {
    if (on) flags.created = true;
    flags.shown = on;
}

void StandInMessageSide::RevealFrame(MessageState& message) {
    if (!message.active) return;
    message.active = false;
    message.revealDone = true;
    ++message.revealFrames;
    ++revealed_;
    lastText_ = message.text;
}

bool StandInMessageSide::ClickWaitFrame(MessageState& message, uint32_t) {
    message.cursorShown = false;
    ++acknowledged_;
    return true;
}

nlohmann::json StandInMessageSide::Dump(const Platform& platform) const {
    return {{"standIn", true},
            {"revealed", revealed_},
            {"acknowledged", acknowledged_},
            {"lastText", platform.ToUtf8(lastText_)},
            {"origin", {origin_.x, origin_.y, origin_.glyphsPerLine, origin_.lines}}};
}

int32_t StandInChoiceSide::RunChoiceFrame(const ChoiceList& choices, bool) {
    lastValue_ = choices.count > 0 ? choices.values[0] : 0;
    ++made_;
    return lastValue_;
}

nlohmann::json StandInChoiceSide::Dump(const Platform&) const {
    return {{"standIn", true}, {"made", made_}, {"lastValue", lastValue_}};
}

bool StandInEyeCatchSide::Step(const EyeCatchCall& call, bool, ChapterDate& date) {
    date.route = call.route + 1;
    if (call.month >= 1 && call.month <= 12) {
        date.month = call.month;
        date.day = call.day;
    }
    ++shown_;
    lastRoute_ = call.route;
    return true;
}

nlohmann::json StandInEyeCatchSide::Dump(const Platform&) const {
    return {{"standIn", true}, {"shown", shown_}, {"lastRoute", lastRoute_}};
}

}  // namespace vn
