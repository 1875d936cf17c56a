/*
 * Builds movies with JmvWriter and reads them back with JmvReader. The checks cover the byte
 * positions of the header and index fields, the writer's read-buffer limit, and the reader's
 * refusals. Each refusal is made by overwriting one 32-bit field of a valid file.
 */
#include <gtest/gtest.h>

#include "formats/io/RecordFields.h"
#include "formats/jmv/JmvReader.h"
#include "formats/jmv/JmvWriter.h"

namespace vn {
namespace {

TEST(Jmv, BuildsHeaderIndexAndFramesThatParseBack) {
    const std::vector<std::vector<uint8_t>> frames = {{1, 2, 3}, {}, {4, 5, 6, 7, 8}};
    std::string error;
    const auto movie = JmvWriter::Build(320, 240, 12, frames, &error);
    ASSERT_TRUE(movie) << error;
    // 48 header bytes, three 24-byte entries, and 3 + 0 + 5 frame bytes.
    ASSERT_EQ(movie->size(), 48u + 3 * 24 + 8);
    EXPECT_EQ(GetU32(&(*movie)[8]), 3u);
    EXPECT_EQ(GetU32(&(*movie)[12]), 12u);
    EXPECT_EQ(GetU32(&(*movie)[20]), 320u);
    EXPECT_EQ(GetU32(&(*movie)[24]), 240u);
    const uint8_t* third = &(*movie)[48 + 2 * 24];
    EXPECT_EQ(GetU32(third + 4), 5u);
    EXPECT_EQ(GetU32(third + 8), 166u);  // 2 frames at 12 fps
    EXPECT_EQ(GetU32(third + 16), 3u);   // after the 3 bytes of frame 0
    // Frame 2's first byte: data start 120 plus its offset 3.
    EXPECT_EQ((*movie)[48 + 72 + 3], 4);

    const auto info = JmvReader::Parse(*movie, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->dataStart, 48u + 72);
    ASSERT_EQ(info->frames.size(), 3u);
    EXPECT_EQ(info->frames[2].offset, 3u);
    EXPECT_EQ(info->frames[2].size, 5u);
}

TEST(Jmv, RefusesFramesLargerThanThePlayersReadBuffer) {
    std::string error;
    // 65537 bytes is over the limit at width 320 but within it at width 640.
    const std::vector<std::vector<uint8_t>> big = {std::vector<uint8_t>(65537)};
    EXPECT_FALSE(JmvWriter::Build(320, 240, 10, big, &error));
    EXPECT_NE(error.find("frame 0 has 65537 bytes"), std::string::npos) << error;
    EXPECT_TRUE(JmvWriter::Build(640, 480, 10, big, &error));  // wide movies read 256 KB at a time
    // A zero frame rate is refused even with no frames.
    EXPECT_FALSE(JmvWriter::Build(320, 240, 0, {}, &error));
}

TEST(Jmv, ParseRefusesIndexesThatLeaveTheFile) {
    std::string error;
    // One 4-byte frame, so the file is 48 + 24 + 4 = 76 bytes.
    auto movie = *JmvWriter::Build(320, 240, 10, {{9, 9, 9, 9}}, &error);
    EXPECT_TRUE(JmvReader::Parse(movie, &error));
    const struct {
        size_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {8, 1000, "runs past the end"},             // frame count
        {48 + 4, 5, "outside the file"},            // frame size
        {48 + 16, 1, "outside the file"},           // frame offset
        {48 + 16, 0xFFFFFFFF, "outside the file"},  // an offset that would wrap in 32 bits
        {12, 0, "0 frames per second"},
    };
    for (const auto& c : cases) {
        // Each case patches a fresh copy, so only one field is wrong at a time.
        auto broken = movie;
        PutU32(&broken[c.at], c.value);
        EXPECT_FALSE(JmvReader::Parse(broken, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // One byte short of the header.
    EXPECT_FALSE(JmvReader::Parse(std::vector<uint8_t>(47), &error));
    // From the header and index alone, against the whole file's size.
    const std::span<const uint8_t> index(movie.data(), 48 + 24);
    EXPECT_TRUE(JmvReader::ParseIndex(index, movie.size(), &error)) << error;
    // The frame ends at 72 + 0 + 4 = 76, past a claimed size of 75.
    EXPECT_FALSE(JmvReader::ParseIndex(index, movie.size() - 1, &error));
    EXPECT_NE(error.find("outside the file"), std::string::npos) << error;
    // The index span is one byte short of its single entry, so the index runs past the end.
    EXPECT_FALSE(JmvReader::ParseIndex(index.first(48 + 23), movie.size(), &error));
    // With no frames the file is the bare 48-byte header.
    const auto empty = JmvWriter::Build(320, 240, 10, {}, &error);
    const auto info = JmvReader::Parse(*empty, &error);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frameCount, 0u);
}

}  // namespace
}  // namespace vn
