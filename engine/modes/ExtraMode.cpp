/*
 * Shared machinery of the extra modes, built on their virtual hooks. Step drives the shared step
 * counter through the build, a fade in, the mode's own steps, and a fade out that hands back to
 * the title. The helpers move and place the cursor, hit-test taps in design coordinates, load
 * system pictures and thumbnails into picture slots, and share a range of slots among thumbnail
 * lists.
 */
#include "engine/modes/ExtraMode.h"

#include <algorithm>

namespace vn {
namespace {

constexpr const char* kSystemArchive = "System";
constexpr const char* kThumbnailArchive = "Thumbnail";
constexpr uint32_t kFadeMs = 1000;

}  // namespace

void ExtraMode::Step() {
    int& step = links_.step;
    switch (step) {
        case 0:
            Build();
            // Starting the clock right after Build makes FadeIn count from then. LeaveForTitle
            // restarts the clock when it sets step 30.
            StartFade();
            step = 1;
            break;
        case 1:
            if (FadeIn()) step = 2;
            break;
        case 30:
            if (FadeOut()) ReturnToTitle();
            break;
        default: Run(step); break;
    }
}

// Up and Down may both apply in the same frame, and a tap overrides both. PlaceCursor runs only
// when the position changed.
void ExtraMode::MoveCursor(MessageKeys& keys, const std::vector<bool>& open, int total) {
    int next = cursor_;
    if (MessageKeys::Pressed(keys.countUp)) {
        next = CursorUp(next, open, total);
        keys.countUp = 0;
    }
    if (MessageKeys::Pressed(keys.countDown)) {
        next = CursorDown(next, open, total);
        keys.countDown = 0;
    }
    if (keys.tapped != 0) next = PositionAt(keys);
    if (next == cursor_) return;
    cursor_ = next;
    PlaceCursor();
}

// The frame picture is 4 pixels larger than a thumbnail and drawn 2 pixels up and left of it,
// leaving a 2-pixel border all round.
void ExtraMode::ThumbnailCursor(int index, int slot, int x, int y, int priority) {
    links_.graphics.sprites.Show(index, slot, 0, 0, kThumbWidth + 4, kThumbHeight + 4, x - 2, y - 2, 0, 0, priority,
                                 links_.fatalFlags);
}

void ExtraMode::LeaveForTitle() {
    links_.voice.Play(kBackVoice, true);
    StartFade();
    links_.step = 30;
}

// Positions below open.size() are places and the rest are buttons; cursor == places is the first
// button, which falls through to the search. With open {true, false, true} and total 5: 4 goes to
// 3, 3 goes to place 2, and 0 finds no open place before it and goes to 4.
int ExtraMode::CursorUp(int cursor, const std::vector<bool>& open, int total) {
    const int places = static_cast<int>(open.size());
    const int last = total - 1;
    if (cursor < 0 || cursor >= total) return last;
    if (cursor > places) return cursor - 1;
    for (int i = cursor - 1; i >= 0; --i) {
        if (open[i]) return i;
    }
    return last;
}

int ExtraMode::CursorDown(int cursor, const std::vector<bool>& open, int total) {
    const int places = static_cast<int>(open.size());
    // With open {false, true} and total 4, both kNone and 3 go to 0, which is closed, and so on to
    // 1.
    int c = cursor < 0 || cursor >= total ? 0 : (cursor + 1) % total;
    // The buttons after the places end the walk.
    while (c < places && !open[c]) c = (c + 1) % total;
    return c;
}

// Two passes: first one slot to each non-empty list while slots last, then extra slots in list
// order. Counts {3, 0, 2} over slots 10-13 get 1 and 1, then list 0 takes 2 more, giving {10, 3},
// {-1, 0} and {13, 1}. When slots run out in the first pass, later lists get no range.
std::vector<ThumbnailRange> ExtraMode::AllotThumbnails(const std::vector<int>& counts, int firstSlot, int lastSlot) {
    int free = lastSlot - firstSlot + 1;
    std::vector<int> given(counts.size(), 0);
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0 && free > 0) {
            given[i] = 1;
            --free;
        }
    }
    for (size_t i = 0; i < counts.size() && free > 0; ++i) {
        if (given[i] == 0) continue;
        const int more = std::min(counts[i] - 1, free);
        given[i] += more;
        free -= more;
    }
    std::vector<ThumbnailRange> out(counts.size());
    int next = firstSlot;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (given[i] == 0) continue;
        out[i] = {next, given[i]};
        next += given[i];
    }
    return out;
}

