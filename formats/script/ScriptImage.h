#pragma once
// The parts of a compiled script file to be written: the 8 bytes the player
// does not read, the label table (or none) and the code area.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/script/ScriptLayout.h"

namespace vn {

struct ScriptImage {
    std::array<uint8_t, kScriptUnreadSize> header{'L', 'G', 'V', 'S', 1, 0, 0, 0};
    bool hasLabels = true;
    std::vector<uint32_t> labelWords{0};  // N + 1 words when hasLabels
    std::vector<uint8_t> code;

    // Appends an instruction to the code; returns its offset.
    size_t AddInstruction(uint16_t opcode, int32_t operand);
    // Rewrites the operand of the instruction at a code offset.
    void SetOperand(size_t at, int32_t operand);
    std::vector<uint8_t> Serialize() const;
};

// The bytes behind a push-text instruction for a text: the text, its zero
// and zero padding up to a multiple of 4.
std::vector<uint8_t> PackText(std::span<const uint8_t> text);

}  // namespace vn
