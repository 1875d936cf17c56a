#pragma once
// A save slot file ("save001.dat" … "save015.dat", "save601.dat"): the
// 9,676-byte save record, the screen picture as a 16-bit BMP file, and the
// backlog block, found from the file's last four bytes. Readers are
// bounded: a file that lies about a length or a count is refused with a
// reason, never read past its end.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/save/SaveRecord.h"

namespace vn {

constexpr char kSaveVersionWritten = '3';
// A backlog block is never larger (256 entries of 4 + 32 + 256 bytes fit).
constexpr size_t kMaxBacklogBlock = 128 * 1024;
constexpr size_t kBacklogVoiceBytes = 32;  // the entry's fields, zero included
constexpr size_t kBacklogTextBytes = 256;

// The screen picture: 5-6-5 pixels (red in the top bits), rows top down.
struct SlotPicture {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

struct BacklogRecord {
    int32_t speaker = 0;
    std::string voice;  // Shift-JIS, empty when the message had none
    std::string text;
};

// The version character of a record: '1' … '9' are slot records; '3' …
// '9' carry a backlog block.
bool SlotVersionOk(const SaveRecord& record);
bool SlotHasBacklog(const SaveRecord& record);

// The picture as a complete BMP file: 14 + 40 header bytes, 16 bits per
// pixel, compression field 0 (although the pixels are 5-6-5), rows bottom up.
std::vector<uint8_t> WriteSlotPicture(const SlotPicture& picture);
// A picture written so (or by the handhelds); nullopt with a reason when
// the bytes are no 16-bit uncompressed BMP that fits them.
std::optional<SlotPicture> ReadSlotPicture(std::span<const uint8_t> bytes, std::string& error);

// The block for entries given newest first: count, entries, length.
// Empty: four zero bytes. Fields longer than theirs are cut.
std::vector<uint8_t> WriteBacklogBlock(const std::vector<BacklogRecord>& newestFirst);
// The block at the end of file bytes (which must not include the record:
// pass what follows it); the entries in stored order.
std::optional<std::vector<BacklogRecord>> ReadBacklogBlock(std::span<const uint8_t> tail, std::string& error);

struct SlotFile {
    SaveRecord record;
    std::optional<SlotPicture> picture;  // absent when it cannot be read
    std::vector<BacklogRecord> backlog;  // empty for versions '1' and '2'
};

// record + picture + block, the record's picture offset set to 9,676.
std::vector<uint8_t> WriteSlotFile(const SaveRecord& record, std::span<const uint8_t> pictureFile,
                                   std::span<const uint8_t> backlogBlock);
// A whole slot file. Refused: shorter than the record, no "CKD" with a
// version '1'-'9', or (from '3' on) a backlog block that does not fit.
std::optional<SlotFile> ReadSlotFile(std::span<const uint8_t> bytes, std::string& error);

// "%z4-%z2-%z2 %z2:%z2:%z2"
std::string SlotTimeText(const std::array<int32_t, 6>& time);
// The time text as a FAT date and time: bits 25-31 the year's last two
// digits, 21-24 month, 16-20 day, 11-15 hour, 5-10 minute, 0-4 second / 2.
// Fields are read as decimal digits; each is masked to its bits.
uint32_t PackedSlotTime(const char* timeText);
// The menu label: the time text cut after its minute, a space, the title.
std::string SlotLabel(const SaveRecord& record);

}  // namespace vn
