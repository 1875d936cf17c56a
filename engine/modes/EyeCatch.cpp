/*
 * Plays a chapter eye catch as a timed step machine driven by Step once per frame. Begin loads the
 * background, date sheet and route picture, lays out a scrolling 8 by 6 grid of background tiles
 * and the date glyphs, and starts the fade in. Each later frame, MoveTiles scrolls the grid and
 * flips in 80-pixel tiles of the route picture in scattered order, while Step fades in, waits,
 * plays the voice, blows the date away, waits again and fades out. An advance key at any point
 * after Begin skips to Finish, which removes every sprite and picture slot the eye catch used.
 */
#include "engine/modes/EyeCatch.h"

#include <nlohmann/json.hpp>

namespace vn {
namespace {

// One entry per route: the route number given to Begin indexes kRoutes directly.
struct Route {
    const char* picture;
    const char* voice;  // empty: none
};

constexpr Route kRoutes[] = {
    {"s01_arlen.bmp", ""},
    {"s02_brisa.bmp", "brisa02.mp3"},
    {"s03_corvin.bmp", "corvin02.mp3"},
    {"s04_dalia.bmp", "dalia02.mp3"},
    {"s05_elsin.bmp", "elsin02.mp3"},
    {"s06_fenna.bmp", "fenna02.mp3"},
    {"s07_galea.bmp", "galea02.mp3"},
    {"s08_halvie.bmp", "halvie02.mp3"},
    {"s09_isola.bmp", "isola02.mp3"},
    {"s10_jorun.bmp", "jorun02.mp3"},
    {"s11_kestra.bmp", "kestra02.mp3"},
    {"s12_varnek.bmp", "varnek02.mp3"},
    {"s13_party.bmp", "all_lucent.mp3"},
    {"s14_xmas.bmp", "all_lucent.mp3"},
    {"s15_newyear.bmp", "all_lucent.mp3"},
    {"s16_valentine.bmp", "all_lucent.mp3"},
};

constexpr const char* kSystemArchive = "System";
// Where a route picture is looked for, in order: the event pictures, then
// the system pictures (some installs keep the chapter cards there).
constexpr const char* kRouteSources[] = {"Visual", "System"};
constexpr const char* kJingle = "EyeCatch1.mp3";

// The glyph row stands at one point; each glyph is offset by its pivot, so
// that the stretch happens around the middle of the row.
constexpr int kRowX = 320, kRowY = 258;
constexpr int kDigitTop = 218, kSignTop = 214, kDigit = 80, kSignW = 96, kSignH = 88;

// Cuts digit d from a five-column sheet with an 88-pixel pitch and advances x by its width; digit
// 7 comes from (184, 96).
DateGlyph Digit(int d, int& x) {
    const DateGlyph g{8 + 88 * (d % 5), 8 + 88 * (d / 5), kDigit, kDigit, x, kDigitTop};
    x += kDigit;
    return g;
}

// The two signs share row 184 of the sheet; only their source x differs (8 after the month, 112
// after the day).
DateGlyph Sign(int sx, int& x) {
    const DateGlyph g{sx, 184, kSignW, kSignH, x, kSignTop};
    x += kSignW;
    return g;
}

}  // namespace

// Any route outside the table gives an empty name, which Begin treats as no picture.
const char* EyeCatch::RoutePicture(int route) {
    return route >= 0 && route < static_cast<int>(std::size(kRoutes)) ? kRoutes[route].picture : "";
}

const char* EyeCatch::RouteVoice(int route) {
    return route >= 0 && route < static_cast<int>(std::size(kRoutes)) ? kRoutes[route].voice : "";
}

std::array<DateGlyph, EyeCatch::kGlyphs> EyeCatch::LayoutDate(int month, int day, int& count) {
    std::array<DateGlyph, kGlyphs> out{};
    count = 0;
    // A day outside 0-99 keeps its last two digits: two glyphs at most.
    day = ((day % 100) + 100) % 100;
    // A full row is four digits and two signs, 4 × 80 + 2 × 96 = 512 wide; each one-digit value
    // drops 80 of that.
    const int oneDigit = (month < 10 ? 1 : 0) + (day < 10 ? 1 : 0);
    // Centres the row on kRowX. For March 14 the row is 432 wide and starts at 104: 3 at 104, sign
    // at 184, 1 at 280, 4 at 360, sign at 440.
    int x = kRowX - (512 - 80 * oneDigit) / 2;
    // Month first, then day, each followed by its own sign, so count ends between 4 and 6.
    for (const auto& [value, signX] : {std::pair{month, 8}, std::pair{day, 112}}) {
        if (value >= 10) out[count++] = Digit(value / 10, x);
        out[count++] = Digit(value % 10, x);
        out[count++] = Sign(signX, x);
    }
    return out;
}

uint32_t EyeCatch::Random() {
    // xorshift: the order the tiles flip in only has to look scattered.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
}

// Fades change the whole picture, so every step that alters the level marks the full scaled
// screen.
void EyeCatch::MarkScreen() {
    links_.graphics.MarkDirty({0, 0, links_.graphics.Scale().width, links_.graphics.Scale().height});
}

// Leaves step 0 with level 0, the tiles reset and the start time taken; Step relies on start_ for
// every later timing.
void EyeCatch::Begin(const EyeCatchCall& call, ChapterDate& date) {
    Graphics& g = links_.graphics;
    uint32_t& fatal = links_.fatalFlags;
    links_.clearStory();
    g.pictures.Load(kBackgroundSlot, links_.archives, kSystemArchive, "EyeCatchBg.bmp", 0, fatal);
    g.pictures.Load(kDateSlot, links_.archives, kSystemArchive, "EyeCatchDate.bmp", 0, fatal);
    g.pictures.DeleteSurface(kPictureSlot, fatal);
    const std::string picture = RoutePicture(call.route);
    // The picture is marked seen even when neither archive had it.
    if (!picture.empty()) {
        for (const char* archive : kRouteSources) {
            if (g.pictures.Load(kPictureSlot, links_.archives, archive, picture, 0, fatal)) break;
        }
        links_.seen(picture);
    }
    links_.mixer.Stop(kVoiceChannel);
    const std::string voice = RouteVoice(call.route);
    // Voices only play at VOICE_PLAY 2 or more; step 2 calls Play on this channel four seconds in.
    if (!voice.empty() && links_.settings.Get(Setting::VOICE_PLAY) >= 2) {
        links_.mixer.Start(kVoiceChannel, voice, links_.archives.systemSoundFolder,
                           links_.volumes.Level(Setting::VOICE_VOL), 0, false, false, true);
    }
    // The grid starts one tile up and left of the screen, so MoveTiles' shift of 0 to 99 never
    // opens a gap at the top or left.
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 6; ++r) {
            g.sprites.Show(kFirstBackgroundTile + c + 8 * r, kBackgroundSlot, 0, 0, 100, 100, 100 * c - 100,
                           100 * r - 100, 0, 0, 64, fatal);
        }
    }
    tiles_ = {};
    tilesSpawned_ = 0;
    assembled_ = false;
    glyphs_ = 0;
    // ChapterDate keeps the route one-based, and the date only for a month from 1 to 12; otherwise
    // no glyphs are shown.
    date.route = call.route + 1;
    if (call.month >= 1 && call.month <= 12) {
        date.month = call.month;
        date.day = call.day;
        const auto glyphs = LayoutDate(call.month, call.day, glyphs_);
        for (int i = 0; i < glyphs_; ++i) {
            const DateGlyph& d = glyphs[i];
            g.sprites.Show(kFirstGlyph + i, kDateSlot, d.sx, d.sy, d.w, d.h, kRowX, kRowY, kRowX - d.x, kRowY - d.y, 32,
                           fatal);
        }
    }
    g.level = 0;
    // The jingle starts only when call.music is -1, and is not restarted if it is already playing.
    if (call.music == -1 && !links_.bgm.IsCurrent(kJingle)) {
        links_.bgm.Play(links_.archives.seFolder, kJingle, links_.volumes.Level(Setting::MUSIC_VOL), 0, false);
    }
    start_ = links_.tick.Tick();
    ++shown_;
    lastRoute_ = call.route;
    skipped_ = false;
    MarkScreen();
}

