// SoundMixer over the stand-in decoder, on a device the test steps buffer
// by buffer, and on the headless device writing a WAVE file pinned by its
// hash.
#include "engine/sound/SoundMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/headless/HeadlessWaveOut.h"
#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "engine/sound/FakeMp3_test.h"
#include "formats/mlz/MlzWriter.h"

namespace vn {
namespace {

using namespace test;

class SoundMixerTest : public ::testing::Test, public MixerRig {
protected:
    // Stores the data under "se\\" plus the name in the in-memory files, where the folder Start
    // passes below finds it; adding the same name again replaces its bytes, which the case loop in
    // the levels test relies on.
    void Add(const std::string& name, const Bytes& data) { files.memory.Bytes("se\\" + name) = data; }
    // Starts through the folder overload with no fade-in, at once and with the whole file in
    // memory; loop defaults to true, so a short sound keeps filling every buffer it is mixed into.
    int Start(int slot, const std::string& name, int volume, bool loop = true) {
        return mixer.Start(slot, name, "se\\", volume, 0, loop, true, true);
    }
    // The tests read this array as listing only occupied slots, each with its name, channel,
    // state, volume, fade, loop and positionMs.
    nlohmann::json Channels() { return mixer.Dump()["channels"]; }
};

TEST_F(SoundMixerTest, LevelsAreAppliedAndTheSumSaturates) {
    struct Case {
        int16_t a;
        int volumeA;
        int16_t b;
        int volumeB;  // -1: no second channel
        int16_t expected;
    };
    // Worked levels: 10000 at 20 gives 10000 × 20 / 100 = 2000; -10001 at 50 gives -5000.5, kept
    // as -5000; 30000 + 30000 = 60000 clamps to 32767, -60000 clamps to -32768, and 20000 - 5000 =
    // 15000 stays in range.
    const Case cases[] = {
        {10000, 100, 0, -1, 10000},      {10000, 50 * 40 / 100, 0, -1, 2000},  // master 50 × music 40 = 20
        {-10001, 50, 0, -1, -5000},                                            // truncated toward zero
        {30000, 100, 30000, 100, 32767}, {-30000, 100, -30000, 100, -32768},  {20000, 100, -5000, 100, 15000},
    };
    // Every case reuses slots 5 and 6 and the same two names, so StopAll at its end must empty
    // both before the next case; b.mp3 is rewritten even when no second channel is started.
    for (const Case& c : cases) {
        Add("a.mp3", Sound({c.a}));
        Add("b.mp3", Sound({c.b}));
        ASSERT_EQ(Start(5, "a.mp3", c.volumeA), 1);
        if (c.volumeB >= 0) {
            ASSERT_EQ(Start(6, "b.mp3", c.volumeB), 1);
        }
        // Checking the first and the last sample shows the level holds across the whole buffer,
        // not only where the mix begins.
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
    // 101 is out of range and ignored, so the channel keeps 30 and mixes 1000 × 30 / 100 = 300.
    mixer.SetVolume(2, 101);
    EXPECT_EQ(Cycle()[0], 300);
    EXPECT_EQ(Channels()[0]["volume"], 30);
}

TEST_F(SoundMixerTest, FadeOutReachesSilenceAndFreesTheChannel) {
    Add("a.mp3", Sound({10000}));
    ASSERT_EQ(Start(0, "a.mp3", 100), 1);
    mixer.FadeOut(0, 1000);
    int16_t last = 10000;
    // 139 is one buffer in milliseconds: 12288 bytes at 88200 bytes a second (22050 stereo 16-bit
    // frames) is 139.3 ms. Each level checked here is strictly falling but still above zero,
    // before the fade's 1000 ms end.
    while (now + 139 < 1000) {
        const int16_t level = Cycle()[0];
        EXPECT_LT(level, last);
        EXPECT_GT(level, 0);
        last = level;
        EXPECT_EQ(Channels()[0]["fade"], "out");
    }
    EXPECT_EQ(Cycle()[0], 0);  // the completion past 1,000 ms
    // A channel faded to silence is removed from its slot, unlike one that plays to its end and
    // stays idle.
    EXPECT_TRUE(Channels().empty());
    EXPECT_EQ(mixer.IsPlaying(0), 0);
}

TEST_F(SoundMixerTest, StartOnABusySlotReplacesItsChannel) {
    Add("a.mp3", Sound({1000}));
    Add("b.mp3", Sound({2000}));
    ASSERT_EQ(Start(7, "a.mp3", 100), 1);
    EXPECT_EQ(Cycle()[0], 1000);
    // The second Start on slot 7 leaves one channel there: b.mp3 alone is heard and listed.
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
        // One buffer is 12288 bytes, 3072 frames, so without looping the rest of the first buffer
        // is silence and its last sample is 0; with looping the sound repeats and the buffer ends
        // at 500.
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
        // Stop frees even an idle, finished channel's slot, so the dump lists none.
        mixer.Stop(2);
        EXPECT_TRUE(Channels().empty());
    }
}

// The position counts from when the channel's first buffer is heard: after
// the two buffers queued before it.
TEST_F(SoundMixerTest, PositionCountsFromTheFirstBufferHeard) {
    Add("a.mp3", Sound({1}));
    ASSERT_EQ(Start(2, "a.mp3", 100), 1);
    EXPECT_EQ(mixer.PositionMs(2), 0);
    // Open queued two buffers of silence first, so this channel's first mix is not heard until the
    // third completion, and the position stays 0 through it.
    Cycle();  // the first mix, queued behind two buffers
    Cycle();
    Cycle();
    EXPECT_EQ(mixer.PositionMs(2), 0);
    Cycle();
    Cycle();
    // After the fifth completion two of the channel's buffers have been heard: 2 × 12288 bytes at
    // 88200 bytes a second is 278 ms with integer division.
    EXPECT_EQ(mixer.PositionMs(2), 2 * 12288 * 1000 / 88200);
    EXPECT_EQ(Channels()[0]["positionMs"], 2 * 12288 * 1000 / 88200);
}

TEST_F(SoundMixerTest, StartFailuresLeaveTheSlotEmpty) {
    Add("a.mp3", Sound({1}));
    EXPECT_EQ(Start(3, "missing.mp3", 100), 0);
    // 64 characters are one more than kMaxName allows; slots 64 and -1 fall outside 0 to 63.
    EXPECT_EQ(Start(3, std::string(64, 'x'), 100), 0);
    EXPECT_EQ(Start(64, "a.mp3", 100), 0);
    EXPECT_EQ(Start(-1, "a.mp3", 100), 0);
    EXPECT_TRUE(Channels().empty());
    // An empty slot reports its position as -1.
    EXPECT_EQ(mixer.PositionMs(3), -1);
}

// A voice archive's entry is read whole into memory and played from there;
// an entry or archive that cannot be read leaves the slot empty.
TEST_F(SoundMixerTest, AVoicePlaysFromItsArchiveEntry) {
    MlzWriter writer(files);
    ASSERT_TRUE(writer.Create("data\\voice.mlz", 2));
    ASSERT_TRUE(writer.AddEntry(0, "0101.mp3", Sound({1234}), 1));
    ASSERT_TRUE(writer.AddEntry(1, "0102.mp3", Sound({-777, -777}, 1), 1));
    ASSERT_TRUE(writer.Finish());
    MlzArchive voices(files);
    // wholeFileInMemory is false here, yet an archive entry is still read into memory, as the
    // Start declaration describes for .mlz sources.
    ASSERT_EQ(mixer.Start(2, "0102.mp3", "data\\voice.mlz", &voices, 100, 0, false, true, false), 1);
    const std::vector<int16_t> out = Cycle();
    EXPECT_EQ(out[0], -777);
    EXPECT_EQ(out[1], -777);
    EXPECT_EQ(out[2 * 2 * kSamples], 0);  // two frames, then the end
    EXPECT_EQ(Channels()[0]["name"], "0102.mp3");
    const struct {
        const char* name;
        const char* source;
        MlzArchive* archive;
    } failures[] = {
        {"0103.mp3", "data\\voice.mlz", &voices},
        {"0101.mp3", "data\\other.mlz", &voices},
        {"0101.mp3", "data\\voice.mlz", nullptr},
    };
    // The three failures are an entry absent from the archive, an archive file that does not exist
    // and a null archive; each must leave slot 3 empty.
    for (const auto& f : failures) {
        EXPECT_EQ(mixer.Start(3, f.name, f.source, f.archive, 100, 0, false, true, false), 0) << f.name << f.source;
    }
    // Only slot 2's channel remains after the failed starts.
    ASSERT_EQ(Channels().size(), 1u);
    ASSERT_EQ(mixer.Start(3, "0101.mp3", "data\\voice.mlz", &voices, 50, 0, false, true, false), 1);
    // Slot 2's two-frame sound does not loop and ended in the earlier buffer, so only slot 3 is
    // heard: 1234 × 50 / 100 = 617.
    EXPECT_EQ(Cycle()[0], 617);
}

// A device whose completions come on its own thread, as SDL's do: it plays
// each queued buffer as soon as it is written.
class ThreadDevice : public WaveOut {
public:
    // The thread starts at once and waits for Write to queue buffers, so the mixer's first queued
    // silence is already played on this thread.
    bool Open(uint32_t, Completion done, void* user) override {
        done_ = done, user_ = user;
        thread_ = std::thread([this] { Play(); });
        return true;
    }
    // Only the size and index are queued; the sample data is never read.
    bool Write(const uint8_t*, uint32_t bytes, uint32_t buffer) override {
        {
            std::lock_guard guard(lock_);
            queue_.push_back({bytes, buffer});
        }
        wake_.notify_one();
        return true;
    }
    uint64_t PositionBytes() const override { return position_; }
    void SetVolume(uint32_t) override {}
    void Close() override {
        {
            std::lock_guard guard(lock_);
            closing_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    std::atomic<uint32_t> completions{0};

private:
    struct Pending {
        uint32_t bytes;
        uint32_t buffer;
    };
    void Play() {
        std::unique_lock guard(lock_);
        for (;;) {
            wake_.wait(guard, [this] { return closing_ || !queue_.empty(); });
            // closing_ is checked before the queue, so buffers still pending at Close are dropped,
            // not completed.
            if (closing_) return;
            const Pending p = queue_.front();
            queue_.pop_front();
            // The lock is released before calling done_, because the completion queues the buffer
            // again through Write, which takes lock_.
            guard.unlock();
            position_ += p.bytes;
            done_(user_, p.buffer);
            ++completions;
            // The short pause spaces completions so the game thread's calls interleave with mixing
            // rather than racing one long burst.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            guard.lock();
        }
    }
    Completion done_ = nullptr;
    void* user_ = nullptr;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool closing_ = false;
    std::deque<Pending> queue_;
    std::atomic<uint64_t> position_{0};
};

// The game thread starts, levels, fades, asks about and stops channels
// while the device's thread mixes them; every request takes effect and the
// mixer ends with no channel. (Run under TSan by ./dev test --tsan.)
TEST(SoundMixerThreadTest, TheDeviceThreadMixesWhileTheGameThreadChangesChannels) {
    Mp3Decoder decoder;
    decoder.Bind(kFake);
    MemoryPlatformFiles files;
    files.memory.Bytes("se\\a.mp3") = Sound({1000, 2000, 3000});
    files.memory.Bytes("se\\b.mp3") = Sound({-500}, 1);
    const auto start = std::chrono::steady_clock::now();
    SoundMixer mixer(decoder, files,
                     {[start] {
                          return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           std::chrono::steady_clock::now() - start)
                                                           .count());
                      },
                      [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }});
    ThreadDevice device;
    mixer.Open(&device);
    for (int round = 0; round < 60; ++round) {
        // Rounds rotate over slots 4 to 7, alternate the two files, use volumes 50 to 99 and
        // fade-ins of 0, 20 or 40 ms, and loop except every fifth round.
        const int slot = 4 + round % 4;
        ASSERT_EQ(mixer.Start(slot, round % 2 ? "a.mp3" : "b.mp3", "se\\", 50 + round % 50, round % 3 * 20,
                              round % 5 != 0, true, true),
                  1);
        // Only a looping start is checked; the one-sample b.mp3 without looping may already have
        // ended.
        if (round % 5 != 0) EXPECT_EQ(mixer.IsPlaying(slot), 1) << round;  // looping
        mixer.SetVolume(slot, 10 + round);
        (void)mixer.PositionMs(slot);
        (void)mixer.Dump();
        if (round % 7 == 0) mixer.FadeOut(slot, 30);
        if (round % 3 == 0) {
            mixer.Stop(slot);
            // Stop must take effect by the time it returns, even with the device thread mixing
            // meanwhile.
            EXPECT_EQ(mixer.IsPlaying(slot), 0) << round;
        }
    }
    mixer.StopAll();
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(mixer.IsPlaying(slot), 0) << slot;
    EXPECT_TRUE(mixer.Dump()["channels"].empty());
    mixer.Close();
    // At least one completion shows the device thread really drove the mixer.
    EXPECT_GT(device.completions.load(), 0u);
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
        // Only the channel count and the source rate vary between cases.
        const PcmFormat format{1, c.channels, c.sourceRate, 0, 4, 16, 0};
        // Two spare samples let an extra frame written past the expected output show in the
        // returned count.
        std::vector<int16_t> out(c.expected.size() + 2, 0);
        // previous starts at zero, so the first doubled frame is half the first source frame: 4
        // and 6 give 2 and 3.
        std::array<int16_t, 2> previous{};
        const uint32_t frames =
            ConvertPcm(ChooseConversion(c.deviceRate, format), c.in.data(), static_cast<uint32_t>(c.in.size() * 2),
                       out.data(), static_cast<uint32_t>(out.size() / 2), previous);
        out.resize(frames * 2);
        EXPECT_EQ(out, c.expected) << c.deviceRate << " " << c.sourceRate << " " << c.channels;
    }
}

// The 64-bit FNV-1a hash of the captured bytes, with its standard offset basis and prime.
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
    // sleep moves the virtual clock forward and plays the device up to it, so a wait in the mixer
    // advances the capture too.
    SoundMixer mixer(decoder, files, {[&] { return now; }, [&](uint32_t ms) { device.AdvanceTo(now += ms); }});
    mixer.Open(&device);
    // The loop plays at 60 with a 300 ms fade-in.
    mixer.Start(0, "loop.mp3", "se\\", 60, 300, true, true, true);
    for (now = 16; now <= 2000; now += 16) {
        device.AdvanceTo(now);
        // 496 is the 16 ms step nearest 500 ms, 31 × 16.
        if (now == 496) {
            EXPECT_EQ(mixer.Start(5, "one.mp3", "se\\", 100, 0, false, true, false), 1);
        }
    }
    // Closing comes before reading, so the device has written all it will into the file.
    mixer.Close();
    std::ifstream in(wav, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HeadlessWaveOutTest, RecordsTheMixSampleExactAndTheSameEveryRun) {
    // The process id keeps concurrent runs from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("vn_mixer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = CaptureRun(dir / "a.wav");
    const std::string b = CaptureRun(dir / "b.wav");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(a, b);
    // Every full buffer due by 2,000 ms: 44,100 frames, 14 buffers of 3,072.
    ASSERT_EQ(a.size(), 44u + 14u * 3072u * 4u);
    uint32_t dataBytes = 0;
    // Offset 40 holds the data chunk's size in the 44-byte WAVE header.
    std::memcpy(&dataBytes, a.data() + 40, 4);
    EXPECT_EQ(dataBytes, a.size() - 44);
    // The faded-in loop and the one-shot on top of it, saturating.
    std::vector<int16_t> samples((a.size() - 44) / 2);
    std::memcpy(samples.data(), a.data() + 44, samples.size() * 2);
    // 18000 is 30000 at 60 after the fade-in; 32767 needs the one-shot's 20000 on top of the loop,
    // saturating.
    EXPECT_NE(std::find(samples.begin(), samples.end(), int16_t{18000}), samples.end());
    EXPECT_NE(std::find(samples.begin(), samples.end(), int16_t{32767}), samples.end());
    // The pinned file holds the expected hash as 16 hex digits, compared to this run's hash
    // formatted the same way below.
    std::ifstream pinned(VN_MIXER_PIN);
    std::string expected;
    pinned >> expected;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(a)));
    EXPECT_EQ(hex, expected) << "pinned in " << VN_MIXER_PIN;
}

}  // namespace
}  // namespace vn
