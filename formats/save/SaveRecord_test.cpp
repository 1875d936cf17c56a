/*
 * Checks the save record layout three ways. First, it writes a record with distinctive values into
 * a zeroed 9,676-byte buffer and compares bytes at their offsets. Second, it reads the record back
 * and rewrites it to compare byte for byte. Third, it checks that texts filling their fields are
 * cut to fit with a terminator.
 */
#include "formats/save/SaveRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vn {
namespace {

std::vector<uint8_t> Write(const SaveRecord& r) {
    // The buffer is zero-filled first, so bytes with no field compare equal between writes.
    std::vector<uint8_t> bytes(kSaveRecordSize, 0);
    WriteRecord(bytes, r);
    return bytes;
}

// A record with every kind of field set, to distinct values.
SaveRecord Filled() {
    // Defaults left in place, such as -1 for the middle stand, are checked alongside the values
    // set here.
    SaveRecord r;
    std::strcpy(r.chapterTitle, "-title-");
    r.visual = 7;
    r.stands = {1, -1, 3};
    std::strcpy(r.standNames[2].data(), "corvin_a");
    std::strcpy(r.scriptName, "chapter.bin");
    std::strcpy(r.musicName, "bgm02.mp3");
    std::strcpy(r.loopNames[1].data(), "rain.mp3");
    r.argumentCount = 3;
    // Only the last of the sixteen argument records is set, to reach the far end of the array.
    r.arguments[15] = {1, -5, "last"};
    std::strcpy(r.speakerNames[31].data(), "name31");
    r.effect = {1, 0xFFFF, 12, -3, 1};
    r.message.active = 1;
    r.message.identity = 600;
    r.message.face = 4;
    std::strcpy(r.message.text, "text");
    r.message.cursorShown = 1;
    r.choices.count = 2;
    r.choices.last = 9;
    r.choices.values[5] = 77;
    std::strcpy(r.choices.texts[5].data(), "sixth");
    r.windowShown = 1;
    r.tint = 0xFFFFCC;
    r.darkOverlay = 1;
    r.currentIndex = 51;
    r.conditionFlag = 1;
    // counters[11] is the last counter, word 12, stored at 9444 + 44 = 9488.
    r.counters[11] = 150;
    r.variables[35] = -8;  // word 48
    r.gameMode = 99;
    r.pc = 0x1234;
    r.waitFrames = 2;
    r.month = 12;
    r.day = 5;
    r.route = 13;
    r.level = 512;
    r.fillWithLevel = 1;
    return r;
}

TEST(SaveRecord, FieldsLieWhereTheSlotFileHasThem) {
    const auto bytes = Write(Filled());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CKD3");
    EXPECT_EQ(GetU32(&bytes[4]), 9676u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[28]), "-title-");
    EXPECT_EQ(GetU32(&bytes[116]), 7u);
    // stands[1] keeps its default of -1 and lies at 120 + 4.
    EXPECT_EQ(GetU32(&bytes[124]), 0xFFFFFFFFu);
    // 132 + 2 × 24 is the third stand name.
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[132 + 48]), "corvin_a");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[204]), "chapter.bin");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[236]), "bgm02.mp3");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[332]), "rain.mp3");
    EXPECT_EQ(GetU32(&bytes[364]), 3u);
    const size_t last = 364 + 4 + 15 * 264;  // the sixteenth argument record
    EXPECT_EQ(GetU32(&bytes[last]), 1u);
    EXPECT_EQ(static_cast<int32_t>(GetU32(&bytes[last + 4])), -5);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[last + 8]), "last");
    // 4592 + 31 × 128 = 8560.
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[4592 + 31 * 128]), "name31");
    // 8688 + 4 is the effect's opcode.
    EXPECT_EQ(GetU16(&bytes[8692]), 0xFFFF);
    EXPECT_EQ(GetU32(&bytes[8708 + 16]), 600u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[8708 + 28]), "text");
    EXPECT_EQ(GetU32(&bytes[8708 + 284]), 1u);
    EXPECT_EQ(GetU32(&bytes[9000]), 2u);
    // values[5] lies at 9000 + 8 + 5 × 4.
    EXPECT_EQ(GetU32(&bytes[9000 + 8 + 20]), 77u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[9000 + 32 + 5 * 64]), "sixth");
    EXPECT_EQ(GetU32(&bytes[9428]), 0xFFFFCCu);
    EXPECT_EQ(GetU32(&bytes[9436]), 51u);
    EXPECT_EQ(GetU32(&bytes[9488]), 150u);  // word 12
    // variables[35] lies at 9492 + 35 × 4 = 9632 and holds the two's complement of -8.
    EXPECT_EQ(GetU32(&bytes[9632]), static_cast<uint32_t>(-8));
    EXPECT_EQ(GetU32(&bytes[9636]), 99u);
    EXPECT_EQ(GetU32(&bytes[9644]), 0x1234u);
    EXPECT_EQ(GetU32(&bytes[9648]), 2u);
    EXPECT_EQ(GetU32(&bytes[9652]), 12u);
    EXPECT_EQ(GetU32(&bytes[9660]), 13u);
    EXPECT_EQ(GetU32(&bytes[9664]), 512u);
    EXPECT_EQ(GetU32(&bytes[9672]), 1u);
}

TEST(SaveRecord, ReadsBackWhatItWrote) {
    const auto bytes = Write(Filled());
    const auto back = ReadRecord<SaveRecord>(bytes);
    // Rewriting what was read must give the same bytes, so every described field round-trips.
    EXPECT_EQ(Write(back), bytes);
    EXPECT_TRUE(back.MagicOk());
    EXPECT_STREQ(back.arguments[15].text, "last");
    EXPECT_EQ(back.effect.opcode, 0xFFFF);
}

// Fields as long as their bytes come back cut, always terminated.
TEST(SaveRecord, OverlongTextsAreCutToTheirFields) {
    SaveRecord r;
    // 32 characters fill the stored 32 bytes; the 33rd array byte stays zero from the default, so
    // the text is still terminated in memory.
    std::memset(r.scriptName, 'a', 32);
    std::memset(r.arguments[0].text, 'b', kSaveArgumentText);
    const auto back = ReadRecord<SaveRecord>(Write(r));
    // One byte of each field is kept for the terminator, so 32 becomes 31 and 256 becomes 255.
    EXPECT_EQ(std::strlen(back.scriptName), 31u);
    EXPECT_EQ(std::strlen(back.arguments[0].text), 255u);
}

}  // namespace
}  // namespace vn
