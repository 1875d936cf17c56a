/*
 * Builds, runs and takes down the menu shown at a story branch. RunChoiceFrame is called once per
 * frame: on the first frame, or whenever the menu is closed, it only calls Build, which records
 * rows_, loads the frame picture and a blank text surface, and shows each row's frame pieces and
 * text strip. Later frames turn the keys or a tap into selection_ and redraw the highlight only
 * when it differs from previous_. An advance with a row selected takes the hidden save, calls
 * Close and hands back that row's value. RowTop, RowAt and Highlight read rows_, so Build must run
 * before any of them.
 */
#include "engine/story/ChoiceMenu.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vn {
namespace {

constexpr int kUiFlags = DrawItem::kLevelFree;
constexpr int kFramePriority = 9, kTextPriority = 8, kHighlightPriority = 6;
constexpr int kRowHeight = 40, kRowSpacing = 48;
// Left cap 120–152, then 21 pieces of 16 from 152 to 488 where the right cap starts, ending at
// 520; RowAt tests the same 120–520 span.
constexpr int kMiddlePieces = 21;
constexpr int kTextSize = 20;
constexpr uint32_t kTextColour = 0x20F0F0;  // 0x00BBGGRR: yellow
// Each of the four highlight cells shows for this many milliseconds before the next.
constexpr int kCellMs = 200;
// The first row's top by the number of choices (1-6).
constexpr int kFirstRowTop[ChoiceList::kMax] = {136, 112, 88, 64, 48, 32};

// The pieces of a row's frame in SelectMenu.bmp's top strip: sprite offset
// in the row's block, source x and width, where it stands.
struct FramePiece {
    // sprite is added to kFirstFrameSprite + 24 × row, so each row owns 24 ids and uses 23 of
    // them.
    int sprite, sourceX, width, x;
};
// The highlight's animation cells in the strip below.
struct HighlightCell {
    // anchorX is half the width, keeping each cell centred on the same point.
    int x, width, anchorX;
};
// Cells 1 and 3 are the same, so the cycle runs 0, 1, 2, 1 and back to 0.
constexpr HighlightCell kHighlightCells[] = {{0, 32, 16}, {34, 26, 13}, {62, 16, 8}, {34, 26, 13}};
// The two highlight sprites stand left and right of the row.
constexpr int kHighlightX[] = {156, 492};
// After a choice the text starts where a new window has it.
constexpr TextOrigin kOriginAfterChoice{64, 52, 25, 4};

// A sprite that could not be shown comes back null and is skipped.
void MakeUi(Sprite* s, int priority) {
    if (s == nullptr) return;
    s->item.flags = kUiFlags;
    s->SetPriority(priority);
}

}  // namespace

// Needs rows_ of at least 1; for three rows the tops are 88, 136 and 184.
int ChoiceMenu::RowTop(int row) const { return kFirstRowTop[rows_ - 1] + kRowSpacing * row; }

void ChoiceMenu::Build(const ChoiceList& choices) {
    Graphics& g = links_.graphics;
    uint32_t& fatal = links_.fatalFlags;
    // More than kMax choices shows only the first kMax.
    rows_ = static_cast<int>(std::min(choices.count, ChoiceList::kMax));
    g.pictures.Load(kFrameSlot, links_.archives, "System", "SelectMenu.bmp", 0, fatal);
    g.pictures.CreateBlank(kTextSlot, 640, 128, fatal);
    std::vector<FramePiece> pieces{{0, 0, 32, 120}};
    for (int k = 0; k < kMiddlePieces; ++k) pieces.push_back({1 + k, 32, 16, 152 + 16 * k});
    // Pieces 0, 1–21 and 22; the last row's ids end at 128 + 120 + 22 = 270, inside
    // kLastFrameSprite.
    pieces.push_back({22, 48, 32, 488});
    for (int i = 0; i < rows_; ++i) {
        const int top = RowTop(i);
        for (const FramePiece& p : pieces) {
            MakeUi(g.sprites.Show(kFirstFrameSprite + 24 * i + p.sprite, kFrameSlot, p.sourceX, 0, p.width, kRowHeight,
                                  p.x, top, 0, 0, kFramePriority, fatal),
                   kFramePriority);
        }
        // Row i's text is drawn in its own 20-pixel band (y = 20 × i) of the 640 × 128 text
        // surface and shown at x 180, ten below the row top.
        MakeUi(g.sprites.CreateTextStrip(links_.platform, g.GetScreen(), kTextSprite + i, kTextSlot, choices.texts[i],
                                         0, kTextSize * i, 180, top + 10, kTextSize, 0, kTextColour, fatal),
               kTextPriority);
    }
    // A new menu starts with nothing highlighted.
    selection_ = previous_ = kNone;
    open_ = true;
}

