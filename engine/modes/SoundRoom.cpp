/*
 * Runs the sound room screen. Build lays out the background and the sixteen track buttons, and
 * resets the cursor, the chosen track and the playing flag. Each frame, Run works only at step 2:
 * while a track plays it redraws the scrolling title strip, then it moves the cursor and acts on a
 * confirm. Confirm starts, replays or stops music, starting tracks through PlayTrack, and Return
 * stops the music and leaves for the title.
 */
#include "engine/modes/SoundRoom.h"

#include <nlohmann/json.hpp>

namespace vn {
namespace {

constexpr int kBackgroundSlot = 10, kButtonSlot = 11;
constexpr int kBackgroundSprite = 10, kCursorSprite = 11, kFirstStripSprite = 12, kFirstTrackSprite = 32;
constexpr int kBackgroundPriority = 48, kTrackPriority = 40, kCursorPriority = 32, kStripPriority = 16;
constexpr int kTrackWidth = 280, kTrackHeight = 32;
constexpr uint32_t kTrackGlow = 0x202020;
constexpr int kButtonOpacity = 128;

// Two columns of eight tracks, rows 40 apart, with the second column 8 lower than the first. For
// example, i = 9 gives x = 32 + 296 = 328 and y = 8 * (16 + 5 + 1) = 176.
int TrackX(int i) { return 32 + 296 * (i / 8); }
int TrackY(int i) { return 8 * (16 + 5 * (i % 8) + i / 8); }

// The three buttons: source in the button picture and place.
struct Button {
    int position;
    int sx, w, h;
    int x, y;
};
constexpr Button kButtons[] = {
    {SoundRoom::kPlay, 0, 54, 48, 488, 0},
    {SoundRoom::kStop, 54, 54, 48, 544, 0},
    {SoundRoom::kReturn, 108, 30, 20, 608, 9},
};

}  // namespace

std::array<StripPiece, SoundRoom::kStripPieces> SoundRoom::Strip(int trackNumber, uint32_t elapsedMs) {
    // Odd tracks read their title from the left half of the picture and even tracks from the
    // right. Each pair shares a 24-pixel row starting at y 304, so track 3 reads from (0, 328).
    const int x0 = trackNumber % 2 != 0 ? 0 : 280;
    const int y0 = 304 + kStripHeight * ((trackNumber - 1) / 2);
    // d is the strip's travel in pixels, one pixel per 16 ms, and it repeats every 768 pixels
    // (12288 ms). The three copies stand 256 apart in that cycle.
    const int d = static_cast<int>((elapsedMs / kStripMsPerPixel) % 768);
    std::array<StripPiece, kStripPieces> pieces{};
    for (int k = 0; k < kStripPieces; ++k) {
        // Worked example: 4800 ms gives d = 300. Copy 0 (e 300) is 256 wide at x 212. Copy 1 (e
        // 556) shows source columns from x0 + 172, 84 wide at x 128. Copy 2 (e 44) is 44 wide at x
        // 468.
        const int e = (d + 256 * k) % 768;
        if (e >= 640) continue;  // between two passes of this copy
        // Entering: the title's first e columns, ending at x 512.
        if (e <= 255) {
            pieces[k] = {x0, y0, e, 512 - e, 80};
        } else if (e <= 383) {
            pieces[k] = {x0, y0, 256, 512 - e, 80};
        } else {
            pieces[k] = {x0 + e - 384, y0, 640 - e, 128, 80};
        }
    }
    return pieces;
}

void SoundRoom::Run(int& step) {
    // Only step 2 does any of this mode's frame work.
    if (step != 2) return;
    if (playing_ && trackNumber_ != 0) ShowStrip();
    Choose();
}

void SoundRoom::Build() {
    SpriteTable& sprites = links_.graphics.sprites;
    uint32_t& fatal = links_.fatalFlags;
    links_.graphics.level = 0;
    Clear();
    LoadSystemPicture(kBackgroundSlot, "SoundModeBG.bmp", true);
    LoadSystemPicture(kButtonSlot, "SoundModeButton.bmp", false);
    sprites.Show(kBackgroundSprite, kBackgroundSlot, 0, 0, 640, 480, 0, 0, 0, 0, kBackgroundPriority, fatal);
    for (int i = 0; i < kTracks; ++i) {
        sprites.Show(kFirstTrackSprite + i, kButtonSlot, kTrackWidth * (i / 8), 48 + kTrackHeight * (i % 8),
                     kTrackWidth, kTrackHeight, TrackX(i), TrackY(i), 0, 0, kTrackPriority, fatal);
    }
    cursor_ = kNone;
    trackNumber_ = 0;
    playing_ = false;
    MarkScreen();
}

void SoundRoom::ShowStrip() {
    SpriteTable& sprites = links_.graphics.sprites;
    const auto pieces = Strip(trackNumber_, links_.tick.Tick() - stripStart_);
    for (int k = 0; k < kStripPieces; ++k) {
        // Each strip sprite is dropped every frame, so a copy that is between passes leaves
        // nothing on screen.
        sprites.Delete(kFirstStripSprite + k, true);
        const StripPiece& p = pieces[k];
        if (p.w > 0) {
            sprites.Show(kFirstStripSprite + k, kButtonSlot, p.sx, p.sy, p.w, kStripHeight, p.x, p.y, 0, 0,
                         kStripPriority, links_.fatalFlags);
        }
    }
}

int SoundRoom::PositionAt(const MessageKeys& keys) const {
    for (int i = 0; i < kTracks; ++i) {
        // Tracks are tested before the buttons; a point on neither gives kNone.
        if (Hit(keys, TrackX(i), TrackY(i), kTrackWidth, kTrackHeight)) return i;
    }
    for (const Button& b : kButtons) {
        if (Hit(keys, b.x, b.y, b.w, b.h)) return b.position;
    }
    return kNone;
}

void SoundRoom::PlaceCursor() {
    SpriteTable& sprites = links_.graphics.sprites;
    uint32_t& fatal = links_.fatalFlags;
    sprites.Delete(kCursorSprite, true);
    // A track gets a glow box. A button gets its own face redrawn over it, with blend mode 1 at
    // opacity 128.
    if (cursor_ >= 0 && cursor_ < kTracks) {
        CursorBox(kCursorSprite, TrackX(cursor_), TrackY(cursor_), kTrackWidth, kTrackHeight, kTrackGlow,
                  kCursorPriority);
        return;
    }
    for (const Button& b : kButtons) {
        if (b.position != cursor_) continue;
        sprites.Show(kCursorSprite, kButtonSlot, b.sx, 0, b.w, b.h, b.x, b.y, 0, 0, kCursorPriority, fatal);
        sprites.SetBlend(kCursorSprite, 1, fatal);
        sprites.SetOpacity(kCursorSprite, kButtonOpacity);
    }
}

void SoundRoom::Choose() {
    MessageKeys keys = links_.input();
    // No places to pass over: the walk goes through all nineteen positions.
    MoveCursor(keys, {}, kPositions);
    if (TakeConfirm(keys)) Confirm();
}

bool SoundRoom::PlayTrack(int n) {
    // Track numbers count from 1 and table records from 0. A missing record or an empty file name
    // plays nothing and changes no state.
    const auto record = links_.tables.Bgm(n - 1);
    if (!record || record->fileName[0] == '\0') return false;
    // Looping, no fade; the music already playing goes on.
    links_.volumes.PlayBgm(record->fileName, true, 0);
    playing_ = true;
    // Restarting this clock restarts the strip from d = 0.
    stripStart_ = links_.tick.Tick();
    return true;
}

void SoundRoom::Confirm() {
    if (cursor_ >= 0 && cursor_ < kTracks) {
        // The chosen track is kept only when it could start, so a failed choice leaves Play on the
        // previous track.
        if (PlayTrack(cursor_ + 1)) trackNumber_ = cursor_ + 1;
    } else if (cursor_ == kPlay) {
        // Play only restarts the last chosen track, and only while nothing plays.
        if (trackNumber_ != 0 && !playing_) PlayTrack(trackNumber_);
    } else if (cursor_ == kStop) {
        if (playing_) {
            links_.bgm.Stop();
            playing_ = false;
        }
    } else if (cursor_ == kReturn) {
        // Return stops the music whether or not a track plays.
        links_.bgm.Stop();
        playing_ = false;
        LeaveForTitle();
    }
}

nlohmann::json SoundRoom::Dump() const {
    return {{"cursor", cursor_}, {"trackNumber", trackNumber_}, {"playing", playing_}, {"stripStart", stripStart_}};
}

}  // namespace vn
