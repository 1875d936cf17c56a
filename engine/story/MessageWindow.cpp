#include "engine/story/MessageWindow.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

constexpr int kUiFlags = DrawItem::kLevelFree;
constexpr int kWindowPriority = 4, kCursorPriority = 2;
constexpr int kCursorCellMs = 200;
constexpr int kFadeVoiceMs = 1500;
constexpr const char* kSystemArchive = "System";

// The window picture of each window type.
struct WindowPicture {
    const char* entry;
    int height;
    int y;
};
constexpr WindowPicture kWindowPictures[] = {
    {"MessageWindow.bmp", 156, 324},
    {"MessageWindow2.bmp", 111, 369},
    {"MessageWindow3.bmp", 111, 369},
};

// Speaker number to its MESSAGE_COLOR entry (Settings::ColorKey order:
// the twelve characters, "主人公", "サブ", "複合", "その他").
size_t ColourIndex(int32_t speaker) {
    if (speaker == 0) return 12;
    if (speaker >= 1 && speaker <= 12) return static_cast<size_t>(speaker - 1);
    if (speaker == 13) return 14;
    if (speaker == 14) return 13;
    return 15;
}

}  // namespace

MessageWindow::MessageWindow(Graphics& graphics, ArchiveSet& archives, const Settings& settings, Platform& platform,
                             GameTick& tick, VoiceChannel& voice, Backlog& backlog, SaveRequests& saves,
                             MessageHost& host)
    : graphics_(graphics),
      archives_(archives),
      settings_(settings),
      platform_(platform),
      tick_(tick),
      voice_(voice),
      backlog_(backlog),
      saves_(saves),
      host_(host),
      painter_(platform, graphics.Scale()) {}

MessageWindow::~MessageWindow() = default;

Rect MessageWindow::Scaled(int x, int y, int right, int bottom) const {
    const ScreenScale s = graphics_.Scale();
    return {s.X(x), s.Y(y), s.X(right), s.Y(bottom)};
}

void MessageWindow::CreateWindow(uint32_t& fatalFlags) {
    PictureSlots& pictures = graphics_.pictures;
    BuildWindowPicture(fatalFlags);
    // The button picture is loaded as the window has it, and never shown.
    pictures.Load(kButtonSlot, archives_, kSystemArchive, "MessageWindowButton.bmp", 0, fatalFlags);
    pictures.Load(kCursorSlot, archives_, kSystemArchive, "Cursor.bmp", 0, fatalFlags);
    painter_.SetFont(settings_.messageFontName, GlyphPainter::WeightFor(graphics_.Scale().width));
    renderer_ = std::make_unique<TextRenderer>(graphics_, painter_);
    const int slot = archives_.SlotFor(kSystemArchive);
    const std::optional<std::vector<uint8_t>> marks =
        archives_.SlotArchive(slot).ReadEntry(archives_.ArchivePathFor(kSystemArchive).c_str(), "Mark.rbp");
    if (marks) painter_.LoadMarks(*marks);
    flags_.windowCreated = 1;
}

void MessageWindow::BuildWindowPicture(uint32_t& fatalFlags) {
    graphics_.sprites.Delete(kWindowSprite, true);
    graphics_.pictures.DeleteSurface(kWindowSlot, fatalFlags);
    const int type = flags_.windowType;
    if (type < 0 || type >= static_cast<int>(std::size(kWindowPictures))) return;
    const WindowPicture& p = kWindowPictures[type];
    if (!graphics_.pictures.Load(kWindowSlot, archives_, kSystemArchive, p.entry, 0, fatalFlags)) return;
    Sprite* s =
        graphics_.sprites.Show(kWindowSprite, kWindowSlot, 0, 0, 640, p.height, 0, p.y, 0, 0, kWindowPriority, fatalFlags);
    if (s == nullptr) return;
    s->item.flags = kUiFlags;
    if (flags_.windowShown == 0) s->SetVisible(0);
}

void MessageWindow::SetWindowType(int type, uint32_t& fatalFlags) {
    flags_.windowType = type;
    // Before the window exists only the type is kept; it is built with it.
    if (flags_.windowCreated == 0) return;
    BuildWindowPicture(fatalFlags);
    graphics_.sprites.SetVisible(kMascotSprite, flags_.windowShown != 0 && type == 0);
}

void MessageWindow::SetUiVisible(bool on) {
    SpriteTable& sprites = graphics_.sprites;
    sprites.SetVisible(kWindowSprite, on);
    sprites.SetVisible(kMascotSprite, on && flags_.windowType == 0);
    sprites.SetVisible(kCursorSprite, on);
    sprites.SetVisible(kFaceSprite, on);
}

