// The overlay bound from a program folder as the player binds it, and
// Mp3Stream decoding real MP3s through it (pinned PCM).
#include "engine/sound/Mp3Decoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter/audio/AudioTestSupport.h"
#include "converter/audio/Mp3Encoder.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "engine/sound/Mp3Stream.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// FNV-1a 64 of the PCM a stream hands out.
uint64_t Fnv1a64(const Bytes& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// Two seconds of the music fixture as the converter encodes music, inside
// an ID3v2 tag of 100 bytes and an ID3v1 tag.
Bytes TaggedMusic() {
    Mp3Encoder encoder;
    const Pcm16 music = audiotest::Music(44100, 2, 2.0);
    const auto mp3 = encoder.Encode(music.samples, {128, 44100, 2});
    EXPECT_TRUE(mp3.has_value());
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 100};
    tagged.resize(110, 0);
    tagged.insert(tagged.end(), mp3->begin(), mp3->end());
    Bytes id3v1(128, ' ');
    id3v1[0] = 'T', id3v1[1] = 'A', id3v1[2] = 'G';
    tagged.insert(tagged.end(), id3v1.begin(), id3v1.end());
    return tagged;
}

// Everything a stream hands out until it ends, chunk bytes at a time.
Bytes ReadToEnd(Mp3Stream& stream, size_t chunk) {
    Bytes all, piece(chunk);
    while (!stream.IsEnded()) {
        const uint32_t got = stream.Read(piece, false);
        all.insert(all.end(), piece.begin(), piece.begin() + got);
    }
    return all;
}

// A folder standing for the program's folder, removed afterwards.
struct ProgramFolder {
    explicit ProgramFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("vn_sound_" + std::to_string(::getpid()) + "_" + name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ProgramFolder() { fs::remove_all(path); }
    std::string Internal() const {
        std::string error;
        return EmulatedPlatform::FindProgramFolder(path.string(), error).value_or("");
    }
    fs::path path;
};

class Mp3DecoderTest : public ::testing::Test {
protected:
    // The folder the build puts the overlay in, beside the players.
    static std::string BuildFolder() {
        std::string error;
        return EmulatedPlatform::FindProgramFolder(fs::path(VN_OPALINE).parent_path().string(), error).value_or("");
    }
    // LoadDecoder's result and what it said on standard error. The
    // platform stays until the end of the test: the decoder releases its
    // library through it.
    std::pair<int, std::string> Load(Mp3Decoder& decoder, const std::string& folder) {
        platforms_.push_back(
            std::make_unique<HeadlessPlatform>(Sigmarion3Profile(), folder, std::vector<ScriptedEvent>{}));
        ::testing::internal::CaptureStderr();
        const int result = decoder.LoadDecoder(*platforms_.back());
        return {result, ::testing::internal::GetCapturedStderr()};
    }

private:
    std::vector<std::unique_ptr<HeadlessPlatform>> platforms_;
};

TEST_F(Mp3DecoderTest, BindsTheOverlayFromTheProgramFolderQuietly) {
    Mp3Decoder decoder;
    EXPECT_EQ(Load(decoder, BuildFolder()), std::make_pair(0, std::string()));
    EXPECT_TRUE(decoder.Bound());
    decoder.UnloadDecoder();
    EXPECT_FALSE(decoder.Bound());
}

TEST_F(Mp3DecoderTest, WithoutTheOverlayItSaysSoOnceAndEveryStreamFails) {
    ProgramFolder empty("empty"), foreign("foreign");
    // A library without the five exports, under the overlay's name.
    Dl_info libc{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&::getpid), &libc), 0);
    fs::create_symlink(libc.dli_fname, foreign.path / Mp3Decoder::kLibraryName);
    struct Case {
        std::string folder;
        int result;
        const char* says;
    };
    const Case cases[] = {{empty.Internal(), 1, "cannot load"}, {foreign.Internal(), 0, "has no __mp3_getdecver"}};
    for (const Case& c : cases) {
        Mp3Decoder decoder;
        const auto [result, said] = Load(decoder, c.folder);
        EXPECT_EQ(result, c.result) << c.says;
        EXPECT_FALSE(decoder.Bound()) << c.says;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("runs without sound"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        MemoryPlatformFiles files;
        Mp3Stream stream(decoder, files);
        const Bytes music = TaggedMusic();
        EXPECT_EQ(stream.OpenMemory(music.data(), static_cast<uint32_t>(music.size())), 1);
    }
}

