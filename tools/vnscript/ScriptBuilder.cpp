/*
 * Builds one script image in two stages, so labels defined later in the source can still be used.
 * During assembly each instruction is written with a zero operand, and its real operand is queued
 * in pending_ with its source line. Names are recorded as code offsets, and table labels also get
 * label numbers. Finish resolves each queued operand and each label word once the whole source is
 * read, then serializes the image only if no error was recorded at any stage.
 */
#include "tools/vnscript/ScriptBuilder.h"

#include "formats/script/ScriptLayout.h"

namespace vn {

// line_ is the value from the last SetLine, so errors raised while a line is assembled carry that
// line's number.
void ScriptBuilder::Error(const std::string& message) {
    errors_.push_back("line " + std::to_string(line_) + ": " + message);
}

// The operand is written as 0 and patched in Finish through the offset "at". Tail bytes follow
// straight after, so the next instruction's offset includes them.
void ScriptBuilder::Instruction(uint16_t opcode, ScriptOperand operand, std::vector<uint8_t> tail) {
    const size_t at = image_.AddInstruction(opcode, 0);
    pending_.push_back({line_, at, std::move(operand)});
    image_.code.insert(image_.code.end(), tail.begin(), tail.end());
}

// Raw bytes queue nothing, so Finish never patches them.
void ScriptBuilder::Raw(std::vector<uint8_t> bytes) {
    image_.code.insert(image_.code.end(), bytes.begin(), bytes.end());
}

void ScriptBuilder::DefineName(const std::string& name, bool inTable) {
    // The name maps to the current code size, which is the offset of the next instruction emitted.
    // A duplicate keeps its first offset and is not added to the table either, so table numbers
    // have no gaps.
    if (!names_.emplace(name, static_cast<uint32_t>(image_.code.size())).second) {
        Error("label '" + name + "' defined twice");
        return;
    }
    if (inTable) {
        // Numbers count table entries only, so the first table label is 0; word zero is kept apart
        // in wordZero_.
        labelNumbers_[name] = static_cast<uint32_t>(table_.size());
        AddTableWord(ScriptOperand::Code(name));
    }
}

void ScriptBuilder::AddTableWord(ScriptOperand word) {
    table_.push_back({line_, std::move(word)});
    // Equality makes the error fire once, when the table reaches the limit plus one. Further
    // entries are still appended without more errors.
    if (table_.size() == kScriptMaxLabels + 1) Error("more than 511 labels (the player holds 512 label words)");
}

// The leading space keeps the name from being an identifier, so no source label can clash with it.
// The counter makes each one unique: " block0", " block1", and so on.
std::string ScriptBuilder::HiddenName() { return " block" + std::to_string(hidden_++); }

// Errors use the line passed in, because by the time Finish runs, line_ holds the last source
// line.
std::optional<int64_t> ScriptBuilder::Resolve(const ScriptOperand& operand, int line) {
    auto fail = [&](const std::string& message) -> std::optional<int64_t> {
        errors_.push_back("line " + std::to_string(line) + ": " + message);
        return std::nullopt;
    };
    switch (operand.kind) {
        case ScriptOperand::Kind::Value: return operand.value;
        case ScriptOperand::Kind::CodeName: {
            const auto it = names_.find(operand.name);
            if (it == names_.end()) return fail("undefined label '" + operand.name + "'");
            return it->second;
        }
        case ScriptOperand::Kind::LabelNumber: {
            const auto it = labelNumbers_.find(operand.name);
            if (it == labelNumbers_.end()) return fail("'*" + operand.name + "' is not a label of the label table");
            return it->second;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> ScriptBuilder::Finish() {
    for (const Pending& p : pending_) {
        const auto v = Resolve(p.operand, p.line);
        if (!v) continue;
        // The accepted range runs from INT32_MIN to UINT32_MAX, so both negative values and
        // unsigned 32-bit values fit. The int32_t cast keeps the bit pattern, so 0xFFFFFFFF is
        // stored as -1.
        if (*v < INT32_MIN || *v > UINT32_MAX) {
            errors_.push_back("line " + std::to_string(p.line) + ": operand out of 32-bit range");
            continue;
        }
        image_.SetOperand(p.at, static_cast<int32_t>(*v));
    }
    if (noLabels_ && !table_.empty()) Error("'.nolabels' in a script that defines table labels");
    image_.hasLabels = !noLabels_;
    image_.labelWords.clear();
    // Word zero comes first and then the table entries in definition order. Word zero is 0 unless
    // ".label0" sets it. A word that fails to resolve is written as 0, but its error still makes
    // Finish return nullopt.
    std::vector<Word> words{wordZero_};
    words.insert(words.end(), table_.begin(), table_.end());
    for (const Word& w : words) {
        const auto v = Resolve(w.operand, w.line);
        image_.labelWords.push_back(v ? static_cast<uint32_t>(*v) : 0);
    }
    if (!errors_.empty()) return std::nullopt;
    return image_.Serialize();
}

}  // namespace vn
