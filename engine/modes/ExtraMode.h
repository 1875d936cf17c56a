#pragma once
// What the picture gallery, the scene replay and the sound room share: the
// parts they are built from, the step counter they share with the title,
// the one-second fades, a tap's hit test, the cursor walk over a grid of
// places and buttons, the thumbnails of a list, and the way back to the
// title. Positions are in the 640 × 480 design space.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/modes/SystemVoice.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/sound/BgmPlayer.h"
#include "engine/sound/SoundVolumes.h"
#include "engine/story/MessageKeys.h"
#include "formats/info/InfoTables.h"

namespace vn {

struct ExtraLinks {
    Graphics& graphics;
    ArchiveSet& archives;
    const InfoTables& tables;
    GameTick& tick;
    BgmPlayer& bgm;
    SoundVolumes& volumes;
    SystemVoice& voice;
    int& gameMode;
    int& step;  // the title's step counter: the title enters a mode at 0, and is entered again at 40
    uint32_t& fatalFlags;
    std::function<MessageKeys()> input;
};

// The picture slots a list of thumbnails occupies: from firstSlot, count
// of them (0: none, firstSlot -1).
struct ThumbnailRange {
    int firstSlot = -1;
    int count = 0;
};

class ExtraMode {
public:
    virtual ~ExtraMode() = default;

    // One frame of the mode. Step 0 builds the screen and fades in over a
    // second (step 1) to the mode's own steps from 2; step 30 fades out
    // to the title.
    void Step();

    int Cursor() const { return cursor_; }

    static constexpr int kNone = 100;  // no cursor
    static constexpr int kTitleMode = 0, kTitleReturnStep = 40;
    static constexpr int kBackVoice = SystemVoice::kBack;
    static constexpr int kThumbWidth = 128, kThumbHeight = 96;
    static constexpr uint32_t kThumbMs = 1000;  // each thumbnail of an animated place
    static constexpr uint32_t kCursorGrey = 0x808080;

    // The cursor over places 0 … open.size() − 1 (only open ones can be
    // chosen) followed by buttons up to total − 1. Up: a button steps
    // back, the first button goes to the last open place, a place to the
    // previous open one; with none, or from no cursor, the last button.
    static int CursorUp(int cursor, const std::vector<bool>& open, int total);
    // Down: from no cursor the first place, else the next position round,
    // passing over places that are not open.
    static int CursorDown(int cursor, const std::vector<bool>& open, int total);

    // Slots firstSlot … lastSlot shared by lists of counts[i] thumbnails,
    // each list in consecutive slots. Every list keeps its first thumbnail;
    // further ones are given in list order while slots are left, so a
    // capped list animates through fewer of its pictures.
    static std::vector<ThumbnailRange> AllotThumbnails(const std::vector<int>& counts, int firstSlot, int lastSlot);

protected:
    explicit ExtraMode(const ExtraLinks& links) : links_(links) {}

    // The screen of step 0, at level 0.
    virtual void Build() = 0;
    // The mode's own steps (2 and up, but for 30).
    virtual void Run(int& step) = 0;
    // The cursor's sprite for cursor_ (none for kNone).
    virtual void PlaceCursor() = 0;
    // The position under the pen, or kNone.
    virtual int PositionAt(const MessageKeys& keys) const = 0;

    // Up and Down (consumed) walk the cursor over the open places and the
    // buttons up to total − 1; a tap puts it where the pen is. A cursor
    // that moved is placed again.
    void MoveCursor(MessageKeys& keys, const std::vector<bool>& open, int total);
    // The thumbnail frame (slot's picture) around a place at (x, y).
    void ThumbnailCursor(int index, int slot, int x, int y, int priority);
    // The return button, common to the modes: its hit test and its box.
    bool HitReturn(const MessageKeys& keys) const { return Hit(keys, 608, 9, 30, 20); }
    void ReturnCursor(int index, int priority) { CursorBox(index, 608, 9, 30, 20, kCursorGrey, priority); }
    // The return chosen: the mascot's "back" and the fade out of step 30.
    void LeaveForTitle();

    // Sprites 0-511 gone, picture slots 0-127 freed.
    void Clear();
    // A picture of the system archive into slot; an opaque one loses its
    // alpha. False when it cannot be read (the slot stays empty).
    bool LoadSystemPicture(int slot, const char* name, bool opaque);
    void MarkScreen();
    // The fades run from the tick StartFade took: the level rises to 256
    // (or falls to 0) over a second; true once the second is over.
    void StartFade() { fadeStart_ = links_.tick.Tick(); }
    bool FadeIn();
    bool FadeOut();
    // The title again at its step 40, the screen black and everything
    // released.
    void ReturnToTitle();
    // A tap, or a fresh KEY_C or KEY_RIGHT; the keys that made it are
    // consumed.
    static bool TakeConfirm(MessageKeys& keys);
    // The pen's logical position inside w × h at (x, y), bounds inclusive.
    bool Hit(const MessageKeys& keys, int x, int y, int w, int h) const;
    // The cursor's additive rectangle.
    void CursorBox(int index, int x, int y, int w, int h, uint32_t colour, int priority);
    // A place of thumbnails at (x, y): the first of the range, cycling
    // through the others a second each; emptySlot's picture when the range
    // is empty.
    void ShowThumbnails(int index, const ThumbnailRange& range, int emptySlot, int x, int y, int priority);
    // Thumbnails "Thum_%z3.bmp" of visual records into the range's slots;
    // those past its count are left out.
    void LoadThumbnails(const std::vector<int>& visuals, const ThumbnailRange& range);

    ExtraLinks links_;
    int cursor_ = kNone;

private:
    uint32_t fadeStart_ = 0;
};

}  // namespace vn
