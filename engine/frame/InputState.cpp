/*
 * Keeps the input counters and pen flags that the key map and the window procedure fill in. Once
 * per frame, Latch turns pen events into tapped and released, clears direction state when a fresh
 * action key or a tap arrives, and switches the skip mode on or off. Tables of member pointers map
 * each logical key to its count, and give the order and names used by the dump.
 */
#include "engine/frame/InputState.h"

#include <nlohmann/json.hpp>

namespace vn {
namespace {

// Indexed in LogicalKey order, which differs from the order the fields are declared in, so Count
// needs a key below kLogicalKeyCount.
constexpr int32_t InputState::*kCounts[kLogicalKeyCount] = {
    &InputState::countUp, &InputState::countDown,  &InputState::countLeft, &InputState::countRight,
    &InputState::countA,  &InputState::countB,     &InputState::countC,    &InputState::countD,
    &InputState::countE,  &InputState::countStart,
};

struct Field {
    const char* name;
    int32_t InputState::*field;
};

constexpr Field kDumpFields[] = {
    {"countUp", &InputState::countUp},
    {"countDown", &InputState::countDown},
    {"countLeft", &InputState::countLeft},
    {"countRight", &InputState::countRight},
    {"countStart", &InputState::countStart},
    {"countC", &InputState::countC},
    {"countA", &InputState::countA},
    {"countB", &InputState::countB},
    {"countD", &InputState::countD},
    {"countE", &InputState::countE},
    {"latchUp", &InputState::latchUp},
    {"latchDown", &InputState::latchDown},
    {"latchLeft", &InputState::latchLeft},
    {"latchRight", &InputState::latchRight},
    {"latchStart", &InputState::latchStart},
    {"penX", &InputState::penX},
    {"penY", &InputState::penY},
    {"tapped", &InputState::tapped},
    {"penDownEvent", &InputState::penDownEvent},
    {"penHeld", &InputState::penHeld},
    {"released", &InputState::released},
    {"penUpEvent", &InputState::penUpEvent},
};

}  // namespace

int32_t& InputState::Count(LogicalKey key) { return this->*kCounts[key]; }

void InputState::ClearDirectionsAndLatches(bool withStart) {
    countUp = countDown = countLeft = countRight = 0;
    if (withStart) countStart = 0;
    latchUp = latchDown = latchLeft = latchRight = latchStart = 0;
}

void InputState::PenDown(int x, int y) {
    penDownEvent = 1;
    penHeld = 1;
    penX = x;
    penY = y;
}

void InputState::PenMove(int x, int y) {
    penX = x;
    penY = y;
}

// If the pen goes down and up before the next Latch, penDownEvent is already 0 here, so that frame
// sees released as 1 and tapped as 0.
void InputState::PenUp() {
    penDownEvent = 0;
    penHeld = 0;
    penUpEvent = 1;
}

void InputState::Latch(bool menuOpen, bool lockSkip, bool& skipping) {
    tapped = penDownEvent;
    penDownEvent = 0;
    released = penUpEvent;
    penUpEvent = 0;
    // A tap clears every direction, start and latch as well as A, B and C, so no key press is
    // handled in the same frame as the tap.
    if (tapped) {
        ClearDirectionsAndLatches(true);
        countC = countA = countB = 0;
    }
    // A count of exactly 1 is a fresh press; an auto-repeat count of 2 or more clears nothing
    // here.
    if (countC == 1 || countA == 1 || countB == 1) ClearDirectionsAndLatches(true);
    if (menuOpen) return;
    // Skip lock on and a fresh left: skipping turns on and the left press is used up. While
    // skipping, a fresh C, a tap or a fresh right turns skipping off and is zeroed along with it.
    // With the menu open, neither of these checks runs.
    if (lockSkip && countLeft == 1) {
        countLeft = 0;
        skipping = true;
    } else if (skipping && (countC == 1 || tapped || countRight == 1)) {
        skipping = false;
        countC = 0;
        tapped = 0;
        countRight = 0;
    }
}

nlohmann::json InputState::Dump() const {
    nlohmann::json json;
    for (const Field& f : kDumpFields) json[f.name] = this->*f.field;
    return json;
}

}  // namespace vn
