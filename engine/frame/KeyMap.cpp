/*
 * Turns platform key codes into logical-key counts in InputState. codes_ holds one code per
 * LogicalKey, filled from eight defaults, and Configure may rebind it from KEY_CONFIG values. On
 * each key message, OnKey finds every logical key bound to the code. Direction keys then follow
 * the cursor mode and its latches, START follows the double-press rule, and any other key simply
 * counts.
 */
#include "engine/frame/KeyMap.h"

#include <cstring>

#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

bool IsDirection(int key) { return key <= KEY_RIGHT; }

int32_t InputState::*const kLatch[4] = {&InputState::latchUp, &InputState::latchDown, &InputState::latchLeft,
                                        &InputState::latchRight};

// Names a KEY_CONFIG value may use for a logical key's default code.
struct DefaultName {
    const char* name;
    LogicalKey key;
};
constexpr DefaultName kDefaultNames[] = {
    {"UP", KEY_UP},       {"DOWN", KEY_DOWN}, {"LEFT", KEY_LEFT}, {"RIGHT", KEY_RIGHT},
    {"START", KEY_START}, {"KEY_A", KEY_A},   {"KEY_B", KEY_B},   {"KEY_C", KEY_C},
};

constexpr const char* kConfigNames[kLogicalKeyCount] = {
    "KEY_UP", "KEY_DOWN", "KEY_LEFT", "KEY_RIGHT", "KEY_A", "KEY_B", "KEY_C", "KEY_D", "KEY_E", "KEY_START",
};

// A non-hex character gives 0, so "zz" becomes code 0, which OnKey ignores.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // any other character counts as 0
}

}  // namespace

const char* KeyMap::Name(LogicalKey key) { return kConfigNames[key]; }

// The eight defaults go to UP through C and to START. KEY_D and KEY_E start at 0, which OnKey
// treats as no key, so they stay unbound until Configure binds them.
KeyMap::KeyMap(const std::array<uint16_t, 8>& d) {
    codes_ = {d[0], d[1], d[2], d[3], d[4], d[5], d[6], 0, 0, d[7]};
    defaults_ = codes_;
}

void KeyMap::CountDirection(LogicalKey key, int mode, InputState& in) {
    int32_t& count = in.Count(key);
    const bool horizontal = key == KEY_LEFT || key == KEY_RIGHT;
    int32_t& ownLatch = in.*kLatch[key];
    // Mode 0 counts every press. Mode 1 counts only when no other direction has a count. An
    // unknown mode counts nothing.
    switch (mode) {
        case 0: ++count; break;
        case 1: {
            int others = 0;
            for (int k = KEY_UP; k <= KEY_RIGHT; ++k) {
                if (k != key) others += in.Count(static_cast<LogicalKey>(k)) != 0;
            }
            if (others == 0) ++count;
            break;
        }
        case 2:    // horizontal first
        case 3: {  // vertical first
            // In mode 2 the horizontal keys always count and clear the vertical latches. A
            // vertical key counts only on a later press, once its own latch is set: the first
            // press sets the latch, the second press counts 1. Mode 3 does the same with the two
            // axes swapped.
            const bool always = (mode == 2) == horizontal;
            if (always) {
                ++count;
                (mode == 2 ? in.latchUp : in.latchLeft) = 0;
                (mode == 2 ? in.latchDown : in.latchRight) = 0;
            } else {
                if (ownLatch) ++count;
                ownLatch = 1;
            }
            break;
        }
        case 4:  // full suppression: a new direction's first press is swallowed
            if (ownLatch) ++count;
            for (int k = KEY_UP; k <= KEY_RIGHT; ++k) in.*kLatch[k] = 0;
            ownLatch = 1;
            break;
        default: break;
    }
}

// With double press on, START counts only on a key-down while latchStart is already set, so the
// first press just arms it. Without double press, every press counts and the latch is cleared.
void KeyMap::CountStart(bool doublePress, InputState& in) {
    if (!doublePress) {
        in.latchStart = 0;
        ++in.countStart;
        return;
    }
    if (in.latchStart) ++in.countStart;
    in.latchStart = 1;
}

void KeyMap::OnKey(uint16_t code, bool down, int cursorMode, bool doublePress, InputState& in) {
    if (code == 0) return;  // 0 is "no key" in the map, never a key
    if (!down) {
        // Once any key-down has been seen, a key-up zeroes the count of every logical key bound to
        // that code.
        if (keyDownsSeen != 0) {
            for (int k = 0; k < kLogicalKeyCount; ++k) {
                if (codes_[k] == code) in.Count(static_cast<LogicalKey>(k)) = 0;
            }
            return;
        }
        // A key-up before any key-down: clear every count, then count as a press.
        for (int k = 0; k < kLogicalKeyCount; ++k) in.Count(static_cast<LogicalKey>(k)) = 0;
    } else {
        ++keyDownsSeen;
    }
    // A code bound to several logical keys counts for each of them. With double press on, a
    // direction press disarms START's latch.
    for (int k = 0; k < kLogicalKeyCount; ++k) {
        if (codes_[k] != code) continue;
        const auto key = static_cast<LogicalKey>(k);
        if (IsDirection(k)) {
            CountDirection(key, cursorMode, in);
            if (doublePress) in.latchStart = 0;
        } else if (key == KEY_START) {
            CountStart(doublePress, in);
        } else {
            ++in.Count(key);
        }
    }
}

// If several names match, the last one wins. Values longer than 30 characters are ignored, and so
// are empty ones.
void KeyMap::Configure(const char* name, const char* value) {
    int target = -1;
    for (int k = 0; k < kLogicalKeyCount; ++k) {
        if (NameEquals(kConfigNames[k], name)) target = k;
    }
    const size_t length = std::strlen(value);
    if (target < 0 || length == 0 || length > 30) return;
    uint16_t code = 0;
    bool resolved = false;
    // The default names are checked first, so "UP" means the constructor's default code for UP,
    // not its current binding, even though it is two characters long.
    for (const DefaultName& d : kDefaultNames) {
        if (NameEquals(d.name, value)) {
            code = defaults_[d.key];
            resolved = true;
        }
    }
    // Two characters are read as hex, high digit first: "5A" gives 5*16+10, which is 90 (0x5A).
    // Any other unresolved value puts the target key back to its default.
    if (!resolved && length == 2) {
        code = static_cast<uint16_t>(HexValue(value[0]) * 16 + HexValue(value[1]));
        resolved = true;
    }
    codes_[target] = resolved ? code : defaults_[target];
}

}  // namespace vn
