/*
 * Checks the opcode table's rules and its lookups. Names and opcodes are unique, and each row uses
 * one to five slots. Every opcode comes back unchanged through FindOpcode, Spell and FindName.
 * Malformed or unknown names and unlisted numbers are refused. The only Text-operand row is the
 * single-opcode row that starts with the layout's push-text opcode.
 */
#include "formats/script/OpcodeTable.h"

#include <gtest/gtest.h>

#include <set>

#include "formats/script/ScriptLayout.h"

namespace vn {
namespace {

TEST(OpcodeTable, EveryOpcodeAppearsOnceAndEveryNameOnce) {
    std::set<uint16_t> opcodes;
    std::set<std::string> names;
    size_t count = 0;
    for (const OpcodeInfo& info : OpcodeTable::All()) {
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        ASSERT_GE(info.opcodeCount, 1) << info.name;
        ASSERT_LE(info.opcodeCount, 5) << info.name;
        for (int i = 0; i < info.opcodeCount; ++i) {
            // Uniqueness is what lets FindOpcode return its first match.
            EXPECT_TRUE(opcodes.insert(info.opcodes[i]).second) << info.opcodes[i];
            ++count;
        }
    }
    // This is the total over all used slots, so adding or removing an opcode changes it.
    EXPECT_EQ(count, 77u);
}

TEST(OpcodeTable, NamesAndOpcodesRoundTrip) {
    for (const OpcodeInfo& info : OpcodeTable::All()) {
        for (int i = 0; i < info.opcodeCount; ++i) {
            const auto byOpcode = OpcodeTable::FindOpcode(info.opcodes[i]);
            ASSERT_TRUE(byOpcode);
            EXPECT_EQ(byOpcode->info, &info);
            EXPECT_EQ(byOpcode->variant, i);
            const std::string spelled = OpcodeTable::Spell(*byOpcode);
            const auto byName = OpcodeTable::FindName(spelled);
            ASSERT_TRUE(byName) << spelled;
            EXPECT_EQ(byName->info->opcodes[byName->variant], info.opcodes[i]) << spelled;
        }
    }
    EXPECT_EQ(OpcodeTable::Spell(*OpcodeTable::FindOpcode(1047)), "FadeInBlack.1");
    EXPECT_EQ(OpcodeTable::Spell(*OpcodeTable::FindOpcode(1046)), "FadeInBlack");
}

TEST(OpcodeTable, RefusesUnknownNamesVariantsAndOpcodes) {
    const char* refused[] = {"", "Bogus", "nop", "Nop.5", "Nop.-1", "Nop.", "Nop.1x", "Jump.1", ".0"};
    for (const char* name : refused) EXPECT_FALSE(OpcodeTable::FindName(name)) << name;
    EXPECT_TRUE(OpcodeTable::FindName("Nop.4"));
    // Numbers between listed opcodes, and the largest 16-bit value, belong to no row.
    for (uint16_t opcode : {1, 1055, 1071, 1101, 65535}) EXPECT_FALSE(OpcodeTable::FindOpcode(opcode)) << opcode;
}

TEST(OpcodeTable, ThePushTextOfTheLayoutIsTheOnlyTextRow) {
    for (const OpcodeInfo& info : OpcodeTable::All()) {
        const bool pushText = info.opcodes[0] == kScriptPushText;
        EXPECT_EQ(info.operand == OperandKind::Text, pushText) << info.name;
        if (pushText) {
            EXPECT_EQ(info.opcodeCount, 1);
        }
    }
}

}  // namespace
}  // namespace vn