void ExtraMode::Clear() {
    links_.graphics.sprites.DeleteAll();
    links_.graphics.pictures.DeleteAllSurfaces();
}

bool ExtraMode::LoadSystemPicture(int slot, const char* name, bool opaque) {
    Graphics& g = links_.graphics;
    if (!g.pictures.Load(slot, links_.archives, kSystemArchive, name, 0, links_.fatalFlags)) return false;
    if (opaque) g.pictures.Get(slot)->MakeOpaque();
    return true;
}

void ExtraMode::MarkScreen() {
    const ScreenScale s = links_.graphics.Scale();
    links_.graphics.MarkDirty({0, 0, s.width, s.height});
}

bool ExtraMode::FadeIn() {
    const uint32_t t = links_.tick.Tick() - fadeStart_;
    const bool done = t >= kFadeMs;
    // 500 ms into the second gives level 128. The whole screen is marked because the level changes
    // every pixel.
    links_.graphics.level = done ? 256 : static_cast<int>(t * 256 / kFadeMs);
    MarkScreen();
    return done;
}

bool ExtraMode::FadeOut() {
    const uint32_t t = links_.tick.Tick() - fadeStart_;
    const bool done = t >= kFadeMs;
    links_.graphics.level = done ? 0 : 256 - static_cast<int>(t * 256 / kFadeMs);
    MarkScreen();
    return done;
}

void ExtraMode::ReturnToTitle() {
    links_.gameMode = kTitleMode;
    links_.step = kTitleReturnStep;
    links_.graphics.level = 0;
    Clear();
    MarkScreen();
}

bool ExtraMode::TakeConfirm(MessageKeys& keys) {
    if (!keys.Advance()) return false;
    keys.ClearAdvance();
    return true;
}

bool ExtraMode::Hit(const MessageKeys& keys, int x, int y, int w, int h) const {
    const ScreenScale s = links_.graphics.Scale();
    // The design rectangle is scaled first, so the pen is compared in screen coordinates, with
    // both edges counted as inside.
    return keys.penX >= s.X(x) && keys.penX <= s.X(x + w) && keys.penY >= s.Y(y) && keys.penY <= s.Y(y + h);
}

void ExtraMode::CursorBox(int index, int x, int y, int w, int h, uint32_t colour, int priority) {
    SpriteTable& sprites = links_.graphics.sprites;
    if (sprites.CreateBox(index, x, y, w, h, colour, links_.fatalFlags) == nullptr) return;
    sprites.SetBlend(index, 1, links_.fatalFlags);
    sprites.SetPriority(index, priority);
}

void ExtraMode::ShowThumbnails(int index, const ThumbnailRange& range, int emptySlot, int x, int y, int priority) {
    Graphics& g = links_.graphics;
    const int slot = range.count > 0 ? range.firstSlot : emptySlot;
    Sprite* s = g.sprites.Show(index, slot, 0, 0, kThumbWidth, kThumbHeight, x, y, 0, 0, priority, links_.fatalFlags);
    // With no thumbnail or just one, the picture stays still. Two or more become frames, each
    // shown for kThumbMs and pointing to the next one, wrapping round, with the animation started
    // from the current tick.
    if (s == nullptr || range.count < 2) return;
    const ScreenScale scale = g.Scale();
    for (int j = 0; j < range.count; ++j) {
        s->SetFrame(scale, j, (j + 1) % range.count, static_cast<int>(kThumbMs), range.firstSlot + j, 0, 0, kThumbWidth,
                    kThumbHeight, 0, 0, j == 0 ? 0 : -1);
    }
    s->StartAnimation(0, links_.tick.Tick());
}

void ExtraMode::LoadThumbnails(const std::vector<int>& visuals, const ThumbnailRange& range) {
    for (int j = 0; j < range.count && j < static_cast<int>(visuals.size()); ++j) {
        links_.graphics.pictures.Load(range.firstSlot + j, links_.archives, kThumbnailArchive,
                                      ThumbnailName(visuals[j]), 0, links_.fatalFlags);
    }
}

}  // namespace vn
