/*
 * Builds a complete RIFF WAVE file in memory from interleaved 16-bit samples, as 16-bit PCM, 8-bit
 * PCM, IMA ADPCM or MS ADPCM. Encode chooses the format fields, has a block encoder fill the data
 * for the ADPCM cases, and then lays out the chunks. Options can put the data chunk before fmt and
 * insert an odd-sized chunk. Each ADPCM encoder keeps per-channel state in a small struct whose
 * Encode turns one sample into a 4-bit code and updates that state exactly as a decoder would.
 */
#include "tools/samplegame/WaveWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "formats/io/RecordFields.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

// Bytes per channel in one ADPCM block; this fixes the block size and so the samples per block.
constexpr int kBlockPerChannel = 256;

// Writes little-endian, low byte first, as RIFF fields are stored.
void Append16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(Bytes& b, uint32_t v) {
    Append16(b, static_cast<int>(v & 0xFFFF));
    Append16(b, static_cast<int>(v >> 16));
}

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Sample i of channel c, silence past the end (the last block is padded).
int16_t SampleAt(const std::vector<int16_t>& s, int channels, size_t i, int c) {
    // Frames are interleaved, so sample i of channel c sits at i * channels + c.
    const size_t k = i * channels + c;
    return k < s.size() ? s[k] : 0;
}

constexpr int kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                               25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                               88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                               307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                               1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                               3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                               12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kImaIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct ImaState {
    int predictor = 0;
    int index = 0;
    // Quantises the difference from the predictor into a sign bit and three magnitude bits against
    // step, step/2 and step/4, then updates predictor and index from the value a decoder would
    // rebuild, keeping both in step. Example: index 0 (step 7), predictor 0, sample 20. Bits 4, 2
    // and 1 are all set, giving nibble 7 and delta 0 + 7 + 3 + 1 = 11, so the predictor becomes 11
    // and the index 0 + 8 = 8.
    uint8_t Encode(int sample) {
        const int step = kImaSteps[index];
        int diff = sample - predictor;
        uint8_t nibble = 0;
        if (diff < 0) {
            nibble = 8;
            diff = -diff;
        }
        int delta = step >> 3;
        for (int bit = 4, s = step; bit >= 1; bit >>= 1, s >>= 1) {
            if (diff >= s) {
                nibble |= bit;
                diff -= s;
                delta += s;
            }
        }
        predictor = Clamp16(predictor + ((nibble & 8) ? -delta : delta));
        index = std::clamp(index + kImaIndex[nibble & 7], 0, 88);
        return nibble;
    }
};

Bytes ImaBlocks(const std::vector<int16_t>& s, int ch, size_t frames, int samplesPerBlock) {
    Bytes out;
    // Step indices carry over from block to block and are written into each header. The predictor
    // restarts from each block's first sample.
    std::vector<ImaState> state(ch);
    for (size_t start = 0; start < frames; start += samplesPerBlock) {
        for (int c = 0; c < ch; ++c) {
            // The block's first frame is stored uncoded in the header as predictor, step index and
            // a zero byte, which is why a block holds one more sample than it has nibbles.
            state[c].predictor = SampleAt(s, ch, start, c);
            Append16(out, state[c].predictor);
            out.push_back(static_cast<uint8_t>(state[c].index));
            out.push_back(0);
        }
        // Eight samples of one channel per 4-byte group, channels in turn.
        for (int k = 1; k < samplesPerBlock; k += 8) {
            for (int c = 0; c < ch; ++c) {
                for (int j = 0; j < 8; j += 2) {
                    // The earlier sample of each pair goes in the low nibble.
                    const uint8_t lo = state[c].Encode(SampleAt(s, ch, start + k + j, c));
                    const uint8_t hi = state[c].Encode(SampleAt(s, ch, start + k + j + 1, c));
                    out.push_back(static_cast<uint8_t>(lo | (hi << 4)));
                }
            }
        }
    }
    return out;
}

constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int kMsCoef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

