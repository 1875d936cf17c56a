#pragma once
// Writes an .mlz archive in one pass: a placeholder directory first, the
// entries' bytes appended in order, the real directory written last.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/io/FileSystem.h"
#include "formats/mlz/LzssCompressor.h"

namespace vn {

// An entry's bytes as the archive stores them, made apart from the writer
// (on any thread, with that thread's compressor) and added in order later.
struct MlzPacked {
    std::vector<uint8_t> stored;
    uint32_t expandedSize = 0;
    uint32_t method = 0;
};

// Compresses the bytes for method 1 (an empty entry becomes an empty
// method-0 entry); other methods keep the bytes as they are.
MlzPacked MlzPack(LzssCompressor& compressor, std::span<const uint8_t> bytes, uint32_t method);

class MlzWriter {
public:
    explicit MlzWriter(FileSystem& files) : files_(files) {}

    // Creates or truncates the file and writes the zeroed directory.
    bool Create(const char* path, uint32_t entryCount);
    // Appends already stored bytes and fills directory record index.
    bool Add(uint32_t index, const char* name, std::span<const uint8_t> stored, uint32_t expandedSize, uint32_t method);
    // Compresses the bytes for method 1 (an empty entry is stored as an
    // empty method-0 entry) and adds them.
    bool AddEntry(uint32_t index, const char* name, std::span<const uint8_t> bytes, uint32_t method);
    bool AddPacked(uint32_t index, const char* name, const MlzPacked& packed) {
        return Add(index, name, packed.stored, packed.expandedSize, packed.method);
    }
    // Writes the header and directory again and closes the file. The archive
    // is consistent only after this returns true.
    bool Finish();

    const std::string& LastError() const { return error_; }

private:
    bool Fail(std::string message);

    FileSystem& files_;
    std::unique_ptr<OutputFile> file_;
    std::vector<uint8_t> directory_;
    std::vector<bool> filled_;
    uint32_t entryCount_ = 0;
    uint64_t dataSize_ = 0;
    LzssCompressor compressor_;
    std::string error_;
};

}  // namespace vn