void MessageWindow::ShowWindow(bool on, uint32_t& fatalFlags) {
    if (flags_.windowCreated == 0) {
        if (!on) return;
        CreateWindow(fatalFlags);
    }
    graphics_.MarkDirty(Scaled(0, 0, 640, 480));
    if (renderer_->Visible() == on) return;
    if (on && flags_.windowShown == 0) {
        renderer_->SetVisible(true);
        renderer_->MarkAll();
        SetUiVisible(true);
        flags_.windowShown = 1;
    } else if (!on && flags_.windowShown != 0) {
        renderer_->SetVisible(false);
        SetUiVisible(false);
        flags_.windowShown = 0;
    }
    renderer_->userHidden = false;
}

void MessageWindow::RemoveFace(uint32_t& fatalFlags) {
    graphics_.sprites.Delete(kFaceSprite, true);
    graphics_.pictures.DeleteSurface(kFaceSlot, fatalFlags);
}

void MessageWindow::HideWindow(uint32_t& fatalFlags) {
    if (flags_.windowShown != 0) ShowWindow(false, fatalFlags);
    RemoveFace(fatalFlags);
}

uint32_t MessageWindow::SpeakerColour(int32_t speaker) const {
    if (Get(Setting::MES_COLOR_USE) == 0) return 0xFFFFFF;
    return static_cast<uint32_t>(settings_.messageColors[ColourIndex(speaker)]);
}

void MessageWindow::SetOrigin(int x, int y) {
    if (renderer_) renderer_->SetOrigin(x, y);
}

void MessageWindow::SetLineLength(int perLine, int lines) {
    if (renderer_) renderer_->SetLineLength(perLine, lines);
}

void MessageWindow::StartMessage(int32_t speaker, int32_t face, std::string_view text, int32_t identity,
                                 MessageKeys& keys, uint32_t& fatalFlags) {
    if (flags_.windowShown == 0) ShowWindow(true, fatalFlags);
    state_.messageActive = 1;
    state_.revealFrames = 0;
    state_.revealDone = 0;
    state_.clickWaitStarted = 0;
    state_.identity = identity;
    state_.face = face;
    state_.speaker = speaker;
    state_.text.assign(text.substr(0, std::min(text.find('\0'), MessageState::kMaxText)));
    const TextOrigin origin = host_.ShowFace(face, fatalFlags);
    if (flags_.windowType >= 0 && flags_.windowType <= 2) {
        SetOrigin(origin.x, origin.y);
        SetLineLength(origin.glyphsPerLine, origin.lines);
    }
    RevealFrame(keys);
}

void MessageWindow::PlayVoice(const std::string& file, const MessageKeys& keys) {
    if (Get(Setting::VOICE_PLAY) <= 1 || keys.Skipping()) return;
    if (Get(Setting::MANA_VOICE_CUT) != 0 && host_.VisualMasked()) return;
    const int volume = Get(Setting::VOICE_VOL) * Get(Setting::MASTER_VOL) / 100;
    voice_.Play(file, volume);
}

void MessageWindow::RevealFrame(MessageKeys& keys) {
    if (state_.messageActive == 0 || !renderer_) return;
    const uint32_t now = tick_.Tick();
    if (state_.revealFrames == 0) {
        if (!renderer_->Glyphs().empty()) {
            voice_.Stop();
            renderer_->Restart();
            graphics_.MarkDirty(Scaled(0, 0, 640, 480));
        }
        renderer_->Begin(state_.text, SpeakerColour(state_.speaker), now);
    }
    ++state_.revealFrames;
    if (renderer_->userHidden) {
        renderer_->Hold(now);
        return;
    }
    const int delay = keys.Skipping() ? 0 : TextRenderer::kCharDelayMs * Get(Setting::MESSAGE_SPEED);
    TextRenderer::Hooks hooks;
    hooks.takePress = [&keys] {
        if (!keys.Advance()) return false;
        // Used up: the click wait must not see this press. A held key stays
        // counted as held, so its repeats are not a fresh press either.
        keys.tapped = 0;
        if (keys.countC == 1) keys.countC = 2;
        if (keys.countRight == 1) keys.countRight = 2;
        return true;
    };
    hooks.voice = [this, &keys](const std::string& file) { PlayVoice(file, keys); };
    if (renderer_->Reveal(now, delay, hooks)) {
        state_.revealDone = 1;
        state_.messageActive = 0;
    }
}

