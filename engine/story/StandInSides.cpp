/*
 * Each Step writes the call's route plus one into the date, copies month and day only when the
 * month is 1 to 12, and returns true, so the eye catch ends on its first frame.
 */
#include "engine/story/StandInSides.h"

#include <nlohmann/json.hpp>

namespace vn {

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
