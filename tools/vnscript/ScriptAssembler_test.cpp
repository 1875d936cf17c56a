/*
 * Tests the assembler end to end by assembling source text. Some tests check the raw file layout:
 * header, label count, label words and code. Others open the result with ScriptFile and compare
 * decoded opcodes and operands. Error cases check that the first message starts with the right
 * "line N:" and contains the expected words.
 */
#include "tools/vnscript/ScriptAssembler.h"

#include <gtest/gtest.h>

#include "formats/io/RecordFields.h"
#include "formats/script/ScriptFile.h"

namespace vn {
namespace {

// On failure it reports the first error and returns an empty vector, so the test goes on to its
// size checks without dereferencing an empty result.
std::vector<uint8_t> AssembleOk(const std::string& source) {
    ScriptAssembler assembler;
    auto bytes = assembler.Assemble(source);
    EXPECT_TRUE(bytes) << (assembler.Errors().empty() ? "" : assembler.Errors()[0]);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

struct Op {
    uint16_t opcode;
    int32_t operand;
};

// The instructions of a code area, texts skipped.
std::vector<Op> Ops(const ScriptFile& file) {
    std::vector<Op> ops;
    size_t at = 0;
    // Each step advances by the whole instruction size, text tail included, until Decode finds no
    // further instruction.
    while (const auto in = file.Decode(at)) {
        ops.push_back({in->opcode, in->operand});
        at += in->Size();
    }
    return ops;
}

std::vector<uint8_t> Code(const ScriptFile& file) { return {file.Code().begin(), file.Code().end()}; }

TEST(ScriptAssembler, LaysOutHeaderLabelTableAndCode) {
    const auto bytes = AssembleOk(
        ".header 41 42 43 44 01 02 03 04\n"
        "*start:\n"
        "    PushInt 7\n"
        "*again:  Jump start   ; comment\n"
        "    FadeInBlack.1 3\n");
    // 12 bytes hold the 8 header bytes plus the 4-byte label count at offset 8. Three 4-byte words
    // follow: word zero and the two table labels. Then come three 6-byte instructions (2-byte
    // opcode, 4-byte operand): 12 + 12 + 18 = 42. The stored count covers the table labels only.
    ASSERT_EQ(bytes.size(), 12u + 3 * 4 + 3 * 6);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ABCD");
    EXPECT_EQ(GetU32(&bytes[8]), 2u);   // two labels
    EXPECT_EQ(GetU32(&bytes[12]), 0u);  // word 0
    EXPECT_EQ(GetU32(&bytes[16]), 0u);  // start
    // "again" is at offset 6 because the PushInt before it takes bytes 0–5.
    EXPECT_EQ(GetU32(&bytes[20]), 6u);  // again
    const uint8_t* code = &bytes[24];
    EXPECT_EQ(GetU16(code), 2);
    EXPECT_EQ(GetU32(code + 2), 7u);
    EXPECT_EQ(GetU16(code + 6), 5);
    // A plain code name resolves to a code offset, so "Jump start" gets 0, the offset of start,
    // and not a label number.
    EXPECT_EQ(GetU32(code + 8), 0u);
    // The ".1" suffix picks that variant of FadeInBlack, whose opcode is 1047.
    EXPECT_EQ(GetU16(code + 12), 1047);
    EXPECT_EQ(GetU32(code + 14), 3u);
}

TEST(ScriptAssembler, StoresTextsAsShiftJisWithPaddingAndTail) {
    const auto bytes = AssembleOk("PushText \"あa\"\nPushText \"b\" tail FF\nPushText \"\\x82\\xA0\"\n");
    const auto image = ScriptFile::Open(bytes, nullptr);
    ASSERT_TRUE(image);
    // "あ" becomes the two bytes 82 A0, so "あa" is 3 bytes and one zero makes 4. The escaped
    // "\x82\xA0" is 2 bytes padded with two zeros to 4. The explicit tail gets no padding and
    // leaves 3 bytes.
    const std::vector<uint8_t> expected = {11, 0, 4, 0, 0, 0, 0x82, 0xA0, 'a',  0,  // 3 bytes + zero = 4
                                           11, 0, 3, 0, 0, 0, 'b',  0,    0xFF,     // explicit tail
                                           11, 0, 4, 0, 0, 0, 0x82, 0xA0, 0,    0};
    EXPECT_EQ(Code(*image), expected);
}

TEST(ScriptAssembler, CallFormPushesArgumentsInOrder) {
    const auto bytes = AssembleOk(".define LEFT 1\n*here:\nShowStand(LEFT, 0x10)\ngoto here\n");
    const auto image = ScriptFile::Open(bytes, nullptr);
    ASSERT_TRUE(image);
    const auto ops = Ops(*image);
    // ShowStand emits ClearArgs, PushInt 1 (the constant LEFT), PushInt 16 and the command, which
    // is ops 0–3. goto emits three more, and ops[5] pushes here's table number 0.
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[0].opcode, 8);
    EXPECT_EQ(ops[1].operand, 1);
    EXPECT_EQ(ops[2].operand, 16);
    EXPECT_EQ(ops[3].opcode, 1070);
    EXPECT_EQ(ops[5].opcode, 2);
    EXPECT_EQ(ops[5].operand, 0);  // label number of "here"
    EXPECT_EQ(ops[6].opcode, 1090);
}

TEST(ScriptAssembler, SayPutsTheVoiceControlBeforeTheText) {
    const auto bytes = AssembleOk("say 3 12 voice=42 mode=auto \"はい\"\n");
    const auto image = ScriptFile::Open(bytes, nullptr);
    ASSERT_TRUE(image);
    const std::vector<uint8_t> codeBytes = Code(*image);
    const std::string code(codeBytes.begin(), codeBytes.end());
    // The voice number is written as four digits, 42 as "0042", and placed before the text bytes
    // 82 CD 82 A2.
    EXPECT_NE(code.find("@V0042\x82\xCD\x82\xA2"), std::string::npos);
    const auto ops = Ops(*image);
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[1].operand, 3);
    EXPECT_EQ(ops[2].operand, 12);
    EXPECT_EQ(ops[4].opcode, 1081);
}

TEST(ScriptAssembler, WhenElseJumpsAroundTheBranches) {
    const auto bytes = AssembleOk(
        "choice\n option 1 \"A\"\n option 2 \"B\"\nend\n"
        "when choice 2\n Yield\nelse\n Nop\nend\nSavePoint\n");
    const auto image = ScriptFile::Open(bytes, nullptr);
    ASSERT_TRUE(image);
    const auto ops = Ops(*image);
    // 2 x (ClearArgs PushInt PushText AddChoice), ClearArgs RunChoice,
    // ClearArgs PushInt 51 SelectIndex, ClearArgs PushInt 2 TestEqual,
    // JumpIfFlag, Yield, Jump, Nop, SavePoint.
    ASSERT_EQ(ops.size(), 21u);
    const Op jumpIf = ops[16], jump = ops[18];
    EXPECT_EQ(jumpIf.opcode, 6);
    EXPECT_EQ(jump.opcode, 5);
    // Offsets: each option is 6 + 6 + (6 + 4) + 6 = 28 bytes.
    const int32_t yieldAt = 2 * 28 + 12 + 36 + 6;
    EXPECT_EQ(jumpIf.operand, yieldAt + 12);  // the Nop of the else branch
    EXPECT_EQ(jump.operand, yieldAt + 18);    // after the Nop
}

struct BadSource {
    const char* source;
    int line;
    const char* message;
};

TEST(ScriptAssembler, ReportsErrorsWithLineNumbers) {
    const std::string longText(256, 'x');
    const BadSource cases[] = {
        {"Nop\nFrobnicate\n", 2, "unknown command 'Frobnicate'"},
        {"Nop\n\nJump nowhere\n", 3, "undefined label 'nowhere'"},
        {"PushText \"\xE2\x98\x83\"\n", 1, "does not convert"},  // a snowman
        {"Nop\nPushText \"abc\n", 2, "closing quote"},
        {"goto missing\n", 1, "not a label of the label table"},
        {"x:\nx:\n", 2, "defined twice"},
        {"Nop.5\n", 1, "unknown command"},
        {"ShowStand(1, LEFT)\n", 1, "unknown name 'LEFT'"},
        {"when choice 1\nNop\n", 2, "has no end"},
        {"choice\nend\n", 2, "choice without options"},
        {"choice\noption 1 \"0123456789012345678901234567890123456789012345678901234567890123\"\nend\n", 2,
         "over the limit of 63"},
        {".header 01 02\n", 1, "8 hex bytes"},
        {"op 70000\n", 1, "opcode outside"},
    };
    for (const BadSource& c : cases) {
        ScriptAssembler assembler;
        EXPECT_FALSE(assembler.Assemble(c.source)) << c.source;
        ASSERT_FALSE(assembler.Errors().empty()) << c.source;
        const std::string& e = assembler.Errors()[0];
        // rfind with position 0 only matches at the start, so this tests that the error begins
        // with "line N:".
        EXPECT_EQ(e.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << e;
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
    }
    ScriptAssembler assembler;
    EXPECT_FALSE(assembler.Assemble("Nop\nPushText \"" + longText + "\"\n"));
    // The general text limit is 255 bytes. The 256-character text is checked against the full
    // message, byte count included.
    EXPECT_EQ(assembler.Errors().at(0), "line 2: text of 256 bytes, over the limit of 255");
}

TEST(ScriptAssembler, AcceptsAtMost511Labels) {
    std::string source;
    for (int i = 0; i < 511; ++i) source += "*l" + std::to_string(i) + ": Nop\n";
    EXPECT_EQ(GetU32(&AssembleOk(source)[8]), 511u);
    ScriptAssembler assembler;
    // The 512th table label is reported once, at its own line, because AddTableWord raises the
    // error only when the table size equals the limit plus one.
    EXPECT_FALSE(assembler.Assemble(source + "*one_more: Nop\n"));
    ASSERT_EQ(assembler.Errors().size(), 1u);
    EXPECT_EQ(assembler.Errors()[0].rfind("line 512: more than 511 labels", 0), 0u);
}

}  // namespace
}  // namespace vn
