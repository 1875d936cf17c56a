/*
 * Checks that ScriptFile::Open reads back exactly the byte layout that ScriptImage::Serialize
 * writes. It also checks that Open refuses headers and label tables that do not fit, and that
 * Decode and Text never reach past the code area. Most tests build an image, serialize it, open
 * the bytes and decode instructions by their offset in the code area.
 */
#include "formats/script/ScriptFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "formats/io/RecordFields.h"
#include "formats/script/ScriptImage.h"

namespace vn {
namespace {

// Copies up to the terminator only, so the text under test never carries its own zero.
std::vector<uint8_t> Bytes(const char* s) { return {s, s + std::strlen(s)}; }

TEST(ScriptFile, ReadsWhatTheImageWrites) {
    ScriptImage image;
    image.header = {'A', 'B', 'C', 'D', 1, 2, 3, 4};
    // Three words are written as a label count of 2, because the count leaves out word 0.
    image.labelWords = {0, 6, 22};
    image.AddInstruction(2, -7);
    const std::vector<uint8_t> text = PackText(Bytes("\x82\xA0xy"));  // 4 bytes + zero + padding
    // The operand is the byte count that follows the instruction: 8 here.
    image.AddInstruction(kScriptPushText, static_cast<int32_t>(text.size()));
    image.code.insert(image.code.end(), text.begin(), text.end());
    const size_t jump = image.AddInstruction(5, 0);
    // Patches the jump to offset 6, where the push-text instruction starts (6 bytes after the
    // first instruction).
    image.SetOperand(jump, 6);
    const std::vector<uint8_t> bytes = image.Serialize();
    // The expected size is 12 header bytes, 3 label words, then three instructions of 6 bytes plus
    // 8 text bytes: 50 in all.
    ASSERT_EQ(bytes.size(), 12u + 3 * 4 + 6 + 6 + 8 + 6);
    EXPECT_EQ(GetU32(&bytes[8]), 2u);  // N, word 0 not counted

    std::string error;
    const auto file = ScriptFile::Open(bytes, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Unread(), image.header);
    EXPECT_TRUE(file->HasLabels());
    EXPECT_EQ(file->LabelWords(), image.labelWords);
    ASSERT_EQ(file->Code().size(), image.code.size());

    const auto push = file->Decode(0);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->opcode, 2);
    EXPECT_EQ(push->operand, -7);
    EXPECT_EQ(push->Size(), 6u);
    EXPECT_FALSE(push->Text());
    const auto pushText = file->Decode(6);
    ASSERT_TRUE(pushText);
    // The 6-byte head plus the 8 bytes its operand announces.
    EXPECT_EQ(pushText->Size(), 6u + 8);
    ASSERT_TRUE(pushText->Text());
    EXPECT_EQ(std::vector<uint8_t>(pushText->Text()->begin(), pushText->Text()->end()), Bytes("\x82\xA0xy"));
    const auto jumpBack = file->Decode(20);
    ASSERT_TRUE(jumpBack);
    EXPECT_EQ(jumpBack->opcode, 5);
    EXPECT_EQ(jumpBack->operand, 6);
    // Offset 26 is the code size (6 + 14 + 6), so nothing starts there.
    EXPECT_FALSE(file->Decode(26));  // the end of the code
}

TEST(ScriptFile, WithoutLabelTableTheCodeFollowsTheCount) {
    ScriptImage image;
    image.hasLabels = false;
    image.AddInstruction(1045, 0);
    const std::vector<uint8_t> bytes = image.Serialize();
    // 12 header bytes and one 6-byte instruction; no label words at all.
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(GetU32(&bytes[8]), kScriptNoLabels);
    const auto file = ScriptFile::Open(bytes, nullptr);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->HasLabels());
    EXPECT_TRUE(file->LabelWords().empty());
    EXPECT_EQ(file->Decode(0)->opcode, 1045);
}

TEST(ScriptFile, RefusesHeadersAndLabelTablesThatDoNotFit) {
    const struct {
        uint32_t labelCount;
        size_t fileSize;
        const char* message;  // none: opens
    } cases[] = {
        {0, 11, "file shorter than the 12-byte header"},
        {0, 15, "label table runs past the end of the file"},
        {0, 16, nullptr},
        {2, 23, "label table runs past the end of the file"},
        {0xFFFFFFFE, 64, "more than 511 labels"},  // 4 * (N + 1) would wrap in 32 bits
        {512, 12 + 4 * 513, "more than 511 labels"},
        {511, 12 + 4 * 511, "label table runs past the end of the file"},
        {511, 12 + 4 * 512, nullptr},
        {kScriptNoLabels, 12, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.fileSize);
        // Files shorter than 12 bytes get no count; the rest stay zero.
        if (c.fileSize >= 12) PutU32(&bytes[8], c.labelCount);
        std::string error;
        const auto file = ScriptFile::Open(bytes, &error);
        // A count N needs 12 + 4 * (N + 1) bytes, so a count of 0 needs 16 and a count of 2 needs
        // 24.
        EXPECT_EQ(file.has_value(), c.message == nullptr) << c.labelCount << " " << c.fileSize;
        if (c.message) {
            EXPECT_EQ(error, c.message);
        }
    }
}

TEST(ScriptFile, DecodesOnlyWhatLiesInsideTheCode) {
    const struct {
        std::vector<uint8_t> code;
        bool decodes;
        size_t size;
    } cases[] = {
        {{2, 0, 1, 0, 0}, false, 0},                          // cut instruction
        {{11, 0, 3, 0, 0, 0, 'a', 0}, false, 0},              // text past the end
        {{11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, false, 0},  // negative count
        {{11, 0, 0, 0, 0, 0}, true, 6},                       // no text at all
        {{11, 0, 2, 0, 0, 0, 'a', 0}, true, 8},
        {{5, 0, 0xFF, 0xFF, 0xFF, 0x7F}, true, 6},  // a jump is not checked here
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(12);
        // No labels, so the code starts right after the header.
        PutU32(&bytes[8], kScriptNoLabels);
        bytes.insert(bytes.end(), c.code.begin(), c.code.end());
        const auto file = ScriptFile::Open(bytes, nullptr);
        ASSERT_TRUE(file);
        const auto in = file->Decode(0);
        ASSERT_EQ(in.has_value(), c.decodes) << c.code.size();
        if (in) {
            EXPECT_EQ(in->Size(), c.size);
        }
    }
    // All-0xFF count bytes equal kScriptNoLabels, so this opens with empty code.
    const std::vector<uint8_t> none(12, 0xFF);
    EXPECT_FALSE(ScriptFile::Open(none, nullptr)->Decode(1000));
}

TEST(ScriptFile, ATextNeedsItsZeroWithinTheLimit) {
    const struct {
        size_t length;  // bytes before the zero
        bool withZero;
        bool readable;
    } cases[] = {
        {0, true, true},
        {255, true, true},
        {256, true, false},
        {3, false, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.length, 'x');
        if (c.withZero) bytes.insert(bytes.end(), {0, 0, 0});
        // Built directly, with the operand covering the text and its three zeros, so only Text's
        // own limit is tested.
        const ScriptInstruction in{kScriptPushText, static_cast<int32_t>(bytes.size()), bytes};
        const auto text = in.Text();
        // 255 bytes plus the zero fit the 256 limit; with 256 'x' bytes the zero comes one byte
        // too late.
        ASSERT_EQ(text.has_value(), c.readable) << c.length;
        if (text) {
            EXPECT_EQ(text->size(), c.length);
        }
    }
}

}  // namespace
}  // namespace vn
