#include "engine/story/ChoiceMenu.h"

#include <nlohmann/json.hpp>

#include "engine/story/MessageWindow.h"

namespace vn {
namespace {

constexpr int kUiFlags = DrawItem::kLevelFree;
constexpr int kFramePriority = 9, kTextPriority = 8, kHighlightPriority = 6;
constexpr int kRowHeight = 40, kRowSpacing = 48;
constexpr int kMiddlePieces = 21;
constexpr int kTextSize = 20;
constexpr uint32_t kTextColour = 0x20F0F0;  // 0x00BBGGRR: yellow
constexpr int kCellMs = 200;
// The first row's top by the number of choices (1-6).
constexpr int kFirstRowTop[ChoiceList::kMaxChoices] = {136, 112, 88, 64, 48, 32};

// The highlight's animation cells in SelectMenu.bmp's lower strip.
struct HighlightCell {
    int x, width, anchorX;
};
constexpr HighlightCell kHighlightCells[] = {{0, 32, 16}, {34, 26, 13}, {62, 16, 8}, {34, 26, 13}};
// The two highlight sprites and where they stand beside a row.
constexpr int kHighlightX[] = {156, 492};

}  // namespace

ChoiceMenu::ChoiceMenu(Graphics& graphics, ArchiveSet& archives, Platform& platform, Screen& screen, GameTick& tick,
                       SaveRequests& saves)
    : graphics_(graphics), archives_(archives), platform_(platform), screen_(screen), tick_(tick), saves_(saves) {}

void ChoiceMenu::AddChoice(int32_t value, std::string_view text) {
    if (list_.choiceCount >= ChoiceList::kMaxChoices) return;
    list_.choiceValue[list_.choiceCount] = value;
    list_.choiceText[list_.choiceCount].assign(text.substr(0, std::min(text.find('\0'), ChoiceList::kMaxText)));
    ++list_.choiceCount;
}

void ChoiceMenu::ClearChoices() {
    list_.choiceCount = 0;
    list_.lastChoice = 0;
}

int ChoiceMenu::RowTop(int row) const {
    return kFirstRowTop[list_.choiceCount - 1] + kRowSpacing * row;
}

void ChoiceMenu::Build(uint32_t& fatalFlags) {
    PictureSlots& pictures = graphics_.pictures;
    SpriteTable& sprites = graphics_.sprites;
    pictures.Load(kFrameSlot, archives_, "System", "SelectMenu.bmp", 0, fatalFlags);
    pictures.CreateBlank(kTextSlot, 640, 128, fatalFlags);
    const auto ui = [&](Sprite* s, int priority) {
        if (s == nullptr) return;
        s->item.flags = kUiFlags;
        s->SetPriority(priority);
    };
    for (int i = 0; i < static_cast<int>(list_.choiceCount); ++i) {
        const int top = RowTop(i), first = kFirstFrameSprite + 24 * i;
        ui(sprites.Show(first, kFrameSlot, 0, 0, 32, kRowHeight, 120, top, 0, 0, kFramePriority, fatalFlags),
           kFramePriority);
        for (int k = 0; k < kMiddlePieces; ++k) {
            ui(sprites.Show(first + 1 + k, kFrameSlot, 32, 0, 16, kRowHeight, 152 + 16 * k, top, 0, 0, kFramePriority,
                            fatalFlags),
               kFramePriority);
        }
        ui(sprites.Show(first + 22, kFrameSlot, 48, 0, 32, kRowHeight, 488, top, 0, 0, kFramePriority, fatalFlags),
           kFramePriority);
        ui(sprites.CreateTextStrip(platform_, screen_, kTextSprite + i, kTextSlot, list_.choiceText[i], 0,
                                   kTextSize * i, 180, top + 10, kTextSize, 0, kTextColour, fatalFlags),
           kTextPriority);
    }
    selection_ = previous_ = kNone;
    open_ = true;
}

int ChoiceMenu::RowAt(int penX, int penY) const {
    const ScreenScale s = graphics_.Scale();
    if (penX < s.X(120) || penX > s.X(520)) return kNone;
    for (int i = 0; i < static_cast<int>(list_.choiceCount); ++i) {
        if (penY >= s.Y(RowTop(i)) && penY <= s.Y(RowTop(i) + kRowHeight)) return i;
    }
    return kNone;
}

void ChoiceMenu::Highlight(int previous, uint32_t& fatalFlags) {
    SpriteTable& sprites = graphics_.sprites;
    if (previous != kNone) {
        for (int j = 0; j < 2; ++j) {
            if (Sprite* s = sprites.Get(kHighlightSprite + j)) s->StopAnimation();
            sprites.Delete(kHighlightSprite + j, true);
        }
    }
    if (selection_ == kNone) return;
    const ScreenScale scale = graphics_.Scale();
    const int top = RowTop(selection_);
    for (int j = 0; j < 2; ++j) {
        Sprite* s = sprites.Show(kHighlightSprite + j, kFrameSlot, kHighlightCells[0].x, kRowHeight,
                                 kHighlightCells[0].width, kRowHeight, kHighlightX[j], top + 24, 16, 20,
                                 kHighlightPriority, fatalFlags);
        if (s == nullptr) continue;
        s->item.flags = kUiFlags;
        for (int f = 0; f < 4; ++f) {
            const HighlightCell& c = kHighlightCells[f];
            s->SetFrame(scale, f, (f + 1) % 4, kCellMs, kFrameSlot, c.x, kRowHeight, c.width, kRowHeight, c.anchorX,
                        20, f == 0 ? 0 : -1);
        }
        s->StartAnimation(0, tick_.Tick());
    }
}

void ChoiceMenu::Close(uint32_t& fatalFlags) {
    SpriteTable& sprites = graphics_.sprites;
    for (int j = 0; j < 2; ++j) {
        if (Sprite* s = sprites.Get(kHighlightSprite + j)) s->StopAnimation();
        sprites.Delete(kHighlightSprite + j, true);
    }
    for (int i = 0; i < static_cast<int>(ChoiceList::kMaxChoices); ++i) sprites.Delete(kTextSprite + i, true);
    for (int i = kFirstFrameSprite; i <= kLastFrameSprite; ++i) sprites.Delete(i, true);
    graphics_.pictures.DeleteSurface(kFrameSlot, fatalFlags);
    graphics_.pictures.DeleteSurface(kTextSlot, fatalFlags);
    graphics_.MarkDirty({0, 0, screen_.logicalWidth, screen_.logicalHeight});
    open_ = false;
    selection_ = previous_ = kNone;
}

std::optional<int32_t> ChoiceMenu::RunChoiceFrame(bool firstFrame, MessageKeys& keys, MessageWindow& window,
                                                  uint32_t& fatalFlags) {
    // A list with nothing to offer could never be answered.
    if (list_.choiceCount == 0) {
        list_.lastChoice = 0;
        return 0;
    }
    if (firstFrame || !open_) {
        Build(fatalFlags);
        return std::nullopt;
    }
    const int count = static_cast<int>(list_.choiceCount);
    if (keys.countUp == 1) {
        keys.countUp = 0;
        selection_ = selection_ >= 1 && selection_ < kNone ? selection_ - 1 : count - 1;
    }
    if (keys.countDown == 1) {
        keys.countDown = 0;
        selection_ = selection_ == kNone ? 0 : (selection_ + 1) % count;
    }
    const bool tapped = keys.tapped != 0;
    if (tapped) selection_ = RowAt(keys.penX, keys.penY);
    if (selection_ != previous_) {
        Highlight(previous_, fatalFlags);
        previous_ = selection_;
    }
    if (!keys.Advance()) return std::nullopt;
    keys.ClearAdvance();
    if (selection_ == kNone) return std::nullopt;
    const int32_t value = list_.choiceValue[selection_];
    choiceSaveReady_ = true;
    saves_.SaveToSlot(SaveRequests::kChoiceSlot);
    Close(fatalFlags);
    window.SetOrigin(64, 52);
    window.SetLineLength(25, 4);
    list_.lastChoice = value;
    return value;
}

bool ChoiceMenu::ReturnToLastChoice() {
    if (!choiceSaveReady_) return false;
    choiceSaveReady_ = false;
    return saves_.LoadSlot(SaveRequests::kChoiceSlot);
}

nlohmann::json ChoiceMenu::Dump() const {
    nlohmann::json texts = nlohmann::json::array(), values = nlohmann::json::array();
    for (uint32_t i = 0; i < list_.choiceCount; ++i) {
        texts.push_back(platform_.ToUtf8(list_.choiceText[i]));
        values.push_back(list_.choiceValue[i]);
    }
    return {{"open", open_},
            {"texts", std::move(texts)},
            {"values", std::move(values)},
            {"highlight", selection_ == kNone ? -1 : selection_},
            {"lastResult", list_.lastChoice},
            {"returnAvailable", choiceSaveReady_}};
}

}  // namespace vn
