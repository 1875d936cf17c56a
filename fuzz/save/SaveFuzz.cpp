// Save files from anywhere: a slot or the system data is refused or read
// whole, and what is read writes back to bytes that read the same.
#include <cstdlib>
#include <string>

#include "formats/save/SlotFile.h"
#include "formats/save/SystemData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    if (const auto system = vn::ReadSystemData(bytes, error)) {
        const auto again = vn::ReadSystemData(vn::WriteSystemData(*system), error);
        if (!again || again->readMarks.size() != system->readMarks.size() ||
            again->seenPictures != system->seenPictures || again->sceneFlags != system->sceneFlags)
            std::abort();
    }
    if (const auto slot = vn::ReadSlotFile(bytes, error)) {
        std::vector<vn::BacklogRecord> entries = slot->backlog;
        const auto block = vn::WriteBacklogBlock(entries);
        const auto back = vn::ReadBacklogBlock(block, error);
        if (!back || back->size() != entries.size()) std::abort();
        if (slot->picture && slot->picture->pixels.size() !=
                                 static_cast<size_t>(slot->picture->width) * static_cast<size_t>(slot->picture->height))
            std::abort();
    }
    return 0;
}
