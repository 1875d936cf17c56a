// How late a sound starts on the SDL device: from the game thread's Start
// (the play command) to the moment its first non-zero sample is due at the
// output, as SDL's audio callback hands it on, for the default buffers and
// smaller ones (--audio-buffer). SDL_AUDIODRIVER picks the device; unset,
// the dummy driver, which pulls in real time like hardware would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "engine/platform/sdl/SdlWaveOut.h"
#include "engine/sound/SoundMixer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A stand-in decoder whose frames decode to 1,152 stereo samples of 8,000
// at 22,050 Hz: no encoder delay, so the first sample is the sound's start.
struct State {
    uint8_t bytes[72] = {};
};
uint32_t Version() { return 1; }
vn::Mp3DecoderState* Create(const uint8_t*) {
    auto* s = new State;
    const uint16_t channels = 2;
    const uint32_t kbps = 128, rate = 22050;
    std::memcpy(s->bytes + 12, &channels, 2);
    std::memcpy(s->bytes + 60, &kbps, 4);
    std::memcpy(s->bytes + 64, &rate, 4);
    return reinterpret_cast<vn::Mp3DecoderState*>(s);
}
void Destroy(vn::Mp3DecoderState* d) { delete reinterpret_cast<State*>(d); }
int Predecode(vn::Mp3DecoderState* d, const uint8_t* h) {
    const uint32_t length = 400;
    std::memcpy(reinterpret_cast<State*>(d)->bytes + 48, &length, 4);
    return h[0] == 0xFF ? 0 : 1;
}
int Decode(vn::Mp3DecoderState*, int16_t* pcm, const uint8_t*, uint32_t) {
    std::fill_n(pcm, 2304, int16_t{8000});
    return 1152;
}
constexpr vn::Mp3Exports kExports{Version, Create, Destroy, Predecode, Decode};

void BM_StartLatency(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto frames = static_cast<uint32_t>(state.range(0));
    vn::Mp3Decoder decoder;
    decoder.Bind(kExports);
    vn::MemoryPlatformFiles files;
    files.memory.Bytes("se\\beep.mp3") = std::vector<uint8_t>(400 * 20, 0xFF);  // 20 frames, 1 s
    const auto t0 = Clock::now();
    auto ms = [&] {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    };
    vn::SoundMixer mixer(decoder, files,
                         {ms, [](uint32_t wait) { std::this_thread::sleep_for(std::chrono::milliseconds(wait)); }});
    vn::SdlWaveOut device(frames == 3072 ? 0 : frames);
    std::atomic<int64_t> heard{0};  // ns since t0 the first non-zero sample is due, 0 before
    std::atomic<bool> armed{false};
    device.SetPullObserver([&](const uint8_t* data, uint32_t bytes) {
        if (!armed.load() || heard.load() != 0) return;
        const auto* s = reinterpret_cast<const int16_t*>(data);
        for (uint32_t i = 0; i < bytes / 2; ++i) {
            if (s[i] == 0) continue;
            // The pull plays from now on; the sample is due after those before it.
            const auto at = Clock::now() - t0 + std::chrono::nanoseconds(int64_t{i / 2} * 1000000000 / 22050);
            heard = std::chrono::duration_cast<std::chrono::nanoseconds>(at).count();
            return;
        }
    });
    mixer.Open(&device);
    if (device.PullFrames() == 0) {
        state.SkipWithError("no SDL audio device");
        return;
    }
    std::mt19937 random(1);
    double total = 0, worst = 0;
    int64_t count = 0;
    for (auto _ : state) {
        // The last start's sound out of every queued buffer, then a random
        // moment within the buffers' cycle.
        const int bufferMs = static_cast<int>(frames * 1000 / 22050) + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(4 * bufferMs + 50 + random() % bufferMs));
        heard = 0;
        armed = true;
        const auto start = Clock::now() - t0;
        mixer.Start(5, "beep.mp3", "se\\", 100, 0, false, true, true);
        while (heard.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        armed = false;
        const double latency =
            static_cast<double>(heard.load() - std::chrono::duration_cast<std::chrono::nanoseconds>(start).count()) *
            1e-6;
        state.SetIterationTime(latency / 1000);
        total += latency;
        worst = std::max(worst, latency);
        ++count;
        mixer.Stop(5);
    }
    // The device's pace: sample frames it took per second of the run.
    state.counters["device_hz"] =
        static_cast<double>(device.PositionBytes()) / 4 / std::chrono::duration<double>(Clock::now() - t0).count();
    mixer.Close();
    state.counters["buffer_ms"] = frames * 1000.0 / 22050;
    state.counters["sdl_pull_frames"] = device.PullFrames();
    state.counters["mean_ms"] = total / static_cast<double>(count);
    state.counters["worst_ms"] = worst;
}

BENCHMARK(BM_StartLatency)
    ->Arg(3072)
    ->Arg(1024)
    ->Arg(512)
    ->Arg(256)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
