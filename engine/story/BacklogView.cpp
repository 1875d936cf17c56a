/*
 * Shows the backlog as framed boxes over a dimming rectangle. Open loads the scroll-bar and frame
 * pictures, sums every box's height into total_ and adds the bar's sprites when that sum is above
 * 480, then calls Draw. Draw clamps offset_, lays the boxes out from the newest upward, rebuilds
 * text surface 66 to fit their lines, and places box sprites from 128 and the thumb at 253 to 255.
 * Frame turns keys into scrolling, closing or a Tap, which reads the boxes_ and thumb values the
 * last Draw left. Close deletes the sprites and surfaces Open and Draw made.
 */
#include "engine/story/BacklogView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vn {
namespace {

constexpr int kScrollSlot = 64, kFrameSlot = 65, kTextSlot = 66;
constexpr int kDimSprite = 64;
constexpr int kUpSprite = 96, kDownSprite = 97, kFirstTrackSprite = 98, kLastBarSprite = 107;
constexpr int kFirstBoxSprite = 128, kFirstThumbSprite = 253, kLastBoxSprite = 255;
constexpr int kUi = DrawItem::kLevelFree;
constexpr int kRowHeight = 24;  // one text line in surface 66
constexpr int kMarkerCellMs = 500;

// Flags the sprite as UI and returns it; a null from a failed create passes through untouched.
Sprite* Ui(Sprite* s) {
    if (s != nullptr) s->item.flags = kUi;
    return s;
}

}  // namespace

std::vector<std::string> BacklogView::Lines(const Backlog::Entry& e) const {
    std::vector<std::string> lines;
    const int speaker = e.speaker;
    if (speaker >= 0 && speaker < 32 && !links_.speakerNames[speaker].empty())
        lines.push_back(links_.speakerNames[speaker]);
    // Text is cut every 46 bytes, which is 23 two-byte characters: 92 bytes give two lines, and
    // empty text gives none.
    for (size_t at = 0; at < e.text.size(); at += 2 * kLineChars) lines.push_back(e.text.substr(at, 2 * kLineChars));
    return lines;
}

void BacklogView::Open() {
    Graphics& g = links_.graphics;
    uint32_t& fatal = links_.fatalFlags;
    g.pictures.Load(kScrollSlot, links_.archives, "System", "ScrollBar.bmp", 0, fatal);
    g.pictures.Load(kFrameSlot, links_.archives, "System", "BackLog.bmp", 0, fatal);
    if (Sprite* dim = Ui(g.sprites.CreateBox(kDimSprite, 0, 0, 640, 480, 0x000000, fatal))) {
        dim->SetPriority(5);
        dim->SetOpacity(128);
    }
    total_ = 0;
    for (size_t n = 0; n < links_.backlog.EntryCount(); ++n)
        total_ += static_cast<int>(Lines(*links_.backlog.GetEntry(n)).size()) * 30 + 20;
    total_ -= 4;
    offset_ = 0;
    if (HasScrollBar()) {
        Ui(g.sprites.Show(kUpSprite, kScrollSlot, 0, 0, 24, 40, 616, 0, 0, 0, 4, fatal));
        Ui(g.sprites.Show(kDownSprite, kScrollSlot, 28, 0, 24, 40, 616, 440, 0, 0, 4, fatal));
        for (int i = 0; kFirstTrackSprite + i <= kLastBarSprite; ++i)
            Ui(g.sprites.Show(kFirstTrackSprite + i, kScrollSlot, 52, 0, 24, 40, 616, 40 + 40 * i, 0, 0, 4, fatal));
    }
    open_ = true;
    Draw();
}

void BacklogView::Draw() {
    Graphics& g = links_.graphics;
    uint32_t& fatal = links_.fatalFlags;
    for (int i = kFirstBoxSprite; i <= kLastBoxSprite; ++i) g.sprites.Delete(i, true);
    // Offset runs from 0 to total − 480. With a total of 616 it stops at 136, and a total not
    // above 480 pins it at 0.
    offset_ = std::clamp(offset_, 0, std::max(total_ - 480, 0));
    // The boxes that reach into the screen, from the newest up; their lines
    // decide how tall the text surface must be.
    struct Planned {
        size_t entry;
        int top, lines;
    };
    std::vector<Planned> planned;
    // Boxes stack upward from 480 + offset_, each lines × 30 + 16 tall with 4 between. Boxes still
    // wholly below the screen only move bottom up, and the walk stops once bottom is no longer
    // above 0.
    int bottom = 480 + offset_;
    for (size_t n = 0; n < links_.backlog.EntryCount() && bottom > 0; ++n) {
        const int lines = static_cast<int>(Lines(*links_.backlog.GetEntry(n)).size());
        const int top = bottom - (lines * 30 + 16);
        if (top < 480) planned.push_back({n, top, lines});
        bottom = top - 4;
    }
    rows_ = 0;
    for (const Planned& p : planned) rows_ += p.lines;
    // One row per line of every drawn box: the surface grows with them
    // instead of holding a fixed twenty.
    g.pictures.DeleteSurface(kTextSlot, fatal);
    // Each planned line gets its own 24-pixel row, with a minimum height of 480. For example,
    // three six-line boxes need 18 rows, which is 432 pixels, so they get 480.
    g.pictures.CreateBlank(kTextSlot, 640, std::max(480, kRowHeight * rows_), fatal);
    boxes_.clear();
    int sprite = kFirstBoxSprite, row = 0;
    for (const Planned& p : planned) DrawBox(p.entry, p.top, p.lines, sprite, row);
    thumbHeight_ = thumbOffset_ = 0;
    if (HasScrollBar()) DrawThumb();
    g.MarkDirty({0, 0, g.Scale().width, g.Scale().height});
}

