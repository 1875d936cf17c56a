/*
 * Builds an archive in one forward pass. Create writes a zeroed header-and-directory block at the
 * start of the file. Each Add appends an entry's stored bytes after that block and fills the
 * entry's record in the in-memory copy of the directory. Finish puts the total size in the header,
 * writes the directory back over offset 0 and closes the file. The calls must go Create, then one
 * Add, AddEntry or AddPacked per index in any index order, then Finish. Each failure keeps a
 * message for LastError.
 */
#include "formats/mlz/MlzWriter.h"

#include <cstring>

#include "formats/mlz/MlzLayout.h"

namespace vn {

bool MlzWriter::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

bool MlzWriter::Create(const char* path, uint32_t entryCount) {
    file_ = files_.Create(path);
    if (!file_) return Fail("cannot create the archive file");
    entryCount_ = entryCount;
    dataSize_ = 0;
    // The block is MlzDataStart(entryCount) zero bytes, so the record of any index never added
    // stays zero, and the data written by Add starts at that offset.
    directory_.assign(MlzDataStart(entryCount), 0);
    filled_.assign(entryCount, false);
    MlzHeader header;
    header.entryCount = entryCount;
    WriteRecord(std::span(directory_).first(kMlzHeaderSize), header);
    if (!file_->Write(directory_)) return Fail("cannot write the archive directory");
    return true;
}

bool MlzWriter::Add(uint32_t index, const char* name, std::span<const uint8_t> stored, uint32_t expandedSize,
                    uint32_t method) {
    if (!file_) return Fail("the archive is not open");
    if (index >= entryCount_) return Fail("entry index beyond the directory");
    if (filled_[index]) return Fail("directory record written twice");
    if (std::strlen(name) >= kMlzNameSize) return Fail("entry name longer than 63 bytes");
    // Offsets and the total size are 32-bit fields.
    if (MlzDataStart(entryCount_) + dataSize_ + stored.size() > UINT32_MAX) {
        return Fail("archive larger than 4 GB");
    }
    // An empty entry writes nothing but still gets a record, and its offset equals the offset of
    // the next entry added.
    if (!stored.empty() && !file_->Write(stored)) return Fail("cannot write entry data");
    MlzEntry entry;
    // Only the name's characters are copied, not its terminator; the length check above keeps them
    // within kMlzNameSize bytes.
    std::memcpy(entry.name, name, std::strlen(name));
    entry.storedSize = static_cast<uint32_t>(stored.size());
    entry.expandedSize = expandedSize;
    entry.method = method;
    // The offset counts from the first byte after the directory, in the order of the Add calls:
    // entries of 100 and 40 stored bytes added in that order get offsets 0 and 100, whatever their
    // indexes.
    entry.dataOffset = static_cast<uint32_t>(dataSize_);
    WriteRecord(std::span(directory_).subspan(kMlzHeaderSize + index * kMlzEntrySize, kMlzEntrySize), entry);
    // The index is marked and dataSize_ grows only after the data write succeeded, so a failed
    // write leaves both as they were.
    filled_[index] = true;
    dataSize_ += stored.size();
    return true;
}

// Any method other than LZSS copies the bytes unchanged, with their own length as the expanded
// size. When Compress returns nothing, the result is an empty method-0 entry with expanded size 0.
MlzPacked MlzPack(LzssCompressor& compressor, std::span<const uint8_t> bytes, uint32_t method) {
    const auto expanded = static_cast<uint32_t>(bytes.size());
    if (method != kMlzMethodLzss) return {{bytes.begin(), bytes.end()}, expanded, method};
    auto packed = compressor.Compress(bytes);
    if (!packed) return {{}, 0, kMlzMethodStored};
    return {std::move(*packed), expanded, kMlzMethodLzss};
}

bool MlzWriter::AddEntry(uint32_t index, const char* name, std::span<const uint8_t> bytes, uint32_t method) {
    // Methods other than LZSS bypass MlzPack and its copy, and the caller's bytes go straight to
    // Add.
    if (method != kMlzMethodLzss) return Add(index, name, bytes, static_cast<uint32_t>(bytes.size()), method);
    return AddPacked(index, name, MlzPack(compressor_, bytes, method));
}

bool MlzWriter::Finish() {
    if (!file_) return Fail("the archive is not open");
    MlzHeader header;
    header.entryCount = entryCount_;
    // The total is the directory block plus all appended data: a 1000-byte block and 5000 data
    // bytes give 6000. The limit check in Add keeps this within 32 bits.
    header.totalSize = static_cast<uint32_t>(MlzDataStart(entryCount_) + dataSize_);
    WriteRecord(std::span(directory_).first(kMlzHeaderSize), header);
    // Both results are taken before either is checked, so the file is closed and released even
    // when the directory write fails. Afterwards file_ is empty, so any further Add or Finish
    // fails.
    const bool written = file_->WriteAt(0, directory_);
    const bool closed = file_->Close();
    file_.reset();
    if (!written || !closed) return Fail("cannot write the archive directory");
    return true;
}

}  // namespace vn
