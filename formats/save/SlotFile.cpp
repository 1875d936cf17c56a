/*
 * Reads and writes save slot files. The save record sits at offset 0 and a 16-bit BMP picture at
 * the record's picture offset. From version '3' on, a backlog block follows, found by the length
 * word in the file's last four bytes. ReadSlotFile checks the record's version, then reads the
 * backlog from everything after the record and the picture from its offset. A bad backlog refuses
 * the file; a bad picture only leaves it absent. The time helpers turn six time fields into the
 * record's text and that text into a packed FAT time.
 */
#include "formats/save/SlotFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/bmp/BmpLayout.h"
#include "formats/text/FormatString.h"

namespace vn {
namespace {

// Bounds for a picture read from a slot: the handhelds write 80 x 64 or
// 160 x 128; anything up to the screen is shown.
constexpr int32_t kMaxPictureSide = 1024;

// A zero-terminated text starting at pos inside [pos, end); false when no
// zero lies before end.
bool TakeText(std::span<const uint8_t> bytes, size_t& pos, size_t end, size_t keep, std::string& out) {
    // The caller must keep pos <= end <= bytes.size(); the search never goes past end.
    const uint8_t* begin = bytes.data() + pos;
    const void* zero = std::memchr(begin, 0, end - pos);
    if (zero == nullptr) return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - begin);
    // keep only limits what is copied. pos still moves past the whole text and its zero, so an
    // overlong text does not shift the next one.
    out.assign(reinterpret_cast<const char*>(begin), std::min(length, keep));
    // For "ab\0" starting at pos 10, out becomes "ab" and pos becomes 13.
    pos += length + 1;
    return true;
}

// count decimal places of text at at; a place outside the text or not a
// digit counts 0.
int Digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        // Places past the end read as '0', so Digits("7", 0, 2) gives 70 and "1x" gives 10.
        const char c = i < text.size() ? text[i] : '0';
        value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return value;
}

}  // namespace

bool SlotVersionOk(const SaveRecord& r) { return r.MagicOk() && r.magic[3] >= '1' && r.magic[3] <= '9'; }
bool SlotHasBacklog(const SaveRecord& r) { return r.MagicOk() && r.magic[3] >= '3' && r.magic[3] <= '9'; }

std::vector<uint8_t> WriteSlotPicture(const SlotPicture& picture) {
    const uint32_t w = static_cast<uint32_t>(picture.width), h = static_cast<uint32_t>(picture.height);
    // Each row is two bytes per pixel, padded to the BMP row stride.
    const uint32_t stride = static_cast<uint32_t>(BmpStride(w, 16));
    const uint32_t imageSize = stride * h;
    std::vector<uint8_t> out(kBmpHeadersSize + imageSize, 0);
    BmpFileHeader file;
    file.fileSize = static_cast<uint32_t>(out.size());
    file.pixelOffset = kBmpHeadersSize;
    BmpInfoHeader info;
    info.width = static_cast<int32_t>(w);
    info.height = static_cast<int32_t>(h);  // positive: bottom up
    info.bitCount = 16;
    info.compression = kBmpCompressionNone;
    info.imageSize = imageSize;
    WriteRecord(std::span(out).first(kBmpFileHeaderSize), file);
    WriteRecord(std::span(out).subspan(kBmpFileHeaderSize, kBmpInfoHeaderSize), info);
    for (uint32_t y = 0; y < h; ++y) {
        // Picture rows are top down, so picture row y goes to stored row h - 1 - y; for h = 64 the
        // top row is the last one stored.
        uint8_t* row = out.data() + kBmpHeadersSize + static_cast<size_t>(h - 1 - y) * stride;
        // picture.pixels must hold width × height entries.
        for (uint32_t x = 0; x < w; ++x) PutU16(row + 2 * x, picture.pixels[static_cast<size_t>(y) * w + x]);
    }
    return out;
}

