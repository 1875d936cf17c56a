/*
 * Tests the WAVE writer by parsing its output as a reader would. A chunk walker checks the RIFF
 * size and even padding, fmt fields are read at their fixed offsets, and ADPCM data runs through
 * separate decoders whose output must match the sine input to better than 25 dB. The decoders
 * rebuild their state only from the file's bytes and fmt fields, so a wrong header layout, nibble
 * order or coefficient table shows up as noise.
 */
#include "tools/samplegame/WaveWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "formats/io/RecordFields.h"

namespace vn {
namespace {

// Offset of one chunk's body and its stored size, without the pad byte.
struct Chunk {
    size_t at;  // of the chunk's data
    uint32_t size;
};

// Walks the chunks as a reader must: padded to even lengths.
std::vector<std::pair<std::string, Chunk>> Chunks(const std::vector<uint8_t>& w) {
    std::vector<std::pair<std::string, Chunk>> out;
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(GetU32(&w[4]), w.size() - 8);
    // Chunks begin after the 12-byte RIFF header and WAVE id. The loop stops when fewer than 8
    // bytes remain for a chunk header.
    for (size_t at = 12; at + 8 <= w.size();) {
        const uint32_t size = GetU32(&w[at + 4]);
        out.push_back({std::string(w.begin() + at, w.begin() + at + 4), {at + 8, size}});
        // An odd size is followed by one pad byte, so a size of 11 moves on by 8 + 11 + 1 = 20.
        at += 8 + size + (size & 1);
    }
    return out;
}

std::map<std::string, Chunk> ChunkMap(const std::vector<uint8_t>& w) {
    std::map<std::string, Chunk> m;
    // A repeated id keeps its last occurrence.
    for (auto& [id, c] : Chunks(w)) m[id] = c;
    return m;
}

std::vector<int16_t> Sine(int frames, int channels) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(static_cast<int16_t>(std::lround(12000 * std::sin(i * (0.03 + 0.02 * c)))));
    return s;
}

// Reference decoders, written from the formats' public descriptions.
std::vector<int16_t> DecodeIma(const uint8_t* d, size_t size, int ch, int block, int perBlock) {
    static const int steps[89] = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    std::vector<int16_t> out;
    // Only whole blocks are decoded; a trailing partial block is ignored.
    for (size_t b = 0; b + block <= size; b += block) {
        std::vector<int> pred(ch), index(ch);
        std::vector<std::vector<int16_t>> chan(ch);
        for (int c = 0; c < ch; ++c) {
            // Each channel's header sample and index sit at 4 * c. The cast sign-extends the
            // 16-bit sample.
            pred[c] = static_cast<int16_t>(GetU16(d + b + 4 * c));
            index[c] = d[b + 4 * c + 2];
            chan[c].push_back(static_cast<int16_t>(pred[c]));
        }
        // Each group holds 4 bytes per channel, 8 nibbles with the low nibble first. A 256ch-byte
        // block has 63 groups, giving 1 + 504 = 505 samples per channel.
        for (size_t at = b + 4 * ch; at < b + block; at += 4 * ch) {
            for (int c = 0; c < ch; ++c) {
                for (int k = 0; k < 8; ++k) {
                    const int nib = (d[at + 4 * c + k / 2] >> (4 * (k & 1))) & 15;
                    const int step = steps[index[c]];
                    // The magnitude bits add step, step/2 and step/4 to a base of step/8, matching
                    // the encoder's loop.
                    int diff = step >> 3;
                    if (nib & 4) diff += step;
                    if (nib & 2) diff += step >> 1;
                    if (nib & 1) diff += step >> 2;
                    pred[c] = std::clamp(pred[c] + ((nib & 8) ? -diff : diff), -32768, 32767);
                    index[c] = std::clamp(index[c] + adjust[nib & 7], 0, 88);
                    chan[c].push_back(static_cast<int16_t>(pred[c]));
                }
            }
        }
        // Interleaves the channels back into frames; perBlock must not exceed the count decoded
        // per channel.
        for (int i = 0; i < perBlock; ++i)
            for (int c = 0; c < ch; ++c) out.push_back(chan[c][i]);
    }
    return out;
}

std::vector<int16_t> DecodeMs(const uint8_t* d, size_t size, int ch, int block, const int16_t* coefs) {
    static const int adapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
    std::vector<int16_t> out;
    for (size_t b = 0; b + block <= size; b += block) {
        std::vector<int> pred(ch), delta(ch), s1(ch), s2(ch);
        size_t at = b;
        // pred holds each channel's coefficient index into the flat coefs table, read as the pair
        // 2p, 2p + 1.
        for (int c = 0; c < ch; ++c) pred[c] = d[at++];
        for (int c = 0; c < ch; ++c, at += 2) delta[c] = static_cast<int16_t>(GetU16(d + at));
        for (int c = 0; c < ch; ++c, at += 2) s1[c] = static_cast<int16_t>(GetU16(d + at));
        for (int c = 0; c < ch; ++c, at += 2) s2[c] = static_cast<int16_t>(GetU16(d + at));
        // The two header samples come out oldest first: s2, then s1.
        for (int c = 0; c < ch; ++c) out.push_back(static_cast<int16_t>(s2[c]));
        for (int c = 0; c < ch; ++c) out.push_back(static_cast<int16_t>(s1[c]));
        int c = 0;
        for (; at < b + block; ++at) {
            for (int half = 0; half < 2; ++half) {
                // High nibble first. The channel advances with every nibble, so in stereo the two
                // halves of a byte belong to different channels.
                int nib = half == 0 ? d[at] >> 4 : d[at] & 15;
                // Sign-extends the 4-bit code, so 13 becomes -3.
                const int signedNib = nib >= 8 ? nib - 16 : nib;
                const int p = (s1[c] * coefs[2 * pred[c]] + s2[c] * coefs[2 * pred[c] + 1]) >> 8;
                const int v = std::clamp(p + signedNib * delta[c], -32768, 32767);
                // Adapts using the raw nibble as the index, like the encoder's q & 15.
                delta[c] = std::max(16, (adapt[nib] * delta[c]) >> 8);
                s2[c] = s1[c];
                s1[c] = v;
                out.push_back(static_cast<int16_t>(v));
                c = (c + 1) % ch;
            }
        }
    }
    return out;
}

// Gives the ratio of signal to error power in decibels over ref's length. Extra decoded samples
// from a padded last block are ignored, a short decode throws from at(), and noise is floored at 1
// so identical input stays finite.
double SignalToNoise(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        signal += double(ref[i]) * ref[i];
        noise += (double(ref[i]) - got.at(i)) * (double(ref[i]) - got.at(i));
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(WaveWriter, PcmFormatsCarryTheirFields) {
    const auto s = Sine(101, 2);
    const auto w16 = WaveWriter::Encode(s, {44100, 2, WaveEncoding::Pcm16});
    auto m = ChunkMap(w16);
    ASSERT_TRUE(m.count("fmt ") && m.count("data"));
    // fmt offsets: tag at 0, channels at 2, rate at 4, byte rate at 8, block align at 12, bits at
    // 14.
    const uint8_t* fmt = &w16[m["fmt "].at];
    EXPECT_EQ(GetU16(fmt), 1);
    EXPECT_EQ(GetU16(fmt + 2), 2);
    EXPECT_EQ(GetU32(fmt + 4), 44100u);
    EXPECT_EQ(GetU32(fmt + 8), 44100u * 4);
    EXPECT_EQ(GetU16(fmt + 14), 16);
    EXPECT_EQ(m["data"].size, 101u * 4);
    // Frame 50's second channel sits at byte 4 * 50 + 2 and equals interleaved sample 2 * 50 + 1 =
    // 101.
    EXPECT_EQ(static_cast<int16_t>(GetU16(&w16[m["data"].at + 4 * 50 + 2])), s[101]);

    // 101 mono 8-bit frames make an odd data chunk, padded by one byte.
    const auto w8 = WaveWriter::Encode(Sine(101, 1), {22050, 1, WaveEncoding::Pcm8});
    m = ChunkMap(w8);
    EXPECT_EQ(m["data"].size, 101u);
    // The data chunk is last, so the file ends after its 101 bytes and one pad byte.
    EXPECT_EQ(w8.size(), m["data"].at + 102);
    EXPECT_EQ(w8[m["data"].at + 1], static_cast<uint8_t>((Sine(101, 1)[1] >> 8) + 128));
}

TEST(WaveWriter, ChunkOrderAndOddChunks) {
    // Both layout flags are set, so data comes before fmt with the odd note chunk between them.
    // PCM writes no fact chunk, so there are three chunks.
    const auto w = WaveWriter::Encode(Sine(64, 1), {22050, 1, WaveEncoding::Pcm16, true, true});
    const auto chunks = Chunks(w);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].first, "data");
    EXPECT_EQ(chunks[1].first, "note");
    EXPECT_EQ(chunks[1].second.size % 2, 1u);
    EXPECT_EQ(w[chunks[1].second.at + chunks[1].second.size], 0);  // the pad byte
    EXPECT_EQ(chunks[2].first, "fmt ");
}

