#pragma once
// The sound room (game mode 80): the first sixteen music tracks of the
// music table as buttons, play and stop buttons, a return button, and the
// chosen track's title running right to left through a strip while it
// plays.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "engine/modes/ExtraMode.h"

namespace vn {

// One sprite of the title strip: its source in the button picture and its
// place, design units; width 0 shows nothing.
struct StripPiece {
    int sx = 0, sy = 0, w = 0;
    int x = 0, y = 0;
};

class SoundRoom : public ExtraMode {
public:
    static constexpr int kTracks = 16;
    // Cursor positions: tracks 0-15, play 16, stop 17, return 18.
    static constexpr int kPlay = 16, kStop = 17, kReturn = 18, kPositions = 19;
    static constexpr int kStripHeight = 24, kStripPieces = 3;
    static constexpr uint32_t kStripMsPerPixel = 16;

    explicit SoundRoom(const ExtraLinks& links) : ExtraMode(links) {}

    // The strip of track number n (1-16) elapsedMs after it started: three
    // copies 256 apart running through x = 128 … 512 one pixel per 16 ms.
    static std::array<StripPiece, kStripPieces> Strip(int trackNumber, uint32_t elapsedMs);

    int TrackNumber() const { return trackNumber_; }
    bool IsPlaying() const { return playing_; }
    nlohmann::json Dump() const;

private:
    void Build() override;
    void Run(int& step) override;
    void Choose();
    void Confirm();
    // Track number n from its beginning (unless it is the music already
    // playing); false when the music table has no such record.
    bool PlayTrack(int n);
    void ShowStrip();
    void PlaceCursor() override;
    int PositionAt(const MessageKeys& keys) const override;

    int trackNumber_ = 0;  // 1-16, the last track chosen; 0 none
    bool playing_ = false;
    uint32_t stripStart_ = 0;
};

}  // namespace vn
