#pragma once
// The player's file operations: the shared FileSystem plus what keeping the
// user's files safe needs (a finished new file replaces the old one in one
// step, so a full disk or a kill halfway leaves the old file intact).

#include <memory>

#include "engine/platform/interface/MappedFile.h"
#include "formats/io/FileSystem.h"

namespace vn {

class PlatformFiles : public FileSystem {
public:
    // Makes the file at from (fully written and closed) the file at to,
    // replacing it atomically; false when that is impossible.
    virtual bool Replace(const char* from, const char* to) = 0;
    // Removes the file; false when there was none or it stays.
    virtual bool Remove(const char* path) = 0;

    // The whole file as read-only bytes, or null when it cannot be read.
    // Here it is read into memory; a driver that can map files maps them.
    virtual std::unique_ptr<MappedFile> MapFile(const char* path) {
        std::vector<uint8_t> bytes;
        return ReadWholeFile(path, bytes) ? std::make_unique<MappedFile>(std::move(bytes)) : nullptr;
    }
};

}  // namespace vn
