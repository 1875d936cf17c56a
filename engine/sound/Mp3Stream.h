#pragma once
// One playing sound's MP3 reader: walks the data frame by frame, feeds each
// frame to the decoder overlay and hands out 16-bit PCM in whatever amounts
// the mixer asks for, looping or ending at the end of the data. Every buffer
// it needs is inside the object, so reading never allocates.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/platform/interface/MappedFile.h"
#include "engine/sound/Mp3Decoder.h"
#include "engine/sound/PcmFormat.h"

namespace vn {

class PlatformFiles;

class Mp3Stream {
public:
    static constexpr uint32_t kCarryBytes = 40960;
    static constexpr uint32_t kFrameInputBytes = 2882;  // the longest frame, 2,881 bytes, and one spare
    static constexpr uint32_t kPcmBytes = 4610;
    static constexpr uint32_t kNameBytes = 256;

    enum SourceKind { SourceMemory = 0, SourceMappedFile = 1 };

    Mp3Stream(const Mp3Decoder& decoder, PlatformFiles& files);
    ~Mp3Stream() { Close(); }
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // 0 on success, 1 when the data holds no frame the decoder takes (or no
    // decoder is bound). The caller keeps data alive until Close.
    int OpenMemory(const uint8_t* data, uint32_t length);
    // The bytes [offset, offset + length) of a file, mapped; length 0 means
    // up to the file's end. 0 on success, 1 on failure.
    int OpenFile(const char* path, uint32_t offset, uint32_t length);

    // Fills dest with PCM in the stream's format; returns the bytes written,
    // fewer than asked only when the stream ended: the data ran out without
    // loop, or with loop its start holds no frame that decodes. With loop
    // the data starts again after its end. PCM decoded beyond dest waits in
    // the carry-over for the next call.
    uint32_t Read(std::span<uint8_t> dest, bool loop);

    const PcmFormat& Format() const { return format_; }
    // The length estimated from the data's size and the bit rate; also the
    // PCM bytes that length holds, rounded up to a whole second and one more.
    uint32_t Duration(uint32_t& estimatedPcmBytes);
    bool IsEnded() const { return ended_; }
    void Close();

    bool IsOpen() const { return decoder_ != nullptr; }
    SourceKind Kind() const { return sourceKind_; }
    uint32_t StartOffset() const { return startOffset_; }
    uint32_t EndOffset() const { return endOffset_; }
    uint32_t Position() const { return position_; }
    uint32_t FrameBytes() const { return frameBytes_; }
    uint32_t CarryWaiting() const { return carryCount_ - carryRead_; }
    const char* Name() const { return name_.data(); }

private:
    int OpenDecoder();
    uint32_t TakeCarry(std::span<uint8_t> dest);
    uint32_t DecodeFrame();

    const Mp3Decoder& overlay_;
    PlatformFiles& files_;

    bool ended_ = false;
    Mp3DecoderState* decoder_ = nullptr;
    SourceKind sourceKind_ = SourceMemory;
    const uint8_t* base_ = nullptr;
    uint32_t endOffset_ = 0;
    uint32_t position_ = 0;
    uint32_t startOffset_ = 0;
    std::unique_ptr<MappedFile> mapped_;  // SourceMappedFile only
    PcmFormat format_;
    uint32_t bytesPerSecond_ = 0;
    uint32_t durationMs_ = 0;
    uint32_t carryRead_ = 0;
    uint32_t carryCount_ = 0;
    uint32_t frameBytes_ = 0;  // PCM bytes of the first decoded frame
    std::array<uint8_t, kCarryBytes> carry_{};
    std::array<uint8_t, kFrameInputBytes> frameInput_{};  // its first bytes are the header probe
    alignas(4) std::array<uint8_t, kPcmBytes> pcm_{};
    std::array<char, kNameBytes> name_{};
};

}  // namespace vn
