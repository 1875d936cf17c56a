#pragma once
// Byte layout of a compiled script file: 8 bytes the player does not read,
// the label count N (or kScriptNoLabels), N + 1 label words, then the code
// area. Every instruction is 6 bytes, except that a push-text is followed by
// as many bytes as its operand says: the Shift-JIS text, its zero and
// padding. Label words and jump operands are offsets into the code area.

#include <cstdint>

#include "formats/io/RecordFields.h"

namespace vn {

constexpr size_t kScriptHeaderSize = 12;
constexpr size_t kScriptUnreadSize = 8;
constexpr uint32_t kScriptNoLabels = 0xFFFFFFFF;
constexpr size_t kScriptMaxLabels = 511;  // the player keeps 512 label words
constexpr size_t kScriptInstructionSize = 6;
constexpr size_t kScriptMaxTextBytes = 255;  // an argument record's text holds 256 with the zero
constexpr uint16_t kScriptPushText = 11;

struct ScriptHeader {
    static constexpr size_t kSize = kScriptHeaderSize;
    uint8_t unread[kScriptUnreadSize] = {};
    uint32_t labelCount = kScriptNoLabels;
};

template <class F>
constexpr void Describe(F& f, ScriptHeader& h) {
    f.Bytes(0, h.unread, kScriptUnreadSize);
    f.U32(8, h.labelCount);
}
static_assert(RecordFits<ScriptHeader>());

struct ScriptInstructionHead {
    static constexpr size_t kSize = kScriptInstructionSize;
    uint16_t opcode = 0;
    int32_t operand = 0;
};

template <class F>
constexpr void Describe(F& f, ScriptInstructionHead& h) {
    f.U16(0, h.opcode);
    f.I32(2, h.operand);
}
static_assert(RecordFits<ScriptInstructionHead>());

}  // namespace vn
