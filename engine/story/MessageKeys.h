#pragma once
// The input the message window and the choice menu read and consume: the
// press counts, the tap and the pen position of the frame, and the skip
// switch. The counts are the frame's own (consumers set them to 0).

#include <cstdint>

namespace vn {

struct MessageKeys {
    int32_t& countUp;
    int32_t& countDown;
    int32_t& countLeft;
    int32_t& countRight;
    int32_t& countStart;
    int32_t& countC;
    int32_t& countA;
    int32_t& tapped;
    int32_t penX = 0, penY = 0;  // logical
    bool& skipping;

    // Pressed means a count of exactly 1; held, not 0.
    static bool Pressed(int32_t count) { return count == 1; }
    // The skip switch, or KEY_LEFT held.
    bool Skipping() const { return skipping || countLeft != 0; }
    // A tap, or a fresh KEY_C or KEY_RIGHT.
    bool Advance() const { return tapped != 0 || countC == 1 || countRight == 1; }
    void ClearAdvance() { tapped = countC = countRight = 0; }
};

}  // namespace vn
