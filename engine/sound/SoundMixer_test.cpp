// SoundMixer over a stand-in decoder whose frames carry the sample value
// they decode to, on a device the test steps buffer by buffer, and on the
// headless device writing a WAVE file pinned by its hash.
#include "engine/sound/SoundMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/headless/HeadlessWaveOut.h"
#include "engine/platform/interface/MemoryPlatformFiles.h"

namespace vn {
namespace {

// The stand-in's frames: FF, channels, length (16 bits), the sample value
// (16 bits), a rate code (0: 22,050 Hz, 1: 44,100 Hz), padding. Each
// decodes to kSamples sample frames of that value on every channel.
constexpr int kSamples = 100;
constexpr uint16_t kFrameLength = 8;

struct FakeState {
    uint8_t bytes[72] = {};
};

template <typename T>
void Put(FakeState* s, size_t offset, T value) {
    std::memcpy(s->bytes + offset, &value, sizeof value);
}

uint32_t FakeVersion() { return 1; }
Mp3DecoderState* FakeCreate(const uint8_t* h) {
    if (h[0] != 0xFF) return nullptr;
    auto* s = new FakeState;
    Put<uint16_t>(s, 12, h[1]);
    Put<uint32_t>(s, 60, 32);
    Put<uint32_t>(s, 64, h[6] == 1 ? 44100 : 22050);
    return reinterpret_cast<Mp3DecoderState*>(s);
}
void FakeDestroy(Mp3DecoderState* d) { delete reinterpret_cast<FakeState*>(d); }
int FakePredecode(Mp3DecoderState* d, const uint8_t* h) {
    if (h[0] != 0xFF) return 1;
    Put<uint32_t>(reinterpret_cast<FakeState*>(d), 48, h[2] | h[3] << 8);
    return 0;
}
int FakeDecode(Mp3DecoderState*, int16_t* pcm, const uint8_t* frame, uint32_t length) {
    if (length < 6) return 0;
    int16_t value;
    std::memcpy(&value, frame + 4, 2);
    for (int i = 0; i < kSamples * frame[1]; ++i) pcm[i] = value;
    return kSamples;
}
constexpr Mp3Exports kFake{FakeVersion, FakeCreate, FakeDestroy, FakePredecode, FakeDecode};

using Bytes = std::vector<uint8_t>;

// frames frames of stereo 22,050 Hz PCM, each sample value.
Bytes Sound(std::initializer_list<int16_t> values, uint8_t channels = 2) {
    Bytes out;
    for (int16_t v : values) {
        Bytes f(kFrameLength, 0);
        f[0] = 0xFF, f[1] = channels, f[2] = kFrameLength;
        std::memcpy(&f[4], &v, 2);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

// A device the test plays buffer by buffer.
class StepDevice : public WaveOut {
public:
    bool Open(uint32_t, Completion done, void* user) override {
        done_ = done, user_ = user;
        return true;
    }
    bool Write(const uint8_t* data, uint32_t bytes, uint32_t buffer) override {
        queue_.push_back({data, bytes, buffer});
        return true;
    }
    uint64_t PositionBytes() const override { return position_; }
    void SetVolume(uint32_t level) override { level_ = level; }
    void Close() override { queue_.clear(); }

    // Plays the oldest buffer; its completion mixes it anew: the samples
    // the mixer just put in.
    std::vector<int16_t> Cycle() {
        const Pending p = queue_.front();
        queue_.pop_front();
        position_ += p.bytes;
        done_(user_, p.buffer);
        const auto* s = reinterpret_cast<const int16_t*>(p.data);
        return {s, s + p.bytes / 2};
    }
    uint32_t level_ = 0xFFFF;

private:
    struct Pending {
        const uint8_t* data;
        uint32_t bytes;
        uint32_t buffer;
    };
    Completion done_ = nullptr;
    void* user_ = nullptr;
    std::deque<Pending> queue_;
    uint64_t position_ = 0;
};

class SoundMixerTest : public ::testing::Test {
protected:
    SoundMixerTest() {
        decoder.Bind(kFake);
        mixer.Open(&device);
    }
    void Add(const std::string& name, const Bytes& data) { files.memory.Bytes("se\\" + name) = data; }
    int Start(int slot, const std::string& name, int volume, bool loop = true) {
        return mixer.Start(slot, name, "se\\", volume, 0, loop, true, true);
    }
    // Each completion stands for one buffer period of the clock.
    std::vector<int16_t> Cycle() {
        now += 139;
        return device.Cycle();
    }
    nlohmann::json Channels() { return mixer.Dump()["channels"]; }

    uint32_t now = 0;
    Mp3Decoder decoder;
    MemoryPlatformFiles files;
    StepDevice device;
    SoundMixer mixer{decoder,
                     files,
                     {[this] { return now; },
                      [this](uint32_t ms) {
                          now += ms;
                          device.Cycle();
                      }}};
};

TEST_F(SoundMixerTest, LevelsAreAppliedAndTheSumSaturates) {
    struct Case {
        int16_t a;
        int volumeA;
        int16_t b;
        int volumeB;  // -1: no second channel
        int16_t expected;
    };
    const Case cases[] = {
        {10000, 100, 0, -1, 10000},      {10000, 50 * 40 / 100, 0, -1, 2000},  // master 50 × music 40 = 20
        {-10001, 50, 0, -1, -5000},                                            // truncated toward zero
        {30000, 100, 30000, 100, 32767}, {-30000, 100, -30000, 100, -32768},  {20000, 100, -5000, 100, 15000},
    };
    for (const Case& c : cases) {
        Add("a.mp3", Sound({c.a}));
        Add("b.mp3", Sound({c.b}));
        ASSERT_EQ(Start(5, "a.mp3", c.volumeA), 1);
        if (c.volumeB >= 0) {
            ASSERT_EQ(Start(6, "b.mp3", c.volumeB), 1);
        }
        const std::vector<int16_t> out = Cycle();
        EXPECT_EQ(out.front(), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(out.back(), c.expected) << c.a << " " << c.b;
        mixer.StopAll();
    }
}

TEST_F(SoundMixerTest, SetVolumeRelevelsAndIgnoresValuesOutOfRange) {
    Add("a.mp3", Sound({1000}));
    ASSERT_EQ(Start(2, "a.mp3", 80), 1);
    mixer.SetVolume(2, 30);
    mixer.SetVolume(2, 101);
    EXPECT_EQ(Cycle()[0], 300);
    EXPECT_EQ(Channels()[0]["volume"], 30);
}

TEST_F(SoundMixerTest, FadeOutReachesSilenceAndFreesTheChannel) {
    Add("a.mp3", Sound({10000}));
    ASSERT_EQ(Start(0, "a.mp3", 100), 1);
    mixer.FadeOut(0, 1000);
    int16_t last = 10000;
    while (now + 139 < 1000) {
        const int16_t level = Cycle()[0];
        EXPECT_LT(level, last);
        EXPECT_GT(level, 0);
        last = level;
        EXPECT_EQ(Channels()[0]["fade"], "out");
    }
    EXPECT_EQ(Cycle()[0], 0);  // the completion past 1,000 ms
    EXPECT_TRUE(Channels().empty());
    EXPECT_EQ(mixer.IsPlaying(0), 0);
}

TEST_F(SoundMixerTest, StartOnABusySlotReplacesItsChannel) {
    Add("a.mp3", Sound({1000}));
    Add("b.mp3", Sound({2000}));
    ASSERT_EQ(Start(7, "a.mp3", 100), 1);
    EXPECT_EQ(Cycle()[0], 1000);
    ASSERT_EQ(Start(7, "b.mp3", 100), 1);
    EXPECT_EQ(Cycle()[0], 2000);
    const nlohmann::json channels = Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0]["name"], "b.mp3");
    EXPECT_EQ(channels[0]["channel"], 7);
}

TEST_F(SoundMixerTest, LoopingPlaysOnAndTheEndLeavesAnIdleChannel) {
    struct Case {
        bool loop;
        int16_t lastSampleFirstBuffer;
        int playingAfter;
        const char* stateAfter;
    };
    for (const Case& c : {Case{true, 500, 1, "playing"}, Case{false, 0, 0, "idle"}}) {
        Add("a.mp3", Sound({500, 500, 500}));  // 300 sample frames, under one buffer
        ASSERT_EQ(Start(2, "a.mp3", 100, c.loop), 1);
        const std::vector<int16_t> first = Cycle();
        EXPECT_EQ(first[0], 500);
        EXPECT_EQ(first.back(), c.lastSampleFirstBuffer);
        Cycle();
        EXPECT_EQ(mixer.IsPlaying(2), c.playingAfter);
        const nlohmann::json channels = Channels();
        ASSERT_EQ(channels.size(), 1u) << "a finished sound keeps its slot";
        EXPECT_EQ(channels[0]["state"], c.stateAfter);
        EXPECT_EQ(channels[0]["loop"], c.loop);
        mixer.Stop(2);
        EXPECT_TRUE(Channels().empty());
    }
}

TEST_F(SoundMixerTest, PositionCountsTheDeviceBytesSinceTheFirstMix) {
    Add("a.mp3", Sound({1}));
    ASSERT_EQ(Start(2, "a.mp3", 100), 1);
    EXPECT_EQ(mixer.PositionMs(2), 0);
    Cycle();
    EXPECT_EQ(mixer.PositionMs(2), 0);
    Cycle();
    Cycle();
    EXPECT_EQ(mixer.PositionMs(2), 2 * 12288 * 1000 / 88200);
    EXPECT_EQ(Channels()[0]["positionMs"], 2 * 12288 * 1000 / 88200);
}

TEST_F(SoundMixerTest, StartFailuresLeaveTheSlotEmpty) {
    Add("a.mp3", Sound({1}));
    EXPECT_EQ(Start(3, "missing.mp3", 100), 0);
    EXPECT_EQ(Start(3, std::string(64, 'x'), 100), 0);
    EXPECT_EQ(Start(64, "a.mp3", 100), 0);
    EXPECT_EQ(Start(-1, "a.mp3", 100), 0);
    EXPECT_TRUE(Channels().empty());
    EXPECT_EQ(mixer.PositionMs(3), -1);
}

TEST(PcmConversionTest, TurnsEverySourceIntoStereoAtTheDeviceRate) {
    struct Case {
        uint32_t deviceRate, sourceRate;
        uint16_t channels;
        std::vector<int16_t> in, expected;
    };
    const Case cases[] = {
        {22050, 22050, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {22050, 22050, 1, {5, -6}, {5, 5, -6, -6}},
        {22050, 11025, 2, {1, 2}, {1, 2}},
        {22050, 44100, 1, {3, 5, -3, -5}, {1 + 2, 1 + 2, -1 - 2, -1 - 2}},
        {22050, 44100, 2, {3, 4, 5, 6}, {1 + 2, 2 + 3}},
        {44100, 44100, 2, {7, 8}, {7, 8}},
        {44100, 22050, 2, {4, 6, 8, 10}, {2, 3, 4, 6, 2 + 4, 3 + 5, 8, 10}},
        {44100, 22050, 1, {4, 8}, {2, 2, 4, 4, 2 + 4, 2 + 4, 8, 8}},
        {44100, 11025, 1, {9}, {9, 9}},
    };
    for (const Case& c : cases) {
        const PcmFormat format{1, c.channels, c.sourceRate, 0, 4, 16, 0};
        std::vector<int16_t> out(c.expected.size() + 2, 0);
        std::array<int16_t, 2> previous{};
        const uint32_t frames =
            ConvertPcm(ChooseConversion(c.deviceRate, format), c.in.data(), static_cast<uint32_t>(c.in.size() * 2),
                       out.data(), static_cast<uint32_t>(out.size() / 2), previous);
        out.resize(frames * 2);
        EXPECT_EQ(out, c.expected) << c.deviceRate << " " << c.sourceRate << " " << c.channels;
    }
}

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// Two seconds of the virtual clock in 16 ms steps, a looping sound and a
// short one started at 500 ms, as a WAVE file.
std::string CaptureRun(const std::filesystem::path& wav) {
    Mp3Decoder decoder;
    decoder.Bind(kFake);
    MemoryPlatformFiles files;
    files.memory.Bytes("se\\loop.mp3") = Sound({1000, -2000, 3000, 30000});
    files.memory.Bytes("se\\one.mp3") = Sound({20000, 20000, 20000, 20000, 20000}, 1);
    HeadlessWaveOut device(wav.string());
    uint32_t now = 0;
    SoundMixer mixer(decoder, files, {[&] { return now; }, [&](uint32_t ms) { device.AdvanceTo(now += ms); }});
    mixer.Open(&device);
    mixer.Start(0, "loop.mp3", "se\\", 60, 300, true, true, true);
    for (now = 16; now <= 2000; now += 16) {
        device.AdvanceTo(now);
        if (now == 496) {
            EXPECT_EQ(mixer.Start(5, "one.mp3", "se\\", 100, 0, false, true, false), 1);
        }
    }
    mixer.Close();
    std::ifstream in(wav, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HeadlessWaveOutTest, RecordsTheMixSampleExactAndTheSameEveryRun) {
    const auto dir = std::filesystem::temp_directory_path() / ("vn_mixer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = CaptureRun(dir / "a.wav");
    const std::string b = CaptureRun(dir / "b.wav");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(a, b);
    // Every full buffer due by 2,000 ms: 44,100 frames, 14 buffers of 3,072.
    ASSERT_EQ(a.size(), 44u + 14u * 3072u * 4u);
    uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, a.data() + 40, 4);
    EXPECT_EQ(dataBytes, a.size() - 44);
    // The faded-in loop and the one-shot on top of it, saturating.
    std::vector<int16_t> samples((a.size() - 44) / 2);
    std::memcpy(samples.data(), a.data() + 44, samples.size() * 2);
    EXPECT_NE(std::find(samples.begin(), samples.end(), int16_t{18000}), samples.end());
    EXPECT_NE(std::find(samples.begin(), samples.end(), int16_t{32767}), samples.end());
    std::ifstream pinned(VN_MIXER_PIN);
    std::string expected;
    pinned >> expected;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(a)));
    EXPECT_EQ(hex, expected) << "pinned in " << VN_MIXER_PIN;
}

}  // namespace
}  // namespace vn