TEST(WaveWriter, AdpcmDecodesBackCloseToTheSignal) {
    for (const int ch : {1, 2}) {
        const auto s = Sine(3000, ch);
        const auto ima = WaveWriter::Encode(s, {22050, ch, WaveEncoding::ImaAdpcm});
        auto m = ChunkMap(ima);
        const uint8_t* fmt = &ima[m["fmt "].at];
        ASSERT_EQ(GetU16(fmt), 0x11);
        // Block align is at offset 12. Samples per block is at 18, after the extra size at 16.
        const int block = GetU16(fmt + 12), perBlock = GetU16(fmt + 18);
        EXPECT_EQ(block, 256 * ch);
        // 505 for both channel counts, because the block size scales with the channels.
        EXPECT_EQ(perBlock, 505);
        // fact holds the unpadded 3000 frames, although six 505-sample blocks carry 3030.
        EXPECT_EQ(GetU32(&ima[m["fact"].at]), 3000u);
        auto decoded = DecodeIma(&ima[m["data"].at], m["data"].size, ch, block, perBlock);
        // << ch adds the channel count to the failure message.
        EXPECT_GT(SignalToNoise(s, decoded), 25.0) << ch;

        const auto ms = WaveWriter::Encode(s, {22050, ch, WaveEncoding::MsAdpcm});
        m = ChunkMap(ms);
        fmt = &ms[m["fmt "].at];
        ASSERT_EQ(GetU16(fmt), 2);
        // Extra size 32 covers samples per block, the coefficient count and 14 coefficients.
        ASSERT_EQ(GetU16(fmt + 16), 32);
        EXPECT_EQ(GetU16(fmt + 18), 500);
        EXPECT_EQ(GetU16(fmt + 20), 7);
        int16_t coefs[14];
        // The decoder uses the coefficients read from the file, not a table of its own, so the
        // written table is checked as well.
        for (int i = 0; i < 14; ++i) coefs[i] = static_cast<int16_t>(GetU16(fmt + 22 + 2 * i));
        decoded = DecodeMs(&ms[m["data"].at], m["data"].size, ch, GetU16(fmt + 12), coefs);
        EXPECT_GT(SignalToNoise(s, decoded), 25.0) << ch;
    }
}

}  // namespace
}  // namespace vn
