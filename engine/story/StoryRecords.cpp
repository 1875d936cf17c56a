/*
 * Keeps the player's read marks, seen pictures and visited scripts as plain vectors searched in
 * order. Names are cut to their kept length before both storing and lookup, so a longer name
 * matches its stored prefix. Dump turns each Shift-JIS name into UTF-8 through the platform, keyed
 * per file for the marks.
 */
#include "engine/story/StoryRecords.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vn {

void StoryRecords::MarkRead(const std::string& file, int32_t identity) {
    const std::string name = file.substr(0, kMaxFileName);
    for (ReadMarks& marks : readMarks_) {
        if (marks.file != name) continue;
        auto& ids = marks.identities;
        // A repeated identity is ignored, and once kMaxMarks are held new ones are dropped
        // silently; either way the search ends at this file's record.
        if (std::find(ids.begin(), ids.end(), identity) == ids.end() && ids.size() < kMaxMarks) ids.push_back(identity);
        return;
    }
    // The first mark for a file creates its record; the number of file records has no cap.
    readMarks_.push_back({name, {identity}});
}

bool StoryRecords::IsRead(const std::string& file, int32_t identity) const {
    const std::string name = file.substr(0, kMaxFileName);
    for (const ReadMarks& marks : readMarks_) {
        if (marks.file == name)
            return std::find(marks.identities.begin(), marks.identities.end(), identity) != marks.identities.end();
    }
    return false;
}

void StoryRecords::AddOnce(std::vector<std::string>& list, const std::string& name) {
    const std::string kept = name.substr(0, kMaxListName);
    if (std::find(list.begin(), list.end(), kept) == list.end()) list.push_back(kept);
}

nlohmann::json StoryRecords::Dump(const Platform& platform) const {
    nlohmann::json marks = nlohmann::json::object();
    for (const ReadMarks& m : readMarks_) marks[platform.ToUtf8(m.file)] = m.identities;
    auto names = [&](const std::vector<std::string>& list) {
        nlohmann::json out = nlohmann::json::array();
        for (const std::string& n : list) out.push_back(platform.ToUtf8(n));
        return out;
    };
    return {{"readMarks", marks}, {"seenPictures", names(seenPictures_)}, {"visitedScripts", names(visitedScripts_)}};
}

}  // namespace vn