std::optional<SlotPicture> ReadSlotPicture(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < kBmpHeadersSize) {
        error = "picture shorter than its headers";
        return std::nullopt;
    }
    const auto file = ReadRecord<BmpFileHeader>(bytes.first(kBmpFileHeaderSize));
    const auto info = ReadRecord<BmpInfoHeader>(bytes.subspan(kBmpFileHeaderSize, kBmpInfoHeaderSize));
    // 0x4D42 is "BM" read little-endian. Only 16-bit pictures with compression 0 are taken, which
    // is what the writer produces.
    if (file.magic != 0x4D42 || info.bitCount != 16 || info.compression != kBmpCompressionNone) {
        error = "picture is no 16-bit uncompressed BMP";
        return std::nullopt;
    }
    // A negative height marks top-down rows in BMP; its magnitude is used for the bounds.
    const int32_t w = info.width, h = info.height < 0 ? -info.height : info.height;
    // Both sides must be positive before the stride is computed, and the limit keeps width ×
    // height small.
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
        error = "picture size out of range";
        return std::nullopt;
    }
    const uint64_t stride = BmpStride(static_cast<uint64_t>(w), 16);
    // pixelOffset is checked first so the subtraction cannot wrap, and stride × h is computed in
    // 64 bits.
    if (file.pixelOffset > bytes.size() || bytes.size() - file.pixelOffset < stride * static_cast<uint64_t>(h)) {
        error = "picture pixels outside its bytes";
        return std::nullopt;
    }
    SlotPicture p{w, h, std::vector<uint16_t>(static_cast<size_t>(w) * static_cast<size_t>(h))};
    for (int32_t y = 0; y < h; ++y) {
        // Bottom-up files (positive height) are flipped so that p.pixels is always top down.
        const int32_t stored = info.height < 0 ? y : h - 1 - y;
        const uint8_t* row = bytes.data() + file.pixelOffset + static_cast<size_t>(stored) * stride;
        for (int32_t x = 0; x < w; ++x)
            p.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = GetU16(row + 2 * x);
    }
    return p;
}

std::vector<uint8_t> WriteBacklogBlock(const std::vector<BacklogRecord>& newestFirst) {
    // The first four bytes start as zero, which is also the whole block when there are no entries.
    std::vector<uint8_t> out(4, 0);
    if (newestFirst.empty()) return out;
    PutU32(out.data(), static_cast<uint32_t>(newestFirst.size()));
    auto text = [&out](const std::string& s, size_t field) {
        // strnlen stops at an embedded zero, and field - 1 leaves room for the terminator, so a
        // 40-character voice keeps 31.
        const size_t n = std::min(strnlen(s.c_str(), s.size()), field - 1);
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        out.push_back(0);
    };
    for (const BacklogRecord& e : newestFirst) {
        const size_t at = out.size();
        out.resize(at + 4);
        PutU32(out.data() + at, static_cast<uint32_t>(e.speaker));
        text(e.voice, kBacklogVoiceBytes);
        text(e.text, kBacklogTextBytes);
    }
    const size_t length = out.size();
    out.resize(length + 4);
    // The length counts the count word and all entries but not itself. One entry with an empty
    // voice and text "hi" gives 4 + 4 + 1 + 3 = 12, in a 16-byte block.
    PutU32(out.data() + length, static_cast<uint32_t>(length));
    return out;
}

std::optional<std::vector<BacklogRecord>> ReadBacklogBlock(std::span<const uint8_t> tail, std::string& error) {
    if (tail.size() < 4) {
        error = "no backlog block";
        return std::nullopt;
    }
    const size_t end = tail.size();
    // The block is found from the end, so tail may start with the picture or any other bytes
    // before it.
    const uint32_t length = GetU32(tail.data() + end - 4);
    // Empty: the count alone, read as its own length of zero.
    if (length == 0) return std::vector<BacklogRecord>{};
    // length <= end - 4 keeps start inside tail, and length < 4 would leave no room for the count.
    if (length < 4 || length > kMaxBacklogBlock || length > end - 4) {
        error = "backlog length " + std::to_string(length) + " does not fit the file";
        return std::nullopt;
    }
    const size_t start = end - 4 - length;
    const size_t stop = end - 4;
    const uint32_t count = GetU32(tail.data() + start);
    // Every entry takes at least 6 bytes: a lying count stops here.
    if (count > (length - 4) / 6) {
        error = "backlog count " + std::to_string(count) + " does not fit its block";
        return std::nullopt;
    }
    std::vector<BacklogRecord> entries(count);
    size_t pos = start + 4;
    for (BacklogRecord& e : entries) {
        // This cannot wrap, since TakeText only advances pos up to stop.
        if (stop - pos < 4) {
            error = "backlog entry cut short";
            return std::nullopt;
        }
        e.speaker = static_cast<int32_t>(GetU32(tail.data() + pos));
        pos += 4;
        // TakeText is bounded by stop, so a text cannot run into the length word.
        if (!TakeText(tail, pos, stop, kBacklogVoiceBytes - 1, e.voice) ||
            !TakeText(tail, pos, stop, kBacklogTextBytes - 1, e.text)) {
            error = "backlog text without its end";
            return std::nullopt;
        }
    }
    // Leftover bytes after the last entry mean the count and the length disagree.
    if (pos != stop) {
        error = "backlog entries do not fill their block";
        return std::nullopt;
    }
    return entries;
}

