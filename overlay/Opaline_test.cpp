// Opaline.ovl through its five exports, loaded with dlopen as the player
// loads it, against the mpg123 command line on MP3s made with the
// converter's encoder.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "converter/audio/AudioTestSupport.h"
#include "converter/audio/Mp3Encoder.h"

namespace vn {
namespace {

constexpr size_t kPcmRoom = 4608;

struct Overlay {
    Overlay() : handle(dlopen(VN_OPALINE, RTLD_NOW | RTLD_LOCAL)) {
        Find("__mp3_getdecver", getDecVer);
        Find("__mp3_create", create);
        Find("__mp3_destroy", destroy);
        Find("__mp3_predecode", predecode);
        Find("__mp3_decode", decode);
    }
    ~Overlay() {
        if (handle != nullptr) dlclose(handle);
    }
    template <typename F>
    void Find(const char* name, F& f) {
        f = handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
    bool Complete() const { return getDecVer && create && destroy && predecode && decode; }

    void* handle;
    uint32_t (*getDecVer)();
    void* (*create)(const uint8_t*);
    void (*destroy)(void*);
    int (*predecode)(void*, const uint8_t*);
    int (*decode)(void*, int16_t*, const uint8_t*, uint32_t);
};

// The fields the player reads at fixed offsets of the decoder's record.
template <typename T>
T Field(void* state, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<uint8_t*>(state) + offset, sizeof v);
    return v;
}
uint16_t Channels(void* s) { return Field<uint16_t>(s, 12); }
uint32_t FrameLength(void* s) { return Field<uint32_t>(s, 48); }
uint32_t Bitrate(void* s) { return Field<uint32_t>(s, 60); }
uint32_t Rate(void* s) { return Field<uint32_t>(s, 64); }

// Walks an MP3 as the player does: the header at the position, its length
// from the record, exactly that frame to decode.
class Walker {
public:
    Walker(const Overlay& o, std::span<const uint8_t> mp3) : o_(o), mp3_(mp3), state_(o.create(mp3.data())) {}
    ~Walker() { o_.destroy(state_); }
    void* State() const { return state_; }
    // One frame's PCM appended to out; false at the end.
    bool Next(std::vector<int16_t>& out) {
        if (state_ == nullptr || mp3_.size() - position_ < 4 || o_.predecode(state_, &mp3_[position_]) != 0) {
            return false;
        }
        const uint32_t length = std::min<uint32_t>(FrameLength(state_), mp3_.size() - position_);
        int16_t pcm[kPcmRoom / 2 + 1];
        const int frames = o_.decode(state_, pcm, &mp3_[position_], length);
        position_ += length;
        lastFrames_ = frames;
        out.insert(out.end(), pcm, pcm + std::max(frames, 0) * Channels(state_));
        return frames > 0;
    }
    int LastFrames() const { return lastFrames_; }

private:
    const Overlay& o_;
    std::span<const uint8_t> mp3_;
    void* state_;
    size_t position_ = 0;
    int lastFrames_ = 0;
};

std::vector<int16_t> DecodeAll(const Overlay& o, std::span<const uint8_t> mp3) {
    Walker w(o, mp3);
    std::vector<int16_t> pcm;
    while (w.Next(pcm)) {
    }
    return pcm;
}

std::vector<uint8_t> MakeMp3(uint32_t rate, uint16_t channels, int kbps, double seconds) {
    Mp3Encoder encoder;
    const Pcm16 music = audiotest::Music(rate, channels, seconds);
    auto mp3 = encoder.Encode(music.samples, {kbps, static_cast<int>(rate), channels});
    EXPECT_TRUE(mp3.has_value()) << "LAME refused " << rate << " Hz " << kbps << " kbit/s";
    return mp3.value_or(std::vector<uint8_t>{});
}

// What the mpg123 command line prints for the file with these options: raw
// 16-bit samples.
std::vector<int16_t> CommandLineDecode(const std::vector<uint8_t>& mp3, const std::string& options) {
    char path[] = "/tmp/vn_opaline_testXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    const bool written = write(fd, mp3.data(), mp3.size()) == static_cast<ssize_t>(mp3.size());
    close(fd);
    std::vector<int16_t> pcm;
    // The overlay decodes with the SSE synthesis on x86-64; so does the reference.
    const std::string command = "mpg123 -q -s --cpu x86-64 " + options + " " + path;
    if (FILE* p = written ? popen(command.c_str(), "r") : nullptr) {
        int16_t block[4096];
        size_t got;
        while ((got = std::fread(block, 2, std::size(block), p)) > 0) pcm.insert(pcm.end(), block, block + got);
        EXPECT_EQ(pclose(p), 0) << command << " failed (package mpg123)";
    }
    unlink(path);
    return pcm;
}

// Where the command line's trimmed output starts inside ours: the offset
// (up to four frames in) at which the most of its first samples agree.
size_t TrimOffset(const std::vector<int16_t>& ours, const std::vector<int16_t>& trimmed, size_t channels) {
    size_t best = 0, bestAgree = 0;
    const size_t window = std::min<size_t>(4096, trimmed.size());
    for (size_t offset = 0; offset + trimmed.size() <= ours.size() && offset <= 4 * 1152 * channels;
         offset += channels) {
        size_t agree = 0;
        for (size_t i = 0; i < window; ++i) agree += ours[offset + i] == trimmed[i];
        if (agree > bestAgree) best = offset, bestAgree = agree;
    }
    return best;
}

class Opaline : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(overlay.Complete()) << VN_OPALINE << ": " << dlerror(); }
    Overlay overlay;
};

