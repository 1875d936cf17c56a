/*
 * Reads a movie's header and frame index into a JmvInfo, returning nullopt with a reason on the
 * first failed check. Parse passes the whole file as both the bytes and the file size. ParseIndex
 * first requires the header, then an index that fits in both the bytes given and the file. It then
 * requires a nonzero frame rate, and for each entry a frame that ends inside the file and fits the
 * read buffer for the movie's width.
 */
#include "formats/jmv/JmvReader.h"

#include "formats/jmv/JmvLayout.h"

namespace vn {
namespace {

// Sets the reason only when a string was passed; the nullopt converts to any optional return type.
std::nullopt_t Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<JmvInfo> JmvReader::Parse(std::span<const uint8_t> bytes, std::string* error) {
    return ParseIndex(bytes, bytes.size(), error);
}

std::optional<JmvInfo> JmvReader::ParseIndex(std::span<const uint8_t> bytes, uint64_t fileSize, std::string* error) {
    if (bytes.size() < kJmvHeaderSize || fileSize < kJmvHeaderSize)
        return Fail(error, "shorter than the 48-byte header");
    const auto header = ReadRecord<JmvHeader>(bytes.first(kJmvHeaderSize));
    JmvInfo info;
    info.frameCount = header.frameCount;
    info.fps = header.fps;
    info.width = header.width;
    info.height = header.height;
    // The index must fit before any entry is read, so every subspan in the loop lies inside bytes.
    const uint64_t indexEnd = JmvDataStart(info.frameCount);
    if (indexEnd > bytes.size() || indexEnd > fileSize)
        return Fail(error, "index of " + std::to_string(info.frameCount) + " frames runs past the end");
    if (info.fps == 0) return Fail(error, "0 frames per second");
    info.dataStart = static_cast<uint32_t>(indexEnd);
    const uint32_t limit = JmvReadBufferSize(info.width);
    // With a frame count of 0 the loop never runs, and the result has an empty frame list.
    for (uint32_t i = 0; i < info.frameCount; ++i) {
        const auto e =
            ReadRecord<JmvIndexEntry>(bytes.subspan(kJmvHeaderSize + kJmvEntrySize * size_t{i}, kJmvEntrySize));
        // 64-bit sum: offset and size are each up to 4 GB.
        if (indexEnd + e.offset + e.size > fileSize)
            return Fail(error, "frame " + std::to_string(i) + " lies outside the file");
        if (e.size > limit) return Fail(error, "frame " + std::to_string(i) + " is larger than the read buffer");
        info.frames.push_back({e.size, e.offset});
    }
    return info;
}

}  // namespace vn
