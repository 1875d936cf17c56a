// The mixer's cost with all 64 channels playing MP3s through Opaline.ovl
// (decoding, conversion, levels and saturation included): CPU time of the
// completions per second of output at 22,050 Hz, as a share of one core.
// The channels are music (44.1 kHz stereo, 128 kbit/s), effects (22.05 kHz
// stereo, 64 kbit/s) and voices (22.05 kHz mono, 32 kbit/s), looping, at
// levels below full so that the scaling runs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "converter/audio/AudioTestSupport.h"
#include "converter/audio/Mp3Encoder.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "engine/sound/SoundMixer.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Takes the buffers and completes nothing by itself: the bench calls the
// mixer's completion, as the device's thread would.
class NullDevice : public vn::WaveOut {
public:
    bool Open(uint32_t, Completion, void*) override { return true; }
    bool Write(const uint8_t*, uint32_t, uint32_t) override { return true; }
    uint64_t PositionBytes() const override { return 0; }
    void SetVolume(uint32_t) override {}
    void Close() override {}
};

struct Overlay {
    Overlay() {
        std::string error;
        const auto folder =
            vn::EmulatedPlatform::FindProgramFolder(std::filesystem::path(VN_OPALINE).parent_path().string(), error);
        platform = std::make_unique<vn::HeadlessPlatform>(vn::Sigmarion3Profile(), folder.value_or(""),
                                                          std::vector<vn::ScriptedEvent>{});
        decoder.LoadDecoder(*platform);
    }
    std::unique_ptr<vn::HeadlessPlatform> platform;
    vn::Mp3Decoder decoder;
};

void BM_Mixer64Channels(benchmark::State& state) {
    static Overlay overlay;
    vn::Mp3Encoder encoder;
    vn::MemoryPlatformFiles files;
    struct Kind {
        const char* name;
        uint32_t rate;
        uint16_t channels;
        int kbps;
    };
    const Kind kinds[] = {{"music.mp3", 44100, 2, 128}, {"se.mp3", 22050, 2, 64}, {"voice.mp3", 22050, 1, 32}};
    for (const Kind& k : kinds) {
        const auto pcm = vn::audiotest::Music(k.rate, k.channels, 20.0);
        files.memory.Bytes(std::string("snd\\") + k.name) =
            encoder.Encode(pcm.samples, {k.kbps, static_cast<int>(k.rate), k.channels})
                .value_or(std::vector<uint8_t>{});
    }
    uint32_t now = 0;
    vn::SoundMixer mixer(overlay.decoder, files, {[&] { return now; }, [&](uint32_t ms) { now += ms; }});
    NullDevice device;
    mixer.Open(&device);
    int started = 0;
    for (int i = 0; i < vn::SoundMixer::kSlots; ++i) {
        started += mixer.Start(i, kinds[i % 3].name, "snd\\", 60 + i % 40, 0, true, true, true);
    }
    if (!overlay.decoder.Bound() || started != vn::SoundMixer::kSlots) {
        state.SkipWithError("no overlay, or a channel did not start");
        return;
    }
    const uint32_t frames = mixer.BufferBytes() / 4;
    double cpu = 0, output = 0;
    uint32_t buffer = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        mixer.Complete(buffer);
        cpu += ThreadCpuSeconds() - start;
        output += static_cast<double>(frames) / vn::SoundMixer::kDeviceRate;
        buffer = (buffer + 1) % vn::SoundMixer::kBuffers;
        now += 139;
    }
    state.counters["playing"] = started;
    state.counters["core_share_pct"] = 100.0 * cpu / output;  // goal: at most 10
}

// 72 buffers: ten seconds of output.
BENCHMARK(BM_Mixer64Channels)->Iterations(72)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