void EyeCatch::MoveTiles(uint32_t now) {
    Graphics& g = links_.graphics;
    const uint32_t t = now - start_;
    if (!assembled_) {
        // The grid slides one pixel down and right every 16 ms and jumps back after 100, e.g. t =
        // 1,700 gives a shift of 6.
        const int s = static_cast<int>((t / 16) % 100);
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 6; ++r)
                g.sprites.SetPosition(kFirstBackgroundTile + c + 8 * r, s + 100 * c - 100, s + 100 * r - 100);
        }
    }
    // Tile n is due at 50 × n ms; the loop catches up on every overdue tile when frames arrive
    // late.
    while (tilesSpawned_ < kTiles && t >= 50u * static_cast<uint32_t>(tilesSpawned_)) {
        // The k-th tile not yet flipping, counting from tile 0.
        int k = static_cast<int>(Random() % kTiles);
        int index = -1;
        // When k is larger than the number of idle tiles the scan goes round again, so the pick is
        // k modulo that number; at least one idle tile exists while tilesSpawned_ is below kTiles.
        while (index < 0) {
            for (int i = 0; i < kTiles && index < 0; ++i) {
                if (!tiles_[i].active && k-- <= 0) index = i;
            }
        }
        tiles_[index].active = true;
        tiles_[index].start = now;
        // Placed at the cell's middle with its pivot 40 across, so the zero-width tile grows
        // outward from its centre.
        Sprite* s = g.sprites.Show(kFirstPictureTile + index, kPictureSlot, 80 * (index % 8), 80 * (index / 8), 80, 80,
                                   80 * (index % 8) + 40, 80 * (index / 8), 40, 0, 48, links_.fatalFlags);
        if (s != nullptr) s->SetZoom(0, 1000);
        ++tilesSpawned_;
    }
    int finished = 0;
    for (int i = 0; i < kTiles; ++i) {
        Tile& tile = tiles_[i];
        if (tile.active && !tile.finished) {
            const uint32_t age = now - tile.start;
            // The flip lasts 700 ms: at 350 ms the width zoom is 500.
            if (age >= 700) tile.finished = true;
            g.sprites.SetZoom(kFirstPictureTile + i, tile.finished ? 1000 : static_cast<int>(age * 1000 / 700), 1000);
        }
        if (tile.finished) ++finished;
    }
    // Once the picture is whole, the scrolling tiles behind it are removed and the scroll stops.
    if (finished == kTiles && !assembled_) {
        for (int i = 0; i < kTiles; ++i) g.sprites.Delete(kFirstBackgroundTile + i, true);
        assembled_ = true;
        g.clearBeforeDraw = 1;
    }
}