void MessageWindow::BeginClickWait(uint32_t& fatalFlags) {
    state_.clickWaitStarted = 1;
    Sprite* s = graphics_.sprites.Show(kCursorSprite, kCursorSlot, 0, 0, 24, 24, 608, 430, 0, 0, kCursorPriority,
                                       fatalFlags);
    if (s == nullptr) return;
    s->item.flags = kUiFlags;
    const ScreenScale scale = graphics_.Scale();
    for (int cell = 0; cell < 4; ++cell) {
        s->SetFrame(scale, cell, (cell + 1) % 4, kCursorCellMs, kCursorSlot, 24 * cell, 0, 24, 24, 0, 0,
                    cell == 0 ? 0 : -1);
    }
    s->StartAnimation(0, tick_.Tick());
    if (flags_.windowShown == 0 || UserHidden()) s->SetVisible(0);
    state_.cursorShown = 1;
}

void MessageWindow::HideCursor() {
    if (Sprite* s = graphics_.sprites.Get(kCursorSprite)) s->StopAnimation();
    graphics_.sprites.Delete(kCursorSprite, true);
    state_.cursorShown = 0;
}

void MessageWindow::HideByPlayer(uint32_t& fatalFlags) {
    ShowWindow(false, fatalFlags);
    if (renderer_) renderer_->userHidden = true;
}

void MessageWindow::OpenBacklog(uint32_t& fatalFlags) {
    HideByPlayer(fatalFlags);
    host_.OpenBacklog();
}

void MessageWindow::ReturnFromBacklog(uint32_t& fatalFlags) {
    if (!renderer_) return;
    renderer_->userHidden = false;
    renderer_->MarkAll();
    ShowWindow(true, fatalFlags);
}

int MessageWindow::AutoWaitMs() const {
    if (Get(Setting::VOICE_AUTOLOCK) != 0 && voiceHeard_) return 100;
    const int glyphs = renderer_ ? static_cast<int>(renderer_->Glyphs().size()) : 0;
    return (glyphs * Get(Setting::MESSAGE_AUTO_ONE) + Get(Setting::MESSAGE_AUTO_BASE) * 20 + 20) * 10;
}

void MessageWindow::HiddenFrame(uint32_t waitFrames, MessageKeys& keys, uint32_t& fatalFlags) {
    bool restore = keys.countRight == 1 || keys.tapped != 0 || keys.countC == 1;
    if (keys.countA == 1) {
        if (Get(Setting::MES_LOG_START) == 0) {
            restore = true;
        } else if (backlog_.EntryCount() > 0 && waitFrames > 2) {
            keys.countA = 0;
            OpenBacklog(fatalFlags);
            return;
        }
    }
    if (!restore) return;
    // KEY_A is used up too: still counted, it would hide the window again.
    keys.ClearAdvance();
    if (Get(Setting::MES_LOG_START) == 0) keys.countA = 0;
    renderer_->userHidden = false;
    renderer_->MarkAll();
    ShowWindow(true, fatalFlags);
}

bool MessageWindow::ClickWaitFrame(uint32_t waitFrames, MessageKeys& keys, uint32_t& fatalFlags) {
    if (!renderer_) return false;
    const uint32_t now = tick_.Tick();
    const int logStart = Get(Setting::MES_LOG_START), centre = Get(Setting::KEY_CEN_CTRL);
    if (waitFrames == 2) {
        autoStart_ = now;
        voiceHeard_ = false;
    }
    if (logStart == 0 && backlog_.EntryCount() > 0 && keys.countUp == 1 && waitFrames > 2) {
        keys.countUp = 0;
        OpenBacklog(fatalFlags);
        return false;
    }
    const bool voicePlaying = voice_.Playing();
    if (voicePlaying) {
        autoStart_ = now;
        voiceHeard_ = true;
    }
    if (keys.countStart == 1 && (centre == 4 || centre == 5) && waitFrames != 0) {
        keys.countStart = 0;
        if (centre == 4) {
            saves_.SaveToSlot(SaveRequests::kQuickSlot);
        } else {
            saves_.LoadSlot(SaveRequests::kQuickSlot);
        }
        return false;
    }
    const bool readSkip = Get(Setting::READ_SKIP) != 0;
    const bool read = host_.IsRead(state_.identity);
    if (readSkip && !read) keys.skipping = false;
    if (renderer_->userHidden) {
        HiddenFrame(waitFrames, keys, fatalFlags);
        return false;
    }
    const bool skipNow = keys.Skipping() && (read || !readSkip);
    if (skipNow || keys.Advance()) {
        Acknowledge(keys, fatalFlags);
        return true;
    }
    if (Get(Setting::MESSAGE_AUTO) != 0 && !voicePlaying &&
        static_cast<int32_t>(now - autoStart_) >= AutoWaitMs()) {
        Acknowledge(keys, fatalFlags);
        return true;
    }
    if (keys.countStart == 1 && centre == 2) {
        keys.countStart = 0;
        HideByPlayer(fatalFlags);
    } else if (keys.countStart == 1 && centre == 3 && backlog_.EntryCount() > 0 && waitFrames > 2) {
        keys.countStart = 0;
        OpenBacklog(fatalFlags);
    }
    if (keys.countA == 1) {
        keys.countA = 0;
        HideByPlayer(fatalFlags);
    }
    return false;
}

