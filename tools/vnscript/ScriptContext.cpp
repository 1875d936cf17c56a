/*
 * Turns source tokens into numbers, operands and Shift-JIS texts, and emits common instruction
 * sequences through the builder. Each parse helper reports its own error to the builder and
 * returns nullopt, so callers can simply return. The call helpers emit ClearArgs, then one PushInt
 * or PushText per argument in source order, then the command with operand 0.
 */
#include "tools/vnscript/ScriptContext.h"

#include <cctype>
#include <charconv>

#include "formats/script/OpcodeTable.h"
#include "formats/script/ScriptLayout.h"

namespace vn {

bool IsIdentifier(const std::string& s) {
    // The unsigned char casts keep bytes of 0x80 and above valid for the ctype functions. A
    // leading '*' or digit, or an empty string, is rejected.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

namespace {

// Decimal or 0x hex, with an optional sign, within 32 bits.
std::optional<int64_t> ParseNumber(const std::string& s) {
    // The sign is removed first, so "-0x10" gives -16. Because of the size > 2 test, a bare "0x"
    // is read as decimal and fails.
    std::string_view v = s;
    bool negative = false;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
    }
    int base = 10;
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    if (v.empty()) return std::nullopt;
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n, base);
    // Either sign allows a magnitude up to 0xFFFFFFFF, so "-4294967295" parses here. Finish's
    // 32-bit range check rejects it later as an operand.
    if (ec != std::errc() || end != v.data() + v.size() || n > 0xFFFFFFFFull) return std::nullopt;
    return negative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
}

}  // namespace

// Literals are tried before constants. A constant can never look like a number, because
// identifiers cannot start with a digit.
std::optional<int64_t> ScriptContext::Number(const SourceToken& token) {
    if (token.kind == SourceToken::Kind::Word) {
        if (const auto n = ParseNumber(token.text)) return n;
        if (const auto it = constants.find(token.text); it != constants.end()) return it->second;
    }
    builder.Error("expected a number, found '" + token.text + "'");
    return std::nullopt;
}

// Resolution order is number, then constant, then "*name" as a table label number, then, only when
// codeNames is set, a bare identifier as a code offset. So a constant hides a code label with the
// same name.
std::optional<ScriptOperand> ScriptContext::Operand(const SourceToken& token, bool codeNames) {
    if (token.kind != SourceToken::Kind::Word) {
        builder.Error("expected a number or a label, found '" + token.text + "'");
        return std::nullopt;
    }
    const std::string& s = token.text;
    if (const auto n = ParseNumber(s)) return ScriptOperand::Of(*n);
    if (const auto it = constants.find(s); it != constants.end()) return ScriptOperand::Of(it->second);
    if (s.size() > 1 && s[0] == '*' && IsIdentifier(s.substr(1))) return ScriptOperand::Label(s.substr(1));
    if (codeNames && IsIdentifier(s)) return ScriptOperand::Code(s);
    builder.Error("unknown name '" + s + "'");
    return std::nullopt;
}

// The limit applies to the converted bytes, so "あ" counts as 2 bytes.
std::optional<std::vector<uint8_t>> ScriptContext::Text(const SourceToken& token, size_t limit) {
    if (token.kind != SourceToken::Kind::Text) {
        builder.Error("expected a text in double quotes, found '" + token.text + "'");
        return std::nullopt;
    }
    auto bytes = TextToCp932(token.text);
    if (!bytes) {
        builder.Error("text does not convert to Shift-JIS: \"" + token.text + "\"");
        return std::nullopt;
    }
    if (bytes->size() > limit) {
        builder.Error("text of " + std::to_string(bytes->size()) + " bytes, over the limit of " +
                      std::to_string(limit));
        return std::nullopt;
    }
    return bytes;
}

void ScriptContext::Emit(const char* name, ScriptOperand operand) {
    const auto op = OpcodeTable::FindName(name);
    // Uses whichever opcode the name's variant selects in the table. Callers pass fixed command
    // names.
    builder.Instruction(op->info->opcodes[op->variant], std::move(operand));
}

void ScriptContext::EmitText(std::span<const uint8_t> cp932) {
    const std::vector<uint8_t> tail = PackText(cp932);
    // The operand is the length of the packed tail, padding included, so "あa" gives 4.
    builder.Instruction(kScriptPushText, ScriptOperand::Of(static_cast<int64_t>(tail.size())), tail);
}

bool ScriptContext::EmitCall(const char* name, std::span<const SourceToken> args) {
    const auto op = OpcodeTable::FindName(name);
    if (!op) {
        builder.Error(std::string("unknown command '") + name + "'");
        return false;
    }
    // The name and the argument count are checked before anything is emitted. A bad argument later
    // stops midway after ClearArgs and earlier pushes, but its reported error makes Finish return
    // no file.
    if (args.size() > 16) {
        builder.Error("more than 16 arguments");
        return false;
    }
    Emit("ClearArgs");
    for (const SourceToken& arg : args) {
        if (arg.kind == SourceToken::Kind::Text) {
            const auto bytes = Text(arg);
            if (!bytes) return false;
            EmitText(*bytes);
        } else {
            // codeNames is false, so an argument can be a number, a constant or a *label but not a
            // bare code name; an undefined name gives "unknown name".
            auto v = Operand(arg, false);
            if (!v) return false;
            Emit("PushInt", std::move(*v));
        }
    }
    builder.Instruction(op->info->opcodes[op->variant], ScriptOperand::Of(0));
    return true;
}

// Emits the same sequence for literal integers with no checks or error paths.
void ScriptContext::EmitCallInts(const char* name, std::initializer_list<int64_t> args) {
    Emit("ClearArgs");
    for (int64_t v : args) Emit("PushInt", ScriptOperand::Of(v));
    Emit(name);
}

}  // namespace vn
