/*
 * Checks that disassembling and then reassembling reproduces the exact bytes of unusual compiled
 * scripts. The tests cover files with and without a label table, check that unreadable headers are
 * refused with their reasons, and check that the opcode survey walks the code as the machine does.
 */
#include "tools/vnscript/ScriptDisassembler.h"

#include <gtest/gtest.h>

#include "formats/io/RecordFields.h"
#include "formats/script/ScriptImage.h"
#include "tools/vnscript/ScriptAssembler.h"

namespace vn {
namespace {

// Appends one 6-byte instruction: a 16-bit opcode, then the operand as 32 bits, so -5 is stored as
// 0xFFFFFFFB.
void Put(std::vector<uint8_t>& code, uint16_t opcode, int32_t operand) {
    const size_t at = code.size();
    code.resize(at + 6);
    PutU16(&code[at], opcode);
    PutU32(&code[at + 2], static_cast<uint32_t>(operand));
}

// Uses non-fatal checks, so a failed step returns an empty vector that then fails the caller's
// byte comparison. The disassembled source is handed back for text checks.
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& bytes, std::string* source = nullptr) {
    std::string error;
    const auto text = ScriptDisassembler::Disassemble(bytes, &error);
    EXPECT_TRUE(text) << error;
    if (!text) return {};
    if (source) *source = *text;
    ScriptAssembler assembler;
    const auto back = assembler.Assemble(*text);
    EXPECT_TRUE(back) << (assembler.Errors().empty() ? "" : assembler.Errors()[0]) << "\n" << *text;
    return back ? *back : std::vector<uint8_t>{};
}

TEST(ScriptDisassembler, RoundTripsOddFilesByteForByte) {
    ScriptImage image;
    image.header = {0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 9};
    auto& c = image.code;
    Put(c, 2, -5);
    Put(c, 1079, 77);  // an operand the player ignores
    Put(c, 1047, 0);   // second opcode of a pair
    Put(c, 11, 7);     // text with a non-zero tail
    // The count of 7 covers the two bytes before the quote, the quote, the zero and three more
    // bytes.
    c.insert(c.end(), {0x82, 0xA0, '"', 0, 1, 2, 3});
    Put(c, 11, 3);  // text without its zero byte
    c.insert(c.end(), {'a', 'b', 'c'});
    Put(c, 6, 6);                     // a jump to an instruction
    Put(c, 5, 3);                     // a jump into the middle of one
    Put(c, 999, 1);                   // not an opcode of the player
    // This count runs far past the end of the file, so Decode fails and the walk carries on 6
    // bytes later.
    Put(c, 11, 1000);                 // a text longer than the file
    c.insert(c.end(), {0x10, 0x20});  // a tail shorter than an instruction
    // Two words point past the code, 0 and 6 are instruction starts, and the last is the code end.
    // The first word is non-zero, so .label0 is written.
    image.labelWords = {12345, 0, 6, 99999, static_cast<uint32_t>(c.size())};
    const auto bytes = image.Serialize();
    std::string source;
    EXPECT_EQ(RoundTrip(bytes, &source), bytes);
    EXPECT_NE(source.find("Message 77"), std::string::npos) << source;
    EXPECT_NE(source.find("FadeInBlack.1"), std::string::npos);
    EXPECT_NE(source.find("PushText \"あ\\\"\" tail 01 02 03"), std::string::npos) << source;
    EXPECT_NE(source.find("op 999 1"), std::string::npos);
}

TEST(ScriptDisassembler, RoundTripsFilesWithoutLabelTable) {
    ScriptImage image;
    image.hasLabels = false;
    Put(image.code, 1045, 0);
    const auto bytes = image.Serialize();
    // Without a label table, Serialize writes kScriptNoLabels into the count word at offset 8.
    ASSERT_EQ(GetU32(&bytes[8]), kScriptNoLabels);
    EXPECT_EQ(RoundTrip(bytes), bytes);
}

TEST(ScriptDisassembler, RefusesUnreadableHeaders) {
    std::vector<uint8_t> bytes(12, 0);
    PutU32(&bytes[8], 2);  // three label words, none present
    std::string error;
    EXPECT_FALSE(ScriptDisassembler::Disassemble(bytes, &error));
    EXPECT_NE(error.find("label table"), std::string::npos);
    // Eleven bytes are too few for the 12-byte header.
    EXPECT_FALSE(ScriptDisassembler::Disassemble(std::vector<uint8_t>(11, 0), &error));
    // Here all 513 words are present, yet the count alone is refused.
    PutU32(&bytes[8], 512);
    bytes.resize(12 + 4 * 513);
    EXPECT_FALSE(ScriptDisassembler::Disassemble(bytes, &error));
    EXPECT_EQ(error, "more than 511 labels");
}

TEST(ScriptDisassembler, ReportsOpcodesUsedAsTheMachineWalksThem) {
    // The text bytes 08 08, the zero and 08 would read as other opcodes if walked as instructions,
    // so only 11 and 1045 show that they are skipped.
    const auto bytes = ScriptAssembler().Assemble("PushText \"\\x08\\x08\" tail 08\nYield\n");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ScriptDisassembler::OpcodesUsed(*bytes), (std::set<uint16_t>{11, 1045}));
}

}  // namespace
}  // namespace vn
