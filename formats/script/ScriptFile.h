#pragma once
// A compiled script file as the machine reads it: a view over the file's
// bytes with the header and label table checked, and instructions decoded
// at a code offset without reading past the code area.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/script/ScriptLayout.h"

namespace vn {

struct ScriptInstruction {
    uint16_t opcode = 0;
    int32_t operand = 0;
    std::span<const uint8_t> textBytes;  // behind a push-text: text, zero and padding

    // Bytes to the next instruction.
    size_t Size() const { return kScriptInstructionSize + textBytes.size(); }
    // A push-text's text up to its zero; nullopt when no zero lies within
    // its bytes or the text is longer than kScriptMaxTextBytes.
    std::optional<std::span<const uint8_t>> Text() const;
};

class ScriptFile {
public:
    // nullopt with a reason for a file too short for its header or label
    // table, or with more labels than the player can hold. The bytes must
    // outlive the view.
    static std::optional<ScriptFile> Open(std::span<const uint8_t> bytes, std::string* error);

    const std::array<uint8_t, kScriptUnreadSize>& Unread() const { return unread_; }
    bool HasLabels() const { return hasLabels_; }
    // Word 0 and the N labels; empty for a file without a label table.
    const std::vector<uint32_t>& LabelWords() const { return labelWords_; }
    std::span<const uint8_t> Code() const { return code_; }

    // The 6 bytes at a code offset; nullopt when fewer remain.
    std::optional<ScriptInstructionHead> Head(size_t at) const;
    // The instruction at a code offset with its text; nullopt when it is
    // cut off, or for a push-text whose byte count is negative or runs past
    // the end of the code.
    std::optional<ScriptInstruction> Decode(size_t at) const;

private:
    std::array<uint8_t, kScriptUnreadSize> unread_{};
    bool hasLabels_ = false;
    std::vector<uint32_t> labelWords_;
    std::span<const uint8_t> code_;
};

}  // namespace vn