// Compares in screen pixels: the design bounds are scaled, and both edges count as inside.
int ChoiceMenu::RowAt(int penX, int penY) const {
    const ScreenScale s = links_.graphics.Scale();
    // A tap left or right of the frames is no row; since RunChoiceFrame assigns the result, it
    // clears the highlight.
    if (penX < s.X(120) || penX > s.X(520)) return kNone;
    for (int i = 0; i < rows_; ++i) {
        if (penY >= s.Y(RowTop(i)) && penY <= s.Y(RowTop(i) + kRowHeight)) return i;
    }
    return kNone;
}

void ChoiceMenu::RemoveHighlight() {
    SpriteTable& sprites = links_.graphics.sprites;
    for (int j = 0; j < 2; ++j) {
        // The animation is stopped before the sprite is deleted.
        if (Sprite* s = sprites.Get(kHighlightSprite + j)) s->StopAnimation();
        sprites.Delete(kHighlightSprite + j, true);
    }
}

void ChoiceMenu::Highlight(int previous) {
    // previous only tells whether highlight sprites exist to remove.
    if (previous != kNone) RemoveHighlight();
    if (selection_ == kNone) return;
    const ScreenScale scale = links_.graphics.Scale();
    const int top = RowTop(selection_);
    for (int j = 0; j < 2; ++j) {
        Sprite* s = links_.graphics.sprites.Show(kHighlightSprite + j, kFrameSlot, kHighlightCells[0].x, kRowHeight,
                                                 kHighlightCells[0].width, kRowHeight, kHighlightX[j], top + 24, 16, 20,
                                                 kHighlightPriority, links_.fatalFlags);
        if (s == nullptr) continue;
        s->item.flags = kUiFlags;
        for (int f = 0; f < 4; ++f) {
            const HighlightCell& c = kHighlightCells[f];
            // Frame f hands on to (f + 1) % 4, so the animation loops until RemoveHighlight.
            s->SetFrame(scale, f, (f + 1) % 4, kCellMs, kFrameSlot, c.x, kRowHeight, c.width, kRowHeight, c.anchorX, 20,
                        f == 0 ? 0 : -1);
        }
        s->StartAnimation(0, links_.tick.Tick());
    }
}

void ChoiceMenu::Close() {
    Graphics& g = links_.graphics;
    RemoveHighlight();
    // Deletes every possible text id, not just rows_, and the whole frame id range.
    for (int i = 0; i < static_cast<int>(ChoiceList::kMax); ++i) g.sprites.Delete(kTextSprite + i, true);
    for (int i = kFirstFrameSprite; i <= kLastFrameSprite; ++i) g.sprites.Delete(i, true);
    g.pictures.DeleteSurface(kFrameSlot, links_.fatalFlags);
    g.pictures.DeleteSurface(kTextSlot, links_.fatalFlags);
    const ScreenScale s = g.Scale();
    // The whole screen is marked dirty so the menu's area is redrawn.
    g.MarkDirty({0, 0, s.width, s.height});
    open_ = false;
    selection_ = previous_ = kNone;
}

std::optional<int32_t> ChoiceMenu::RunChoiceFrame(const ChoiceList& choices, bool firstFrame) {
    // A list with nothing to offer could never be answered.
    if (choices.count == 0) return 0;
    if (firstFrame || !open_) {
        Build(choices);
        return std::nullopt;
    }
    MessageKeys keys = links_.keys();
    if (keys.countUp == 1) {
        keys.countUp = 0;
        // Up from row 1 or below goes one row up; from row 0 or from nothing it goes to the last
        // row.
        selection_ = selection_ >= 1 && selection_ < kNone ? selection_ - 1 : rows_ - 1;
    }
    if (keys.countDown == 1) {
        keys.countDown = 0;
        // Down from nothing takes row 0, otherwise wraps: with three rows, 2 goes to 0.
        selection_ = selection_ == kNone ? 0 : (selection_ + 1) % rows_;
    }
    // A tap replaces whatever the keys chose, even with kNone off the rows.
    if (keys.tapped != 0) selection_ = RowAt(keys.penX, keys.penY);
    if (selection_ != previous_) {
        Highlight(previous_);
        previous_ = selection_;
    }
    if (!keys.Advance()) return std::nullopt;
    // The advance is used up even when nothing is selected, so it does not carry to a later frame.
    keys.ClearAdvance();
    if (selection_ == kNone) return std::nullopt;
    const int32_t value = choices.values[selection_];
    choiceSaveReady_ = true;
    // The save is taken while the menu is still open, before Close.
    links_.saves.SaveToSlot(SaveRequests::kChoiceSlot);
    Close();
    links_.setTextOrigin(kOriginAfterChoice);
    return value;
}

// The flag is cleared before loading, so even a failed load uses the return up.
bool ChoiceMenu::ReturnToLastChoice() {
    if (!choiceSaveReady_) return false;
    choiceSaveReady_ = false;
    return links_.saves.LoadSlot(SaveRequests::kChoiceSlot);
}

// kNone is reported as -1.
nlohmann::json ChoiceMenu::Dump(const Platform&) const {
    return {
        {"open", open_}, {"highlight", selection_ == kNone ? -1 : selection_}, {"returnAvailable", choiceSaveReady_}};
}

}  // namespace vn
