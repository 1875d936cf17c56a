/*
 * Opens .pac archives and decodes their entries, going through FileSystem calls for every read.
 * PacOpen reads the 12-byte header, checks that the directory its entry count implies fits in the
 * file, then reads header and records again in one read and parses each 76-byte record.
 * PacReadEntry checks one entry's stored range against the file, reads those bytes and hands them
 * to PacDecode, which chooses stored copy, LZSS or Huffman by method. PacCheckDirectory checks a
 * whole directory at once, and PacFind searches it linearly. No state is kept between calls.
 */
#include "converter/pac/PacReader.h"

#include <cstring>

#include "converter/pac/PacDecode.h"
#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

template <class T>
std::optional<T> Refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<PacDirectory> PacOpen(FileSystem& files, const char* path, std::string* error) {
    // Cleared first so that a missing file leaves error empty rather than holding an earlier
    // message.
    if (error) error->clear();
    const int64_t fileSize = files.FileSize(path);
    if (fileSize < 0) {
        // Something by that name that has no size is a folder or the like.
        if (files.FileExists(path)) return Refuse<PacDirectory>(error, "not a file");
        return std::nullopt;
    }
    uint8_t head[kPacHeaderSize];
    // A file shorter than 12 bytes gives a short read here.
    if (files.ReadAt(path, 0, head) != kPacHeaderSize) {
        return Refuse<PacDirectory>(error, "shorter than a PAC header");
    }
    PacDirectory dir;
    dir.header = ReadRecord<PacHeader>(head);
    // The count is checked against the file before anything is allocated.
    const uint64_t size = PacDirectorySize(dir.header.entryCount);
    // Example: a count of 0x10000000 needs 12 + 76 × 268435456 bytes, far past any real file, so
    // nothing is allocated. The 64-bit product cannot wrap.
    if (size > static_cast<uint64_t>(fileSize)) {
        return Refuse<PacDirectory>(error, "directory larger than the file");
    }
    std::vector<uint8_t> bytes(size);
    // The read starts at 0 again, header included, so record i lies at 12 + 76 × i within bytes.
    if (files.ReadAt(path, 0, bytes) != static_cast<int64_t>(size)) {
        return Refuse<PacDirectory>(error, "cannot read the directory");
    }
    dir.entries.reserve(dir.header.entryCount);
    for (uint32_t i = 0; i < dir.header.entryCount; ++i) {
        const uint64_t at = kPacHeaderSize + uint64_t{kPacEntrySize} * i;
        dir.entries.push_back(ReadRecord<PacEntry>(std::span(bytes).subspan(at, kPacEntrySize)));
    }
    return dir;
}

std::optional<std::vector<uint8_t>> PacDecode(std::span<const uint8_t> stored, uint32_t expandedSize, uint32_t method,
                                              std::string* error) {
    if (method == kPacMethodLzss) return PacLzssExpand(stored, expandedSize, error);
    // Every method except 0 and 1 goes to Huffman, such as 7.
    if (method != kPacMethodStored) return PacHuffmanExpand(stored, expandedSize, error);
    if (stored.size() < expandedSize) {
        return Refuse<std::vector<uint8_t>>(error, "stored entry shorter than its expanded size");
    }
    // Stored bytes beyond the expanded size are ignored.
    return std::vector<uint8_t>(stored.begin(), stored.begin() + expandedSize);
}

std::optional<std::vector<uint8_t>> PacReadEntry(FileSystem& files, const char* path, const PacEntry& entry,
                                                 uint32_t method, std::string* error) {
    const int64_t fileSize = files.FileSize(path);
    if (fileSize < 0) return Refuse<std::vector<uint8_t>>(error, "archive cannot be opened");
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 with 0x20 stored bytes would wrap in 32 bits
    // and pass.
    if (uint64_t{entry.offset} + entry.storedSize > static_cast<uint64_t>(fileSize)) {
        return Refuse<std::vector<uint8_t>>(error, "stored bytes lie outside the file");
    }
    std::vector<uint8_t> stored(entry.storedSize);
    if (files.ReadAt(path, entry.offset, stored) != static_cast<int64_t>(stored.size())) {
        return Refuse<std::vector<uint8_t>>(error, "short read of the stored bytes");
    }
    return PacDecode(stored, entry.expandedSize, method, error);
}

std::optional<std::string> PacCheckDirectory(const PacDirectory& directory, uint64_t fileSize) {
    // First byte after the directory: 3 entries give 12 + 228 = 240.
    const uint64_t start = PacDirectorySize(static_cast<uint32_t>(directory.entries.size()));
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        const PacEntry& e = directory.entries[i];
        const std::string which = "entry " + std::to_string(i);
        // name has one character more than the 64-byte field, so a length of 64 means no
        // terminator within the field.
        if (std::strlen(e.name) >= kPacNameSize) return which + ": name not terminated within 64 bytes";
        const uint64_t end = uint64_t{e.offset} + e.storedSize;
        const std::string span = ": " + std::to_string(e.storedSize) + " stored bytes at " + std::to_string(e.offset);
        if (end > fileSize) {
            return which + span + " lie past the end of a file of " + std::to_string(fileSize) + " bytes";
        }
        // Empty entries are exempt, so an entry with 0 stored bytes may carry offset 0.
        if (e.storedSize > 0 && e.offset < start) return which + span + " overlap the directory";
    }
    return std::nullopt;
}

const PacEntry* PacFind(const PacDirectory& directory, const char* name) {
    for (const PacEntry& e : directory.entries) {
        // Only the first match is returned; a later record with an equal name cannot be found.
        if (NameEquals(e.name, name)) return &e;
    }
    return nullptr;
}

}  // namespace vn
