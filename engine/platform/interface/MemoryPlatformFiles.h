/*
 * Gives tests the player's file operations over a MemoryFileSystem, with removal done as a
 * tombstone. A removed path goes into a set that hides it from size, read and existence queries,
 * while its bytes stay in memory. Create, SetText and the target of Replace clear a path's
 * tombstone. CreateFolder records each folder it is asked for in a public set that tests can
 * inspect.
 */
#pragma once
// PlatformFiles over memory, for tests and fuzzing.

#include <set>
#include <string>

#include "engine/platform/interface/PlatformFiles.h"
#include "formats/io/MemoryFileSystem.h"

namespace vn {

class MemoryPlatformFiles : public PlatformFiles {
public:
    int64_t FileSize(const char* p) override { return Gone(p) ? -1 : memory.FileSize(p); }
    int64_t ReadAt(const char* p, uint64_t o, std::span<uint8_t> d) override {
        return Gone(p) ? -1 : memory.ReadAt(p, o, d);
    }
    std::unique_ptr<OutputFile> Create(const char* p) override {
        gone_.erase(p);
        return memory.Create(p);
    }
    bool CreateFolder(const char* p) override {
        folders.insert(p);
        return memory.CreateFolder(p);
    }
    bool FileExists(const char* p) override { return !Gone(p) && memory.FileExists(p); }
    bool Remove(const char* p) override {
        if (!FileExists(p)) return false;
        gone_.insert(p);
        return true;
    }
    bool Replace(const char* from, const char* to) override {
        if (!FileExists(from)) return false;
        // The source's bytes stay in memory after the replace; only its tombstone hides them.
        const std::vector<uint8_t> bytes = memory.Bytes(from);
        memory.Bytes(to) = bytes;
        gone_.erase(to);
        gone_.insert(from);
        return true;
    }

    // Reads the bytes without checking the tombstone, so a removed file's last contents still
    // show.
    std::string Text(const std::string& path) {
        const auto& b = memory.Bytes(path);
        return std::string(b.begin(), b.end());
    }
    void SetText(const std::string& path, const std::string& text) {
        gone_.erase(path);
        memory.Bytes(path).assign(text.begin(), text.end());
    }

    MemoryFileSystem memory;
    std::set<std::string> folders;

private:
    bool Gone(const char* p) const { return gone_.count(p) != 0; }
    std::set<std::string> gone_;
};

}  // namespace vn
