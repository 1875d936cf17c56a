/*
 * Turns a compiled script into assembler source. Walk steps through the code with ScriptFile::Head
 * and Decode, recording each instruction with its code offset. Printer then treats every
 * instruction start, plus the code end, as a boundary. It names each boundary that a jump operand
 * or a label word points at. It writes the unread header bytes, the label table, one line per
 * instruction and any leftover tail as .raw. NotWhole walks the code the same way but stops at the
 * first defect and describes it, and OpcodesUsed reuses Walk to collect opcodes.
 */
#include "tools/vnscript/ScriptDisassembler.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/script/OpcodeTable.h"
#include "formats/script/ScriptFile.h"
#include "formats/script/ScriptImage.h"
#include "tools/vnscript/ScriptText.h"

namespace vn {
namespace {

// One walked instruction: its offset in the code, the decoded opcode, operand and text bytes, and
// whether the text can be printed as a quoted line.
struct Instruction {
    size_t at;
    ScriptInstruction code;
    bool textOk;  // the text is printable as a PushText line
};

// Splits the code into instructions as the machine steps through it; a
// push-text whose count does not fit is taken as 6 bytes, and a tail shorter
// than one instruction is left out (both are written raw).
std::vector<Instruction> Walk(const ScriptFile& file) {
    std::vector<Instruction> out;
    size_t at = 0;
    // The loop ends when Head yields nothing; at advances by each instruction's full size, text
    // bytes included.
    while (const auto head = file.Head(at)) {
        // This starts as a bare head with no text bytes and textOk false, and it is kept that way
        // for every other opcode, for a zero count and when Decode fails.
        Instruction in{at, {head->opcode, head->operand, {}}, false};
        if (head->opcode == kScriptPushText && head->operand > 0) {
            // When Decode fails, the bytes that follow the 6-byte head are walked as further
            // instructions rather than as text.
            if (const auto decoded = file.Decode(at)) {
                in.code = *decoded;
                // A false textOk makes Line write this push-text as an "op" line followed by its
                // bytes in .raw form.
                in.textOk = decoded->Text().has_value();
            }
        }
        out.push_back(in);
        at += in.code.Size();
    }
    return out;
}

// Writes each byte as a space and two upper-case hex digits, e.g. {0xDE, 0xAD} gives " DE AD"; an
// empty span gives "". buf holds the space, two digits and the terminator.
std::string HexList(std::span<const uint8_t> bytes) {
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, " %02X", b);
        s += buf;
    }
    return s;
}

class Printer {
public:
    Printer(const ScriptFile& file, std::vector<Instruction> code)
        : file_(file), bytes_(file.Code()), code_(std::move(code)) {
        // Boundaries are every instruction start plus the code size, so a jump to the very end can
        // still be named. An offset inside an instruction is not a boundary.
        for (const Instruction& in : code_) boundaries_.insert(in.at);
        boundaries_.insert(bytes_.size());
    }

