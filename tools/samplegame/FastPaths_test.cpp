// The codecs' fast paths against the plain code they replace, on what the
// converted sample game holds (fixture sample_data): every compressed
// archive entry expanded by run copying and byte by byte, compressed again
// by the faster tree walk and the tree as first written (the bytes the
// archive stores, both times), and every movie frame decoded with each SIMD
// kernel and the scalar one, its codes read by table and by tree walk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpReference_test.h"
#include "formats/jmv/JmvReader.h"
#include "formats/mlz/LzssCompressor.h"
#include "formats/mlz/LzssReference_test.h"
#include "formats/mlz/MlzLayout.h"

namespace vn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The converted data folders, or none when the fixture is not there.
std::vector<fs::path> DataFolders() {
    const char* root = std::getenv("VN_SAMPLE_DATA");
    if (root == nullptr) return {};
    return {fs::path(root) / "320x240" / "data", fs::path(root) / "640x480" / "data"};
}

std::vector<fs::path> Files(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == extension) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SampleGameFastPaths, ArchiveEntriesExpandAndCompressAsThePlainCodeDoes) {
    const auto folders = DataFolders();
    ASSERT_FALSE(folders.empty()) << "VN_SAMPLE_DATA is not set";
    LzssExpander expander;
    LzssCompressor compressor;
    test::ReferenceCompressor reference;
    int entries = 0;
    for (const fs::path& folder : folders) {
        for (const fs::path& archive : Files(folder, ".mlz")) {
            SCOPED_TRACE(archive.string());
            const Bytes file = ReadFile(archive);
            ASSERT_GE(file.size(), kMlzHeaderSize);
            const uint32_t count = GetU32(&file[4]);
            ASSERT_LE(MlzDataStart(count), file.size());
            for (uint32_t i = 0; i < count; ++i) {
                const auto e =
                    ReadRecord<MlzEntry>(std::span(file).subspan(kMlzHeaderSize + i * kMlzEntrySize, kMlzEntrySize));
                if (e.method != kMlzMethodLzss) continue;
                SCOPED_TRACE(e.name);
                const auto stored = std::span(file).subspan(MlzDataStart(count) + e.dataOffset, e.storedSize);
                Bytes fast(e.expandedSize), plain(e.expandedSize);
                ASSERT_EQ(expander.Expand(fast, stored), LzssResult::Ok);
                ASSERT_EQ(test::ReferenceExpand(plain, stored), LzssResult::Ok);
                ASSERT_EQ(fast, plain);
                const Bytes again(stored.begin(), stored.end());
                ASSERT_EQ(compressor.Compress(fast), again);
                ASSERT_EQ(reference.Compress(fast), again);
                ++entries;
            }
        }
    }
    EXPECT_GT(entries, 100);
}

TEST(SampleGameFastPaths, MovieFramesDecodeAsThePlainCodeDoes) {
    const auto folders = DataFolders();
    ASSERT_FALSE(folders.empty()) << "VN_SAMPLE_DATA is not set";
    int frames = 0, walked = 0;
    for (const fs::path& folder : folders) {
        for (const fs::path& movie : Files(folder / "jmv", ".jmv")) {
            SCOPED_TRACE(movie.string());
            const Bytes file = ReadFile(movie);
            std::string error;
            const auto info = JmvReader::Parse(file, &error);
            ASSERT_TRUE(info) << error;
            // Frames may leave out the tables and use the ones before: one
            // decoder per kernel, each through the whole movie.
            JbpDecoder scalar(JbpScalarKernels());
            std::vector<JbpDecoder> simd;
            for (const JbpKernels& k : JbpSimdKernelsAll()) simd.emplace_back(k);
            JbpDecoder table;
            for (const JmvFrame& frame : info->frames) {
                const auto stream = std::span(file).subspan(info->dataStart + frame.offset, frame.size);
                const auto expected = scalar.JbpDecode(stream);
                ASSERT_TRUE(expected) << scalar.LastError();
                for (JbpDecoder& d : simd) ASSERT_EQ(d.JbpDecode(stream), expected) << frames;
                const auto coefficients = table.DecodeCoefficients(stream);
                ASSERT_TRUE(coefficients);
                // The plain reading needs the frame's own tables.
                if (const auto plain = test::ReferenceCoefficients(stream)) {
                    ASSERT_EQ(coefficients->blocks, plain->blocks) << frames;
                    ++walked;
                }
                ++frames;
            }
        }
    }
    EXPECT_GT(frames, 0);
    EXPECT_GT(walked, 0);
}

}  // namespace
}  // namespace vn
