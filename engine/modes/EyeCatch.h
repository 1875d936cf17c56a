#pragma once
// The chapter card between two parts of the story: a tiled background
// scrolling diagonally, the route's picture flipping in tile by tile, the
// chapter date in large digits stretched away when the route's voice
// starts, an optional jingle, and a fade out after eight seconds. The
// story's eye-catch command runs it frame by frame through its side.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/sound/BgmPlayer.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundVolumes.h"
#include "engine/story/MessageKeys.h"
#include "engine/story/StorySides.h"

namespace vn {

struct EyeCatchLinks {
    Graphics& graphics;
    ArchiveSet& archives;
    const Settings& settings;
    GameTick& tick;
    SoundMixer& mixer;
    BgmPlayer& bgm;
    const SoundVolumes& volumes;
    uint32_t& fatalFlags;
    std::function<MessageKeys()> input;
    // The message window hidden and the story's pictures gone.
    std::function<void()> clearStory;
    // A picture the player has now seen.
    std::function<void(const std::string&)> seen;
};

// One date glyph: its source in the date picture and where its top left
// stands, in design units.
struct DateGlyph {
    int sx, sy, w, h;
    int x, y;
};

class EyeCatch : public EyeCatchSide {
public:
    static constexpr int kVoiceChannel = 2;
    static constexpr int kTiles = 48;
    static constexpr int kFirstBackgroundTile = 64, kFirstPictureTile = 128, kFirstGlyph = 52, kGlyphs = 6;
    static constexpr int kBackgroundSlot = 10, kDateSlot = 11, kPictureSlot = 12;

    explicit EyeCatch(const EyeCatchLinks& links) : links_(links) {}

    bool Step(const EyeCatchCall& call, bool firstFrame, ChapterDate& date) override;
    nlohmann::json Dump(const Platform& platform) const override;

    // The glyphs of a date (month 1-12), left to right; count is set.
    static std::array<DateGlyph, kGlyphs> LayoutDate(int month, int day, int& count);
    // The route's picture and voice (empty for none).
    static const char* RoutePicture(int route);
    static const char* RouteVoice(int route);

    int CurrentStep() const { return step_; }

private:
    void Begin(const EyeCatchCall& call, ChapterDate& date);
    void MoveTiles(uint32_t now);
    void RemoveAll();
    void Finish();
    uint32_t Random();
    void MarkScreen();

    EyeCatchLinks links_;
    int step_ = 6;
    uint32_t start_ = 0, voiceStart_ = 0, fadeStart_ = 0;
    struct Tile {
        bool active = false, finished = false;
        uint32_t start = 0;
    };
    std::array<Tile, kTiles> tiles_{};
    int tilesSpawned_ = 0;
    bool assembled_ = false;
    int glyphs_ = 0;
    uint32_t seed_ = 0x2545F491u;
    uint32_t shown_ = 0;
    int32_t lastRoute_ = -1;
    bool skipped_ = false;
};

}  // namespace vn
