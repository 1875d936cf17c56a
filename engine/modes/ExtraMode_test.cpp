// The rules the extra modes share and the sound room's strip, worked out
// by hand: the cursor walk, the thumbnail slots of a page, the strip's
// three copies.
#include <gtest/gtest.h>

#include "engine/modes/ExtraMode.h"
#include "engine/modes/SceneReplay.h"
#include "engine/modes/SoundRoom.h"

namespace vn {
namespace {

constexpr int N = ExtraMode::kNone;

std::vector<bool> Open(int places, std::initializer_list<int> open) {
    std::vector<bool> v(places, false);
    for (int i : open) v[i] = true;
    return v;
}

// The gallery's 16 groups and 14 buttons, the replay's 12 scenes and one
// button, the sound room's 19 buttons.
TEST(ExtraModeCursor, UpAndDownWalkPlacesAndButtons) {
    const struct {
        const char* what;
        std::vector<bool> open;
        int total, from, up, down;
    } cases[] = {
        {"gallery, nothing seen, no cursor", Open(16, {}), 30, N, 29, 16},
        {"gallery, nothing seen, return", Open(16, {}), 30, 29, 28, 16},
        {"gallery, first page button goes up to the return", Open(16, {}), 30, 16, 29, 17},
        {"gallery, first page button goes up to the last open group", Open(16, {2, 5}), 30, 16, 5, 17},
        {"gallery, a group goes to its open neighbours", Open(16, {2, 5, 9}), 30, 5, 2, 9},
        {"gallery, the first open group goes up to the return", Open(16, {2, 5}), 30, 2, 29, 5},
        {"gallery, the last open group goes down to the buttons", Open(16, {2, 5}), 30, 5, 2, 16},
        {"gallery, down from no cursor starts at the first open group", Open(16, {3}), 30, N, 29, 3},
        {"gallery, down from the return wraps to the first open group", Open(16, {3}), 30, 29, 28, 3},
        {"replay, nothing open", Open(12, {}), 13, N, 12, 12},
        {"replay, the return", Open(12, {0, 7}), 13, 12, 7, 0},
        {"replay, a scene", Open(12, {0, 7}), 13, 7, 0, 12},
        {"sound room, no cursor", {}, 19, N, 18, 0},
        {"sound room, the first track", {}, 19, 0, 18, 1},
        {"sound room, the return", {}, 19, 18, 17, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtraMode::CursorUp(c.from, c.open, c.total), c.up) << c.what;
        EXPECT_EQ(ExtraMode::CursorDown(c.from, c.open, c.total), c.down) << c.what;
    }
}

TEST(ExtraModeThumbnails, EveryListKeepsItsFirstAndTheRestFollowInOrder) {
    const struct {
        const char* what;
        std::vector<int> counts;
        int first, last;
        std::vector<ThumbnailRange> ranges;
    } cases[] = {
        {"nothing listed", {0, 0}, 32, 127, {{-1, 0}, {-1, 0}}},
        {"all fit", {3, 0, 1}, 32, 127, {{32, 3}, {-1, 0}, {35, 1}}},
        {"the last list is cut", {3, 4}, 24, 29, {{24, 3}, {27, 3}}},
        {"the first thumbnails come before the others", {4, 4, 4}, 10, 14, {{10, 3}, {13, 1}, {14, 1}}},
        {"more lists than slots", {2, 2, 2}, 10, 11, {{10, 1}, {11, 1}, {-1, 0}}},
    };
    for (const auto& c : cases) {
        const auto ranges = ExtraMode::AllotThumbnails(c.counts, c.first, c.last);
        ASSERT_EQ(ranges.size(), c.ranges.size()) << c.what;
        for (size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].firstSlot, c.ranges[i].firstSlot) << c.what << " list " << i;
            EXPECT_EQ(ranges[i].count, c.ranges[i].count) << c.what << " list " << i;
        }
    }
}

// A full page: 16 groups of 20 seen pictures need 320 slots; 32-127 give
// each group its first thumbnail and the first groups all of theirs.
TEST(ExtraModeThumbnails, AFullPageStaysWithinTheBlankSlots) {
    const auto ranges = ExtraMode::AllotThumbnails(std::vector<int>(16, 20), 32, 127);
    int used = 0;
    for (const ThumbnailRange& r : ranges) {
        EXPECT_GE(r.count, 1);
        EXPECT_EQ(r.firstSlot, 32 + used);
        used += r.count;
    }
    EXPECT_EQ(used, 96);
    EXPECT_EQ(ranges[0].count, 20);
    EXPECT_EQ(ranges[3].count, 20);
    EXPECT_EQ(ranges[4].count, 1 + (96 - 16 - 19 * 4));
    EXPECT_EQ(ranges[15].count, 1);
}

TEST(SoundRoomStrip, ThreeCopiesRunThroughTheWindow) {
    const struct {
        int track;
        uint32_t ms;
        StripPiece pieces[3];
    } cases[] = {
        // d = 0: the first copy has no width yet, the second is whole, the third half gone.
        {1, 0, {{0, 304, 0, 512, 80}, {0, 304, 256, 256, 80}, {128, 304, 128, 128, 80}}},
        // d = 100 (1,600 ms): growing, whole, leaving at the left edge.
        {2, 1600, {{280, 304, 100, 412, 80}, {280, 304, 256, 156, 80}, {280 + 228, 304, 28, 128, 80}}},
        // d = 767 wraps: 767, 255, 511.
        {16, 767 * 16, {{0, 0, 0, 0, 0}, {280, 472, 255, 257, 80}, {280 + 127, 472, 129, 128, 80}}},
        // One period later the strip is where it started.
        {3, 768 * 16, {{0, 328, 0, 512, 80}, {0, 328, 256, 256, 80}, {128, 328, 128, 128, 80}}},
    };
    for (const auto& c : cases) {
        const auto pieces = SoundRoom::Strip(c.track, c.ms);
        for (int k = 0; k < 3; ++k) {
            const StripPiece& p = pieces[k];
            const StripPiece& e = c.pieces[k];
            EXPECT_EQ(p.w, e.w) << c.track << " " << c.ms << " piece " << k;
            if (e.w == 0) continue;
            EXPECT_EQ(p.sx, e.sx) << c.track << " " << c.ms << " piece " << k;
            EXPECT_EQ(p.sy, e.sy) << c.track << " " << c.ms << " piece " << k;
            EXPECT_EQ(p.x, e.x) << c.track << " " << c.ms << " piece " << k;
            EXPECT_EQ(p.y, e.y) << c.track << " " << c.ms << " piece " << k;
        }
    }
}

TEST(SceneReplay, ScenesPlayTheirNumberedScripts) {
    EXPECT_EQ(SceneReplay::ScriptName(0), "Replay01.bin");
    EXPECT_EQ(SceneReplay::ScriptName(11), "Replay12.bin");
}

}  // namespace
}  // namespace vn
