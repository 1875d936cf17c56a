#pragma once
// What the story calls while the eye catch is not built: it finishes at
// once and counts in the state dump what it was asked to do, so a whole
// script runs through.

#include <cstdint>

#include "engine/story/StorySides.h"

namespace vn {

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