// The PCM of one stream decoded through the overlay, pinned: a change in
// the walk over frames, the tags, the carry-over or the decoder shows here.
constexpr uint64_t kPinnedMusic = 0x38427a589d646166ull;

TEST_F(Mp3DecoderTest, TaggedMusicDecodesToItsPinnedPcmFromMemoryAndFromAMappedFile) {
    Mp3Decoder decoder;
    ASSERT_EQ(Load(decoder, BuildFolder()).first, 0);
    const Bytes music = TaggedMusic();
    MemoryPlatformFiles memoryFiles;
    Mp3Stream stream(decoder, memoryFiles);
    ASSERT_EQ(stream.OpenMemory(music.data(), static_cast<uint32_t>(music.size())), 0);
    EXPECT_EQ(stream.Format(), (PcmFormat{1, 2, 44100, 176400, 4, 16, 0}));
    EXPECT_EQ(stream.StartOffset(), 110u);
    uint32_t estimated = 0;
    EXPECT_NEAR(stream.Duration(estimated), 2000, 100);
    const Bytes fromMemory = ReadToEnd(stream, 1000);
    EXPECT_EQ(stream.FrameBytes(), 4608u);
    EXPECT_EQ(fromMemory.size() % 4608, 0u);
    EXPECT_GE(fromMemory.size(), 2 * 176400u);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(Fnv1a64(fromMemory)));
    EXPECT_EQ(Fnv1a64(fromMemory), kPinnedMusic) << hex;

    // The same bytes in the middle of a file on disk, mapped.
    ProgramFolder folder("pack");
    const Bytes before(333, 0x11), after(77, 0x22);
    std::ofstream(folder.path / "pack.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(before.data()), before.size())
        .write(reinterpret_cast<const char*>(music.data()), music.size())
        .write(reinterpret_cast<const char*>(after.data()), after.size());
    HostPlatformFiles hostFiles;
    Mp3Stream mapped(decoder, hostFiles);
    const std::string path = folder.Internal() + "pack.bin";
    ASSERT_EQ(mapped.OpenFile(path.c_str(), 333, static_cast<uint32_t>(music.size())), 0);
    EXPECT_EQ(mapped.Kind(), Mp3Stream::SourceMappedFile);
    EXPECT_EQ(ReadToEnd(mapped, 12288), fromMemory);
}

TEST_F(Mp3DecoderTest, LoopingMusicStartsAgainRightAfterTheTag) {
    Mp3Decoder decoder;
    ASSERT_EQ(Load(decoder, BuildFolder()).first, 0);
    const Bytes music = TaggedMusic();
    MemoryPlatformFiles files;
    Mp3Stream stream(decoder, files);
    ASSERT_EQ(stream.OpenMemory(music.data(), static_cast<uint32_t>(music.size())), 0);
    const Bytes once = ReadToEnd(stream, 4096);
    ASSERT_EQ(stream.OpenMemory(music.data(), static_cast<uint32_t>(music.size())), 0);
    Bytes twice(2 * once.size());
    ASSERT_EQ(stream.Read(twice, true), twice.size());
    EXPECT_FALSE(stream.IsEnded());
    // The second pass starts at the first frame after the tag, as the first
    // pass did, and the first pass is all there before it.
    EXPECT_TRUE(std::equal(once.begin(), once.begin() + 4608, twice.begin() + once.size()));
    EXPECT_TRUE(std::equal(once.begin(), once.end() - 4608, twice.begin()));
}

}  // namespace
}  // namespace vn