std::vector<uint8_t> WriteSlotFile(const SaveRecord& record, std::span<const uint8_t> pictureFile,
                                   std::span<const uint8_t> backlogBlock) {
    std::vector<uint8_t> out(kSaveRecordSize, 0);
    SaveRecord r = record;
    // The picture is placed right after the record, so the offset is forced to match whatever the
    // caller's record held.
    r.pictureOffset = kSaveRecordSize;
    WriteRecord(std::span(out), r);
    out.insert(out.end(), pictureFile.begin(), pictureFile.end());
    // Both pieces are copied as given; the record's version character is not changed here.
    out.insert(out.end(), backlogBlock.begin(), backlogBlock.end());
    return out;
}

std::optional<SlotFile> ReadSlotFile(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < kSaveRecordSize) {
        error = "shorter than the " + std::to_string(kSaveRecordSize) + "-byte save record (" +
                std::to_string(bytes.size()) + " bytes)";
        return std::nullopt;
    }
    SlotFile slot;
    slot.record = ReadRecord<SaveRecord>(bytes.first(kSaveRecordSize));
    if (!SlotVersionOk(slot.record)) {
        error = "no save record (magic is not CKD1-CKD9)";
        return std::nullopt;
    }
    const auto rest = bytes.subspan(kSaveRecordSize);
    if (SlotHasBacklog(slot.record)) {
        // A backlog error refuses the whole file, with ReadBacklogBlock's reason left in error.
        auto backlog = ReadBacklogBlock(rest, error);
        if (!backlog) return std::nullopt;
        slot.backlog = std::move(*backlog);
    }
    const uint32_t at = slot.record.pictureOffset;
    std::string pictureError;
    // The picture gets every byte from its offset to the end, backlog included, and its own header
    // bounds what is read. If it fails, slot.picture stays empty and its reason is dropped, so the
    // slot still loads.
    if (at >= kSaveRecordSize && at < bytes.size()) slot.picture = ReadSlotPicture(bytes.subspan(at), pictureError);
    return slot;
}

std::string SlotTimeText(const std::array<int32_t, 6>& t) {
    // The six values are year, month, day, hour, minute and second, in that order.
    return FormatString("%z4-%z2-%z2 %z2:%z2:%z2", {t[0], t[1], t[2], t[3], t[4], t[5]});
}

uint32_t PackedSlotTime(const char* text) {
    // 19 characters cover "YYYY-MM-DD hh:mm:ss"; shorter texts read their missing places as 0
    // through Digits.
    const std::string_view t(text, strnlen(text, 19));
    // Years before 2000 count as 0 and 2100-2127 stay above 2099, so the
    // order holds wherever the seven bits can tell years apart.
    const int year = std::clamp(Digits(t, 0, 4) - 2000, 0, 127);
    const auto bits = [](int v, int width) { return static_cast<uint32_t>(v) & ((1u << width) - 1); };
    // The fields are read at places 0, 5, 8, 11, 14 and 17. Seconds are halved, so 59 seconds
    // store 29.
    return bits(year, 7) << 25 | bits(Digits(t, 5, 2), 4) << 21 | bits(Digits(t, 8, 2), 5) << 16 |
           bits(Digits(t, 11, 2), 5) << 11 | bits(Digits(t, 14, 2), 6) << 5 | bits(Digits(t, 17, 2) / 2, 5);
}

std::string SlotLabel(const SaveRecord& r) {
    // 16 characters keep "YYYY-MM-DD hh:mm" and drop the seconds.
    const std::string time(r.timeText, strnlen(r.timeText, 16));
    return time + " " + r.chapterTitle;
}

}  // namespace vn
