/*
 * Tests the slot-file format part by part: the slot picture as a 16-bit BMP, the backlog block of
 * speaker, voice name and text entries, the whole slot file assembled from a SaveRecord, a picture
 * and a backlog, and the packed slot time. Each part is written, checked at fixed byte offsets,
 * and read back. Each part is then damaged or cut to show that the reader refuses it. SlotBytes
 * chains the picture and backlog writers into WriteSlotFile, so the SlotFile tests also rely on
 * those writers working.
 */
#include "formats/save/SlotFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vn {
namespace {

// Pixel i holds i * 37 cut to 16 bits, so each row starts at a different value and a wrong row
// order fails the comparison. For example, at width 80 the second row starts at 80 * 37 = 2960.
SlotPicture Gradient(int w, int h) {
    SlotPicture p{w, h, std::vector<uint16_t>(static_cast<size_t>(w) * h)};
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint16_t>(i * 37);
    return p;
}

TEST(SlotPicture, IsASixteenBitBmpOfTheSizeTheHandheldsWrite) {
    // The expected sizes are the 54-byte header plus two bytes per pixel: 54 + 80 * 64 * 2 = 10294
    // and 54 + 160 * 128 * 2 = 41014.
    for (const auto& [w, h, size] : {std::tuple{80, 64, 10294u}, std::tuple{160, 128, 41014u}}) {
        const auto bytes = WriteSlotPicture(Gradient(w, h));
        EXPECT_EQ(bytes.size(), size);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(GetU32(&bytes[2]), size);
        // Pixels start after the 14-byte file header and the 40-byte info header, which is why the
        // offset is 54 and the info header size at byte 14 is 40.
        EXPECT_EQ(GetU32(&bytes[10]), 54u);
        EXPECT_EQ(GetU32(&bytes[14]), 40u);
        EXPECT_EQ(static_cast<int32_t>(GetU32(&bytes[22])), h);  // positive: bottom up
        EXPECT_EQ(GetU16(&bytes[28]), 16);
        EXPECT_EQ(GetU32(&bytes[30]), 0u);  // compression 0 although the pixels are 5-6-5
        // The first stored row is the picture's last.
        EXPECT_EQ(GetU16(&bytes[54]), static_cast<uint16_t>((h - 1) * w * 37));
        std::string error;
        const auto back = ReadSlotPicture(bytes, error);
        ASSERT_TRUE(back) << error;
        // Comparing with a fresh Gradient shows that the reader undoes the bottom-up row order and
        // does not just copy bytes.
        EXPECT_EQ(back->pixels, Gradient(w, h).pixels);
    }
}

// Each check breaks one thing: 53 bytes is one short of the header, the next is one byte short of
// the pixels, then a 24-bit depth at byte 28, then an impossible width at byte 18.
TEST(SlotPicture, BadHeadersAreRefused) {
    auto bytes = WriteSlotPicture(Gradient(80, 64));
    std::string error;
    EXPECT_FALSE(ReadSlotPicture(std::span(bytes).first(53), error));
    EXPECT_FALSE(ReadSlotPicture(std::span(bytes).first(bytes.size() - 1), error));
    bytes[28] = 24;
    EXPECT_FALSE(ReadSlotPicture(bytes, error));
    // The depth is set back to 16 first, so the width is the only fault in the last case.
    bytes[28] = 16;
    PutU32(&bytes[18], 0x7FFFFFFF);
    EXPECT_FALSE(ReadSlotPicture(bytes, error));
}

// The three entries are a normal one, one with speaker -1 and empty strings, and one whose
// 300-byte text is longer than an entry keeps.
std::vector<BacklogRecord> Entries() {
    return {{3, "v001.mp3", "\x82\xa0\x82\xa2"}, {-1, "", ""}, {12, "v9", std::string(300, '\x88')}};
}

TEST(BacklogBlock, EmptyIsFourZeroBytes) {
    EXPECT_EQ(WriteBacklogBlock({}), std::vector<uint8_t>(4, 0));
    std::string error;
    const auto back = ReadBacklogBlock(std::vector<uint8_t>(4, 0), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->empty());
}

TEST(BacklogBlock, EntriesKeepTheirOrderAndTheLengthClosesTheBlock) {
    const auto block = WriteBacklogBlock(Entries());
    EXPECT_EQ(GetU32(&block[0]), 3u);
    // The last four bytes hold the count of bytes before them, so a reader can find the block's
    // start from the end of its input.
    EXPECT_EQ(GetU32(&block[block.size() - 4]), block.size() - 4);
    // After the count come the first entry's speaker and then its zero-ended voice name.
    EXPECT_EQ(static_cast<int32_t>(GetU32(&block[4])), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(&block[8]), "v001.mp3");
    // Found from the end, behind whatever precedes the block.
    std::vector<uint8_t> tail(1000, 0xEE);
    // The 1000 filler bytes show that the block is found through its trailing length, not from
    // offset zero.
    tail.insert(tail.end(), block.begin(), block.end());
    std::string error;
    const auto back = ReadBacklogBlock(tail, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[0].text, "\x82\xa0\x82\xa2");
    EXPECT_EQ((*back)[1].speaker, -1);
    EXPECT_EQ((*back)[2].text.size(), 255u);  // cut to the entry's field
}

TEST(BacklogBlock, ABlockThatLiesIsRefused) {
    const auto good = WriteBacklogBlock(Entries());
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each case overwrites one word of a good block, either the trailing length or the leading
    // count, so that it disagrees with the entries actually present.
    const Case cases[] = {
        {"length past the file", good.size() - 4, static_cast<uint32_t>(good.size())},
        {"length below the count", good.size() - 4, 2},
        {"count too large", 0, 1000},
        {"count too small", 0, 2},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        PutU32(&bytes[c.at], c.value);
        std::string error;
        EXPECT_FALSE(ReadBacklogBlock(bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Every cut of the block is refused (the last four bytes are then no length).
    for (size_t n = 5; n < good.size(); ++n) {
        std::string error;
        EXPECT_FALSE(ReadBacklogBlock(std::span(good).first(n), error)) << n;
    }
}

// The fourth magic byte carries the version character, and the slot gets a time text, a title, an
// 80x64 picture and the three-entry backlog.
std::vector<uint8_t> SlotBytes(char version) {
    SaveRecord r;
    r.magic[3] = static_cast<uint8_t>(version);
    std::strcpy(r.timeText, "2024-05-06 07:08:09");
    std::strcpy(r.chapterTitle, "-title-");
    const auto picture = WriteSlotPicture(Gradient(80, 64));
    return WriteSlotFile(r, picture, WriteBacklogBlock(Entries()));
}

TEST(SlotFile, VersionsOneAndTwoCarryNoBacklogThreeToNineDo) {
    // The same backlog is passed to the writer for every version, yet versions 1 and 2 read back
    // with none, so the reader decides by version.
    for (char v : {'1', '2', '3', '9'}) {
        std::string error;
        const auto slot = ReadSlotFile(SlotBytes(v), error);
        ASSERT_TRUE(slot) << v << error;
        EXPECT_EQ(slot->backlog.size(), v >= '3' ? 3u : 0u) << v;
        ASSERT_TRUE(slot->picture) << v;
        EXPECT_EQ(slot->picture->width, 80);
        // The label keeps the time text only down to the minutes, followed by a space and the
        // chapter title.
        EXPECT_EQ(SlotLabel(slot->record), "2024-05-06 07:08 -title-");
    }
}

TEST(SlotFile, ShortOrForeignFilesAreRefused) {
    const auto good = SlotBytes('3');
    std::string error;
    // One byte under kSaveRecordSize is refused, and the reason mentions that the file is shorter.
    EXPECT_FALSE(ReadSlotFile(std::span(good).first(kSaveRecordSize - 1), error));
    EXPECT_NE(error.find("shorter"), std::string::npos);
    // '0' and 'A' lie below and above the version digits accepted in the test above.
    for (char v : {'0', 'A'}) {
        auto bytes = good;
        bytes[3] = static_cast<uint8_t>(v);
        EXPECT_FALSE(ReadSlotFile(bytes, error)) << v;
    }
    auto torn = good;
    torn.resize(good.size() - 7);  // a write cut off inside the backlog
    EXPECT_FALSE(ReadSlotFile(torn, error));
    // A picture offset outside the file leaves the slot without a picture.
    auto moved = good;
    // 0xFFFFFFF0 points far past the file's end, yet the rest of the slot must still read.
    PutU32(&moved[4], 0xFFFFFFF0u);
    const auto slot = ReadSlotFile(moved, error);
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->picture);
}

TEST(SlotTime, PacksAsAFatDateAndTime) {
    // Each field is zero-padded to two digits, and the year to four.
    EXPECT_EQ(SlotTimeText({2024, 5, 6, 7, 8, 9}), "2024-05-06 07:08:09");
    // 24 << 25 | 5 << 21 | 6 << 16 | 7 << 11 | 8 << 5 | 9 / 2
    EXPECT_EQ(PackedSlotTime("2024-05-06 07:08:09"), 0x30A6'3904u);
    // Within one two-second step the packed times tie; two seconds later wins.
    EXPECT_EQ(PackedSlotTime("2024-05-06 07:08:10"), PackedSlotTime("2024-05-06 07:08:11"));
    // Seconds are stored halved in five bits, so 10 and 11 both pack to 5 while 12 packs to 6.
    EXPECT_LT(PackedSlotTime("2024-05-06 07:08:11"), PackedSlotTime("2024-05-06 07:08:12"));
    // Outside 2000-2099 the order still holds as far as seven bits reach.
    EXPECT_EQ(PackedSlotTime("1999-12-31 23:59:59") >> 25, 0u);
    EXPECT_GT(PackedSlotTime("2100-01-01 00:00:00"), PackedSlotTime("2099-12-31 23:59:59"));
    // An empty text packs to zero, and no packed time is smaller.
    EXPECT_EQ(PackedSlotTime(""), 0u);
}

}  // namespace
}  // namespace vn