void BacklogView::DrawBox(size_t entry, int top, int lines, int& sprite, int& row) {
    Graphics& g = links_.graphics;
    uint32_t& fatal = links_.fatalFlags;
    const Backlog::Entry& e = *links_.backlog.GetEntry(entry);
    const auto piece = [&](int sx, int sy, int w, int h, int x, int y, int priority) {
        // Sprites 253 to 255 belong to the thumb, so once numbering reaches 253 further pieces are
        // dropped.
        if (sprite >= kFirstThumbSprite) return static_cast<Sprite*>(nullptr);  // the rest of the range is the thumb's
        return Ui(g.sprites.Show(sprite++, kFrameSlot, sx, sy, w, h, x, y, 0, 0, priority, fatal));
    };
    // Top border, a pair of side pieces under it and one more pair every
    // 10 pixels down to the bottom border (a one-line box has just the one).
    piece(0, 0, 616, 16, 0, top, 3);
    piece(0, 16, 8, 14, 0, top + 16, 3);
    piece(608, 16, 8, 14, 608, top + 16, 3);
    // There are three pairs per line beyond the first, each 14 tall and set every 10 pixels. A
    // three-line box gets six extra pairs from top + 30 to top + 80, and its bottom border at top
    // + 90.
    for (int k = 0; k < (lines * 30 - 30) / 10; ++k) {
        piece(0, 16, 8, 14, 0, top + 30 + 10 * k, 3);
        piece(608, 16, 8, 14, 608, top + 30 + 10 * k, 3);
    }
    piece(0, 32, 616, 16, 0, top + lines * 30, 3);
    const std::vector<std::string> text = Lines(e);
    const bool hasName = e.speaker >= 0 && e.speaker < 32 && !links_.speakerNames[e.speaker].empty();
    Surface* surface = g.pictures.Get(kTextSlot);
    const uint32_t colour = links_.colour ? links_.colour(e.speaker) : 0xFFFFFF;
    // Each line is written into the surface before the sprite check, so row still advances and the
    // surface keeps all the text when sprites run out. One-line boxes place their text at top +
    // 10.
    for (size_t k = 0; k < text.size(); ++k, ++row) {
        if (surface != nullptr && links_.drawLine) links_.drawLine(text[k], *surface, kRowHeight * row, colour);
        const int y = lines == 1 ? top + 10 : top + 12 + 30 * static_cast<int>(k);
        if (sprite >= kFirstThumbSprite) continue;
        if (Sprite* s = Ui(g.sprites.Show(sprite++, kTextSlot, 0, kRowHeight * row, kLineChars * kRowHeight, kRowHeight,
                                          40, y, 0, 0, 2, fatal)))
            s->item.kind = DrawItem::KindText;
    }
    if (hasName && sprite < kFirstThumbSprite) {
        const ScreenScale scale = g.Scale();
        // The marker sits at the box's vertical middle minus 8 for its 16-pixel height. It
        // alternates two 500 ms cells of the frame picture, starting from the current tick.
        const int y = top + (lines * 30 + 16) / 2 - 8;
        if (Sprite* m = Ui(g.sprites.Show(sprite++, kFrameSlot, 32, 16, 20, 16, 16, y, 0, 0, 3, fatal))) {
            m->SetFrame(scale, 0, 1, kMarkerCellMs, kFrameSlot, 32, 16, 20, 16, 0, 0, 0);
            m->SetFrame(scale, 1, 0, kMarkerCellMs, kFrameSlot, 12, 16, 20, 16, 0, 0, -1);
            m->StartAnimation(0, links_.tick.Tick());
        }
    }
    boxes_.push_back({entry, top, lines == 1 ? 46 : lines * 30 + 16});
}

