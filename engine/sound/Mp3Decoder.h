#pragma once
// The MP3 decoder overlay, Opaline.ovl, bound once per run from the program
// folder (or, failing that, from the program's own library folder). Its five exports are the only way the engine
// decodes sound; when the library or one of its exports is missing, nothing is bound, every stream fails to open and
// the game runs silent.

#include <cstdint>

namespace vn {

class Platform;

// The overlay's own per-stream record. The engine reads four fields of it
// at fixed byte offsets and treats the rest as opaque.
struct Mp3DecoderState;

struct Mp3Exports {
    uint32_t (*getDecVer)() = nullptr;
    Mp3DecoderState* (*create)(const uint8_t* header) = nullptr;
    void (*destroy)(Mp3DecoderState* decoder) = nullptr;
    int (*predecode)(Mp3DecoderState* decoder, const uint8_t* header) = nullptr;
    int (*decode)(Mp3DecoderState* decoder, int16_t* pcmOut, const uint8_t* frame, uint32_t frameLength) = nullptr;

    bool Complete() const { return getDecVer && create && destroy && predecode && decode; }
};

class Mp3Decoder {
public:
    static constexpr const char* kLibraryName = "Opaline.ovl";
    static constexpr uint32_t kMaxPcmBytes = 4608;  // one decoded frame: 1,152 stereo sample frames

    Mp3Decoder() = default;
    ~Mp3Decoder() { UnloadDecoder(); }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Loads the overlay from the first of the platform's library folders
    // where it loads with all five exports, and binds them. 1 when no
    // library could be loaded, else 0 (also when one lacked an export: it
    // is then released again). Either failure is reported once on standard
    // error. The platform outlives
    // the binding: the library is released through it.
    int LoadDecoder(Platform& platform);
    void UnloadDecoder();
    // Functions supplied directly instead of a library (tests, tools).
    void Bind(const Mp3Exports& exports);
    bool Bound() const { return exports_.Complete(); }

    // The calls; with nothing bound, Create gives null and the rest fail.
    Mp3DecoderState* Create(const uint8_t* header) const;
    void Destroy(Mp3DecoderState* decoder) const;
    bool Predecode(Mp3DecoderState* decoder, const uint8_t* header) const;
    int Decode(Mp3DecoderState* decoder, int16_t* pcmOut, const uint8_t* frame, uint32_t frameLength) const;

    // The fields read from the overlay's record.
    static uint16_t Channels(const Mp3DecoderState* decoder);     // offset 12
    static uint32_t FrameLength(const Mp3DecoderState* decoder);  // offset 48
    static uint32_t BitrateKbps(const Mp3DecoderState* decoder);  // offset 60
    static uint32_t SampleRate(const Mp3DecoderState* decoder);   // offset 64

private:
    Platform* platform_ = nullptr;  // set while a library is loaded
    void* library_ = nullptr;
    Mp3Exports exports_;
};

}  // namespace vn
