// LZSS compress/expand speed against zlib (deflate level 6 / inflate) on the
// same corpus in the same run; prints the speed ratios and compression ratios.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "formats/mlz/LzssCompressor.h"
#include "formats/mlz/LzssExpander.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compiled-script-like: opcodes, small operands and Shift-JIS message text.
Bytes ScriptCorpus() {
    // The fixed seed makes every run build the same corpus, so LZSS and zlib always see identical
    // bytes.
    std::mt19937 rng(1);
    const std::vector<std::string> lines = {
        "\x81\x75\x82\xA8\x82\xCD\x82\xE6\x82\xA4\x81\x76",
        "\x8D\xA1\x93\xFA\x82\xE0\x82\xA2\x82\xA2\x93\x56\x8B\x43\x82\xBE\x82\xC8\x81\x42",
        "\x94\xDE\x8F\x97\x82\xCD\x8F\xAD\x82\xB5\x8F\xCE\x82\xC1\x82\xBD\x81\x42",
        "\x82\xBB\x82\xEA\x82\xC5\x82\xE0\x81\x41\x8E\x84\x82\xCD\x91\x4F\x82\xF0\x8C\xA9\x82\xBD\x81\x42"};
    Bytes out;
    // Records are appended whole, so the loop stops after the first record that reaches 1 MiB and
    // the corpus ends a little past 1,048,576 bytes.
    while (out.size() < (1u << 20)) {
        // Each record is an opcode below 40, four operands below 8, a length byte, then one
        // message string; each string is shorter than 256 bytes, so its length fits the byte.
        out.push_back(static_cast<uint8_t>(rng() % 40));  // opcode
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(rng() % 8));
        const std::string& text = lines[rng() % lines.size()];
        out.push_back(static_cast<uint8_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

// Picture-like: RGB565 rows of a smooth gradient with sensor noise.
Bytes PictureCorpus() {
    std::mt19937 rng(2);
    Bytes out;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Red climbs from 0 to 30 across a row plus a noise bit of 0 or 1; green and blue
            // carry no noise.
            const int r = (x * 31 / 640 + static_cast<int>(rng() % 2)) & 31;
            const int g = (y * 63 / 480) & 63;
            const int b = ((x + y) * 31 / 1120) & 31;
            const uint16_t v = static_cast<uint16_t>((r << 11) | (g << 5) | b);
            // Low byte first, two bytes per pixel: 640 x 480 x 2 = 614,400 bytes.
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    return out;
}

const std::map<std::string, Bytes>& Corpus() {
    // Built on the first call, which each benchmark makes before its timed loop, so corpus
    // generation is never timed and runs once.
    static const std::map<std::string, Bytes> corpus = {{"script", ScriptCorpus()}, {"picture", PictureCorpus()}};
    return corpus;
}

Bytes Deflate(const Bytes& in) {
    // compressBound is zlib's worst case, so the buffer always has room; compress2 then overwrites
    // size with the bytes it wrote, and the resize trims to that.
    uLongf size = compressBound(in.size());
    Bytes out(size);
    compress2(out.data(), &size, in.data(), in.size(), 6);
    out.resize(size);
    return out;
}

void SetSpeed(benchmark::State& state, size_t bytes) {
    // Total bytes over all iterations; the library turns it into the bytes_per_second counter that
    // RatioReporter reads. Compress and expand both count uncompressed bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void LzssCompress(benchmark::State& state, const std::string& kind, vn::LzssMode mode) {
    const Bytes& in = Corpus().at(kind);
    vn::LzssCompressor compressor(mode);
    size_t packed = 0;
    // Only the last iteration's size is kept; reading it keeps each result in use.
    for (auto _ : state) packed = compressor.Compress(in)->size();
    SetSpeed(state, in.size());
    // Packed over input: 300,000 of 614,400 bytes gives 0.488, printed later as 48.83%.
    state.counters["ratio"] = static_cast<double>(packed) / in.size();
}

void ZlibDeflate(benchmark::State& state, const std::string& kind) {
    const Bytes& in = Corpus().at(kind);
    size_t packed = 0;
    for (auto _ : state) packed = Deflate(in).size();
    SetSpeed(state, in.size());
    state.counters["ratio"] = static_cast<double>(packed) / in.size();
}

void LzssExpand(benchmark::State& state, const std::string& kind) {
    const Bytes& in = Corpus().at(kind);
    vn::LzssCompressor compressor;
    // Compressed once with a default-constructed compressor, outside the loop, so only the
    // expansion is timed; out is sized up front and reused.
    const Bytes packed = *compressor.Compress(in);
    vn::LzssExpander expander;
    Bytes out(in.size());
    for (auto _ : state) benchmark::DoNotOptimize(expander.Expand(out, packed));
    SetSpeed(state, in.size());
}

void ZlibInflate(benchmark::State& state, const std::string& kind) {
    const Bytes& in = Corpus().at(kind);
    const Bytes packed = Deflate(in);
    Bytes out(in.size());
    for (auto _ : state) {
        // Reset on each pass: uncompress takes size as the room in out and overwrites it with the
        // length written.
        uLongf size = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &size, packed.data(), packed.size()));
    }
    SetSpeed(state, in.size());
}