    std::string Run() {
        // named_ must be filled before any line is written, because NameHere consults it.
        CollectTargets();
        out_ = ".header" + HexList(file_.Unread()) + "\n";
        const std::vector<uint32_t>& words = file_.LabelWords();
        if (!file_.HasLabels()) {
            out_ += ".nolabels\n";
        } else {
            // A zero first word is left implicit and only a non-zero one is written as .label0. In
            // the round-trip test the words {12345, 0, 6, 99999, size} print as ".label0 12345",
            // then L0, L6, 99999 and L<size>.
            if (words[0] != 0) out_ += ".label0 " + Target(words[0]) + "\n";
            for (size_t i = 1; i < words.size(); ++i) out_ += ".label " + Target(words[i]) + "\n";
        }
        for (const Instruction& in : code_) {
            NameHere(in.at);
            out_ += "    " + Line(in) + "\n";
        }
        // The offset just past the last walked instruction, or 0 when the walk found none.
        const size_t end = code_.empty() ? 0 : code_.back().at + code_.back().code.Size();
        NameHere(end);
        if (end < bytes_.size()) {
            // Bytes too few for another instruction head are kept as one .raw line so the bytes
            // reassemble unchanged.
            out_ += "    .raw" + HexList(bytes_.subspan(end)) + "\n";
            NameHere(bytes_.size());
        }
        return out_;
    }

private:
    bool IsTarget(uint32_t offset) const { return boundaries_.count(offset) != 0; }
    std::string Target(uint32_t offset) const {
        // A boundary prints as "L<offset>"; anything else prints as a signed 32-bit number, e.g.
        // 0xFFFFFFFB as "-5", so the operand value is kept.
        return IsTarget(offset) ? "L" + std::to_string(offset) : std::to_string(static_cast<int32_t>(offset));
    }
    void CollectTargets() {
        for (const Instruction& in : code_) {
            const auto op = OpcodeTable::FindOpcode(in.code.opcode);
            // Only operands of Target-kind opcodes that land on a boundary get names; the label
            // words are filtered the same way below.
            if (op && op->info->operand == OperandKind::Target && IsTarget(static_cast<uint32_t>(in.code.operand)))
                named_.insert(static_cast<uint32_t>(in.code.operand));
        }
        for (uint32_t w : file_.LabelWords())
            if (IsTarget(w)) named_.insert(w);
    }
    void NameHere(size_t at) {
        if (named_.count(static_cast<uint32_t>(at))) out_ += "L" + std::to_string(at) + ":\n";
    }
    std::string Line(const Instruction& in) const {
        const auto op = OpcodeTable::FindOpcode(in.code.opcode);
        const std::string operand = std::to_string(in.code.operand);
        // Unknown opcodes and push-texts whose text would not parse become "op OPCODE OPERAND",
        // with any text bytes on a following .raw line, e.g. "op 999 1" in the test.
        if (!op || (in.code.opcode == kScriptPushText && !in.textOk)) {
            std::string s = "op " + std::to_string(in.code.opcode) + " " + operand;
            if (!in.code.textBytes.empty()) s += "\n    .raw" + HexList(in.code.textBytes);
            return s;
        }
        const std::string name = OpcodeTable::Spell(*op);
        switch (op->info->operand) {
            // A None-kind opcode still keeps a non-zero operand, e.g. opcode 1079 with 77 prints
            // as "Message 77".
            case OperandKind::None: return in.code.operand == 0 ? name : name + " " + operand;
            case OperandKind::Int: return name + " " + operand;
            case OperandKind::Target: return name + " " + Target(static_cast<uint32_t>(in.code.operand));
            case OperandKind::Text: return TextLine(name, in);
        }
        // Only reached for an OperandKind value that no case above handles.
        return name;
    }
    std::string TextLine(const std::string& name, const Instruction& in) const {
        const std::span<const uint8_t> all = in.code.textBytes;
        const std::span<const uint8_t> text = *in.code.Text();
        std::string s = name + " " + QuoteCp932(text);
        const std::vector<uint8_t> packed = PackText(text);
        // When repacking the text does not give back every text byte, the bytes after the text and
        // its terminator are written as a tail. For example, 7 text bytes holding 3 bytes of text,
        // a zero and 01 02 03 print "tail 01 02 03".
        if (!std::equal(packed.begin(), packed.end(), all.begin(), all.end()))
            s += " tail" + HexList(all.subspan(text.size() + 1));
        return s;
    }

    const ScriptFile& file_;
    std::span<const uint8_t> bytes_;
    std::vector<Instruction> code_;
    std::set<size_t> boundaries_;
    std::set<uint32_t> named_;
    std::string out_;
};

}  // namespace

// Fails only when ScriptFile::Open fails; any file that opens is printed in full, with undecodable
// parts raw.
std::optional<std::string> ScriptDisassembler::Disassemble(std::span<const uint8_t> bytes, std::string* error) {
    const auto file = ScriptFile::Open(bytes, error);
    if (!file) return std::nullopt;
    return Printer(*file, Walk(*file)).Run();
}

std::optional<std::string> ScriptDisassembler::NotWhole(std::span<const uint8_t> bytes) {
    std::string error;
    const auto file = ScriptFile::Open(bytes, &error);
    if (!file) return error;
    const size_t size = file->Code().size();
    const std::string ofCode = " of the code of " + std::to_string(size) + " bytes";
    size_t at = 0;
    while (const auto head = file->Head(at)) {
        const auto in = file->Decode(at);
        // Decode fails here when the text count runs past the end of the code; the first such
        // instruction is reported.
        if (!in) {
            return "text of " + std::to_string(head->operand) + " bytes at code offset " + std::to_string(at) +
                   " runs past the end" + ofCode;
        }
        at += in->Size();
    }
    // A remainder shorter than an instruction head stops the walk before the code size is reached.
    if (at < size) {
        return "code ends " + std::to_string(size - at) + " bytes into the instruction at offset " +
               std::to_string(at) + " (cut off?)";
    }
    const std::vector<uint32_t>& words = file->LabelWords();
    // The first word is not checked, and word i is reported as label i-1. A word equal to the code
    // size is allowed because it points at the code end.
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] > size) {
            return "label " + std::to_string(i - 1) + " points to " + std::to_string(words[i]) + ", past the end" +
                   ofCode;
        }
    }
    return std::nullopt;
}

// Returns an empty set for a file that does not open. Bytes walked as instructions after a failed
// text decode add their opcodes too.
std::set<uint16_t> ScriptDisassembler::OpcodesUsed(std::span<const uint8_t> bytes) {
    std::set<uint16_t> used;
    const auto file = ScriptFile::Open(bytes, nullptr);
    if (!file) return used;
    for (const Instruction& in : Walk(*file)) used.insert(in.code.opcode);
    return used;
}

}  // namespace vn
