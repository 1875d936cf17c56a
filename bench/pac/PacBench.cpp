// PAC Huffman decoding: the look-up tables against the plain tree walk on
// the same streams in the same run; prints the speed ratio per corpus.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "converter/pac/PacDecode.h"
#include "converter/pac/PacEncode.h"
#include "tools/samplegame/SampleSounds.h"
#include "tools/samplegame/SampleTables.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Stream {
    Bytes stored;
    // The input's length before compression, handed to the decoder and summed into the bytes
    // counted per iteration.
    uint32_t expandedSize = 0;
};

// A 24-bit picture: a smooth gradient with sensor noise, as the PC
// backgrounds hold them.
Bytes PictureBytes() {
    std::mt19937 rng(2);
    Bytes out;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            out.push_back(static_cast<uint8_t>(x * 255 / 640 + rng() % 5));
            out.push_back(static_cast<uint8_t>(y * 255 / 480 + rng() % 5));
            out.push_back(static_cast<uint8_t>((x + y) * 255 / 1120 + rng() % 5));
        }
    }
    return out;
}

Bytes RandomBytes() {
    // A full 1 MiB of uniform bytes, the case where Huffman coding gains least.
    std::mt19937 rng(3);
    Bytes out(1 << 20);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

std::vector<Stream> Compressed(const std::vector<Bytes>& inputs) {
    std::vector<Stream> streams;
    // Each entry is compressed once, when the corpus is built, so only decoding is ever timed.
    for (const Bytes& in : inputs) streams.push_back({vn::PacHuffmanCompress(in), static_cast<uint32_t>(in.size())});
    return streams;
}

std::vector<Bytes> EntriesOf(const vn::SampleArchive& archive) {
    std::vector<Bytes> entries;
    for (const auto& e : archive.entries) entries.push_back(e.bytes);
    return entries;
}

// Each corpus is a list of entries, decoded one by one as the converter does.
const std::map<std::string, std::vector<Stream>>& Corpus() {
    // Picture and random are single large entries; the two sample sets hold whatever entries the
    // sample archives built with argument 0 contain.
    static const std::map<std::string, std::vector<Stream>> corpus = {
        {"picture", Compressed({PictureBytes()})},
        {"random", Compressed({RandomBytes()})},
        {"sample-se", Compressed(EntriesOf(vn::SampleSounds::Effects(0)))},
        {"sample-tables", Compressed(EntriesOf(vn::SampleTables::Build(0)))},
    };
    return corpus;
}

using Decoder = std::optional<Bytes> (*)(std::span<const uint8_t>, uint32_t, std::string*);

void Decode(benchmark::State& state, const std::string& kind, Decoder decode) {
    const auto& streams = Corpus().at(kind);
    size_t bytes = 0;
    // Counted once outside the loop: the expanded bytes of all entries, so the rate is in decoded
    // output bytes.
    for (const Stream& s : streams) bytes += s.expandedSize;
    for (auto _ : state) {
        for (const Stream& s : streams) {
            // Both decoders share this call shape, which is why Decode takes a function pointer;
            // the string pointer is passed as nullptr.
            auto out = decode(s.stored, s.expandedSize, nullptr);
            if (!out) state.SkipWithError("stream refused");
            // Keeps the decoded buffer in use so the call is not optimized away.
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) speed[run.benchmark_name()] = run.counters.at("bytes_per_second");
    }
    std::map<std::string, double> speed;
};

}  // namespace

int main(int argc, char** argv) {
    for (const auto& [kind, streams] : Corpus()) {
        // Both decoders share one corpus per kind, so their speeds compare on identical streams.
        benchmark::RegisterBenchmark(("HuffmanTables/" + kind).c_str(), Decode, kind, &vn::PacHuffmanExpand);
        benchmark::RegisterBenchmark(("HuffmanWalk/" + kind).c_str(), Decode, kind, &vn::PacHuffmanWalk);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-14s %13s %11s %9s\n", "corpus", "tables MB/s", "walk MB/s", "/ walk");
    for (const auto& [kind, streams] : Corpus()) {
        // operator[] yields 0 for a name that did not run, such as one excluded by a filter, and
        // the check below then skips that corpus.
        const double tables = reporter.speed["HuffmanTables/" + kind];
        const double walk = reporter.speed["HuffmanWalk/" + kind];
        if (tables == 0 || walk == 0) continue;
        // Above 1 in the last column means the tables decode faster than the walk.
        std::printf("%-14s %13.1f %11.1f %9.2f\n", kind.c_str(), tables / 1e6, walk / 1e6, tables / walk);
    }
    return 0;
}
