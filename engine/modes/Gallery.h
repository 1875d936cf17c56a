#pragma once
// The picture gallery (game mode 60): thirteen pages of thumbnail places,
// one per group of event pictures; a group opens once one of its pictures
// has been seen, shows its seen pictures' thumbnails a second each, and
// shows those pictures full screen one per confirm. Page buttons down the
// right edge, a return button to the title.

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/modes/ExtraMode.h"
#include "engine/story/StoryRecords.h"

namespace vn {

class Gallery : public ExtraMode {
public:
    static constexpr int kPages = 13, kGroups = 16;
    // Cursor positions: groups 0-15, page buttons 16-28, return 29.
    static constexpr int kFirstPageButton = 16, kReturn = 29, kPositions = 30;
    static constexpr std::array<int, kPages> kPlaces = {12, 12, 12, 10, 12, 11, 12, 12, 13, 11, 12, 11, 16};
    // Slot 31 holds the picture viewed; thumbnails from 32 up to the last
    // slot a blank picture may use (131 is the mascot's).
    static constexpr int kViewSlot = 31, kFirstThumbSlot = 32, kLastThumbSlot = 127;

    Gallery(const ExtraLinks& links, const StoryRecords& records) : ExtraMode(links), records_(records) {}

    int Page() const { return page_; }
    nlohmann::json Dump(const Platform& platform) const;

private:
    struct Group {
        std::vector<std::string> names;  // the seen pictures, in index order
        std::vector<int> visuals;        // their visual records
        ThumbnailRange thumbnails;
    };

    void Build() override;
    void Run(int& step) override;
    void BuildPage(int page);
    void ListGroups(int page);
    void Choose();
    void ViewNext();
    void PlaceCursor() override;
    int PositionAt(const MessageKeys& keys) const override;
    std::vector<bool> OpenPlaces() const;
    bool Open(int group) const { return group >= 0 && group < kPlaces[page_] && !groups_[group].names.empty(); }

    const StoryRecords& records_;
    int page_ = 0;
    int viewing_ = -1;  // the group viewed
    int viewed_ = 0;    // its pictures shown so far
    std::array<Group, kGroups> groups_;
};

}  // namespace vn
