/*
 * Runs the picture gallery's page. Build stops the music, sets the level to 0 and builds page 0.
 * BuildPage loads the system pictures, shows the background, page buttons, return button and
 * title, then fills each place with its group's seen pictures and their thumbnails. Run dispatches
 * the steps: step 2 moves the cursor and takes a confirm in Choose, step 20 shows a group's next
 * picture full screen, and step 21 waits for a confirm before going back to 20. groups_, page_,
 * cursor_, viewing_ and viewed_ are shared across these calls, and groups_ is rebuilt on every
 * page change.
 */
#include "engine/modes/Gallery.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vn {
namespace {

// Picture slots and sprites of the page.
constexpr int kBackgroundSlot = 10, kButtonSlot = 11, kCursorSlot = 12, kEmptySlot = 13, kTitleSlot = 14;
constexpr int kBackgroundSprite = 10, kFirstPageSprite = 11, kReturnSprite = 24, kTitleSprite = 25;
constexpr int kCursorSprite = 30, kViewSprite = 31, kFirstPlaceSprite = 32;
constexpr int kBackgroundPriority = 64, kButtonPriority = 56, kTitlePriority = 52, kPlacePriority = 48;
constexpr int kCursorPriority = 32, kViewPriority = 16;

// Where a viewed picture is looked for: the event pictures, then the
// backgrounds (a gallery table may list a background's record).
constexpr const char* kViewSources[] = {"Visual", "bg"};

// Places form four columns 144 apart and rows 104 apart; place 5 stands at x 24 + 144 = 168, y 56
// + 104 = 160.
int PlaceX(int i) { return 24 + 144 * (i % 4); }
int PlaceY(int i) { return 56 + 104 * (i / 4); }
// Page buttons run down the right edge, 32 apart; page 12's button sits at y 56 + 384 = 440.
int PageButtonY(int p) { return 56 + 32 * p; }

}  // namespace

void Gallery::Build() {
    links_.bgm.Stop();
    links_.graphics.level = 0;
    // With no cursor and no group viewed, the first Choose starts from nothing selected.
    cursor_ = kNone;
    viewing_ = -1;
    BuildPage(0);
}

void Gallery::Run(int& step) {
    switch (step) {
        case 2: Choose(); break;
        case 20: ViewNext(); break;
        // A confirm while a picture is shown goes back to step 20, which removes it and shows the
        // next.
        case 21: {
            MessageKeys keys = links_.input();
            if (TakeConfirm(keys)) step = 20;
            break;
        }
        default: break;
    }
}

void Gallery::BuildPage(int page) {
    SpriteTable& sprites = links_.graphics.sprites;
    uint32_t& fatal = links_.fatalFlags;
    Clear();
    LoadSystemPicture(kBackgroundSlot, "CGModeBG.bmp", true);
    LoadSystemPicture(kButtonSlot, "CGModeButton.bmp", true);
    LoadSystemPicture(kCursorSlot, "thum_cursor.bmp", false);
    LoadSystemPicture(kEmptySlot, "thum_nodata.bmp", true);
    LoadSystemPicture(kTitleSlot, "CGModeName.bmp", false);
    page_ = page;
    sprites.Show(kBackgroundSprite, kBackgroundSlot, 0, 0, 640, 480, 0, 0, 0, 0, kBackgroundPriority, fatal);
    for (int p = 0; p < kPages; ++p) {
        // Each button's source column is 32 * p; the current page draws from row 0 and every other
        // page from row 32.
        sprites.Show(kFirstPageSprite + p, kButtonSlot, 32 * p, p == page ? 0 : 32, 32, 32, 608, PageButtonY(p), 0, 0,
                     kButtonPriority, fatal);
    }
    sprites.Show(kReturnSprite, kButtonSlot, 416, 0, 30, 20, 608, 9, 0, 0, kButtonPriority, fatal);
    // Titles of pages 0-11 lie in two columns of six, 96 and 40 apart; page 7 takes x 8 + 96 =
    // 104, y 8 + 40 = 48. Page 12 alone is at (8, 248).
    const int titleX = page < 12 ? 8 + 96 * (page / 6) : 8, titleY = page < 12 ? 8 + 40 * (page % 6) : 248;
    sprites.Show(kTitleSprite, kTitleSlot, titleX, titleY, 80, 32, 496, 8, 0, 0, kTitlePriority, fatal);

    ListGroups(page);
    std::vector<int> counts;
    for (const Group& g : groups_) counts.push_back(static_cast<int>(g.names.size()));
    // All 16 groups are counted, but those past the page's places were left empty by ListGroups,
    // so they ask for no slots.
    const auto ranges = AllotThumbnails(counts, kFirstThumbSlot, kLastThumbSlot);
    for (int i = 0; i < kPlaces[page]; ++i) {
        groups_[i].thumbnails = ranges[i];
        LoadThumbnails(groups_[i].visuals, ranges[i]);
        ShowThumbnails(kFirstPlaceSprite + i, ranges[i], kEmptySlot, PlaceX(i), PlaceY(i), kPlacePriority);
    }
    MarkScreen();
}

