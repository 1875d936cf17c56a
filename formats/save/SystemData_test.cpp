/*
 * Tests WriteSystemData and ReadSystemData. One sample is written, checked at the offset where
 * each section should land, and read back field by field. Further tests cover the empty layout, a
 * duplicated picture name, the cap on identities per record, and refusal of every truncated
 * prefix, a changed header byte and a trailing byte.
 */
#include "formats/save/SystemData.h"

#include <gtest/gtest.h>

#include "formats/io/RecordFields.h"

namespace vn {
namespace {

// The sample touches every section: two pictures, one script, the last mark flag, one scene flag,
// and one read-mark record with identities and one without.
SystemData Sample() {
    SystemData d;
    d.seenPictures = {"bg01_gate", "ev02"};
    d.visitedScripts = {
        "\x8b\xa4\x92\xca"
        "01.bin"};
    d.markFlags[63] = 7;
    d.sceneFlags[12] = 1;
    d.readMarks = {{"a.bin", {8, 16}}, {"b.bin", {}}};
    return d;
}

TEST(SystemData, LaysOutHeaderListsFlagsAndMarks) {
    const auto bytes = WriteSystemData(Sample());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CKG1");
    EXPECT_EQ(GetU32(&bytes[4]), 2u);
    EXPECT_EQ(GetU32(&bytes[8]), 15u);  // "bg01_gate\0ev02\0"
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[12]), "bg01_gate");
    // The offset 12 covers the header plus the picture list's count and length, and the picture
    // names take 15 bytes after it.
    const size_t scripts = 12 + 15;
    EXPECT_EQ(GetU32(&bytes[scripts]), 1u);
    // The script list is skipped by its stored length rather than by a hard-coded size.
    const size_t flags = scripts + 8 + GetU32(&bytes[scripts + 4]);
    EXPECT_EQ(GetU32(&bytes[flags]), 1u);
    EXPECT_EQ(GetU32(&bytes[flags + 4]), 400u);
    // Mark flag 63 sits at 63 * 4 = 252 bytes into the flag words, and the scene flags begin after
    // the 256 bytes of mark flags.
    EXPECT_EQ(GetU32(&bytes[flags + 8 + 63 * 4]), 7u);
    EXPECT_EQ(GetU32(&bytes[flags + 8 + 256 + 12 * 4]), 1u);
    // 408 is the version word, the size word and the 400 flag bytes.
    const size_t marks = flags + 408;
    EXPECT_EQ(GetU32(&bytes[marks]), 2u);
    EXPECT_EQ(GetU32(&bytes[marks + 4]), bytes.size() - marks - 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[marks + 8]), "a.bin");
    // "a.bin" with its zero takes 6 bytes, so its identity count lies at marks + 8 + 6.
    EXPECT_EQ(GetU32(&bytes[marks + 14]), 2u);

    std::string error;
    const auto back = ReadSystemData(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seenPictures, Sample().seenPictures);
    EXPECT_EQ(back->visitedScripts, Sample().visitedScripts);
    EXPECT_EQ(back->markFlags, Sample().markFlags);
    EXPECT_EQ(back->sceneFlags, Sample().sceneFlags);
    ASSERT_EQ(back->readMarks.size(), 2u);
    EXPECT_EQ(back->readMarks[0].identities, (std::vector<int32_t>{8, 16}));
}

TEST(SystemData, EmptyListsAreCountAndLengthZero) {
    const auto bytes = WriteSystemData({});
    // The empty file is 4 for the header, 8 for each empty list, 408 for the flag block and 8 for
    // the read-mark count and length: 436 bytes.
    EXPECT_EQ(bytes.size(), 4u + 8 + 8 + 408 + 8);
    EXPECT_EQ(GetU32(&bytes[4]), 0u);
    EXPECT_EQ(GetU32(&bytes[8]), 0u);
}

TEST(SystemData, APictureNameStoredTwiceIsReadOnce) {
    SystemData d;
    d.seenPictures = {"ev01", "ev01", "ev02"};
    std::string error;
    const auto back = ReadSystemData(WriteSystemData(d), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seenPictures, (std::vector<std::string>{"ev01", "ev02"}));
}

TEST(SystemData, EightThousandOneHundredNinetyTwoMarksAndNoMore) {
    SystemData d;
    d.readMarks.push_back({"long.bin", {}});
    // 8193 identities go in; the writer keeps 8192 of them.
    for (int32_t i = 0; i < 8193; ++i) d.readMarks[0].identities.push_back(i * 4);
    const auto bytes = WriteSystemData(d);
    std::string error;
    const auto back = ReadSystemData(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->readMarks[0].identities.size(), 8192u);
    // A file claiming more is refused rather than overrunning the record.
    auto more = bytes;
    // This is the stored count, which sits just before the 8192 four-byte identities at the end.
    const size_t k = bytes.size() - 8192 * 4 - 4;
    PutU32(&more[k], 8193);
    more.resize(more.size() + 4, 0);
    // The section length sits 4 bytes before the 9-byte name "long.bin" with its zero. Raising it
    // by 4 to match the added bytes leaves the 8193 count as the only fault.
    PutU32(&more[k - 9 - 4], GetU32(&more[k - 9 - 4]) + 4);
    EXPECT_FALSE(ReadSystemData(more, error));
    EXPECT_NE(error.find("8193"), std::string::npos) << error;
}

TEST(SystemData, EveryCutAndAForeignHeaderAreRefused) {
    const auto bytes = WriteSystemData(Sample());
    // Starting at zero covers both the empty input and cuts inside the header.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        EXPECT_FALSE(ReadSystemData(std::span(bytes).first(n), error)) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    auto foreign = bytes;
    foreign[3] = '2';
    std::string error;
    EXPECT_FALSE(ReadSystemData(foreign, error));
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ReadSystemData(longer, error));
}

}  // namespace
}  // namespace vn