TEST_F(Opaline, ExportsExactlyItsFiveFunctions) {
    std::set<std::string> names;
    if (FILE* p = popen((std::string("nm -D --defined-only ") + VN_OPALINE).c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p) != nullptr) {
            char address[64], kind[8], name[256];
            if (std::sscanf(line, "%63s %7s %255s", address, kind, name) == 3) names.insert(name);
        }
        pclose(p);
    }
    EXPECT_EQ(names, (std::set<std::string>{"__mp3_create", "__mp3_decode", "__mp3_destroy", "__mp3_getdecver",
                                            "__mp3_predecode"}));
}

// Sample for sample what the command line decodes, at every MPEG version
// and both channel counts. Like the overlay, `--no-infoframe` decodes
// LAME's tag frame as the silent frame it is (the player would take a frame
// that decodes to nothing for the end of the data), so with `--no-gapless`
// the two outputs are the same from the first sample to the last. The
// command line's gapless output is ours with the ends trimmed; having
// dropped the tag frame, its filterbank runs one frame out of step, which
// may round a few samples one step the other way.
TEST_F(Opaline, DecodesWhatTheCommandLineDecodes) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
        int kbps;
    };
    const Case cases[] = {{44100, 2, 128}, {48000, 2, 320}, {32000, 1, 64}, {22050, 1, 32},
                          {24000, 2, 96},  {16000, 1, 24},  {11025, 2, 32}, {8000, 1, 8}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> mp3 = MakeMp3(c.rate, c.channels, c.kbps, 1.5);
        const std::vector<int16_t> ours = DecodeAll(overlay, mp3);
        const std::vector<int16_t> whole = CommandLineDecode(mp3, "--no-gapless --no-infoframe");
        ASSERT_EQ(ours.size(), whole.size()) << c.rate;
        size_t differ = 0;
        for (size_t i = 0; i < whole.size(); ++i) differ += ours[i] != whole[i];
        EXPECT_EQ(differ, 0u) << c.rate << " Hz, " << c.channels << " channels";

        const std::vector<int16_t> trimmed = CommandLineDecode(mp3, "");
        ASSERT_FALSE(trimmed.empty());
        ASSERT_LE(trimmed.size(), ours.size()) << c.rate;  // equal where no tag frame fits
        const size_t offset = TrimOffset(ours, trimmed, c.channels);
        size_t trimmedDiffer = 0, farOff = 0;
        for (size_t i = 0; i < trimmed.size(); ++i) {
            trimmedDiffer += ours[offset + i] != trimmed[i];
            farOff += std::abs(ours[offset + i] - trimmed[i]) > 1;
        }
        EXPECT_EQ(farOff, 0u) << c.rate << " Hz, " << c.channels << " channels";
        EXPECT_LT(trimmedDiffer * 1000, trimmed.size()) << c.rate << " Hz, " << c.channels << " channels";
        std::printf(
            "%5u Hz %u ch %3d kbit/s: %zu samples, %zu differ; gapless: %zu samples from %zu, %zu differ by 1\n",
            c.rate, c.channels, c.kbps, whole.size(), differ, trimmed.size(), offset, trimmedDiffer);
    }
}