void Gallery::ListGroups(int page) {
    // The groups are reset so that no names from the previous page linger; with no table block
    // every place stays shut.
    groups_ = {};
    const auto block = links_.tables.Gallery(page);
    if (!block) return;
    const auto& seen = records_.SeenPictures();
    // Only the page's places are shown; a group past them stays shut.
    for (int g = 0; g < kPlaces[page]; ++g) {
        // The slots are visual record indices in table order, which keeps each group's names in
        // index order.
        for (int32_t index : block->slots[g]) {
            const auto record = links_.tables.Visual(index);
            if (!record) continue;  // -1, or a number past the table
            const std::string name = VisualPictureName(*record);
            // The seen list keeps names cut to its field.
            const std::string kept = name.substr(0, std::min(name.size(), StoryRecords::kMaxListName));
            if (std::find(seen.begin(), seen.end(), kept) == seen.end()) continue;
            groups_[g].names.push_back(name);
            groups_[g].visuals.push_back(index);
        }
    }
}

std::vector<bool> Gallery::OpenPlaces() const {
    std::vector<bool> open(kGroups);
    // Open is false for indices past kPlaces[page_], so those places are never offered to
    // MoveCursor.
    for (int i = 0; i < kGroups; ++i) open[i] = Open(i);
    return open;
}

int Gallery::PositionAt(const MessageKeys& keys) const {
    // Places are checked first, then page buttons, then return, and only open places can be hit.
    for (int i = 0; i < kPlaces[page_]; ++i) {
        if (Open(i) && Hit(keys, PlaceX(i), PlaceY(i), kThumbWidth, kThumbHeight)) return i;
    }
    for (int p = 0; p < kPages; ++p) {
        if (Hit(keys, 608, PageButtonY(p), 32, 32)) return kFirstPageButton + p;
    }
    return HitReturn(keys) ? kReturn : kNone;
}

void Gallery::PlaceCursor() {
    SpriteTable& sprites = links_.graphics.sprites;
    sprites.Delete(kCursorSprite, true);
    // The cursor runs 0-15 for places, 16-28 for page buttons and 29 for return. kNone only
    // deletes the old cursor sprite.
    if (cursor_ >= 0 && cursor_ < kFirstPageButton) {
        ThumbnailCursor(kCursorSprite, kCursorSlot, PlaceX(cursor_), PlaceY(cursor_), kCursorPriority);
    } else if (cursor_ >= kFirstPageButton && cursor_ < kReturn) {
        CursorBox(kCursorSprite, 608, PageButtonY(cursor_ - kFirstPageButton), 32, 32, kCursorGrey, kCursorPriority);
    } else if (cursor_ == kReturn) {
        ReturnCursor(kCursorSprite, kCursorPriority);
    }
}

void Gallery::Choose() {
    MessageKeys keys = links_.input();
    MoveCursor(keys, OpenPlaces(), kPositions);
    if (!TakeConfirm(keys)) return;
    // Open rejects kNone and button positions, since they are not valid group indices on the page.
    if (Open(cursor_)) {
        viewing_ = cursor_;
        // Viewing restarts from the group's first seen picture.
        viewed_ = 0;
        links_.step = 20;
    } else if (cursor_ >= kFirstPageButton && cursor_ < kReturn) {
        // The page shown already: nothing to do.
        if (cursor_ - kFirstPageButton == page_) return;
        BuildPage(cursor_ - kFirstPageButton);
        PlaceCursor();
    } else if (cursor_ == kReturn) {
        LeaveForTitle();
    }
}

void Gallery::ViewNext() {
    Graphics& g = links_.graphics;
    g.sprites.Delete(kViewSprite, true);
    g.pictures.DeleteSurface(kViewSlot, links_.fatalFlags);
    // With three names, calls show indices 0, 1 and 2; the fourth call finds viewed_ == 3 and
    // returns to the choice.
    const bool more = viewing_ >= 0 && viewed_ < static_cast<int>(groups_[viewing_].names.size());
    if (!more) {
        viewing_ = -1;
        links_.step = 1;  // the fade is long over: straight back to the choice
        return;
    }
    const std::string& name = groups_[viewing_].names[viewed_];
    // The event pictures are tried first and the backgrounds second, stopping at the first archive
    // that loads.
    for (const char* archive : kViewSources) {
        if (g.pictures.Load(kViewSlot, links_.archives, archive, name, 0, links_.fatalFlags)) break;
    }
    g.sprites.Show(kViewSprite, kViewSlot, 0, 0, 640, 480, 0, 0, 0, 0, kViewPriority, links_.fatalFlags);
    ++viewed_;
    // Step 21 holds the picture on screen until a confirm.
    links_.step = 21;
}

nlohmann::json Gallery::Dump(const Platform& platform) const {
    nlohmann::json groups = nlohmann::json::array();
    // Only the page's places are dumped, with names passed through the platform's UTF-8
    // conversion.
    for (int i = 0; i < kPlaces[page_]; ++i) {
        const Group& g = groups_[i];
        nlohmann::json names = nlohmann::json::array();
        for (const std::string& n : g.names) names.push_back(platform.ToUtf8(n));
        groups.push_back({{"pictures", names},
                          {"visuals", g.visuals},
                          {"firstSlot", g.thumbnails.firstSlot},
                          {"thumbnails", g.thumbnails.count}});
    }
    return {{"page", page_},       {"cursor", cursor_}, {"places", kPlaces[page_]},
            {"viewing", viewing_}, {"viewed", viewed_}, {"groups", groups}};
}

}  // namespace vn