// Keeps each run's bytes per second so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Keyed by the full name, such as LzssExpand/script, which main rebuilds from prefix
            // and corpus; at() needs the counter SetSpeed creates.
            speed[run.benchmark_name()] = run.counters.at("bytes_per_second");
            auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end()) size[run.benchmark_name()] = ratio->second;
        }
    }
    std::map<std::string, double> speed;
    std::map<std::string, double> size;
};

}  // namespace

int main(int argc, char** argv) {
    for (const std::string kind : {"script", "picture"}) {
        benchmark::RegisterBenchmark(("LzssCompress/" + kind).c_str(), LzssCompress, kind, vn::LzssMode::Tree);
        benchmark::RegisterBenchmark(("LzssCompressFast/" + kind).c_str(), LzssCompress, kind, vn::LzssMode::HashChain);
        benchmark::RegisterBenchmark(("ZlibDeflate6/" + kind).c_str(), ZlibDeflate, kind);
        benchmark::RegisterBenchmark(("LzssExpand/" + kind).c_str(), LzssExpand, kind);
        benchmark::RegisterBenchmark(("ZlibInflate/" + kind).c_str(), ZlibInflate, kind);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-8s %11s %9s %13s %10s %13s %10s %9s %9s %9s\n", "corpus", "expand MB/s", "/ inflate",
                "compress MB/s", "/ deflate", "--fast MB/s", "/ deflate", "LZSS", "--fast", "zlib");
    for (const std::string kind : {"script", "picture"}) {
        // A benchmark left out of the run, for example by --benchmark_filter, has no entry and
        // reads as 0.
        auto get = [&](const std::map<std::string, double>& m, const std::string& k) {
            auto it = m.find(k + "/" + kind);
            return it == m.end() ? 0.0 : it->second;
        };
        const double expand = get(reporter.speed, "LzssExpand");
        const double inflate = get(reporter.speed, "ZlibInflate");
        const double compress = get(reporter.speed, "LzssCompress");
        const double fast = get(reporter.speed, "LzssCompressFast");
        const double deflate = get(reporter.speed, "ZlibDeflate6");
        // Speed over speed, so above 1 means LZSS is faster than zlib; a zero divisor gives 0
        // rather than a division by zero.
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%-8s %11.1f %9.2f %13.1f %10.2f %13.1f %10.2f %8.2f%% %8.2f%% %8.2f%%\n", kind.c_str(),
                    expand / 1e6, ratio(expand, inflate), compress / 1e6, ratio(compress, deflate), fast / 1e6,
                    ratio(fast, deflate), 100 * get(reporter.size, "LzssCompress"),
                    100 * get(reporter.size, "LzssCompressFast"), 100 * get(reporter.size, "ZlibDeflate6"));
    }
    return 0;
}