struct MsState {
    int coef = 0, delta = 16, s1 = 0, s2 = 0;
    int64_t error = 0;
    uint8_t Encode(int sample) {
        // Predicts from the two previous decoded samples with the chosen coefficient pair, scaled
        // down by 256 (>> 8).
        const int predicted = (s1 * kMsCoef[coef][0] + s2 * kMsCoef[coef][1]) >> 8;
        const int diff = sample - predicted;
        // Rounds diff / delta to the nearest integer, halves away from zero, and clamps to the
        // signed 4-bit range -8..7. q & 15 is its two's-complement nibble, so -3 gives 13.
        const int q = std::clamp(diff >= 0 ? (diff + delta / 2) / delta : -((-diff + delta / 2) / delta), -8, 7);
        const int decoded = Clamp16(predicted + q * delta);
        // The error sums absolute differences from the decoded value and serves only to choose a
        // predictor.
        error += std::abs(sample - decoded);
        // Delta scales by the table entry / 256 and never drops below 16.
        delta = std::max(16, (kMsAdapt[q & 15] * delta) >> 8);
        s2 = s1;
        s1 = decoded;
        return static_cast<uint8_t>(q & 15);
    }
};

// Picks for each channel of a block the predictor with the smallest error.
Bytes MsBlocks(const std::vector<int16_t>& s, int ch, size_t frames, int samplesPerBlock) {
    Bytes out;
    for (size_t start = 0; start < frames; start += samplesPerBlock) {
        std::vector<MsState> state(ch);
        for (int c = 0; c < ch; ++c) {
            int best = 0;
            int64_t bestError = INT64_MAX;
            // Each of the seven coefficient pairs encodes the whole block on a trial state, and
            // strict < keeps the lowest-numbered pair on ties. The real state is then rebuilt from
            // the same start values, so the final encode repeats the winning trial.
            for (int p = 0; p < 7; ++p) {
                // The first two frames are stored uncoded: s2 is frame start and s1 is frame start
                // + 1, so coding begins at k = 2.
                MsState trial{p, 16, SampleAt(s, ch, start + 1, c), SampleAt(s, ch, start, c)};
                for (int k = 2; k < samplesPerBlock; ++k) trial.Encode(SampleAt(s, ch, start + k, c));
                if (trial.error < bestError) bestError = trial.error, best = p;
            }
            state[c] = {best, 16, SampleAt(s, ch, start + 1, c), SampleAt(s, ch, start, c)};
        }
        // The header groups by field, with every channel in turn: predictor bytes, then deltas,
        // then s1, then s2, for 7 bytes per channel.
        for (int c = 0; c < ch; ++c) out.push_back(static_cast<uint8_t>(state[c].coef));
        for (int c = 0; c < ch; ++c) Append16(out, state[c].delta);
        for (int c = 0; c < ch; ++c) Append16(out, state[c].s1);
        for (int c = 0; c < ch; ++c) Append16(out, state[c].s2);
        uint8_t pending = 0;
        bool high = true;
        // Nibbles interleave the channels sample by sample, high nibble first, two per byte. With
        // 500 samples per block, 498 coded samples per channel take 249 bytes, plus 7 header
        // bytes, making 256.
        for (int k = 2; k < samplesPerBlock; ++k) {
            for (int c = 0; c < ch; ++c) {
                const uint8_t n = state[c].Encode(SampleAt(s, ch, start + k, c));
                if (high)
                    pending = static_cast<uint8_t>(n << 4);
                else
                    out.push_back(pending | n);
                high = !high;
            }
        }
    }
    return out;
}

// A RIFF chunk is a 4-byte id, a 32-bit size that excludes padding, the body, and a zero pad byte
// when the size is odd, so the next chunk starts at an even offset.
void Chunk(Bytes& file, const char* id, const Bytes& body) {
    file.insert(file.end(), id, id + 4);
    Append32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    if (body.size() % 2) file.push_back(0);
}

}  // namespace

