#include "engine/story/StoryPictures.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// The story's picture and sprite slots (the same number for both).
constexpr int kEffectSlot = 0;  // the photograph of the old screen, or a fade's colour
constexpr int kOverlaySlot = 20;
constexpr int kFaceSlot = 21;
constexpr int kStandSlot = 24;  // + position
constexpr int kVisualSlot = 28;

constexpr int kFadeColourPriority = 12;
constexpr int kOverlayPriority = 20;
constexpr int kFacePriority = 3;
constexpr int kStandPriority = 25;
constexpr int kVisualPriority = 56;

constexpr int kOverlayOpacity = 128;
constexpr int kRuleDurationMs = 1500;
constexpr int kFadeMs = 1000;
constexpr uint16_t kRuleEffect = 0xFFFF;

// The save record's field holds 23 bytes and a terminator.
constexpr size_t kStandNameMax = 23;
// A face belongs to a stand whose name starts like its record's.
constexpr size_t kStandMatchBytes = 5;

constexpr int kStandCentreX[3] = {320, 160, 480};

// Where a visual is looked for, in order; the system pictures only for a
// base name (a difference picture is never one of them).
struct VisualSource {
    const char* archive;
    bool baseNameOnly;
};
constexpr VisualSource kVisualSources[] = {{"bg", false}, {"Visual", false}, {"System", true}};

// Face numbers that show no face.
constexpr int kNoFace[] = {-1, -2, -11};

constexpr TextOrigin kTextBesideNoFace{64, 56, 25, 4};
constexpr TextOrigin kTextBesideFace{162, 56, 21, 4};

// The visual's tone for each DISP_FREE_MODE: 0 shows everything, 1 darkens
// a listed picture to a quarter, 2 blacks it out.
constexpr int kFreeDisplayTone[] = {256, 64, 0};

