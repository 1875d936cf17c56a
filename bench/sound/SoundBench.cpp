// MP3 decoding speed in × real time: Opaline.ovl through its five exports
// (and through Mp3Stream, as a channel reads it), next to the mpg123 command
// line decoding the same file in the same run. Music at 44.1 kHz stereo,
// 128 kbit/s, and a voice at 22.05 kHz mono, 32 kbit/s, one minute each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "converter/audio/AudioTestSupport.h"
#include "converter/audio/Mp3Encoder.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "engine/sound/Mp3Decoder.h"
#include "engine/sound/Mp3Stream.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kSeconds = 60.0;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Fixture {
    std::vector<uint8_t> mp3;
    std::string path;  // the same bytes on disk, for the command line
};

Fixture MakeFixture(uint32_t rate, uint16_t channels, int kbps) {
    vn::Mp3Encoder encoder;
    const vn::Pcm16 pcm = vn::audiotest::Music(rate, channels, kSeconds);
    Fixture f;
    f.mp3 = encoder.Encode(pcm.samples, {kbps, static_cast<int>(rate), channels}).value_or(std::vector<uint8_t>{});
    char path[] = "/tmp/vn_sound_benchXXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        if (write(fd, f.mp3.data(), f.mp3.size()) == static_cast<ssize_t>(f.mp3.size())) f.path = path;
        close(fd);
    }
    return f;
}

// `mpg123 -q -s FILE > /dev/null`; false if it fails.
bool RunMpg123Cli(const std::string& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* args[] = {"mpg123", "-q", "-s", file.c_str(), nullptr};
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, "mpg123", &actions, nullptr, const_cast<char* const*>(args), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned) waitpid(pid, &status, 0);
    return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The overlay bound as the player binds it, from the folder it is built in.
struct BoundOverlay {
    BoundOverlay() {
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

// The five calls frame by frame, as Mp3Stream makes them; the PCM bytes.
size_t DecodeWithExports(const vn::Mp3Decoder& d, const std::vector<uint8_t>& mp3) {
    vn::Mp3DecoderState* s = d.Create(mp3.data());
    alignas(4) static uint8_t pcm[4610];
    size_t position = 0, bytes = 0;
    while (s != nullptr && mp3.size() - position >= 4 && d.Predecode(s, &mp3[position])) {
        const auto length =
            static_cast<uint32_t>(std::min<size_t>(vn::Mp3Decoder::FrameLength(s), mp3.size() - position));
        const int frames = d.Decode(s, reinterpret_cast<int16_t*>(pcm), &mp3[position], length);
        if (frames <= 0) break;
        bytes += static_cast<size_t>(frames) * 2 * vn::Mp3Decoder::Channels(s);
        position += length;
    }
    d.Destroy(s);
    return bytes;
}

// A channel's reads: 12,288 bytes at a time until the stream ends.
size_t DecodeWithStream(const vn::Mp3Decoder& d, const std::vector<uint8_t>& mp3) {
    vn::MemoryPlatformFiles files;
    auto stream = std::make_unique<vn::Mp3Stream>(d, files);
    if (stream->OpenMemory(mp3.data(), static_cast<uint32_t>(mp3.size())) != 0) return 0;
    std::vector<uint8_t> buffer(12288);
    size_t bytes = 0;
    while (!stream->IsEnded()) bytes += stream->Read(buffer, false);
    return bytes;
}

template <size_t (*Decode)(const vn::Mp3Decoder&, const std::vector<uint8_t>&)>
void DecodeAgainstCli(benchmark::State& state, uint32_t rate, uint16_t channels, int kbps) {
    static BoundOverlay overlay;
    const Fixture f = MakeFixture(rate, channels, kbps);
    if (!overlay.decoder.Bound() || f.path.empty()) {
        state.SkipWithError("no overlay or no fixture");
        return;
    }
    // The best of the runs for each: the cores are shared, and the least
    // disturbed run is the nearest to what each really costs.
    double ours = 1e9, cli = 1e9;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(Decode(overlay.decoder, f.mp3));
        ours = std::min(ours, Since(start));
        start = Clock::now();
        if (!RunMpg123Cli(f.path)) state.SkipWithError("mpg123 command failed (package mpg123)");
        cli = std::min(cli, Since(start));
    }
    std::remove(f.path.c_str());
    state.counters["ours_xRT"] = kSeconds / ours;
    state.counters["mpg123_cli_xRT"] = kSeconds / cli;
    state.counters["ours_vs_cli"] = cli / ours;  // > 1: ours is faster
}

void BM_MusicExports128(benchmark::State& s) { DecodeAgainstCli<DecodeWithExports>(s, 44100, 2, 128); }
void BM_MusicStream128(benchmark::State& s) { DecodeAgainstCli<DecodeWithStream>(s, 44100, 2, 128); }
void BM_VoiceExports32(benchmark::State& s) { DecodeAgainstCli<DecodeWithExports>(s, 22050, 1, 32); }
void BM_VoiceStream32(benchmark::State& s) { DecodeAgainstCli<DecodeWithStream>(s, 22050, 1, 32); }

BENCHMARK(BM_MusicExports128)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicStream128)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceExports32)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceStream32)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