std::vector<uint8_t> WaveWriter::Encode(const std::vector<int16_t>& samples, const WaveOptions& o) {
    const int ch = o.channels;
    // channels must be nonzero.
    const size_t frames = samples.size() / ch;
    Bytes fmt, data, fact;
    // PCM defaults: tag 1, 16 bits, 2 bytes per channel per frame.
    int tag = 1, bits = 16, blockAlign = 2 * ch;
    switch (o.format) {
        case WaveEncoding::Pcm16:
            for (int16_t v : samples) Append16(data, v);
            break;
        case WaveEncoding::Pcm8:
            bits = 8;
            blockAlign = ch;
            // 8-bit samples are unsigned with 128 as the midpoint. The top byte is shifted up by
            // 128, so -32768 gives 0 and 32767 gives 255.
            for (int16_t v : samples) data.push_back(static_cast<uint8_t>((v >> 8) + 128));
            break;
        case WaveEncoding::ImaAdpcm:
        case WaveEncoding::MsAdpcm:
            tag = o.format == WaveEncoding::ImaAdpcm ? 0x11 : 0x02;
            bits = 4;
            // ADPCM data is filled below, once the number of samples per block is known.
            blockAlign = kBlockPerChannel * ch;
            break;
    }
    Append16(fmt, tag);
    Append16(fmt, ch);
    Append32(fmt, static_cast<uint32_t>(o.rate));
    if (tag == 0x11) {
        // Samples per block: (256ch - 4ch) * 8 / (4ch) + 1 = 505 for any channel count.
        const int perBlock = (blockAlign - 4 * ch) * 8 / (4 * ch) + 1;
        data = ImaBlocks(samples, ch, frames, perBlock);
        // The average byte rate rounds down; 22050 Hz mono gives 22050 * 256 / 505 = 11177.
        Append32(fmt, static_cast<uint32_t>(static_cast<int64_t>(o.rate) * blockAlign / perBlock));
        Append16(fmt, blockAlign);
        Append16(fmt, bits);
        // Extra-format size 2, holding the samples per block.
        Append16(fmt, 2);
        Append16(fmt, perBlock);
    } else if (tag == 0x02) {
        // Samples per block: (256ch - 7ch) * 8 / (4ch) + 2 = 500 for any channel count.
        const int perBlock = (blockAlign - 7 * ch) * 8 / (4 * ch) + 2;
        data = MsBlocks(samples, ch, frames, perBlock);
        Append32(fmt, static_cast<uint32_t>(static_cast<int64_t>(o.rate) * blockAlign / perBlock));
        Append16(fmt, blockAlign);
        Append16(fmt, bits);
        // Extra size 32 covers samples per block (2), coefficient count (2) and 7 pairs of 2-byte
        // coefficients (28). The table is written so a decoder uses the same pairs.
        Append16(fmt, 32);
        Append16(fmt, perBlock);
        Append16(fmt, 7);
        for (const auto& c : kMsCoef) Append16(fmt, c[0]), Append16(fmt, c[1]);
    } else {
        // For example, 44100 Hz stereo 16-bit gives 44100 * 4 = 176400 bytes per second.
        Append32(fmt, static_cast<uint32_t>(o.rate * blockAlign));
        Append16(fmt, blockAlign);
        Append16(fmt, bits);
    }
    // Compressed formats store the frame count in a fact chunk, since the padded last block holds
    // more frames than were given.
    if (tag != 1) Append32(fact, static_cast<uint32_t>(frames));

    // Bytes 4-7 hold a placeholder RIFF size, filled once every chunk is in.
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const Bytes note = {'L', 'u', 'c', 'e', 'n', 't', 'G', 'r', 'o', 'v', 'e'};  // 11 bytes
    if (o.dataBeforeFormat) Chunk(file, "data", data);
    if (o.oddChunk) Chunk(file, "note", note);
    Chunk(file, "fmt ", fmt);
    if (!fact.empty()) Chunk(file, "fact", fact);
    if (!o.dataBeforeFormat) Chunk(file, "data", data);
    // The RIFF size counts everything after the first 8 bytes.
    PutU32(&file[4], static_cast<uint32_t>(file.size() - 8));
    return file;
}

}  // namespace vn
