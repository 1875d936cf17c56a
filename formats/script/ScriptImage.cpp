/*
 * Assembles a compiled script in memory and writes it in ScriptLayout order: the 12-byte header,
 * the label words when hasLabels is set, then the code bytes.
 */
#include "formats/script/ScriptImage.h"

#include <algorithm>

namespace vn {

// The returned offset is what SetOperand takes; a push-text's bytes are appended to code after it.
size_t ScriptImage::AddInstruction(uint16_t opcode, int32_t operand) {
    const size_t at = code.size();
    code.resize(at + kScriptInstructionSize);
    WriteRecord(std::span(code).subspan(at, kScriptInstructionSize), ScriptInstructionHead{opcode, operand});
    return at;
}

// Reads the head back so the opcode stays as it was and only the operand changes, as when a
// forward jump's target is filled in later.
void ScriptImage::SetOperand(size_t at, int32_t operand) {
    const auto bytes = std::span(code).subspan(at, kScriptInstructionSize);
    auto head = ReadRecord<ScriptInstructionHead>(bytes);
    head.operand = operand;
    WriteRecord(bytes, head);
}

std::vector<uint8_t> ScriptImage::Serialize() const {
    const size_t codeStart = kScriptHeaderSize + (hasLabels ? 4 * labelWords.size() : 0);
    std::vector<uint8_t> out(codeStart);
    ScriptHeader h;
    std::copy(header.begin(), header.end(), h.unread);
    // The count leaves out word 0: labelWords {0, 6, 22} gives 2.
    h.labelCount = hasLabels ? static_cast<uint32_t>(labelWords.size() - 1) : kScriptNoLabels;
    WriteRecord(std::span(out).first(kScriptHeaderSize), h);
    if (hasLabels) {
        for (size_t i = 0; i < labelWords.size(); ++i) PutU32(out.data() + kScriptHeaderSize + 4 * i, labelWords[i]);
    }
    out.insert(out.end(), code.begin(), code.end());
    return out;
}

// A 4-byte text grows to 5 with its zero and is padded to 8; a 3-byte text ends at exactly 4.
std::vector<uint8_t> PackText(std::span<const uint8_t> text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
    return out;
}

}  // namespace vn