// The pictures the free-display setting hides, compared exactly.
constexpr const char* kFreeDisplayList[] = {
    "halvie_cg08a.bmp", "halvie_cg08b.bmp", "halvie_cg08c.bmp", "halvie_cg08d.bmp", "halvie_cg09a.bmp",
    "halvie_cg09b.bmp", "halvie_cg10.bmp",  "halvie_cg11a.bmp", "halvie_cg11b.bmp", "halvie_cg12a.bmp",
    "halvie_cg12b.bmp", "corvin_cg08a.bmp", "corvin_cg08b.bmp", "corvin_cg08c.bmp", "corvin_cg08d.bmp",
    "corvin_cg08e.bmp", "corvin_cg08f.bmp", "corvin_cg08g.bmp", "corvin_cg08h.bmp", "corvin_cg08i.bmp",
    "corvin_cg09a.bmp", "corvin_cg09b.bmp", "corvin_cg10a.bmp", "corvin_cg10b.bmp", "fenna_cg07a.bmp",
    "fenna_cg07b.bmp",  "fenna_cg08a.bmp",  "fenna_cg08b.bmp",  "fenna_cg08c.bmp",  "fenna_cg09.bmp",
    "fenna_cg10.bmp",   "fenna_cg11a.bmp",  "fenna_cg11b.bmp",  "isola_cg08a.bmp",  "isola_cg08b.bmp",
    "isola_cg09a.bmp",  "isola_cg09b.bmp",  "isola_cg10.bmp",   "isola_cg11.bmp",   "isola_cg12.bmp",
    "isola_cg13a.bmp",  "isola_cg13b.bmp",  "isola_cg13c.bmp",  "dalia_cg07a.bmp",  "dalia_cg07b.bmp",
    "dalia_cg07c.bmp",  "dalia_cg07d.bmp",  "dalia_cg08.bmp",   "dalia_cg09a.bmp",  "dalia_cg09b.bmp",
    "dalia_cg09c.bmp",  "dalia_cg11.bmp",   "galea_cg05.bmp",   "galea_cg07a.bmp",  "galea_cg07b.bmp",
    "galea_cg07c.bmp",  "galea_cg07d.bmp",  "galea_cg08.bmp",   "galea_cg09.bmp",   "galea_cg10a.bmp",
    "galea_cg10b.bmp",  "galea_cg11a.bmp",  "galea_cg11b.bmp",  "arlen_cg07.bmp",   "arlen_cg08a.bmp",
    "arlen_cg08b.bmp",  "arlen_cg09a.bmp",  "arlen_cg09b.bmp",  "arlen_cg10.bmp",   "arlen_cg11a.bmp",
    "arlen_cg11b.bmp",  "arlen_cg12a.bmp",  "arlen_cg12b.bmp",  "arlen_cg12c.bmp",  "varnek_cg05.bmp",
    "varnek_cg08a.bmp", "varnek_cg08b.bmp", "varnek_cg08c.bmp", "varnek_cg08d.bmp", "varnek_cg09a.bmp",
    "varnek_cg09b.bmp", "varnek_cg10a.bmp", "varnek_cg10b.bmp", "varnek_cg10c.bmp", "varnek_cg11.bmp",
    "jorun_cg07a.bmp",  "jorun_cg07b.bmp",  "jorun_cg07c.bmp",  "jorun_cg07d.bmp",  "jorun_cg07e.bmp",
    "jorun_cg08a.bmp",  "jorun_cg08b.bmp",  "jorun_cg08c.bmp",  "jorun_cg09a.bmp",  "jorun_cg09b.bmp",
    "jorun_cg10a.bmp",  "jorun_cg10b.bmp",  "jorun_cg11a.bmp",  "jorun_cg11b.bmp",  "elsin_cg07a.bmp",
    "elsin_cg07b.bmp",  "elsin_cg07c.bmp",  "elsin_cg07d.bmp",  "elsin_cg08a.bmp",  "elsin_cg08b.bmp",
    "elsin_cg09a.bmp",  "elsin_cg09b.bmp",  "elsin_cg10a.bmp",  "elsin_cg10b.bmp",  "kestra_cg08c.bmp",
    "kestra_cg08d.bmp", "kestra_cg08e.bmp", "kestra_cg08f.bmp", "kestra_cg09a.bmp", "kestra_cg09b.bmp",
    "kestra_cg10a.bmp", "kestra_cg10b.bmp", "kestra_cg11a.bmp", "kestra_cg11b.bmp", "kestra_cg11c.bmp",
    "kestra_cg13.bmp",  "brisa_cg07a.bmp",  "brisa_cg07b.bmp",  "brisa_cg08.bmp",   "brisa_cg09.bmp",
    "brisa_cg10.bmp",   "brisa_cg11a.bmp",  "brisa_cg11b.bmp",
};
static_assert(std::size(kFreeDisplayList) == 128);

bool FreeDisplayListed(const std::string& name) {
    return std::any_of(std::begin(kFreeDisplayList), std::end(kFreeDisplayList),
                       [&](const char* listed) { return name == listed; });
}

// The first n bytes of two names agree: a double-byte character (led by a
// lead byte of a) exactly, every other byte with ASCII letters folded. A
// name shorter than n must end where the other does.
bool NamesStartAlike(const char* a, const char* b, size_t n) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    size_t i = 0;
    while (i < n) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (IsLeadByte(ca)) {
            if (ca != cb) return false;
            if (i + 1 < n && a[i + 1] != b[i + 1]) return false;
            if (a[i + 1] == '\0') return true;
            i += 2;
            continue;
        }
        if (fold(ca) != fold(cb)) return false;
        if (ca == 0) return true;
        ++i;
    }
    return true;
}

// At most max bytes of name, never half a double-byte character.
std::string CutName(const char* name, size_t max) {
    size_t end = 0;
    while (name[end] != '\0') {
        const size_t width = IsLeadByte(static_cast<unsigned char>(name[end])) && name[end + 1] != '\0' ? 2 : 1;
        if (end + width > max) break;
        end += width;
    }
    return std::string(name, end);
}