TEST_F(Opaline, TheRecordHoldsTheFieldsAtTheirOffsets) {
    const std::vector<uint8_t> mp3 = MakeMp3(22050, 1, 32, 0.5);
    void* s = overlay.create(mp3.data());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Channels(s), 1);
    EXPECT_EQ(Rate(s), 22050u);
    EXPECT_EQ(Bitrate(s), 32u);
    size_t position = 0, frames = 0;
    while (mp3.size() - position >= 4 && overlay.predecode(s, &mp3[position]) == 0) {
        const uint32_t length = FrameLength(s);
        EXPECT_TRUE(length == 104 || length == 105) << position;  // 72 × 32000 ÷ 22050, padded or not
        position += length;
        ++frames;
    }
    EXPECT_EQ(position, mp3.size());
    EXPECT_GT(frames, 10u);
    overlay.destroy(s);
}

TEST_F(Opaline, ManyDecodersAtOnceKeepApart) {
    const std::vector<uint8_t> music = MakeMp3(44100, 2, 128, 1.0);
    const std::vector<uint8_t> voice = MakeMp3(22050, 1, 32, 1.0);
    const std::vector<int16_t> soloMusic = DecodeAll(overlay, music);
    const std::vector<int16_t> soloVoice = DecodeAll(overlay, voice);
    Walker a(overlay, music), b(overlay, voice), c(overlay, music);
    std::vector<int16_t> pa, pb, pc;
    for (bool more = true; more;) {
        more = false;
        more |= a.Next(pa);
        more |= b.Next(pb);
        more |= c.Next(pc);
    }
    EXPECT_EQ(pa, soloMusic);
    EXPECT_EQ(pb, soloVoice);
    EXPECT_EQ(pc, soloMusic);
}

TEST_F(Opaline, RefusesBadHeadersAndRecoversAfterADamagedFrame) {
    const std::vector<uint8_t> mp3 = MakeMp3(44100, 2, 128, 0.5);
    const uint8_t garbage[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(overlay.create(garbage), nullptr);
    void* s = overlay.create(mp3.data());
    ASSERT_NE(s, nullptr);
    EXPECT_NE(overlay.predecode(s, garbage), 0);
    // A header of another rate: the player fixed its format at the start.
    const std::vector<uint8_t> other = MakeMp3(22050, 2, 64, 0.2);
    EXPECT_NE(overlay.predecode(s, other.data()), 0);

    int16_t pcm[kPcmRoom / 2];
    ASSERT_EQ(overlay.predecode(s, mp3.data()), 0);
    const uint32_t first = FrameLength(s);
    EXPECT_EQ(overlay.decode(s, pcm, mp3.data(), first), 1152);
    // The second frame cut short decodes to nothing, and its bytes do not
    // spill into the third.
    ASSERT_EQ(overlay.predecode(s, &mp3[first]), 0);
    const uint32_t second = FrameLength(s);
    EXPECT_EQ(overlay.decode(s, pcm, &mp3[first], second / 2), 0);
    ASSERT_EQ(overlay.predecode(s, &mp3[first + second]), 0);
    EXPECT_EQ(overlay.decode(s, pcm, &mp3[first + second], FrameLength(s)), 1152);
    EXPECT_EQ(overlay.decode(s, pcm, mp3.data(), 0), 0);
    overlay.destroy(s);
    overlay.destroy(nullptr);
}

}  // namespace
}  // namespace vn
