/*
 * Checks at compile time that a record's extent is the furthest end of any field, whatever order
 * Describe lists them in. Also checks that writing and then reading through one description
 * round-trips the values.
 */
#include "formats/io/RecordFields.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

// Fields listed out of order, with a gap: the extent is the furthest end.
struct Sample {
    static constexpr size_t kSize = 16;
    uint32_t count = 0;
    char tag[5] = {};
    uint16_t flags = 0;
};

template <class F>
constexpr void Describe(F& f, Sample& s) {
    // The fields end at 12, 4 and 14, so the extent is 14, within the 16-byte size.
    f.Text(8, s.tag, 4);
    f.U32(0, s.count);
    f.U16(12, s.flags);
}

struct Overrun {
    static constexpr size_t kSize = 8;
    uint8_t bytes[4] = {};
    uint32_t last = 0;
};

template <class F>
constexpr void Describe(F& f, Overrun& o) {
    f.Bytes(0, o.bytes, 4);
    // The field starting at 5 ends at 9, past the 8-byte size, so RecordFits is false.
    f.U32(5, o.last);
}

TEST(RecordFields, ExtentIsTheFurthestFieldEnd) {
    static_assert(RecordExtent<Sample>() == 14);
    static_assert(RecordFits<Sample>());
    static_assert(RecordExtent<Overrun>() == 9);
    static_assert(!RecordFits<Overrun>());
    EXPECT_EQ(RecordExtent<Sample>(), 14u);
}

TEST(RecordFields, WriterAndReaderAgreeOnOneDescription) {
    Sample s;
    s.count = 0x01020304;
    std::memcpy(s.tag, "ABCD", 5);
    s.flags = 0xBEEF;
    uint8_t bytes[Sample::kSize] = {};
    // Little-endian output: 0x01020304 lands as 04 03 02 01 in bytes 0 to 3.
    WriteRecord<Sample>(bytes, s);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[8], 'A');
    EXPECT_EQ(bytes[12], 0xEF);
    const Sample back = ReadRecord<Sample>(bytes);
    EXPECT_EQ(back.count, s.count);
    EXPECT_STREQ(back.tag, "ABC");  // the writer keeps one byte for the zero
    EXPECT_EQ(back.flags, s.flags);
}

}  // namespace
}  // namespace vn