// How each screen effect runs.
enum class EffectKind { Fade, FadeRestore, Snapshot, Rule };

// secondPhase of a fade: the colour picture is up (1048/1049, 1052/1053), or
// which way 1050/1051 runs, fixed when it starts.
constexpr int32_t kColourUp = 1;
enum RestoreWay : int32_t { kFromBlack = 0, kFromWhite = 1, kFlash = 2 };

}  // namespace

// One row of the screen effects' table, by the opcodes that start it.
struct StoryPictures::EffectRow {
    uint16_t first, last;
    EffectKind kind;
    // Fades: the level at 0 ms and from 1000 ms on (1050/1051 from white
    // start at 512 instead).
    int fromLevel = 256, toLevel = 256;
    int colourAtLevel = -1;  // fades: a start at this level puts up the colour picture
    uint32_t colour = 0;     // its colour, 0xRRGGBB
    int fill = 0;            // fades: fillWithLevel from the start
    int transitionKind = 0;  // snapshot: 0 fade out, 1 strip sweep
    bool toBlack = false;    // snapshot: the new scene stays black behind the strips
};

const StoryPictures::EffectRow* StoryPictures::FindEffect(uint16_t opcode) {
    static constexpr EffectRow kEffects[] = {
        {.first = 1046, .last = 1047, .kind = EffectKind::Fade, .fromLevel = 0, .toLevel = 256},
        {.first = 1048,
         .last = 1049,
         .kind = EffectKind::Fade,
         .fromLevel = 256,
         .toLevel = 0,
         .colourAtLevel = 512,
         .colour = 0xFFFFFF},
        {.first = 1050, .last = 1051, .kind = EffectKind::FadeRestore, .fromLevel = 0, .toLevel = 256},
        {.first = 1052,
         .last = 1053,
         .kind = EffectKind::Fade,
         .fromLevel = 256,
         .toLevel = 512,
         .colourAtLevel = 0,
         .colour = 0x000000,
         .fill = 1},
        {.first = 1058, .last = 1059, .kind = EffectKind::Snapshot, .transitionKind = 0},
        {.first = 1060, .last = 1061, .kind = EffectKind::Snapshot, .transitionKind = 1},
        {.first = 1062, .last = 1063, .kind = EffectKind::Snapshot, .transitionKind = 1, .toBlack = true},
        {.first = kRuleEffect, .last = kRuleEffect, .kind = EffectKind::Rule},
    };
    for (const EffectRow& row : kEffects)
        if (opcode >= row.first && opcode <= row.last) return &row;
    return nullptr;
}

StoryPictures::StoryPictures(Graphics& graphics, ArchiveSet& archives, const InfoTables& tables,
                             const Settings& settings, GameTick& tick, std::function<void(const std::string&)> seen)
    : graphics_(graphics),
      archives_(archives),
      tables_(tables),
      settings_(settings),
      tick_(tick),
      seen_(std::move(seen)) {}

void StoryPictures::FreeSlot(int slot) {
    // The story's slots are all in range, so nothing can be flagged here.
    uint32_t outOfRange = 0;
    graphics_.sprites.Delete(slot, true);
    graphics_.pictures.DeleteSurface(slot, outOfRange);
}

void StoryPictures::MarkScreen() {
    const ScreenScale s = graphics_.Scale();
    graphics_.MarkDirty({0, 0, s.width, s.height});
}

Sprite* StoryPictures::ShowWhole(int slot, int x, int y, int priority, uint32_t& fatalFlags) {
    const Surface* surface = graphics_.pictures.Get(slot);
    if (surface == nullptr) return nullptr;
    return graphics_.sprites.Show(slot, slot, 0, 0, surface->sourceWidth, surface->sourceHeight, x, y, 0, 0, priority,
                                  fatalFlags);
}

// ---- the visual ----

