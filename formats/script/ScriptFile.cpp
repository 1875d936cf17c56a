/*
 * Opens a compiled script as views over its bytes and decodes instructions from the code area on
 * demand. Open reads the fixed header, copies its unread bytes, collects the optional label table
 * and keeps the span that follows as code. Head and Decode take a code offset and return nullopt
 * rather than read past the code's end.
 */
#include "formats/script/ScriptFile.h"

#include <algorithm>
#include <cstring>

namespace vn {

std::optional<std::span<const uint8_t>> ScriptInstruction::Text() const {
    if (textBytes.empty()) return std::nullopt;
    // The text ends at the first zero in its bytes, and the padding after that zero is left out.
    const void* zero = std::memchr(textBytes.data(), 0, textBytes.size());
    if (!zero) return std::nullopt;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - textBytes.data());
    if (length > kScriptMaxTextBytes) return std::nullopt;
    return textBytes.first(length);
}

std::optional<ScriptFile> ScriptFile::Open(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<ScriptFile> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < kScriptHeaderSize) return fail("file shorter than the 12-byte header");
    const auto header = ReadRecord<ScriptHeader>(bytes.first(kScriptHeaderSize));
    ScriptFile file;
    std::copy_n(header.unread, kScriptUnreadSize, file.unread_.begin());
    size_t codeStart = kScriptHeaderSize;
    // A count equal to kScriptNoLabels marks a file with no table, in which case the code starts
    // right after the header.
    if (header.labelCount != kScriptNoLabels) {
        if (header.labelCount > kScriptMaxLabels) return fail("more than 511 labels");
        // The table holds labelCount + 1 words, and widening to size_t before adding keeps the sum
        // from wrapping. For example, two labels give 12 + 4 * 3 = 24.
        codeStart = kScriptHeaderSize + 4 * (size_t{header.labelCount} + 1);
        if (codeStart > bytes.size()) return fail("label table runs past the end of the file");
        file.hasLabels_ = true;
        for (uint32_t i = 0; i <= header.labelCount; ++i)
            file.labelWords_.push_back(GetU32(bytes.data() + kScriptHeaderSize + 4 * i));
    }
    file.code_ = bytes.subspan(codeStart);
    return file;
}

std::optional<ScriptInstructionHead> ScriptFile::Head(size_t at) const {
    // at is compared with the size first, so code_.size() - at cannot wrap.
    if (at > code_.size() || code_.size() - at < kScriptInstructionSize) return std::nullopt;
    return ReadRecord<ScriptInstructionHead>(code_.subspan(at, kScriptInstructionSize));
}

std::optional<ScriptInstruction> ScriptFile::Decode(size_t at) const {
    const auto head = Head(at);
    if (!head) return std::nullopt;
    ScriptInstruction in{head->opcode, head->operand, {}};
    // Only a push-text carries bytes behind its head; every other opcode is returned with its
    // operand as read.
    if (in.opcode != kScriptPushText) return in;
    const size_t textAt = at + kScriptInstructionSize;
    // The operand is the byte count of the text area. textAt cannot exceed the code size because
    // Head succeeded.
    if (in.operand < 0 || static_cast<size_t>(in.operand) > code_.size() - textAt) return std::nullopt;
    in.textBytes = code_.subspan(textAt, static_cast<size_t>(in.operand));
    return in;
}

}  // namespace vn
