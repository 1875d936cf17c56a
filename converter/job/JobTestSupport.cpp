/*
 * Test helpers: filtering out the expected "not found" notes, and writing a source .pac into a
 * memory file system.
 */
#include "converter/job/JobTestSupport.h"

#include <gtest/gtest.h>

namespace vn::jobtest {

std::vector<std::string> CollectingLog::OtherNotes() const {
    std::vector<std::string> other;
    for (const std::string& note : notes) {
        // A note is dropped if ": not found in " appears anywhere in it.
        if (note.find(": not found in ") == std::string::npos) other.push_back(note);
    }
    return other;
}

void MakePac(MemoryFileSystem& fs, const char* path, const std::vector<PacItem>& items, uint32_t method) {
    PacWriter writer(method);
    // ASSERT_TRUE returns from MakePac at the first failed add, so no file is written. The test is
    // marked failed but the caller keeps running.
    for (const PacItem& item : items) ASSERT_TRUE(writer.Add(item.name, item.bytes));
    ASSERT_TRUE(writer.WriteFile(fs, path));
}

}  // namespace vn::jobtest