void StoryPictures::RemoveVisual() {
    FreeSlot(kVisualSlot);
    state_.visual = -1;
    state_.visualName.clear();
}

void StoryPictures::ShowVisual(int n, uint32_t& fatalFlags) {
    if (n == state_.visual) return;
    RemoveVisual();
    const std::optional<VisualRecord> record = tables_.Visual(n);
    if (!record) return;
    const std::string name = VisualPictureName(*record);
    const bool baseName = record->differenceName[0] == '\0';
    bool loaded = false;
    for (const VisualSource& source : kVisualSources) {
        if (source.baseNameOnly && !baseName) continue;
        loaded = !name.empty() &&
                 graphics_.pictures.Load(kVisualSlot, archives_, source.archive, name, state_.tint, fatalFlags);
        if (loaded) break;
    }
    if (!loaded) return;
    if (ShowWhole(kVisualSlot, 0, 0, kVisualPriority, fatalFlags) == nullptr) {
        FreeSlot(kVisualSlot);
        return;
    }
    state_.visual = n;
    state_.visualName = name;
    // Only a picture that was really shown counts as seen.
    if (seen_) seen_(name);
}

void StoryPictures::ApplyFreeDisplay(bool fromMenu, bool inStory, int32_t& maskFlag) {
    if (!inStory) return;
    int mode = settings_.Get(Setting::DISP_FREE_MODE);
    // A value the menu never writes shows everything.
    if (mode < 0 || mode >= static_cast<int>(std::size(kFreeDisplayTone))) mode = 0;
    if (fromMenu && mode == 0) {
        graphics_.sprites.SetTone(kVisualSlot, kFreeDisplayTone[0]);
        maskFlag = 0;
        return;
    }
    maskFlag = 0;
    if (mode == 0 || !FreeDisplayListed(state_.visualName)) return;
    graphics_.sprites.SetTone(kVisualSlot, kFreeDisplayTone[mode]);
    maskFlag = 1;
}

// ---- stands and faces ----

void StoryPictures::ShowStand(int position, int n, uint32_t& fatalFlags) {
    if (position < 0 || position > 2 || n == state_.stands[position]) return;
    const int slot = kStandSlot + position;
    FreeSlot(slot);
    state_.stands[position] = -1;
    state_.standNames[position].clear();
    const std::optional<StandRecord> record = tables_.Stand(n);
    if (!record) return;
    const char* picture = record->variantName[0] != '\0' ? record->variantName : record->standName;
    int px = 0, py = 0;
    if (picture[0] == '\0' || !graphics_.pictures.Load(slot, archives_, "Stand", picture, 0, fatalFlags, &px, &py)) {
        return;
    }
    if (ShowWhole(slot, kStandCentreX[position] - px, py, kStandPriority, fatalFlags) == nullptr) {
        FreeSlot(slot);
        return;
    }
    state_.stands[position] = n;
    state_.standNames[position] = CutName(record->standName, kStandNameMax);
}

void StoryPictures::RemoveStand(int position) {
    if (position < 0 || position > 2) return;
    FreeSlot(kStandSlot + position);
    state_.stands[position] = -1;
    state_.standNames[position].clear();
}

TextOrigin StoryPictures::ShowFace(int n, uint32_t& fatalFlags) {
    FreeSlot(kFaceSlot);
    face_ = -1;
    if (std::find(std::begin(kNoFace), std::end(kNoFace), n) != std::end(kNoFace)) return kTextBesideNoFace;
    const std::optional<StandRecord> record = tables_.Stand(n);
    if (!record) return kTextBesideNoFace;
    if (record->faceName[0] != '\0' &&
        graphics_.pictures.Load(kFaceSlot, archives_, "Face", record->faceName, 0, fatalFlags)) {
        const int h = graphics_.pictures.Get(kFaceSlot)->sourceHeight;
        if (Sprite* s = ShowWhole(kFaceSlot, 0, 480 - h + h % 2, kFacePriority, fatalFlags)) {
            s->item.flags = DrawItem::kLevelFree;
            face_ = n;
        } else {
            FreeSlot(kFaceSlot);
        }
    }
    // The stand of the speaker changes with the face.
    for (int position = 0; position < 3; ++position) {
        if (state_.stands[position] >= 0 &&
            NamesStartAlike(state_.standNames[position].c_str(), record->standName, kStandMatchBytes)) {
            ShowStand(position, n, fatalFlags);
        }
    }
    return face_ >= 0 ? kTextBesideFace : kTextBesideNoFace;
}

