/*
 * Checks ParseWave against RIFF WAVE images that RiffWave builds from lists of chunks. The
 * accepted cases show that the format record and the data are found in any chunk order. They also
 * show that odd-sized chunks are stepped over, that a zero-length data chunk gives way to a later
 * one, and that a second fmt chunk does not replace the first. The refused cases start from one
 * good 52-byte file and spoil a single header field or chunk each, and every one must give no
 * result.
 */
#include "converter/audio/WaveFile.h"

#include <gtest/gtest.h>

#include "converter/audio/AudioTestSupport.h"
#include "formats/io/RecordFields.h"

namespace vn {
namespace {

using audiotest::Chunk;
using audiotest::RiffWave;

// A 16-bit mono PCM format record at 22050 Hz; the accepted cases expect exactly these fields back
// (tag 1, one channel, block align 2, 16 bits).
std::vector<uint8_t> Fmt() { return audiotest::Pcm16Format(22050, 1); }
std::vector<uint8_t> Samples(size_t n) {
    std::vector<uint8_t> s(n);
    // Each byte is i * 7 + 1, so neighbouring bytes differ and data read from a wrong offset or
    // chunk fails the comparison; Samples(4) is {1, 8, 15, 22}.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(i * 7 + 1);
    return s;
}

struct Accepted {
    const char* what;
    std::vector<Chunk> chunks;
    // Length of the data chunk ParseWave must return, compared with Samples(dataSize).
    size_t dataSize;
};

TEST(ParseWave, FindsFormatAndDataWhereverTheyAre) {
    // A two-byte fmt would be refused on its own (the 13-byte case below is), so "second fmt
    // ignored" passing shows the first fmt is kept.
    const Accepted cases[] = {
        {"fmt then data", {{"fmt ", Fmt()}, {"data", Samples(10)}}, 10},
        {"data before fmt", {{"data", Samples(12)}, {"fmt ", Fmt()}}, 12},
        {"odd chunk padded", {{"LIST", Samples(5)}, {"fmt ", Fmt()}, {"data", Samples(4)}}, 4},
        {"odd data itself", {{"fmt ", Fmt()}, {"data", Samples(7)}, {"junk", Samples(3)}}, 7},
        {"empty data skipped", {{"fmt ", Fmt()}, {"data", {}}, {"data", Samples(6)}}, 6},
        {"second fmt ignored", {{"fmt ", Fmt()}, {"fmt ", Samples(2)}, {"data", Samples(2)}}, 2},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = RiffWave(c.chunks);
        const auto wave = ParseWave(bytes);
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->format.formatTag, 1);
        EXPECT_EQ(wave->format.channels, 1);
        EXPECT_EQ(wave->format.sampleRate, 22050u);
        EXPECT_EQ(wave->format.blockAlign, 2);
        EXPECT_EQ(wave->format.bitsPerSample, 16);
        // formatBytes is the whole fmt payload, not just the parsed fields.
        EXPECT_EQ(wave->formatBytes, Fmt());
        EXPECT_EQ(std::vector<uint8_t>(wave->data.begin(), wave->data.end()), Samples(c.dataSize));
    }
}

TEST(ParseWave, KeepsTheFactFrameCount) {
    std::vector<uint8_t> fact(4);
    PutU32(fact.data(), 1234567);
    const auto bytes = RiffWave({{"fmt ", Fmt()}, {"fact", fact}, {"data", Samples(4)}});
    const auto wave = ParseWave(bytes);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->factFrames, 1234567u);
    // A two-byte fact chunk does not stop the parse; it only leaves factFrames empty.
    const auto without = RiffWave({{"fmt ", Fmt()}, {"fact", {1, 2}}, {"data", Samples(4)}});
    ASSERT_TRUE(ParseWave(without));
    EXPECT_FALSE(ParseWave(without)->factFrames);
}

