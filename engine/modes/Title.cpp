#include "engine/modes/Title.h"

#include <iterator>
#include <nlohmann/json.hpp>

namespace vn {
namespace {

constexpr const char* kOpening = "Opening.jmv";
// "オープニング.wav" and "共通01.bin" (Shift-JIS).
constexpr const char* kTitleMusic = "\x83\x49\x81\x5b\x83\x76\x83\x6a\x83\x93\x83\x4f.wav";
constexpr const char* kFirstScript =
    "\x8b\xa4\x92\xca"
    "01.bin";
constexpr const char* kSystemArchive = "System";

// Slots 10-15 in order; the background is the only opaque one.
constexpr const char* kPictures[] = {"Title_BG.bmp", "Title.bmp",     "TitleMenu.bmp",
                                     "HartMark.bmp", "SpotLight.bmp", "TERN2004.bmp"};
constexpr int kMenuSlot = 12, kSparkleSlot = 14, kMakerSlot = 15;

constexpr int kIntroMs = 6650;        // the background's scroll and the intro's length
constexpr int kIntroFadeMs = 5000;    // the fade in from black
constexpr int kBackgroundRise = 370;  // the background starts this far above its place
constexpr int kFadeMs = 1000;         // the fades out and the fade in on return
constexpr int kQuitStep = 999;
constexpr int kButtonOpacity = 192;
constexpr int kButtonPivotX = 108, kButtonPivotY = 20;
constexpr int kSelectedZoom = 1200;

// What choosing an entry does.
enum class Act {
    Step,       // the voice, then the step
    FadeMusic,  // the voice, the music fading out over a second, then the step
    Nothing,
    Quit,
};

// One button: its face in the menu picture, where its pivot stands, and
// what choosing it does. The tap area is the unzoomed button.
struct Button {
    int sx, sy, w, h;
    int px, py;
    int voice;
    int step;
    Act act;
};

// Main menu; the entry with no action is a place the menu keeps free.
constexpr Button kMain[] = {
    {40, 0, 136, 40, 132, 436, 10, 10, Act::Step},          // new game
    {40, 40, 136, 40, 284, 436, 11, 50, Act::Step},         // load
    {40, 80, 136, 40, 404, 436, 0, 0, Act::Nothing},        // no action
    {40, 120, 136, 40, 504, 436, 12, 20, Act::Step},        // extras
    {40, 160, 136, 40, 612, 436, 0, kQuitStep, Act::Quit},  // quit
};
// Extras: gallery, replay, sound mode, back.
constexpr Button kExtras[] = {
    {0, 200, 216, 40, 320, 240, 19, 30, Act::FadeMusic},
    {0, 240, 216, 40, 320, 288, 17, 31, Act::FadeMusic},
    {0, 280, 216, 40, 320, 336, 18, 32, Act::FadeMusic},
    {0, 320, 216, 40, 320, 384, 7, 22, Act::Step},
};

struct Menu {
    const Button* buttons;
    int count;
};
constexpr Menu kMenus[] = {{kMain, 5}, {kExtras, 4}};

}  // namespace

// One row per step: its handler and the handler's argument.
struct Title::StepRow {
    int step;
    bool (Title::*run)(int);
    int arg;
};

const Title::StepRow Title::kSteps[] = {
    {0, &Title::PlayOpening, 0},
    {1, &Title::SetUpIntro, 0},
    {2, &Title::Intro, 0},
    {3, &Title::MenuZoomIn, 4},
    {4, &Title::Selection, 0},
    {10, &Title::FadeToStory, 0},
    {11, &Title::EnterStory, 0},
    {20, &Title::SwitchMenuOut, 1},  // main to extras
    {21, &Title::MenuZoomIn, 4},
    {22, &Title::SwitchMenuOut, 0},  // extras to main
    {23, &Title::MenuZoomIn, 4},
    {30, &Title::FadeToMode, kModeGallery},
    {31, &Title::FadeToMode, kModeReplay},
    {32, &Title::FadeToMode, kModeSoundRoom},
    {kReturnStep, &Title::SetUpReturn, 0},
    {41, &Title::FadeInReturn, 0},
    {50, &Title::OpenLoadMenu, 0},
};

void Title::Step() {
    for (const StepRow& row : kSteps) {
        if (row.step != links_.titleStep) continue;
        if ((this->*row.run)(row.arg)) MarkScreen();
        return;
    }
}

uint32_t Title::Random() {
    // xorshift: where the sparkles appear only has to look scattered.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
}

void Title::MarkScreen() {
    const ScreenScale s = links_.graphics.Scale();
    links_.graphics.MarkDirty({0, 0, s.width, s.height});
}

int Title::EntryAt(int menuKind, int x, int y, const ScreenScale& s) {
    const Menu& menu = kMenus[menuKind == 1 ? 1 : 0];
    for (int i = 0; i < menu.count; ++i) {
        const Button& b = menu.buttons[i];
        const int left = b.px - kButtonPivotX, top = b.py - kButtonPivotY;
        if (x >= s.X(left) && x <= s.X(left + b.w) && y >= s.Y(top) && y <= s.Y(top + b.h)) return i;
    }
    return kNone;
}

void Title::LoadPictures() {
    for (int i = 0; i < static_cast<int>(std::size(kPictures)); ++i) {
        links_.graphics.pictures.Load(kFirstSlot + i, links_.archives, kSystemArchive, kPictures[i], 0,
                                      links_.fatalFlags);
    }
}

void Title::PlayTitleMusic() { links_.volumes.PlayBgm(kTitleMusic, true, 0); }

bool Title::PlayOpening(int) {
    // The movie takes over the idle step until it ends or is skipped.
    links_.startMovie(kOpening);
    menuKind_ = 0;
    entryCount_ = kMenus[0].count;
    links_.titleStep = 1;
    return false;
}

bool Title::SetUpIntro(int) {
    Graphics& g = links_.graphics;
    links_.voice.Play(1, false);
    LoadPictures();
    g.sprites.Show(kBackground, kFirstSlot, 0, 0, 640, 856, 0, -kBackgroundRise, 0, 0, 64, links_.fatalFlags);
    g.level = 0;
    // The background covers the screen all through the intro.
    g.clearBeforeDraw = 0;
    PlayTitleMusic();
    introStart_ = links_.tick.Tick();
    ClearSparkles();
    selected_ = newSelection_ = kNone;
    links_.titleStep = 2;
    return true;
}

bool Title::Intro(int) {
    Graphics& g = links_.graphics;
    const uint32_t now = links_.tick.Tick();
    Sparkles(now);
    TitleKeys keys = links_.input();
    const uint32_t t = now - introStart_;
    if (keys.Confirm() || t >= static_cast<uint32_t>(kIntroMs)) {
        keys.ClearConfirm();
        g.level = 256;
        links_.mixer.Play(SystemVoice::kChannel, false);  // the mascot's title call
        g.sprites.SetPosition(kBackground, 0, 0);
        BuildMenu();
        ClearSparkles();
        links_.titleStep = 3;
        return true;
    }
    const int ti = static_cast<int>(t);
    g.level = ti >= kIntroFadeMs ? 256 : ti * 256 / kIntroFadeMs;
    g.sprites.SetPosition(kBackground, 0, ti * kBackgroundRise / kIntroMs - kBackgroundRise);
    return true;
}

bool Title::MenuZoomIn(int next) {
    const uint32_t now = links_.tick.Tick();
    LogoBeat(now);
    if (ZoomButtons(true, now)) {
        // Steps 21 and 23 come back to the selection with nothing chosen,
        // as step 3 does after the menu was built.
        selected_ = newSelection_ = kNone;
        links_.titleStep = next;
    }
    return true;
}

bool Title::Selection(int) {
    const uint32_t now = links_.tick.Tick();
    LogoBeat(now);
    TitleKeys keys = links_.input();
    newSelection_ = selected_;
    if (keys.countUp == 1) {
        keys.countUp = 0;
        newSelection_ = selected_ >= 1 && selected_ <= 99 ? selected_ - 1 : entryCount_ - 1;
    }
    if (keys.countDown == 1) {
        keys.countDown = 0;
        newSelection_ = selected_ == kNone ? 0 : (selected_ + 1) % entryCount_;
    }
    if (keys.tapped != 0) newSelection_ = EntryAt(menuKind_, keys.penX, keys.penY, links_.graphics.Scale());
    if (newSelection_ != selected_) {
        if (selected_ != kNone) SetButton(selected_, false);
        if (newSelection_ != kNone) SetButton(newSelection_, true);
        selected_ = newSelection_;
    }
    if (!keys.Confirm()) return true;
    keys.ClearConfirm();
    if (selected_ >= entryCount_) return true;
    const Button& b = kMenus[menuKind_].buttons[selected_];
    switch (b.act) {
        case Act::Nothing: return true;
        case Act::Quit:
            links_.requestClose();
            links_.titleStep = b.step;
            return true;
        case Act::FadeMusic: links_.bgm.FadeOut(kFadeMs); break;
        case Act::Step: break;
    }
    links_.voice.Play(b.voice, true);
    // The fades count from the choice, and so does the buttons' zoom out.
    stepTimer_ = zoomTimer_ = now;
    links_.titleStep = b.step;
    return true;
}

bool Title::FadeOut(uint32_t now) {
    const uint32_t t = now - stepTimer_;
    if (t > static_cast<uint32_t>(kFadeMs - 1)) {
        links_.graphics.level = 0;
        return true;
    }
    links_.graphics.level = 256 - static_cast<int>(t) * 256 / kFadeMs;
    return false;
}

bool Title::FadeToStory(int) {
    const uint32_t now = links_.tick.Tick();
    LogoBeat(now);
    if (FadeOut(now)) links_.titleStep = 11;
    return true;
}

bool Title::EnterStory(int) {
    Graphics& g = links_.graphics;
    links_.bgm.Stop();
    g.level = 256;
    g.clearBeforeDraw = 1;
    g.sprites.DeleteAll();
    g.pictures.DeleteAllSurfaces();
    links_.titleStep = 0;
    // Game mode 99 from here; a script that cannot be read leaves the
    // story back at the title.
    links_.beginStory(kFirstScript);
    return false;
}

bool Title::SwitchMenuOut(int kind) {
    const uint32_t now = links_.tick.Tick();
    LogoBeat(now);
    if (!ZoomButtons(false, now)) return true;
    for (int i = 0; i < kMenus[menuKind_].count; ++i) links_.graphics.sprites.Delete(kFirstButton + i, true);
    menuKind_ = kind;
    entryCount_ = kMenus[kind].count;
    MakeButtons();
    zoomTimer_ = now;
    links_.titleStep = kind == 1 ? 21 : 23;
    return true;
}

bool Title::FadeToMode(int mode) {
    const uint32_t now = links_.tick.Tick();
    LogoBeat(now);
    if (!FadeOut(now)) return true;
    Graphics& g = links_.graphics;
    // The extra modes draw pictures that may not cover the screen.
    g.clearBeforeDraw = 1;
    g.level = 0;
    links_.gameMode = mode;
    links_.titleStep = 0;
    return true;
}

bool Title::SetUpReturn(int) {
    Graphics& g = links_.graphics;
    links_.voice.Play(1, false);
    LoadPictures();
    g.sprites.Show(kBackground, kFirstSlot, 0, 0, 640, 856, 0, 0, 0, 0, 64, links_.fatalFlags);
    g.level = 0;
    PlayTitleMusic();
    selected_ = newSelection_ = kNone;
    stepTimer_ = links_.tick.Tick();
    links_.titleStep = 41;
    return true;
}

bool Title::FadeInReturn(int) {
    Graphics& g = links_.graphics;
    const uint32_t t = links_.tick.Tick() - stepTimer_;
    if (t > static_cast<uint32_t>(kFadeMs - 1)) {
        g.level = 256;
        links_.mixer.Play(SystemVoice::kChannel, false);
        BuildMenu();
        ClearSparkles();
        links_.titleStep = 3;
        return true;
    }
    g.level = static_cast<int>(t) * 256 / kFadeMs;
    return true;
}

bool Title::OpenLoadMenu(int) {
    // The pen that chose "load" must be up first, or the menu would take
    // its release for a choice.
    const TitleKeys keys = links_.input();
    if (keys.penHeld && !keys.released) return true;
    links_.openLoadMenu();
    links_.titleStep = 4;
    return true;
}

void Title::BuildMenu() {
    SpriteTable& sprites = links_.graphics.sprites;
    uint32_t& fatal = links_.fatalFlags;
    // The buttons' sprites and every sparkle's.
    for (int i = kFirstButton; i < kFirstSparkle + kSparkles; ++i) sprites.Delete(i, true);
    sprites.CreateBox(kWhite, 0, 0, 640, 480, 0xFFFFFF, fatal);  // priority 1, over everything of the title
    sprites.Show(kLogo, kFirstSlot + 1, 0, 0, 454, 212, 327, 82, 227, 106, 48, fatal);
    sprites.SetZoom(kLogo, 0, 0);
    sprites.Show(kMaker, kMakerSlot, 0, 0, 116, 17, 515, 460, 0, 0, 48, fatal);
    MakeButtons();
    logoPhase_ = 0;
    zoomTimer_ = logoTimer_ = links_.tick.Tick();
}

void Title::MakeButtons() {
    SpriteTable& sprites = links_.graphics.sprites;
    const Menu& menu = kMenus[menuKind_];
    for (int i = 0; i < menu.count; ++i) {
        const Button& b = menu.buttons[i];
        sprites.Show(kFirstButton + i, kMenuSlot, b.sx, b.sy, b.w, b.h, b.px, b.py, kButtonPivotX, kButtonPivotY, 48,
                     links_.fatalFlags);
        sprites.SetZoom(kFirstButton + i, 0, 0);
        sprites.SetOpacity(kFirstButton + i, kButtonOpacity);
    }
}

void Title::SetButton(int entry, bool selected) {
    SpriteTable& sprites = links_.graphics.sprites;
    const int zoom = selected ? kSelectedZoom : 1000;
    sprites.SetZoom(kFirstButton + entry, zoom, zoom);
    sprites.SetOpacity(kFirstButton + entry, selected ? 256 : kButtonOpacity);
}

void Title::LogoBeat(uint32_t now) {
    SpriteTable& sprites = links_.graphics.sprites;
    const int t = static_cast<int>(now - logoTimer_);
    int zoom = 1000;
    switch (logoPhase_) {
        case 0:  // appearing, the white cover fading away
            if (t < 500) {
                sprites.SetOpacity(kWhite, 256 - t * 256 / 500);
            } else {
                sprites.Delete(kWhite, true);
            }
            if (t < 300) {
                zoom = t * 1100 / 300;
            } else if (t < 600) {
                zoom = 1100 - (t - 300) / 3;
            } else {
                logoPhase_ = 1;
                logoTimer_ = now;
            }
            break;
        case 1:  // resting
            if (t > 5999) {
                logoPhase_ = 2;
                logoTimer_ = now;
            }
            break;
        default:  // the beat
            if (t < 300) {
                zoom = 1000 + t * 200 / 300;
            } else if (t < 600) {
                zoom = 1200 - (250 * t - 75000) / 300;
            } else if (t < 900) {
                zoom = 950 + (75 * t - 45000) / 300;
            } else if (t < 1200) {
                zoom = 1025 - (25 * t - 22500) / 300;
            } else {
                logoPhase_ = 1;
                logoTimer_ = now;
            }
            break;
    }
    sprites.SetZoom(kLogo, zoom, zoom);
}

bool Title::ZoomButtons(bool in, uint32_t now) {
    const int t = static_cast<int>(now - zoomTimer_);
    int zoom = 0;
    bool done = false;
    if (in) {
        if (t < 400) {
            zoom = t * 1200 / 400;
        } else if (t < 600) {
            zoom = 1200 - (t - 400);
        } else {
            zoom = 1000;
            done = true;
            zoomTimer_ = now;
        }
    } else {
        zoom = t < 200 ? 1000 - t * 1000 / 200 : 0;
        done = t >= 200;
    }
    for (int i = 0; i < entryCount_; ++i) links_.graphics.sprites.SetZoom(kFirstButton + i, zoom, zoom);
    return done;
}

void Title::Sparkles(uint32_t now) {
    SpriteTable& sprites = links_.graphics.sprites;
    if (now - sparkleStart_ >= 200u * static_cast<uint32_t>(sparkleCount_)) {
        for (int i = 0; i < kSparkles; ++i) {
            Sparkle& s = sparkles_[i];
            if (s.active) continue;
            s = {true, static_cast<int>(Random() % 32 + 4) * 16, static_cast<int>(Random() % 24 + 3) * 16, now};
            sprites.Show(kFirstSparkle + i, kSparkleSlot, 0, 0, 240, 240, s.x, s.y, 120, 120, 32, links_.fatalFlags);
            sprites.SetZoom(kFirstSparkle + i, 0, 0);
            sprites.SetBlend(kFirstSparkle + i, 1, links_.fatalFlags);  // additive
            break;
        }
        ++sparkleCount_;  // also when all ten are busy
    }
    for (int i = 0; i < kSparkles; ++i) {
        Sparkle& s = sparkles_[i];
        if (!s.active) continue;
        const uint32_t age = now - s.start;
        if (age > 699) {
            s.active = false;
            sprites.Delete(kFirstSparkle + i, true);
            continue;
        }
        const int zoom = static_cast<int>(age) * 1000 / 700;
        sprites.SetZoom(kFirstSparkle + i, zoom, zoom);
    }
}

void Title::ClearSparkles() {
    // Their sprites go with the menu's building (or were never made).
    sparkles_ = {};
    sparkleCount_ = 0;
    sparkleStart_ = introStart_;
}

nlohmann::json Title::Dump() const {
    nlohmann::json sparkles = nlohmann::json::array();
    for (int i = 0; i < kSparkles; ++i) {
        const Sparkle& s = sparkles_[i];
        if (s.active) sparkles.push_back({{"index", i}, {"x", s.x}, {"y", s.y}, {"start", s.start}});
    }
    return {{"menuKind", menuKind_},         {"entryCount", entryCount_},     {"selected", selected_},
            {"newSelection", newSelection_}, {"introStart", introStart_},     {"sparkleStart", sparkleStart_},
            {"stepTimer", stepTimer_},       {"logoTimer", logoTimer_},       {"zoomTimer", zoomTimer_},
            {"logoPhase", logoPhase_},       {"sparkleCount", sparkleCount_}, {"sparkles", sparkles}};
}

}  // namespace vn