void StoryPictures::RemoveOverlay() {
    graphics_.sprites.Delete(kOverlaySlot, true);
    state_.darkOverlay = false;
}

void StoryPictures::DarkOverlay(bool on, uint32_t& fatalFlags) {
    RemoveOverlay();
    if (!on) return;
    Sprite* s = graphics_.sprites.CreateBox(kOverlaySlot, 0, 0, 640, 480, 0x000000, fatalFlags);
    if (s == nullptr) return;
    graphics_.sprites.SetPriority(kOverlaySlot, kOverlayPriority);
    graphics_.sprites.SetOpacity(kOverlaySlot, kOverlayOpacity);
    state_.darkOverlay = true;
}

// ---- screen effects ----

void StoryPictures::BeginEffect(uint16_t opcode, int32_t parameter) {
    state_.effect = {1, opcode, 0, parameter, 0};
    clockRunning_ = false;
}

void StoryPictures::StopEffect() {
    // Every effect keeps its picture in slot 0: the photograph or a fade's
    // colour; a new effect must not leave the old one's on top.
    FreeSlot(kEffectSlot);
    graphics_.wipe.reset();
    state_.effect.running = 0;
    clockRunning_ = false;
}

void StoryPictures::StartScreenEffect(uint16_t opcode, int32_t parameter, const EffectKeys& keys,
                                      uint32_t& fatalFlags) {
    if (FindEffect(opcode) == nullptr || opcode == kRuleEffect) return;
    StopEffect();
    BeginEffect(opcode, parameter);
    UpdateScreenEffect(keys, fatalFlags);
}

void StoryPictures::StartRuleTransition(uint16_t opcode, int filter, int32_t parameter, const EffectKeys& keys,
                                        uint32_t& fatalFlags) {
    StopEffect();
    const bool toBlack = opcode == 1066;
    if (toBlack) RemoveVisual();
    graphics_.level = toBlack ? 0 : 256;
    graphics_.StartWipe(archives_, filter, toBlack ? 1 : 0, kRuleDurationMs, fatalFlags);
    BeginEffect(kRuleEffect, parameter);
    UpdateScreenEffect(keys, fatalFlags);
}

void StoryPictures::UpdateScreenEffect(const EffectKeys& keys, uint32_t& fatalFlags) {
    ScreenEffectState& e = state_.effect;
    if (!e.running) return;
    const EffectRow* row = FindEffect(e.opcode);
    bool done = true;  // an opcode no command starts (a damaged save) ends at once
    if (row != nullptr) {
        switch (row->kind) {
            case EffectKind::Fade:
            case EffectKind::FadeRestore: done = FadeStep(*row, keys, fatalFlags); break;
            case EffectKind::Snapshot:
                done = graphics_.ScreenTransitionStep(row->transitionKind, row->toBlack, e.frameCount == 0, keys,
                                                      fatalFlags);
                // A sweep restored from a save ends at once; its level is the end's.
                if (done && row->transitionKind == 1) graphics_.level = row->toBlack ? 0 : 256;
                break;
            case EffectKind::Rule: done = graphics_.WipeWaitStep(keys, fatalFlags); break;
        }
    }
    ++e.frameCount;
    if (done) {
        e.running = 0;
        clockRunning_ = false;
    }
}

