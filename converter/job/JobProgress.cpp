/*
 * Clears the shared counters for a new job and copies the current entry name into and out of a
 * fixed array of atomic chars, keeping at most 64 characters.
 */
#include "converter/job/JobProgress.h"

namespace vn {

void JobProgress::Reset() {
    done_.store(0, std::memory_order_relaxed);
    total_.store(0, std::memory_order_relaxed);
    skipped_.store(0, std::memory_order_relaxed);
    writeFailures_.store(0, std::memory_order_relaxed);
    SetEntryName("");
    totalFinal_.store(false, std::memory_order_relaxed);
    // finished_ is cleared last and with release.
    finished_.store(false, std::memory_order_release);
}

void JobProgress::SetEntryName(const char* name) {
    std::lock_guard lock(nameWriter_);
    size_t i = 0;
    // A name longer than kNameSize is cut at 64 characters; the terminator then goes into the
    // extra 65th slot.
    for (; i < kNameSize && name[i] != '\0'; ++i) name_[i].store(name[i], std::memory_order_relaxed);
    name_[i].store('\0', std::memory_order_relaxed);
}

std::string JobProgress::EntryName() const {
    std::string name;
    for (size_t i = 0; i < kNameSize; ++i) {
        const char c = name_[i].load(std::memory_order_relaxed);
        // Reading stops at the first terminator, or after 64 characters.
        if (c == '\0') break;
        name.push_back(c);
    }
    return name;
}

}  // namespace vn
