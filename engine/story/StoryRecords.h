#pragma once
// What the player has read and seen, kept for the system data: the read
// marks (per script file, the offsets of the messages acknowledged), the
// pictures shown as backgrounds or visuals, and the script files loaded.
// Names are Shift-JIS and compared exactly.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/platform/interface/Platform.h"

namespace vn {

class StoryRecords {
public:
    static constexpr size_t kMaxMarks = 8192;   // per script file; later messages are not marked
    static constexpr size_t kMaxFileName = 63;  // a read-mark record's name
    static constexpr size_t kMaxListName = 31;  // seen pictures and visited scripts

    struct ReadMarks {
        std::string file;
        std::vector<int32_t> identities;
    };

    void MarkRead(const std::string& file, int32_t identity);
    bool IsRead(const std::string& file, int32_t identity) const;
    // Append-once; a name longer than the list keeps is cut to it.
    void AddSeenPicture(const std::string& name) { AddOnce(seenPictures_, name); }
    void AddVisitedScript(const std::string& name) { AddOnce(visitedScripts_, name); }

    const std::vector<ReadMarks>& Marks() const { return readMarks_; }
    const std::vector<std::string>& SeenPictures() const { return seenPictures_; }
    const std::vector<std::string>& VisitedScripts() const { return visitedScripts_; }

    // The records read from the system data, in place of these.
    void Restore(std::vector<ReadMarks> marks, std::vector<std::string> seen, std::vector<std::string> visited) {
        readMarks_ = std::move(marks);
        seenPictures_ = std::move(seen);
        visitedScripts_ = std::move(visited);
    }

    nlohmann::json Dump(const Platform& platform) const;

private:
    static void AddOnce(std::vector<std::string>& list, const std::string& name);

    std::vector<ReadMarks> readMarks_;
    std::vector<std::string> seenPictures_;
    std::vector<std::string> visitedScripts_;
};

}  // namespace vn