void EyeCatch::RemoveAll() {
    SpriteTable& sprites = links_.graphics.sprites;
    for (int i = 0; i < kTiles; ++i) {
        sprites.Delete(kFirstBackgroundTile + i, true);
        sprites.Delete(kFirstPictureTile + i, true);
    }
    for (int i = 0; i < kGlyphs; ++i) sprites.Delete(kFirstGlyph + i, true);
}

// Also used by the skip, so it restores full level and ends at step 6 from any step.
void EyeCatch::Finish() {
    RemoveAll();
    // The eye catch's pictures are not wanted by the story after it.
    for (int slot : {kBackgroundSlot, kDateSlot, kPictureSlot})
        links_.graphics.pictures.DeleteSurface(slot, links_.fatalFlags);
    links_.graphics.level = 256;
    links_.mixer.Stop(kVoiceChannel);
    step_ = 6;
    MarkScreen();
}

// Returns true once the eye catch is done; it keeps returning true until a call with firstFrame
// starts it again.
bool EyeCatch::Step(const EyeCatchCall& call, bool firstFrame, ChapterDate& date) {
    if (firstFrame) step_ = 0;
    if (step_ == 0) {
        Begin(call, date);
        step_ = 1;
        return false;
    }
    if (step_ >= 6) return true;
    MessageKeys keys = links_.input();
    // The skip is checked before any timing, so it works during the fade in as well; it also stops
    // the music, which the normal end leaves playing.
    if (keys.Advance()) {
        keys.ClearAdvance();
        links_.bgm.Stop();
        skipped_ = true;
        Finish();
        return true;
    }
    const uint32_t now = links_.tick.Tick();
    const uint32_t t = now - start_;
    MoveTiles(now);
    Graphics& g = links_.graphics;
    switch (step_) {
        case 1:
            // Fade in over 500 ms: 250 ms gives level 128.
            g.level = t >= 500 ? 256 : static_cast<int>(t * 256 / 500);
            if (t >= 500) step_ = 2;
            MarkScreen();
            break;
        case 2:
            if (t > 3999) {
                links_.mixer.Play(kVoiceChannel, false);
                voiceStart_ = now;
                step_ = 3;
            }
            break;
        case 3: {
            const uint32_t u = now - voiceStart_;
            if (u >= 500) {
                for (int i = 0; i < kGlyphs; ++i) g.sprites.Delete(kFirstGlyph + i, true);
                step_ = 4;
                break;
            }
            const int ui = static_cast<int>(u);
            for (int i = 0; i < glyphs_; ++i) {
                // Over 500 ms each glyph widens to five times, flattens to nothing and fades out;
                // at 250 ms the zoom is 3000 by 500 and the opacity is 128.
                g.sprites.SetZoom(kFirstGlyph + i, 1000 + ui * 4000 / 500, 1000 - ui * 1000 / 500);
                g.sprites.SetOpacity(kFirstGlyph + i, 256 - ui * 256 / 500);
            }
            break;
        }
        case 4:
            // Both waits are measured from start_, not from the previous step.
            if (t > 7999) {
                fadeStart_ = now;
                step_ = 5;
            }
            break;
        case 5: {
            const uint32_t v = now - fadeStart_;
            MarkScreen();
            if (v >= 1000) {
                Finish();
                return true;
            }
            // Fade out over a second: 500 ms in, the level is 128.
            g.level = 256 - static_cast<int>(v * 256 / 1000);
            break;
        }
        default: break;
    }
    return false;
}

// The state that tests read back from a frame dump.
nlohmann::json EyeCatch::Dump(const Platform&) const {
    return {{"step", step_},           {"shown", shown_},   {"lastRoute", lastRoute_}, {"tilesSpawned", tilesSpawned_},
            {"assembled", assembled_}, {"glyphs", glyphs_}, {"skipped", skipped_}};
}

}  // namespace vn