TEST(ParseWave, AcceptsTheFourteenByteFormatRecord) {
    std::vector<uint8_t> fmt = Fmt();
    // Cutting the record to 14 bytes keeps everything up to blockAlign; the missing bitsPerSample
    // field reads as 0.
    fmt.resize(14);
    const auto bytes = RiffWave({{"fmt ", fmt}, {"data", Samples(4)}});
    const auto wave = ParseWave(bytes);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format.blockAlign, 2);
    EXPECT_EQ(wave->format.bitsPerSample, 0);
}

// 12 bytes of RIFF header, 8 + 16 of fmt chunk and 8 + 8 of data chunk, 52 in all; the offsets
// used below follow from this layout.
std::vector<uint8_t> Good() { return RiffWave({{"fmt ", Fmt()}, {"data", Samples(8)}}); }

struct Refused {
    const char* what;
    std::vector<uint8_t> bytes;
};

std::vector<Refused> RefusedCases() {
    std::vector<Refused> cases;
    cases.push_back({"empty", {}});
    auto headerOnly = Good();
    // One byte short of the 12-byte RIFF, length and WAVE header.
    headerOnly.resize(11);
    cases.push_back({"header only", headerOnly});
    auto notRiff = Good();
    notRiff[0] = 'X';
    cases.push_back({"not RIFF", notRiff});
    auto notWave = Good();
    notWave[8] = 'A';
    cases.push_back({"not WAVE", notWave});
    auto longRiff = Good();
    // The RIFF length counts the bytes after its own 8-byte header, so the valid value here is 44.
    PutU32(longRiff.data() + 4, static_cast<uint32_t>(longRiff.size()));  // 8 bytes too many
    cases.push_back({"RIFF length past the end", longRiff});
    auto hugeRiff = Good();
    PutU32(hugeRiff.data() + 4, 0xFFFFFFFFu);
    cases.push_back({"RIFF length 4 GB", hugeRiff});
    auto shortRiff = Good();
    // 4 + 8 + 16 covers the WAVE tag and the fmt chunk, so the data chunk, though present in the
    // bytes, lies past the declared end.
    PutU32(shortRiff.data() + 4, 4 + 8 + 16);  // ends before "data"
    cases.push_back({"data outside the RIFF length", shortRiff});
    auto longChunk = Good();
    // Offset 40 is 12 bytes of header, 24 of fmt chunk and the 4-byte "data" id; 9 claims one more
    // than the 8 bytes present.
    PutU32(longChunk.data() + 12 + 24 + 4, 9);  // "data" claims one byte more
    cases.push_back({"chunk length past the end", longChunk});
    auto hugeChunk = Good();
    // Offset 16 is the fmt chunk's length field; a value this near 4 GB would wrap an unchecked
    // offset sum.
    PutU32(hugeChunk.data() + 16, 0xFFFFFFF0u);
    cases.push_back({"chunk length 4 GB", hugeChunk});
    auto shortFmt = Fmt();
    shortFmt.resize(13);
    // One byte under the 14-byte minimum accepted above.
    cases.push_back({"fmt of 13 bytes", RiffWave({{"fmt ", shortFmt}, {"data", Samples(4)}})});
    // 1026 bytes, just over the 1 KB bound on a format record.
    cases.push_back({"fmt over 1 KB", RiffWave({{"fmt ", std::vector<uint8_t>(1026, 1)}, {"data", Samples(4)}})});
    cases.push_back({"no data", RiffWave({{"fmt ", Fmt()}})});
    // A data chunk of zero bytes counts as no data at all.
    cases.push_back({"only empty data", RiffWave({{"fmt ", Fmt()}, {"data", {}}})});
    cases.push_back({"no fmt", RiffWave({{"data", Samples(4)}})});
    return cases;
}

TEST(ParseWave, RefusesWhatItCannotTrust) {
    for (const Refused& c : RefusedCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ParseWave(c.bytes));
    }
}

}  // namespace
}  // namespace vn