void StoryPictures::StartFadeClock(const EffectRow& row, uint32_t& fatalFlags) {
    ScreenEffectState& e = state_.effect;
    const bool fresh = e.frameCount == 0;
    effectStartTick_ = tick_.Tick();
    clockRunning_ = true;
    if (row.kind == EffectKind::FadeRestore) {
        if (fresh) {
            e.secondPhase = graphics_.level < 256 ? kFromBlack : graphics_.level > 256 ? kFromWhite : kFlash;
        }
        return;
    }
    graphics_.fillWithLevel = row.fill;
    // A fade restored from a save puts its colour picture up again.
    const bool colour = fresh ? graphics_.level == row.colourAtLevel : e.secondPhase == kColourUp;
    if (!colour) return;
    if (graphics_.sprites.CreateBox(kEffectSlot, 0, 0, 640, 480, row.colour, fatalFlags) != nullptr) {
        graphics_.sprites.SetPriority(kEffectSlot, kFadeColourPriority);
    }
    graphics_.level = 256;
    e.secondPhase = kColourUp;
}

bool StoryPictures::FadeStep(const EffectRow& row, const EffectKeys& keys, uint32_t& fatalFlags) {
    const bool starting = !clockRunning_;
    if (starting) StartFadeClock(row, fatalFlags);
    MarkScreen();
    const ScreenEffectState& e = state_.effect;
    const bool restore = row.kind == EffectKind::FadeRestore;
    if (restore && e.secondPhase == kFlash && starting && !keys.Skip()) {
        graphics_.fillWithLevel = 1;
        graphics_.level = 512;
        return false;
    }
    const int from = restore && e.secondPhase == kFromWhite ? 512 : row.fromLevel;
    const int64_t t = tick_.Tick() - effectStartTick_;
    if (!keys.Skip() && t < kFadeMs && !(restore && e.secondPhase == kFlash)) {
        graphics_.level = static_cast<int>(from + (row.toLevel - from) * t / kFadeMs);
        return false;
    }
    graphics_.level = row.toLevel;
    if (restore) graphics_.fillWithLevel = 0;
    if (!restore && e.secondPhase == kColourUp) graphics_.sprites.Delete(kEffectSlot, true);
    RemoveOverlay();
    return true;
}

void StoryPictures::ClearScene() {
    graphics_.level = 0;
    StopEffect();
    MarkScreen();
    for (int position = 0; position < 3; ++position) RemoveStand(position);
    RemoveVisual();
}

// ---- save points ----

void StoryPictures::Reset() {
    state_ = {};
    face_ = -1;
    clockRunning_ = false;
}

void StoryPictures::Restore(const StoryPictureState& saved, uint32_t& fatalFlags) {
    StopEffect();
    for (int position = 0; position < 3; ++position) RemoveStand(position);
    RemoveVisual();
    state_.tint = saved.tint;
    ShowVisual(saved.visual, fatalFlags);
    for (int position = 0; position < 3; ++position) ShowStand(position, saved.stands[position], fatalFlags);
    DarkOverlay(saved.darkOverlay, fatalFlags);
    // A running effect goes on from its next update: a fade with a new
    // clock, a transition (whose photograph a save does not keep) ends.
    state_.effect = saved.effect;
    clockRunning_ = false;
}

nlohmann::json StoryPictures::Dump(const Platform& platform) const {
    nlohmann::json stands = nlohmann::json::array();
    for (int position = 0; position < 3; ++position) {
        stands.push_back({{"number", state_.stands[position]}, {"name", platform.ToUtf8(state_.standNames[position])}});
    }
    const ScreenEffectState& e = state_.effect;
    return {{"visual", state_.visual},
            {"visualName", platform.ToUtf8(state_.visualName)},
            {"stands", stands},
            {"face", face_},
            {"tint", state_.tint},
            {"darkOverlay", state_.darkOverlay},
            {"effect",
             {{"running", e.running != 0},
              {"opcode", e.opcode},
              {"frameCount", e.frameCount},
              {"parameter", e.parameter},
              {"secondPhase", e.secondPhase}}}};
}

}  // namespace vn
