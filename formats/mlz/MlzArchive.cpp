/*
 * Reads .mlz archives through a FileSystem: LoadDirectory checks the header and caches the
 * header-and-directory bytes for one path, and every lookup and read goes through that cache.
 * ReadEntry and ReadEntryAt load the directory, pick a record and pass it to ReadRecord.
 * ReadRecord checks the record's bounds against the cached file size, reads the stored bytes in
 * one call and, for LZSS entries, expands them into the output. Failures set the message LastError
 * returns, and the buffer-filling forms also empty the caller's buffer. EntryCount, Entry and
 * FindEntry read only the cache and find nothing until a LoadDirectory has succeeded.
 */
#include "formats/mlz/MlzArchive.h"

#include "formats/text/ShiftJis.h"

namespace vn {

std::optional<std::vector<uint8_t>> MlzArchive::Fail(std::string message) {
    error_ = std::move(message);
    return std::nullopt;
}

// Buffer form of Fail: out is emptied, so a failed read never leaves an earlier entry's bytes
// behind.
bool MlzArchive::Refuse(std::string message, std::vector<uint8_t>& out) {
    error_ = std::move(message);
    out.clear();
    return false;
}

const std::vector<uint8_t>* MlzArchive::LoadDirectory(const char* path) {
    // A hit compares paths with NameEquals, which the tests show ignores ASCII case, and reads no
    // file. The cache is keyed by path only, so a file rewritten under the same name keeps its old
    // directory.
    if (hasDirectory_ && NameEquals(path_.c_str(), path)) return &directory_;
    const int64_t size = files_.FileSize(path);
    uint8_t head[kMlzHeaderSize];
    if (size < 0 || files_.ReadAt(path, 0, head) < 0) {
        error_ = "cannot open the archive";
        return nullptr;
    }
    if (size < kMlzHeaderSize) {
        error_ = "not an MLZ archive (file too short)";
        return nullptr;
    }
    const auto header = vn::ReadRecord<MlzHeader>(head);
    if (header.magic[0] != 'R' || header.magic[1] != 'L' || header.magic[2] != 'Z' ||
        (header.magic[3] != '2' && header.magic[3] != '3')) {
        error_ = "not an MLZ archive (wrong magic)";
        return nullptr;
    }
    // The entry count is outside data: the directory must lie in the file.
    const uint64_t directorySize = MlzDataStart(header.entryCount);
    if (directorySize > static_cast<uint64_t>(size)) {
        error_ = "entry count does not fit the file";
        return nullptr;
    }
    // Header and records are read together from offset 0, so directory_ holds both and EntryCount
    // can take the count from byte 4.
    std::vector<uint8_t> directory(directorySize);
    if (files_.ReadAt(path, 0, directory) != static_cast<int64_t>(directorySize)) {
        error_ = "cannot read the archive directory";
        return nullptr;
    }
    // The cache is replaced only after every check has passed; each earlier return leaves the
    // previous path, directory and size in place.
    directory_ = std::move(directory);
    path_ = path;
    fileSize_ = size;
    hasDirectory_ = true;
    return &directory_;
}

// Offset 4 is the header's entryCount. Without a directory the count is 0, so Entry and FindEntry
// find nothing.
uint32_t MlzArchive::EntryCount() const { return hasDirectory_ ? GetU32(directory_.data() + 4) : 0; }

MlzEntry MlzArchive::Entry(uint32_t index) const {
    // Out of range gives a default record whose name is empty.
    if (index >= EntryCount()) return {};
    return vn::ReadRecord<MlzEntry>(
        std::span(directory_).subspan(kMlzHeaderSize + index * kMlzEntrySize, kMlzEntrySize));
}

bool MlzArchive::FindEntry(const char* name, MlzEntry& entry) const {
    const uint32_t count = EntryCount();
    for (uint32_t i = 0; i < count; ++i) {
        entry = Entry(i);
        // Records with an empty name, such as all-zero ones, are skipped, so an empty name never
        // matches. The first matching record wins over later duplicates.
        if (entry.name[0] != '\0' && NameEquals(name, entry.name)) return true;
    }
    return false;
}

std::optional<std::vector<uint8_t>> MlzArchive::ReadEntry(const char* path, const char* name) {
    if (LoadDirectory(path) == nullptr) return std::nullopt;
    MlzEntry entry;
    // On a directory failure LoadDirectory has already set the error.
    if (!FindEntry(name, entry)) return Fail("no such entry");
    return ReadRecord(path, entry);
}

bool MlzArchive::ReadEntry(const char* path, const char* name, std::vector<uint8_t>& out) {
    if (LoadDirectory(path) == nullptr) {
        out.clear();
        return false;
    }
    MlzEntry entry;
    if (!FindEntry(name, entry)) return Refuse("no such entry", out);
    return ReadRecord(path, entry, out);
}

std::optional<std::vector<uint8_t>> MlzArchive::ReadEntryAt(const char* path, uint32_t index) {
    if (LoadDirectory(path) == nullptr) return std::nullopt;
    if (index >= EntryCount()) return Fail("entry index beyond the directory");
    return ReadRecord(path, Entry(index));
}

std::optional<std::vector<uint8_t>> MlzArchive::ReadRecord(const char* path, const MlzEntry& entry) {
    std::vector<uint8_t> out;
    if (!ReadRecord(path, entry, out)) return std::nullopt;
    return out;
}

bool MlzArchive::ReadRecord(const char* path, const MlzEntry& entry, std::vector<uint8_t>& out) {
    // The 64-bit sum puts a dataOffset near 0xFFFFFFFF past the file instead of wrapping it to a
    // small offset. fileSize_ is the size taken when the directory was cached.
    const uint64_t start = MlzDataStart(EntryCount()) + entry.dataOffset;
    if (start + entry.storedSize > static_cast<uint64_t>(fileSize_)) {
        return Refuse("entry data lies outside the file", out);
    }
    // Eight matches of 17 bytes per 17 stored bytes is the most a stream can
    // describe; a larger expanded size is a lie and is not allocated.
    if (entry.method == kMlzMethodLzss && entry.expandedSize > uint64_t{entry.storedSize} * 8) {
        return Refuse("expanded size cannot come from the stored data", out);
    }
    // Only what a buffer gains is cleared by resize; both are overwritten whole.
    std::vector<uint8_t>& stored = entry.method == kMlzMethodLzss ? stored_ : out;
    stored.resize(entry.storedSize);
    // Skipping the read for zero bytes keeps empty entries from touching the file.
    if (!stored.empty() && files_.ReadAt(path, start, stored) != static_cast<int64_t>(stored.size())) {
        return Refuse("cannot read the entry data", out);
    }
    if (entry.method != kMlzMethodLzss) return true;
    out.resize(entry.expandedSize);
    // Overrun means the stream would write past expandedSize, and ShortData means it ends before
    // filling it. Only Ok returns out as a successful read.
    switch (expander_.Expand(out, stored)) {
        case LzssResult::Ok: return true;
        case LzssResult::Overrun: return Refuse("compressed data exceeds the expanded size", out);
        case LzssResult::ShortData: return Refuse("compressed data ends early", out);
    }
    // Reached for any value outside the three listed results.
    return Refuse("unknown expander result", out);
}

}  // namespace vn