void MessageWindow::Acknowledge(MessageKeys& keys, uint32_t& fatalFlags) {
    keys.ClearAdvance();
    backlog_.AddEntry(state_.speaker, renderer_->VoiceName(), state_.text);
    switch (Get(Setting::VOICE_CUT_MODE)) {
        case 0: voice_.Stop(); break;
        case 2: voice_.FadeOut(kFadeVoiceMs); break;
        default: break;  // 1: the voice plays on
    }
    RemoveFace(fatalFlags);
    renderer_->Restart();
    host_.MarkRead(state_.identity);
    graphics_.MarkDirty(Scaled(0, 324, 640, 480));
    HideCursor();
    state_.clickWaitStarted = 0;
    voiceHeard_ = false;
}

bool MessageWindow::AutoAdvanceFrame(MessageKeys& keys) {
    const uint32_t now = tick_.Tick();
    if (Revealing()) {
        autoTimer_ = now;
        return false;
    }
    if (keys.Skipping() || keys.Advance()) {
        keys.ClearAdvance();
        return true;
    }
    if (voice_.Playing()) {
        autoTimer_ = now;
        return false;
    }
    if (renderer_ && !renderer_->VoiceName().empty()) return true;
    return static_cast<int32_t>(now - autoTimer_) > 999;
}

void MessageWindow::DrawGlyphs() {
    if (!renderer_) return;
    // TRANS_MODE 0-3: supersampling 1 to 4.
    const int supersample = std::clamp(Get(Setting::TRANS_MODE), 0, 3) + 1;
    renderer_->DrawGlyphs(supersample, Get(Setting::MESSAGE_SADOW) != 0);
}

bool MessageWindow::DrawStringToSurface(std::string_view text, Surface& surface, int x, int y, int size,
                                        uint32_t colour) {
    if (surface.Empty()) return false;
    painter_.SetFont(settings_.messageFontName, GlyphPainter::WeightFor(graphics_.Scale().width));
    const ScreenScale s = graphics_.Scale();
    const int n = s.X(size);
    int px = s.X(x);
    const int py = s.Y(y);
    for (size_t i = 0; i < text.size() && text[i] != '\0';) {
        const size_t length = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        painter_.Render(text.substr(i, length), n, 1);
        painter_.Write(surface, px, py, colour);
        px += length == 2 ? n : n / 2;
        i += length;
    }
    return true;
}

void MessageWindow::Reset(uint32_t& fatalFlags) {
    HideCursor();
    graphics_.sprites.Delete(kWindowSprite, true);
    for (int slot : {kWindowSlot, kButtonSlot, kCursorSlot}) graphics_.pictures.DeleteSurface(slot, fatalFlags);
    renderer_.reset();
    flags_ = {};
    state_ = {};
    voiceHeard_ = false;
}

nlohmann::json MessageWindow::Dump(bool skipping) const {
    nlohmann::json out = {
        {"active", state_.messageActive != 0},
        {"identity", state_.identity},
        {"speaker", state_.speaker},
        {"face", state_.face},
        {"text", platform_.ToUtf8(state_.text)},
        {"glyphs", nlohmann::json::array()},
        {"revealed", 0},
        {"revealDone", state_.revealDone != 0},
        {"clickWait", state_.clickWaitStarted != 0},
        {"cursorShown", state_.cursorShown != 0},
        {"windowShown", flags_.windowShown != 0},
        {"windowCreated", flags_.windowCreated != 0},
        {"windowType", flags_.windowType},
        {"userHidden", UserHidden()},
        {"skipping", skipping},
        {"auto", Get(Setting::MESSAGE_AUTO) != 0},
        {"colour", SpeakerColour(state_.speaker)},
        {"marksLoaded", painter_.MarksLoaded()},
    };
    if (renderer_) out.update(renderer_->Dump(platform_));
    return out;
}

}  // namespace vn
