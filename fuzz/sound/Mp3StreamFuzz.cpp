// Outside MP3 bytes through Mp3Stream and the decoder overlay, as a channel
// reads a sound: tags, frame lengths, damaged frames, looping.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "engine/sound/Mp3Decoder.h"
#include "engine/sound/Mp3Stream.h"

namespace {

struct Bound {
    Bound() {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Bound bound;
    if (size < 1) return 0;
    // The first byte picks the request size, looping and the source; the
    // rest is the sound.
    const size_t request = 1 + (data[0] & 0x3F) * 397;
    const bool loop = data[0] & 0x40;
    std::vector<uint8_t> sound(data + 1, data + size);
    vn::MemoryPlatformFiles files;
    vn::Mp3Stream stream(bound.decoder, files);
    int opened;
    if (data[0] & 0x80) {
        files.memory.Bytes("\\a.mp3") = sound;
        opened = stream.OpenFile("\\a.mp3", static_cast<uint32_t>(sound.size() % 7), 0);
    } else {
        opened = stream.OpenMemory(sound.data(), static_cast<uint32_t>(sound.size()));
    }
    if (opened != 0) return 0;
    std::vector<uint8_t> out(request);
    for (int i = 0; i < 64 && !stream.IsEnded(); ++i) stream.Read(out, loop);
    uint32_t estimated = 0;
    stream.Duration(estimated);
    return 0;
}
