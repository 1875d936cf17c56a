// The overlay's five exports over libmpg123. Each decoder is fed exactly the
// frame it is given and turns it into that frame's PCM at once: no read-ahead,
// no resynchronisation past the fed bytes, no gapless trimming, and the
// LAME/Xing frame decoded as the silent frame it is (a frame that decodes to
// nothing would end the player's stream).

#include <mpg123.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "overlay/Mp3FrameHeader.h"

namespace vn {
namespace {

constexpr uint32_t kVersion = 0x0100;  // 1.00
constexpr size_t kPcmBytes = 4608;     // the caller's room: 1,152 stereo sample frames

constexpr long kFlags = MPG123_QUIET | MPG123_NO_RESYNC | MPG123_IGNORE_INFOFRAME | MPG123_NO_READAHEAD |
                        MPG123_NO_FRANKENSTEIN | MPG123_NO_PEEK_END;

}  // namespace

// The player reads the four fields it relies on at these byte offsets.
struct Mp3DecoderState {
    uint32_t version = kVersion;
    uint32_t reserved0[2] = {};
    uint16_t channels = 0;  // 12
    uint16_t reserved1 = 0;
    uint32_t reserved2[8] = {};
    uint32_t frameLength = 0;  // 48: of the header last checked
    uint32_t reserved3[2] = {};
    uint32_t bitrateKbps = 0;  // 60: of the header last checked
    uint32_t sampleRate = 0;   // 64
    Mp3FrameHeader first;      // the stream's format; later frames must keep it
    mpg123_handle* handle = nullptr;
};

static_assert(offsetof(Mp3DecoderState, channels) == 12);
static_assert(offsetof(Mp3DecoderState, frameLength) == 48);
static_assert(offsetof(Mp3DecoderState, bitrateKbps) == 60);
static_assert(offsetof(Mp3DecoderState, sampleRate) == 64);

namespace {

constexpr const char* kDecoder = "x86-64";

bool OpenHandle(Mp3DecoderState& s) {
    int error = MPG123_OK;
    // One synthesis on every x86-64 machine: the AVX and SSE ones round
    // differently, and a played sound should not depend on the CPU.
    s.handle = mpg123_new(kDecoder, &error);
    if (s.handle == nullptr) s.handle = mpg123_new(nullptr, &error);
    if (s.handle == nullptr) return false;
    const long layout = s.channels == 1 ? MPG123_MONO : MPG123_STEREO;
    return mpg123_param(s.handle, MPG123_FLAGS, kFlags, 0) == MPG123_OK && mpg123_format_none(s.handle) == MPG123_OK &&
           mpg123_format(s.handle, static_cast<long>(s.sampleRate), static_cast<int>(layout), MPG123_ENC_SIGNED_16) ==
               MPG123_OK &&
           mpg123_open_feed(s.handle) == MPG123_OK;
}

// Starts the handle afresh, so that bytes of a damaged frame never join the
// next frame fed.
void Restart(Mp3DecoderState& s) { mpg123_open_feed(s.handle); }

// The PCM mpg123 has for what was fed, copied to out; bytes written.
size_t Drain(Mp3DecoderState& s, uint8_t* out) {
    size_t written = 0;
    for (;;) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(s.handle, &frameNumber, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) return result == MPG123_NEED_MORE ? written : 0;
        const size_t take = bytes < kPcmBytes - written ? bytes : kPcmBytes - written;
        if (audio != nullptr) std::memcpy(out + written, audio, take);
        written += take;
    }
}

}  // namespace
}  // namespace vn

using vn::Mp3DecoderState;

extern "C" {

__attribute__((visibility("default"))) uint32_t __mp3_getdecver(void) { return vn::kVersion; }

__attribute__((visibility("default"))) Mp3DecoderState* __mp3_create(const uint8_t* header) {
    vn::Mp3FrameHeader h;
    if (!vn::ParseFrameHeader(header, h)) return nullptr;
    auto* s = new (std::nothrow) Mp3DecoderState;
    if (s == nullptr) return nullptr;
    s->first = h;
    s->channels = h.channels;
    s->frameLength = h.frameLength;
    s->bitrateKbps = h.bitrateKbps;
    s->sampleRate = h.sampleRate;
    if (!vn::OpenHandle(*s)) {
        mpg123_delete(s->handle);
        delete s;
        return nullptr;
    }
    return s;
}

__attribute__((visibility("default"))) void __mp3_destroy(Mp3DecoderState* s) {
    if (s == nullptr) return;
    mpg123_delete(s->handle);
    delete s;
}

// 0 when header starts a frame of the stream's format; a frame that changes
// layer, rate or channel count counts as no frame, since the player fixed
// its PCM format when the stream was opened.
__attribute__((visibility("default"))) int __mp3_predecode(Mp3DecoderState* s, const uint8_t* header) {
    vn::Mp3FrameHeader h;
    if (s == nullptr || !vn::ParseFrameHeader(header, h)) return 1;
    if (h.layer != s->first.layer || h.sampleRate != s->first.sampleRate || h.channels != s->first.channels) return 2;
    s->frameLength = h.frameLength;
    s->bitrateKbps = h.bitrateKbps;
    return 0;
}

// Sample frames of frame's PCM written to pcmOut (room for 4,608 bytes).
__attribute__((visibility("default"))) int __mp3_decode(Mp3DecoderState* s, int16_t* pcmOut, const uint8_t* frame,
                                                        uint32_t length) {
    if (s == nullptr || pcmOut == nullptr || frame == nullptr || length == 0) return 0;
    size_t bytes = 0;
    if (mpg123_feed(s->handle, frame, length) == MPG123_OK) bytes = vn::Drain(*s, reinterpret_cast<uint8_t*>(pcmOut));
    long left = 0;
    double leftExact = 0;
    if (bytes == 0 || (mpg123_getstate(s->handle, MPG123_BUFFERFILL, &left, &leftExact) == MPG123_OK && left != 0)) {
        vn::Restart(*s);
    }
    return static_cast<int>(bytes / (2u * s->channels));
}

}  // extern "C"