void BacklogView::DrawThumb() {
    Graphics& g = links_.graphics;
    uint32_t& fatal = links_.fatalFlags;
    // 203520 is 424 × 480, so the thumb takes the screen's share of the 424-pixel track. The thumb
    // is drawn only when total is above 480, so neither division is by zero. With total 616 and
    // offset 136: m = 330, o = 94, top = 28.
    int m = 203520 / total_;
    const int o = (424 - m) * offset_ / (total_ - 480);
    const int top = (453 - o - m) & ~1;
    m = (m + 1) & ~1;
    thumbHeight_ = m;
    thumbOffset_ = o;
    const struct {
        int x, y, w, h, priority;
        uint32_t colour;
    } rects[] = {{626, top, 10, m - 2, 4, 0xFFCDCD},
                 {628, top + 2, 10, m - 2, 3, 0x8A1B1B},
                 {628, top + 2, 8, m - 4, 2, 0xFF5A5A}};
    for (int i = 0; i < 3; ++i) {
        const auto& r = rects[i];
        if (Sprite* s = Ui(g.sprites.CreateBox(kFirstThumbSprite + i, r.x, r.y, r.w, r.h, r.colour, fatal)))
            s->SetPriority(r.priority);
    }
}

bool BacklogView::Frame(MessageKeys& keys) {
    if (!open_) return false;
    // A count of exactly 1 on A or Right closes the view, and that count is zeroed in the caller's
    // keys.
    if (keys.countA == 1 || keys.countRight == 1) {
        keys.countA = keys.countRight = 0;
        Close();
        return false;
    }
    if (HasScrollBar() && keys.countUp == 1) {
        keys.countUp = 0;
        // Up pages 240 toward older boxes, and Draw clamps any excess. Down scrolls back only
        // while offset_ is not 0, so from 0, or with no scroll bar, Down closes instead.
        offset_ += 240;
        Draw();
    } else if (HasScrollBar() && keys.countDown == 1 && offset_ != 0) {
        keys.countDown = 0;
        offset_ = std::max(offset_ - 240, 0);
        Draw();
    } else if (keys.countDown == 1) {
        keys.countDown = 0;
        Close();
        return false;
    } else if (keys.tapped != 0) {
        keys.tapped = 0;
        const ScreenScale s = links_.graphics.Scale();
        // Pen coordinates are mapped from the screen scale to 640 × 480, and max guards against a
        // zero size.
        Tap(keys.penX * 640 / std::max(s.width, 1), keys.penY * 480 / std::max(s.height, 1));
    }
    return open_;
}

void BacklogView::Tap(int x, int y) {
    for (const Box& b : boxes_) {
        // Every box whose span holds y, with x from 0 to 616, replays its voice when VOICE_PLAY is
        // above 1. The volume is VOICE_VOL × MASTER_VOL / 100, e.g. 50 × 80 / 100 = 40.
        if (x < 0 || x > 616 || y < b.top || y >= b.top + b.height) continue;
        const Backlog::Entry& e = *links_.backlog.GetEntry(b.entry);
        if (!e.voice.empty() && links_.settings.Get(Setting::VOICE_PLAY) > 1) {
            const int volume = links_.settings.Get(Setting::VOICE_VOL) * links_.settings.Get(Setting::MASTER_VOL) / 100;
            links_.voice.Play(e.voice, volume);
        }
    }
    if (thumbHeight_ == 0) return;
    // d is where the thumb begins, and a tap from y 28 down to it pages 480 toward older boxes. A
    // tap in the thumbOffset_ pixels just above 452 pages back. With m 330 and o 94, d is 28, so
    // only 358 to 452 acts.
    const int d = 452 - thumbHeight_ - thumbOffset_;
    if (d > 28 && x >= 616 && x <= 640 && y >= 28 && y < d) {
        offset_ += 480;
        Draw();
    } else if (thumbOffset_ >= 1 && thumbOffset_ <= 452 && x >= 616 && x <= 640 && y >= thumbHeight_ + d &&
               y < thumbHeight_ + d + thumbOffset_) {
        offset_ = std::max(offset_ - 480, 0);
        Draw();
    }
}

void BacklogView::Close() {
    if (!open_) return;
    Graphics& g = links_.graphics;
    uint32_t& fatal = links_.fatalFlags;
    for (int i = kFirstBoxSprite; i <= kLastBoxSprite; ++i) g.sprites.Delete(i, true);
    for (int i = kUpSprite; i <= kLastBarSprite; ++i) g.sprites.Delete(i, true);
    g.sprites.Delete(kDimSprite, true);
    for (int slot : {kScrollSlot, kFrameSlot, kTextSlot}) g.pictures.DeleteSurface(slot, fatal);
    boxes_.clear();
    open_ = false;
}

nlohmann::json BacklogView::Dump() const {
    nlohmann::json boxes = nlohmann::json::array();
    for (const Box& b : boxes_) boxes.push_back({{"entry", b.entry}, {"top", b.top}, {"height", b.height}});
    return {{"open", open_},
            {"total", total_},
            {"offset", offset_},
            {"scrollBar", open_ && HasScrollBar()},
            {"textRows", rows_},
            {"thumb", {{"height", thumbHeight_}, {"offset", thumbOffset_}}},
            {"boxes", std::move(boxes)}};
}

}  // namespace vn
