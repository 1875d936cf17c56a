// Mp3Stream over a stand-in decoder whose frames are easy to make and whose
// PCM says which frame it came from: tags, the carry-over, looping and the
// end of the data, and damaged data.
#include "engine/sound/Mp3Stream.h"

// The counting operator new below pairs malloc with free; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/platform/interface/MemoryPlatformFiles.h"

namespace vn {
namespace {

// The stand-in's frames: FF, channel count, length (16 bits, little-endian),
// frame id, padding up to the length. Each decodes to kSamples sample frames
// of id × 1000 + index on every channel.
constexpr int kSamples = 100;
// Four header bytes, the id byte and three bytes of padding; eight bytes is long enough that
// FakeDecode, which needs at least five, turns the frame into kSamples sample frames.
constexpr uint32_t kFrameLength = 8;

// Raw storage handed out as an Mp3DecoderState; its fields are written and read at byte offsets
// through Put and Get.
struct FakeState {
    uint8_t bytes[72] = {};
};

// The fixture resets it at the start of every test, and loops whose cases each check it reset it
// again.
struct FakeLog {
    int creates = 0, destroys = 0, decodes = 0;
    std::vector<uint8_t> probes;       // first byte of every header checked
    std::vector<uint32_t> fedLengths;  // of every frame decoded
} g_log;

// memcpy rather than a cast, so a field may sit at any offset of the byte array without alignment
// or aliasing trouble.
template <typename T>
void Put(FakeState* s, size_t offset, T value) {
    std::memcpy(s->bytes + offset, &value, sizeof value);
}
template <typename T>
T Get(const FakeState* s, size_t offset) {
    T value;
    std::memcpy(&value, s->bytes + offset, sizeof value);
    return value;
}

uint32_t FakeVersion() { return 1; }
// Refuses any header not starting with 0xFF, which is how tests make opening fail. The channel
// count from header byte 1 is stored at offset 12, where FakeDecode reads it back, so Frame's
// channels argument decides the stream's format.
Mp3DecoderState* FakeCreate(const uint8_t* h) {
    if (h[0] != 0xFF) return nullptr;
    ++g_log.creates;
    auto* s = new FakeState;
    Put<uint16_t>(s, 12, h[1]);
    Put<uint32_t>(s, 60, 32);
    Put<uint32_t>(s, 64, 22050);
    return reinterpret_cast<Mp3DecoderState*>(s);
}
void FakeDestroy(Mp3DecoderState* d) {
    ++g_log.destroys;
    delete reinterpret_cast<FakeState*>(d);
}
// Logs every header byte it sees, even one it then refuses, so tests can count probes. Returns 1
// for a byte other than 0xFF; otherwise it stores the little-endian length from bytes 2 and 3 and
// returns 0.
int FakePredecode(Mp3DecoderState* d, const uint8_t* h) {
    g_log.probes.push_back(h[0]);
    if (h[0] != 0xFF) return 1;
    Put<uint32_t>(reinterpret_cast<FakeState*>(d), 48, h[2] | h[3] << 8);
    return 0;
}
// Records the length it was fed. A length under 5 leaves no id byte and decodes to nothing, which
// is how tests build a frame that decodes empty. Otherwise every channel of each sample frame gets
// the same value, so the left channel alone tells which frame it came from.
int FakeDecode(Mp3DecoderState* d, int16_t* pcm, const uint8_t* frame, uint32_t length) {
    ++g_log.decodes;
    g_log.fedLengths.push_back(length);
    if (length < 5) return 0;
    const uint16_t channels = Get<uint16_t>(reinterpret_cast<FakeState*>(d), 12);
    for (int i = 0; i < kSamples; ++i) {
        for (int c = 0; c < channels; ++c) *pcm++ = static_cast<int16_t>(frame[4] * 1000 + i);
    }
    return kSamples;
}

// The Fake functions bundled for Mp3Decoder::Bind in the fixture.
constexpr Mp3Exports kFake{FakeVersion, FakeCreate, FakeDestroy, FakePredecode, FakeDecode};

using Bytes = std::vector<uint8_t>;

// A frame whose header claims length bytes (it holds at least the id).
Bytes Frame(uint8_t id, uint16_t length = kFrameLength, uint8_t channels = 2) {
    // Never shorter than five bytes, so the id always fits even when the header claims 2 or 4;
    // such frames then carry bytes beyond their claimed length.
    Bytes f(std::max<size_t>(length, 5), 0);
    f[0] = 0xFF;
    f[1] = channels;
    f[2] = static_cast<uint8_t>(length & 0xFF);
    f[3] = static_cast<uint8_t>(length >> 8);
    f[4] = id;
    return f;
}

// Keeps the first size bytes, making a frame or tag shorter than its header claims.
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes Frames(std::initializer_list<uint8_t> ids) {
    Bytes out;
    for (uint8_t id : ids) {
        const Bytes f = Frame(id);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds a tag with a synchsafe size of 7 bits per byte, most significant first. For example, 300
// gives 0, 0, 2, 44 (2 × 128 + 44), and the tag is 310 bytes long with its header.
Bytes Id3v2(uint32_t size) {
    Bytes tag = {'I', 'D', '3', 3, 0, 0};
    for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
    tag.resize(10 + size, 0x55);
    return tag;
}

Bytes Id3v1() {
    Bytes tag(128, 0xFF);  // a body that would pass for frames if it were fed
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
    return tag;
}

// The frame id of every sample frame read (left channel of a stereo stream).
std::vector<int> FrameIds(const Bytes& pcm, int channels = 2) {
    // Steps one frame's PCM at a time (2 × channels × kSamples bytes, 400 for stereo) and reads
    // the first sample of each. Dividing id × 1000 + index by 1000 gives the id, since index stays
    // below 1000. A trailing partial frame still counts if it holds one sample frame.
    std::vector<int> ids;
    for (size_t at = 0; at + 2 * channels <= pcm.size(); at += 2 * channels * kSamples) {
        int16_t v;
        std::memcpy(&v, pcm.data() + at, 2);
        ids.push_back(v / 1000);
    }
    return ids;
}

class Mp3StreamTest : public ::testing::Test {
protected:
    // Binds the Fake functions to the decoder that the stream refers to, before any test opens it.
    Mp3StreamTest() {
        g_log = {};
        decoder.Bind(kFake);
    }
    // One Read of byteCount bytes; the bytes returned.
    Bytes Read(uint32_t byteCount, bool loop) {
        // out shrinks to what Read reports, so a short read at the end shows in the size.
        Bytes out(byteCount);
        out.resize(stream.Read(out, loop));
        return out;
    }

    Mp3Decoder decoder;
    MemoryPlatformFiles files;
    Mp3Stream stream{decoder, files};
    // One stereo frame's PCM: 100 sample frames × 2 channels × 2 bytes = 400.
    static constexpr uint32_t kFramePcm = kSamples * 4;
};

TEST_F(Mp3StreamTest, OpensWithTheDecodersFormat) {
    const Bytes data = Frames({1, 2});
    ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
    // Stereo at 22,050 Hz gives 4-byte blocks and 88,200 bytes a second.
    EXPECT_EQ(stream.Format(), (PcmFormat{1, 2, 22050, 88200, 4, 16, 0}));
    EXPECT_EQ(stream.Kind(), Mp3Stream::SourceMemory);
    const Bytes mono = Frame(1, kFrameLength, 1);
    ASSERT_EQ(stream.OpenMemory(mono.data(), static_cast<uint32_t>(mono.size())), 0);
    EXPECT_EQ(stream.Format(), (PcmFormat{1, 1, 22050, 44100, 2, 16, 0}));
    EXPECT_EQ(g_log.creates, 2);
    EXPECT_EQ(g_log.destroys, 1);  // re-opening closed the first
}

TEST_F(Mp3StreamTest, TrailingId3v1TagIsNeverFed) {
    const Bytes data = Frames({1, 2, 3}) + Id3v1();
    ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
    // Three 8-byte frames make 24. The tag's body is all 0xFF, so had it been left in, there would
    // be more than three probes.
    EXPECT_EQ(stream.EndOffset(), 3 * kFrameLength);
    EXPECT_EQ(FrameIds(Read(10 * kFramePcm, false)), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(stream.IsEnded());
    EXPECT_EQ(g_log.decodes, 3);
    EXPECT_EQ(g_log.probes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
}

TEST_F(Mp3StreamTest, LeadingId3v2TagIsSkippedAndLoopingReturnsAfterIt) {
    const Bytes data = Id3v2(300) + Frames({1, 2, 3});
    ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
    // Id3v2(300) is 10 + 300 bytes; after frame 3, a looping Read goes back here, not to 0.
    EXPECT_EQ(stream.StartOffset(), 310u);
    EXPECT_EQ(FrameIds(Read(7 * kFramePcm, true)), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_FALSE(stream.IsEnded());
}

TEST_F(Mp3StreamTest, TagsInAFileRangeAreFoundRelativeToTheRange) {
    const Bytes song = Id3v2(20) + Frames({4, 5}) + Id3v1();
    // The song sits at byte 50 between filler that is neither a tag nor a frame, so reading
    // outside the range would change the ids.
    files.memory.Bytes("\\data\\pack.bin") = Bytes(50, 0xEE) + song + Bytes(30, 0xEE);
    ASSERT_EQ(stream.OpenFile("\\data\\pack.bin", 50, static_cast<uint32_t>(song.size())), 0);
    EXPECT_EQ(stream.Kind(), Mp3Stream::SourceMappedFile);
    EXPECT_STREQ(stream.Name(), "\\data\\pack.bin");
    // Id3v2(20) is 30 bytes and is found from the range's start; the Id3v1 tag is found from the
    // range's end.
    EXPECT_EQ(stream.StartOffset(), 50u + 30u);
    EXPECT_EQ(stream.EndOffset(), 50u + song.size() - 128);
    EXPECT_EQ(FrameIds(Read(5 * kFramePcm, true)), (std::vector<int>{4, 5, 4, 5, 4}));
}

TEST_F(Mp3StreamTest, FileRangesAreCutToTheFile) {
    // A 24-byte file. Each case reopens the same stream, which closes the previous one.
    files.memory.Bytes("\\a.mp3") = Frames({1, 2, 3});
    struct Case {
        uint32_t offset, length;
        int result;
        uint32_t end;
    };
    // Offset 24 with length 0 leaves 0 bytes, too few for a header, so OpenDecoder fails; offset
    // 1000 fails before any range is formed.
    const Case cases[] = {
        {0, 0, 0, 3 * kFrameLength},                // 0: the whole file
        {kFrameLength, 0, 0, 3 * kFrameLength},     // 0 from an offset: the rest of it
        {kFrameLength, 1000, 0, 3 * kFrameLength},  // past the end: cut
        {3 * kFrameLength, 0, 1, 0},                // nothing left
        {1000, 0, 1, 0},                            // offset past the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stream.OpenFile("\\a.mp3", c.offset, c.length), c.result) << c.offset << "+" << c.length;
        if (c.result == 0) {
            EXPECT_EQ(stream.EndOffset(), c.end) << c.offset << "+" << c.length;
        }
    }
    // A path with no bytes behind it fails as well.
    EXPECT_EQ(stream.OpenFile("\\missing.mp3", 0, 0), 1);
}

TEST_F(Mp3StreamTest, ASmallRequestIsServedFromTheCarryOverWithoutDecodingAgain) {
    const Bytes data = Frames({1, 2, 3});
    ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
    Bytes all;
    // 150 + 150 + 96 + 4 is exactly one frame's 400 bytes. The first Read decodes frame 1 and
    // keeps 250 bytes; the next three take 150, 96 and 4 of them, so the decode count stays 1 and
    // the carry-over empties.
    for (uint32_t size : {150u, 150u, 96u, 4u}) {
        const Bytes got = Read(size, false);
        EXPECT_EQ(got.size(), size);
        all = all + got;
        EXPECT_EQ(g_log.decodes, 1) << "after " << all.size() << " bytes";
    }
    EXPECT_EQ(stream.CarryWaiting(), 0u);
    // Frame 2 is decoded for this Read: 150 bytes go out and 250 wait.
    all = all + Read(150, false);
    EXPECT_EQ(g_log.decodes, 2);
    EXPECT_EQ(stream.CarryWaiting(), kFramePcm - 150);
    EXPECT_EQ(stream.FrameBytes(), kFramePcm);
    // The pieces join up into the frames' PCM, sample after sample.
    for (size_t i = 0; i < all.size() / 4; ++i) {
        int16_t left;
        std::memcpy(&left, all.data() + 4 * i, 2);
        // The first 100 left samples come from frame 1 (1000 + i), the rest from frame 2.
        EXPECT_EQ(left, i < kSamples ? 1000 + static_cast<int>(i) : 2000 + static_cast<int>(i - kSamples)) << i;
    }
}

TEST_F(Mp3StreamTest, WithoutLoopTheLastReadIsShortAndEndsWithLoopItNeverEnds) {
    const Bytes data = Frames({1, 2, 3});
    struct Case {
        bool loop;
        size_t firstRead;
        bool ended;
    };
    // Without loop, asking for 1,600 bytes gives the three frames' 1,200 and ends the stream, and
    // the next Read returns 0 at once. With loop, the fourth frame is frame 1 again, and a further
    // Read still fills all 400 bytes.
    for (const Case& c : {Case{false, 3 * kFramePcm, true}, Case{true, 4 * kFramePcm, false}}) {
        ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
        EXPECT_EQ(Read(4 * kFramePcm, c.loop).size(), c.firstRead) << c.loop;
        EXPECT_EQ(stream.IsEnded(), c.ended) << c.loop;
        EXPECT_EQ(Read(kFramePcm, c.loop).size(), c.loop ? kFramePcm : 0u) << c.loop;
        EXPECT_EQ(stream.IsEnded(), c.ended) << c.loop;
    }
}

TEST_F(Mp3StreamTest, FewerThanFourBytesLeftAreTheEnd) {
    for (size_t tail = 1; tail <= 3; ++tail) {
        g_log = {};
        // Frame 3 is cut to 1 to 3 bytes, fewer than a header, so DecodeFrame stops before probing
        // it and only frames 1 and 2 are ever probed.
        const Bytes data = Frames({1, 2}) + Cut(Frame(3), tail);
        ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
        EXPECT_EQ(FrameIds(Read(5 * kFramePcm, false)), (std::vector<int>{1, 2})) << tail;
        EXPECT_TRUE(stream.IsEnded());
        EXPECT_EQ(g_log.probes.size(), 2u) << "the tail was probed";
        // Reading the ended stream again with loop rewinds it instead: 1, 2, 1, 2, 1 fills the
        // five frames asked for.
        EXPECT_EQ(FrameIds(Read(5 * kFramePcm, true)), (std::vector<int>{1, 2, 1, 2, 1})) << tail;
    }
}

// Damaged data ends the stream (or rewinds it) where the damage starts,
// never reads past the data and never spins.
TEST_F(Mp3StreamTest, DamagedDataEndsTheStreamBounded) {
    struct Case {
        const char* what;
        Bytes data;
        bool loop;
        std::vector<int> ids;
        std::vector<uint32_t> fed;
    };
    // In the loop case, each rewind is cleared by decoding frame 1 again, so three frames fill the
    // request without ending. In the last case, the empty first frame rewinds once and then ends,
    // so it is fed twice. A length of 3000 exceeds kFrameInputBytes and one of 2 is under the
    // 4-byte header, so neither is fed.
    const Case cases[] = {
        {"a frame length past the data is cut to the data", Frames({1}) + Cut(Frame(2, 400), 8), false, {1, 2}, {8, 8}},
        {"garbage between frames ends it", Frames({1, 2}) + Bytes{1, 2, 3, 4, 5} + Frames({3}), false, {1, 2}, {8, 8}},
        {"garbage between frames rewinds a loop",
         Frames({1}) + Bytes{9, 9, 9, 9} + Frames({3}),
         true,
         {1, 1, 1},
         {8, 8, 8}},
        {"a length beyond the input buffer is no frame", Frames({1}) + Frame(2, 3000), false, {1}, {8}},
        {"a length shorter than a header is no frame", Frames({1}) + Frame(2, 2) + Frames({3}), false, {1}, {8}},
        {"a frame that decodes to nothing ends it", Frames({1}) + Frame(2, 4) + Frames({3}), false, {1}, {8, 4}},
        {"a first frame that decodes to nothing cannot loop forever", Frame(1, 4) + Frames({2}), true, {}, {4, 4}},
    };
    for (const Case& c : cases) {
        g_log = {};
        ASSERT_EQ(stream.OpenMemory(c.data.data(), static_cast<uint32_t>(c.data.size())), 0) << c.what;
        EXPECT_EQ(FrameIds(Read(3 * kFramePcm, c.loop)), c.ids) << c.what;
        EXPECT_EQ(g_log.fedLengths, c.fed) << c.what;
        // Position may reach the end after a frame that decodes to nothing, but never passes it,
        // as lengths are cut to the data.
        EXPECT_LE(stream.Position(), stream.EndOffset()) << c.what;
    }
}

TEST_F(Mp3StreamTest, OpeningFailsWhenNoHeaderCanBeRead) {
    // Case 4's tag claims 4,010 bytes out of 28. Case 5's maximal synchsafe size, 2^28 − 1 plus
    // 10, lies far past the data. Both leave the start beyond the end, which OpenDecoder rejects.
    const Bytes cases[] = {
        {},                                  // empty
        Bytes{0xFF, 2, 8},                   // fewer than 4 bytes
        Id3v2(200) + Frames({1}),            // fine, the check below needs it
        Cut(Id3v2(4000), 20) + Frames({1}),  // a tag that claims more than there is
        Bytes{'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F} + Frames({1}),
        Bytes{1, 2, 3, 4} + Frames({1}),  // the decoder refuses the header
    };
    const int expected[] = {1, 1, 0, 1, 1, 1};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(stream.OpenMemory(cases[i].data(), static_cast<uint32_t>(cases[i].size())), expected[i]) << i;
        // A failed open leaves the stream closed, even right after a successful one.
        EXPECT_EQ(stream.IsOpen(), expected[i] == 0) << i;
    }
}

TEST_F(Mp3StreamTest, WithoutABoundDecoderEveryOpenFailsAndReadsNothing) {
    // Never bound, so every open returns 1 as the header promises, and Read returns 0 on the
    // closed stream.
    Mp3Decoder none;
    Mp3Stream silent(none, files);
    const Bytes data = Frames({1, 2});
    files.memory.Bytes("\\a.mp3") = data;
    EXPECT_EQ(silent.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 1);
    EXPECT_EQ(silent.OpenFile("\\a.mp3", 0, 0), 1);
    Bytes out(100);
    EXPECT_EQ(silent.Read(out, true), 0u);
}

TEST_F(Mp3StreamTest, DurationFollowsSizeAndBitRate) {
    const Bytes data = Frames({1}) + Bytes(3992, 0);  // 4,000 bytes at 32 kbit/s: 1,000 ms
    ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
    uint32_t pcmBytes = 0;
    // 4,000 bytes × 8 / 32 = 1,000 ms; the PCM estimate rounds to 1 + 1 seconds, which is 88,200 ×
    // 2.
    EXPECT_EQ(stream.Duration(pcmBytes), 1000u);
    EXPECT_EQ(pcmBytes, 88200u * 2);
}

// Counts every operator new while armed, to show reading allocates nothing.
int g_allocations = 0;
// Set only around the Reads under test, so allocations by gtest and by setup are not counted.
bool g_counting = false;

TEST_F(Mp3StreamTest, ReadingAllocatesNothing) {
    const Bytes data = Id3v2(10) + Frames({1, 2, 3, 4, 5});
    ASSERT_EQ(stream.OpenMemory(data.data(), static_cast<uint32_t>(data.size())), 0);
    Bytes out(7 * kFramePcm + 13);
    g_log.probes.reserve(1000);  // the stand-in's own log must not count
    g_log.fedLengths.reserve(1000);
    g_allocations = 0;
    g_counting = true;
    uint32_t read = 0;
    // Twenty Reads of 37, 138, … up to 1,956 bytes, all within out's 2,813, split frames at
    // changing points and loop through the five frames, exercising both the carry-over and the
    // rewinds.
    for (int i = 0; i < 20; ++i) read += stream.Read(std::span(out).first(37 + 101 * i), true);
    g_counting = false;
    EXPECT_GT(read, 0u);
    EXPECT_EQ(g_allocations, 0);
}

}  // namespace
}  // namespace vn

// Replaces the global operator new for the whole test program. A zero size still gets a distinct
// block, and failure throws as the standard requires.
void* operator new(size_t size) {
    if (vn::g_counting) ++vn::g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Both deletes free what malloc gave, matching the replacement above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
