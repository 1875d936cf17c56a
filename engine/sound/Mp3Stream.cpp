#include "engine/sound/Mp3Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/platform/interface/PlatformFiles.h"

namespace vn {

namespace {

constexpr uint32_t kId3v1Bytes = 128;
constexpr uint32_t kId3v2HeaderBytes = 10;
constexpr uint32_t kHeaderBytes = 4;

bool StartsWith(const uint8_t* bytes, const char* tag) { return std::memcmp(bytes, tag, 3) == 0; }

// An ID3v2 tag's length with its 10-byte header; the size is synchsafe
// (7 bits per byte, most significant first).
uint32_t Id3v2Length(const uint8_t* tag) {
    return kId3v2HeaderBytes + ((uint32_t{tag[6]} & 0x7F) << 21 | (uint32_t{tag[7]} & 0x7F) << 14 |
                                (uint32_t{tag[8]} & 0x7F) << 7 | (uint32_t{tag[9]} & 0x7F));
}

}  // namespace

Mp3Stream::Mp3Stream(const Mp3Decoder& decoder, PlatformFiles& files) : overlay_(decoder), files_(files) {}

int Mp3Stream::OpenMemory(const uint8_t* data, uint32_t length) {
    Close();
    ended_ = false;
    startOffset_ = 0;
    if (data == nullptr) return 1;
    if (length >= kId3v1Bytes && StartsWith(data + length - kId3v1Bytes, "TAG")) length -= kId3v1Bytes;
    if (length >= kId3v2HeaderBytes && StartsWith(data, "ID3")) startOffset_ = Id3v2Length(data);
    endOffset_ = length;
    format_ = {};
    name_[0] = 0;
    sourceKind_ = SourceMemory;
    base_ = data;
    position_ = startOffset_;
    return OpenDecoder();
}

int Mp3Stream::OpenFile(const char* path, uint32_t offset, uint32_t length) {
    Close();
    ended_ = false;
    format_ = {};
    std::snprintf(name_.data(), name_.size(), "%s", path != nullptr ? path : "");
    sourceKind_ = SourceMappedFile;
    mapped_ = path != nullptr ? files_.MapFile(path) : nullptr;
    if (mapped_ == nullptr) return 1;
    const std::span<const uint8_t> file = mapped_->Bytes();
    // The range is cut to the file: a length past its end would read beyond
    // the view, and length 0 stands for the rest of the file from offset.
    if (file.size() > std::numeric_limits<uint32_t>::max() || offset > file.size()) {
        Close();
        return 1;
    }
    const auto available = static_cast<uint32_t>(file.size() - offset);
    if (length == 0 || length > available) length = available;
    base_ = file.data();
    startOffset_ = offset;
    if (length >= kId3v1Bytes && StartsWith(base_ + offset + length - kId3v1Bytes, "TAG")) length -= kId3v1Bytes;
    endOffset_ = offset + length;
    if (length >= kId3v2HeaderBytes && StartsWith(base_ + offset, "ID3")) {
        // Kept in range so that a huge tag size cannot wrap the offset.
        const uint64_t start = uint64_t{offset} + Id3v2Length(base_ + offset);
        startOffset_ = static_cast<uint32_t>(std::min<uint64_t>(start, endOffset_));
    }
    position_ = startOffset_;
    return OpenDecoder();
}

// Creates the decoder from the first frame's header and takes the PCM
// format from it.
int Mp3Stream::OpenDecoder() {
    // A tag that claims more bytes than there are leaves no header to read.
    if (startOffset_ > endOffset_ || endOffset_ - startOffset_ < kHeaderBytes) {
        Close();
        return 1;
    }
    std::memcpy(frameInput_.data(), base_ + startOffset_, kHeaderBytes);
    decoder_ = overlay_.Create(frameInput_.data());
    if (decoder_ == nullptr) {
        Close();
        return 1;
    }
    carryRead_ = carryCount_ = 0;
    frameBytes_ = 0;
    const uint16_t channels = Mp3Decoder::Channels(decoder_);
    const uint32_t rate = Mp3Decoder::SampleRate(decoder_);
    // Anything but one or two channels would make every size below wrong.
    if (channels < 1 || channels > 2 || rate == 0) {
        Close();
        return 1;
    }
    const auto blockAlign = static_cast<uint16_t>(channels * 2);
    format_ = {1, channels, rate, rate * blockAlign, blockAlign, 16, 0};
    bytesPerSecond_ = format_.averageBytesPerSecond;
    return 0;
}

uint32_t Mp3Stream::TakeCarry(std::span<uint8_t> dest) {
    const uint32_t take = std::min<uint32_t>(CarryWaiting(), static_cast<uint32_t>(dest.size()));
    std::memcpy(dest.data(), carry_.data() + carryRead_, take);
    carryRead_ += take;
    if (carryRead_ == carryCount_) carryRead_ = carryCount_ = 0;
    return take;
}

// Decodes the frame at position into pcm_; its PCM bytes, or 0 when no frame
// begins there or it decodes to nothing (the end of the data either way).
uint32_t Mp3Stream::DecodeFrame() {
    if (position_ >= endOffset_ || endOffset_ - position_ < kHeaderBytes) return 0;
    std::memcpy(frameInput_.data(), base_ + position_, kHeaderBytes);
    if (!overlay_.Predecode(decoder_, frameInput_.data())) return 0;
    // The last frame may be cut short by the end of the data; a length that
    // would not fit the input buffer is no frame at all.
    const uint32_t length = std::min(Mp3Decoder::FrameLength(decoder_), endOffset_ - position_);
    if (length < kHeaderBytes || length > kFrameInputBytes) return 0;
    std::memcpy(frameInput_.data(), base_ + position_, length);
    const int frames = overlay_.Decode(decoder_, reinterpret_cast<int16_t*>(pcm_.data()), frameInput_.data(), length);
    position_ += length;
    if (frames <= 0) return 0;
    const uint32_t bytes =
        std::min<uint64_t>(static_cast<uint64_t>(frames) * format_.blockAlign, Mp3Decoder::kMaxPcmBytes);
    if (frameBytes_ == 0) frameBytes_ = bytes;
    return bytes;
}

uint32_t Mp3Stream::Read(std::span<uint8_t> dest, bool loop) {
    if (decoder_ == nullptr) return 0;
    const auto wanted = static_cast<uint32_t>(std::min<size_t>(dest.size(), std::numeric_limits<uint32_t>::max()));
    if (wanted == 0) return 0;
    // What an earlier call decoded beyond its request goes out first.
    uint32_t sum = TakeCarry(dest.first(wanted));
    if (sum == wanted) return sum;
    // Set by a rewind, cleared by a decoded frame: two rewinds in a row mean
    // the data has no playable frame at its start, and looping would spin.
    bool rewoundEmpty = false;
    for (;;) {
        const uint32_t got = DecodeFrame();
        if (got == 0) {
            if (!loop || rewoundEmpty) {
                ended_ = true;
                return sum;
            }
            position_ = startOffset_;
            ended_ = false;
            rewoundEmpty = true;
            continue;
        }
        rewoundEmpty = false;
        const uint32_t take = std::min(got, wanted - sum);
        std::memcpy(dest.data() + sum, pcm_.data(), take);
        sum += take;
        if (take < got) {
            std::memcpy(carry_.data(), pcm_.data() + take, got - take);
            carryRead_ = 0;
            carryCount_ = got - take;
        }
        if (sum >= wanted) return sum;
    }
}

uint32_t Mp3Stream::Duration(uint32_t& estimatedPcmBytes) {
    const uint32_t kbps = decoder_ != nullptr ? Mp3Decoder::BitrateKbps(decoder_) : 0;
    // A decoder reporting no bit rate gives no estimate rather than a division by zero.
    durationMs_ = kbps != 0 ? static_cast<uint32_t>(uint64_t{endOffset_} * 8 / kbps) : 0;
    const uint64_t bytes = uint64_t{bytesPerSecond_} * (durationMs_ / 1000 + 1);
    estimatedPcmBytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
    return durationMs_;
}

void Mp3Stream::Close() {
    if (decoder_ != nullptr) overlay_.Destroy(decoder_);
    decoder_ = nullptr;
    mapped_.reset();
    base_ = nullptr;
    ended_ = false;
}

}  // namespace vn
