/*
 * Drives the story's message window. It builds the window picture and cursor sprites from the
 * System archive and owns a glyph painter, plus a text renderer created at the window's first
 * showing. Each frame it runs the current message's reveal and click wait. ShowWindow builds
 * everything lazily through CreateWindow, and RevealFrame hands the text to the renderer over
 * several frames. BeginClickWait puts up the animated cursor, and ClickWaitFrame reads the frame's
 * keys until a skip, an advance or an automatic timeout acknowledges the message into the backlog.
 * The window flags are a reference to the story's object, so both sides see every change to
 * created, shown and type.
 */
#include "engine/story/MessageWindow.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// Window and cursor sprites get these flags right after Show succeeds.
constexpr int kUiFlags = DrawItem::kLevelFree;
// Priorities passed to Show for the window sprite and the click-wait cursor sprite.
constexpr int kWindowPriority = 4, kCursorPriority = 2;
// Each of the four cursor cells lasts 200 ms, so one loop of the animation takes 800 ms.
constexpr int kCursorCellMs = 200;
// Fade length handed to the voice channel when VOICE_CUT_MODE is 2 at acknowledgement.
constexpr int kFadeVoiceMs = 1500;
// Archive name used to resolve every picture this window loads and the Mark.rbp entry.
constexpr const char* kSystemArchive = "System";

// The window picture of each window type.
struct WindowPicture {
    // Archive entry loaded into kWindowSlot for this type.
    const char* entry;
    // Rows of the picture shown; height plus y is 480 in every row of the table, so the window
    // always ends at the bottom of the 480-high design screen.
    int height;
    // Top of the window sprite in design units, e.g. 324 for type 0 and 369 for types 1 and 2.
    int y;
};
// Indexed by flags_.type; BuildWindowPicture shows no window picture for a type outside 0 to 2.
constexpr WindowPicture kWindowPictures[] = {
    {"MessageWindow.bmp", 156, 324},
    {"MessageWindow2.bmp", 111, 369},
    {"MessageWindow3.bmp", 111, 369},
};

// Speaker number to its MESSAGE_COLOR entry (Settings::ColorKey order:
// the twelve characters, "主人公", "サブ", "複合", "その他"); any other
// speaker takes "その他".
constexpr size_t kColourOfSpeaker[] = {12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 13};
// Index for any speaker outside 0 to 14, e.g. speaker -1 or 15.
constexpr size_t kOtherColour = 15;

// Bounds-checked lookup: speaker 0 gives 12, speaker 13 gives 14, speaker 15 or -1 gives
// kOtherColour 15.
size_t ColourIndex(int32_t speaker) {
    return speaker >= 0 && speaker < static_cast<int32_t>(std::size(kColourOfSpeaker)) ? kColourOfSpeaker[speaker]
                                                                                       : kOtherColour;
}

}  // namespace

// flags_ binds to the story's WindowFlags through links, and the painter is built with the scale
// the graphics have now.
MessageWindow::MessageWindow(const MessageLinks& links)
    : links_(links), flags_(links.flags), painter_(links.platform, links.graphics.Scale()) {}

MessageWindow::~MessageWindow() = default;

// Right and bottom are edges, not sizes; each of the four is scaled on its own axis.
Rect MessageWindow::Scaled(int x, int y, int right, int bottom) const {
    const ScreenScale s = links_.graphics.Scale();
    return {s.X(x), s.Y(y), s.X(right), s.Y(bottom)};
}

// The weight follows the current screen width; CreateWindow and DrawStringToSurface both apply it
// before using the painter.
void MessageWindow::ApplyFont() {
    painter_.SetFont(links_.settings.messageFontName, GlyphPainter::WeightFor(links_.graphics.Scale().width));
}

// Pictures first, then the font before the renderer is made, then the kept origin and the marks;
// created is set only at the end.
void MessageWindow::CreateWindow() {
    PictureSlots& pictures = links_.graphics.pictures;
    ArchiveSet& archives = links_.archives;
    BuildWindowPicture();
    // The button picture is loaded as the window has it, and never shown.
    pictures.Load(kButtonSlot, archives, kSystemArchive, "MessageWindowButton.bmp", 0, links_.fatalFlags);
    pictures.Load(kCursorSlot, archives, kSystemArchive, "Cursor.bmp", 0, links_.fatalFlags);
    ApplyFont();
    // The renderer is given painter_; painter_ is declared before renderer_, so it is destroyed
    // after it.
    renderer_ = std::make_unique<TextRenderer>(links_.graphics, painter_);
    // origin_ holds any SetTextOrigin made before the window existed, so those calls take effect
    // here.
    renderer_->SetOrigin(origin_.x, origin_.y);
    renderer_->SetLineLength(origin_.glyphsPerLine, origin_.lines);
    const int slot = archives.SlotFor(kSystemArchive);
    // Mark.rbp is read straight from the archive; when it is absent the painter has no marks,
    // which Dump reports as marksLoaded.
    const std::optional<std::vector<uint8_t>> marks =
        archives.SlotArchive(slot).ReadEntry(archives.ArchivePathFor(kSystemArchive).c_str(), "Mark.rbp");
    if (marks) painter_.LoadMarks(*marks);
    flags_.created = true;
}

// The old sprite and surface are dropped first, so a type change never leaves the previous
// picture; a bad type or a failed load leaves no window sprite at all.
void MessageWindow::BuildWindowPicture() {
    Graphics& g = links_.graphics;
    g.sprites.Delete(kWindowSprite, true);
    g.pictures.DeleteSurface(kWindowSlot, links_.fatalFlags);
    const int32_t type = flags_.type;
    if (type < 0 || type >= static_cast<int32_t>(std::size(kWindowPictures))) return;
    const WindowPicture& p = kWindowPictures[type];
    if (!g.pictures.Load(kWindowSlot, links_.archives, kSystemArchive, p.entry, 0, links_.fatalFlags)) return;
    // Full 640-wide picture at x 0; e.g. type 1 shows 111 rows from y 369 down to 480.
    Sprite* s = g.sprites.Show(kWindowSprite, kWindowSlot, 0, 0, 640, p.height, 0, p.y, 0, 0, kWindowPriority,
                               links_.fatalFlags);
    if (s == nullptr) return;
    s->item.flags = kUiFlags;
    // Built hidden while the window is not shown, so a type change on a hidden window keeps it
    // hidden.
    if (!flags_.shown) s->SetVisible(0);
}

// The WindowFlags argument is not used; flags_ already refers to the story's flags.
void MessageWindow::SetWindowType(int32_t type, WindowFlags&) {
    flags_.type = type;
    // Before the window exists only the type is kept; it is built with it.
    if (!flags_.created || !renderer_) return;
    BuildWindowPicture();
    // The mascot is shown only for type 0 and only while the window is shown.
    links_.graphics.sprites.SetVisible(kMascotSprite, flags_.shown && type == 0);
}

// Window, mascot, cursor and face sprites switch together; the mascot follows the same type-0 rule
// as SetWindowType.
void MessageWindow::SetUiVisible(bool on) {
    SpriteTable& sprites = links_.graphics.sprites;
    sprites.SetVisible(kWindowSprite, on);
    sprites.SetVisible(kMascotSprite, on && flags_.type == 0);
    sprites.SetVisible(kCursorSprite, on);
    sprites.SetVisible(kFaceSprite, on);
}

// Hiding a window that was never made does nothing; showing one builds it first.
void MessageWindow::ShowWindow(bool on, WindowFlags&) {
    // A window whose flags say created but which has no renderer (flags put
    // back from elsewhere) is made as a new one.
    if (!flags_.created || !renderer_) {
        if (!on) return;
        CreateWindow();
    }
    // The whole 640 by 480 design screen is marked dirty, even when the visibility is not going to
    // change.
    links_.graphics.MarkDirty(Scaled(0, 0, 640, 480));
    // Returns before userHidden is cleared when the renderer is already in the asked state.
    if (renderer_->Visible() == on) return;
    if (on && !flags_.shown) {
        renderer_->SetVisible(true);
        // Every glyph is marked so the text is drawn again on the newly shown window.
        renderer_->MarkAll();
        SetUiVisible(true);
        flags_.shown = true;
    } else if (!on && flags_.shown) {
        renderer_->SetVisible(false);
        SetUiVisible(false);
        flags_.shown = false;
    }
    // A real show or hide clears the player's hide; HideByPlayer sets it again right after calling
    // here.
    renderer_->userHidden = false;
}

void MessageWindow::SetTextOrigin(const TextOrigin& origin) {
    origin_ = origin;
    if (!renderer_) return;
    renderer_->SetOrigin(origin.x, origin.y);
    renderer_->SetLineLength(origin.glyphsPerLine, origin.lines);
}

// MES_COLOR_USE 0 gives white for every speaker; otherwise MESSAGE_COLOR is read through
// ColourIndex.
uint32_t MessageWindow::SpeakerColour(int32_t speaker) const {
    if (Get(Setting::MES_COLOR_USE) == 0) return 0xFFFFFF;
    return static_cast<uint32_t>(links_.settings.messageColors[ColourIndex(speaker)]);
}

// Plays only when VOICE_PLAY is 2 or more and not skipping, and not when MANA_VOICE_CUT is on
// while the host's visual is masked. Volume is VOICE_VOL times MASTER_VOL over 100, e.g. 50 × 80 /
// 100 = 40.
void MessageWindow::PlayVoice(const std::string& file, const MessageKeys& keys) {
    if (Get(Setting::VOICE_PLAY) <= 1 || keys.Skipping()) return;
    if (Get(Setting::MANA_VOICE_CUT) != 0 && links_.host.VisualMasked()) return;
    links_.voice.Play(file, Get(Setting::VOICE_VOL) * Get(Setting::MASTER_VOL) / 100);
}

// revealFrames 0 marks a message's first frame. Glyphs still left from the previous message are
// cleared with its voice stopped before the new text begins.
void MessageWindow::RevealFrame(MessageState& message) {
    if (!message.active || !renderer_) return;
    MessageKeys keys = links_.keys();
    const uint32_t now = links_.tick.Tick();
    if (message.revealFrames == 0) {
        if (!renderer_->Glyphs().empty()) {
            links_.voice.Stop();
            renderer_->Restart();
            links_.graphics.MarkDirty(Scaled(0, 0, 640, 480));
        }
        renderer_->Begin(message.text, SpeakerColour(message.speaker), now);
    }
    // Counted before the hide check, so a frame spent hidden still counts and Begin runs once.
    ++message.revealFrames;
    // While the player hides the window, Hold takes the current tick; the hidden-window test shows
    // no characters come out and no reveal time is lost.
    if (renderer_->userHidden) {
        renderer_->Hold(now);
        return;
    }
    // Per-character delay: MESSAGE_SPEED 0 or skipping gives 0, and the text comes out at once.
    const int delay = keys.Skipping() ? 0 : TextRenderer::kCharDelayMs * Get(Setting::MESSAGE_SPEED);
    TextRenderer::Hooks hooks;
    // Lets the renderer take an advance press to finish the reveal; returning true means the press
    // was consumed.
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
    // Reveal returns true once all the text is out; clearing active makes later RevealFrame calls
    // return at once.
    if (renderer_->Reveal(now, delay, hooks)) {
        message.revealDone = true;
        message.active = false;
    }
}

void MessageWindow::BeginClickWait(MessageState& message) {
    // A 24 by 24 cursor at 608, 430 in design units, near the bottom-right corner.
    Sprite* s = links_.graphics.sprites.Show(kCursorSprite, kCursorSlot, 0, 0, 24, 24, 608, 430, 0, 0, kCursorPriority,
                                             links_.fatalFlags);
    if (s == nullptr) return;
    s->item.flags = kUiFlags;
    const ScreenScale scale = links_.graphics.Scale();
    // Cells are 24-pixel steps along the cursor picture, each pointing to the next, with cell 3
    // going back to 0.
    for (int cell = 0; cell < 4; ++cell) {
        s->SetFrame(scale, cell, (cell + 1) % 4, kCursorCellMs, kCursorSlot, 24 * cell, 0, 24, 24, 0, 0,
                    cell == 0 ? 0 : -1);
    }
    s->StartAnimation(0, links_.tick.Tick());
    // Created hidden when the window is down or the player hid it, so the animation still runs
    // underneath.
    if (!flags_.shown || UserHidden()) s->SetVisible(0);
    message.cursorShown = true;
}

void MessageWindow::HideCursor(MessageState& message) {
    SpriteTable& sprites = links_.graphics.sprites;
    // The animation is stopped before the sprite is deleted.
    if (Sprite* s = sprites.Get(kCursorSprite)) s->StopAnimation();
    sprites.Delete(kCursorSprite, true);
    message.cursorShown = false;
}

// Order matters: ShowWindow clears userHidden, so it is set only afterwards.
void MessageWindow::HideByPlayer() {
    ShowWindow(false, flags_);
    if (renderer_) renderer_->userHidden = true;
}

void MessageWindow::OpenBacklog() {
    HideByPlayer();
    links_.host.OpenBacklog();
}

// Does nothing before the renderer exists; otherwise it clears the hide and marks every glyph
// before showing the window.
void MessageWindow::ReturnFromBacklog() {
    if (!renderer_) return;
    renderer_->userHidden = false;
    renderer_->MarkAll();
    ShowWindow(true, flags_);
}

// With VOICE_AUTOLOCK on and a voice heard, the wait is 100 ms. Otherwise it is (glyphs ×
// MESSAGE_AUTO_ONE + MESSAGE_AUTO_BASE × 20 + 20) × 10 ms, e.g. 4 glyphs, one 3, base 2: (12 + 40
// + 20) × 10 = 720.
int MessageWindow::AutoWaitMs() const {
    if (Get(Setting::VOICE_AUTOLOCK) != 0 && voiceHeard_) return 100;
    const int glyphs = renderer_ ? static_cast<int>(renderer_->Glyphs().size()) : 0;
    return (glyphs * Get(Setting::MESSAGE_AUTO_ONE) + Get(Setting::MESSAGE_AUTO_BASE) * 20 + 20) * 10;
}

// Right, a tap or C bring the window back. A does too when MES_LOG_START is 0; otherwise A opens
// the backlog, but only past the wait's first frame and with a nonempty backlog.
void MessageWindow::HiddenFrame(uint32_t waitFrames, MessageKeys& keys) {
    bool restore = keys.countRight == 1 || keys.tapped != 0 || keys.countC == 1;
    if (keys.countA == 1) {
        if (Get(Setting::MES_LOG_START) == 0) {
            restore = true;
        } else if (links_.backlog.EntryCount() > 0 && waitFrames > 2) {
            keys.countA = 0;
            OpenBacklog();
            return;
        }
    }
    if (!restore) return;
    // The press that restored the window must not also acknowledge the message.
    keys.ClearAdvance();
    // KEY_A is used up too: still counted, it would hide the window again.
    if (Get(Setting::MES_LOG_START) == 0) keys.countA = 0;
    ReturnFromBacklog();
}

// Returns true only when the message is acknowledged. waitFrames 2 marks the wait's first frame,
// which restarts the automatic-advance timer.
bool MessageWindow::ClickWaitFrame(MessageState& message, uint32_t waitFrames) {
    if (!renderer_) return false;
    MessageKeys keys = links_.keys();
    const uint32_t now = links_.tick.Tick();
    const int logStart = Get(Setting::MES_LOG_START), centre = Get(Setting::KEY_CEN_CTRL);
    if (waitFrames == 2) {
        autoStart_ = now;
        voiceHeard_ = false;
    }
    // Up opens the backlog only with MES_LOG_START 0, a nonempty backlog and a fresh press after
    // the first frame.
    if (logStart == 0 && links_.backlog.EntryCount() > 0 && keys.countUp == 1 && waitFrames > 2) {
        keys.countUp = 0;
        OpenBacklog();
        return false;
    }
    // While a voice plays, the automatic timer restarts every frame, so the wait is counted from
    // the last frame the voice was heard.
    const bool voicePlaying = links_.voice.Playing();
    if (voicePlaying) {
        autoStart_ = now;
        voiceHeard_ = true;
    }
    // KEY_CEN_CTRL 4 quick-saves and 5 quick-loads on a fresh start press; the press is consumed
    // and the wait goes on.
    if (keys.countStart == 1 && (centre == 4 || centre == 5) && waitFrames != 0) {
        keys.countStart = 0;
        if (centre == 4) {
            links_.saves.SaveToSlot(SaveRequests::kQuickSlot);
        } else {
            links_.saves.LoadSlot(SaveRequests::kQuickSlot);
        }
        return false;
    }
    const bool readSkip = Get(Setting::READ_SKIP) != 0;
    const bool read = links_.host.IsRead(message.identity);
    // With READ_SKIP, an unread message ends skipping for good, not only for this frame.
    if (readSkip && !read) keys.skipping = false;
    // A hidden window neither acknowledges nor advances automatically.
    if (renderer_->userHidden) {
        HiddenFrame(waitFrames, keys);
        return false;
    }
    const bool skipNow = keys.Skipping() && (read || !readSkip);
    const bool autoDue =
        Get(Setting::MESSAGE_AUTO) != 0 && !voicePlaying && static_cast<int32_t>(now - autoStart_) >= AutoWaitMs();
    if (skipNow || keys.Advance() || autoDue) {
        Acknowledge(message, keys);
        return true;
    }
    // KEY_CEN_CTRL 2 hides the window; 3 opens the backlog, under the same nonempty and
    // first-frame rules as Up.
    if (keys.countStart == 1 && centre == 2) {
        keys.countStart = 0;
        HideByPlayer();
    } else if (keys.countStart == 1 && centre == 3 && links_.backlog.EntryCount() > 0 && waitFrames > 2) {
        keys.countStart = 0;
        OpenBacklog();
    }
    // A hides the window here; the next frames go through HiddenFrame.
    if (keys.countA == 1) {
        keys.countA = 0;
        HideByPlayer();
    }
    return false;
}

void MessageWindow::Acknowledge(MessageState& message, MessageKeys& keys) {
    keys.ClearAdvance();
    // The voice name is read before renderer_->Restart below.
    links_.backlog.AddEntry(message.speaker, renderer_->VoiceName(), message.text);
    switch (Get(Setting::VOICE_CUT_MODE)) {
        case 0: links_.voice.Stop(); break;
        case 2: links_.voice.FadeOut(kFadeVoiceMs); break;
        default: break;  // 1: the voice plays on
    }
    links_.host.RemoveFace();
    renderer_->Restart();
    // Only the window band from y 324, the top of the tallest picture, down to 480 is marked
    // dirty.
    links_.graphics.MarkDirty(Scaled(0, 324, 640, 480));
    HideCursor(message);
    voiceHeard_ = false;
    ++acknowledged_;
}

void MessageWindow::DrawGlyphs() {
    if (!renderer_) return;
    // TRANS_MODE 0-3: supersampling 1 to 4.
    const int supersample = std::clamp(Get(Setting::TRANS_MODE), 0, 3) + 1;
    renderer_->DrawGlyphs(supersample, Get(Setting::MESSAGE_SADOW) != 0);
}

// Each character is rendered and written alone. A double-byte character advances the full size and
// a single byte half of it, e.g. size 20 at scale 1 gives steps of 20 and 10. A lead byte in the
// last position is drawn as one byte, and a NUL ends the text.
bool MessageWindow::DrawStringToSurface(std::string_view text, Surface& surface, int x, int y, int size,
                                        uint32_t colour) {
    // An empty surface gets nothing and returns false.
    if (surface.Empty()) return false;
    ApplyFont();
    const ScreenScale s = links_.graphics.Scale();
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

// The WindowFlags argument is unused; flags_ is reset through the reference the story shares.
void MessageWindow::Reset(WindowFlags&) {
    Graphics& g = links_.graphics;
    if (Sprite* s = g.sprites.Get(kCursorSprite)) s->StopAnimation();
    g.sprites.Delete(kCursorSprite, true);
    g.sprites.Delete(kWindowSprite, true);
    // All three picture slots this window loads are freed; the renderer goes next, so the next
    // ShowWindow(true) rebuilds everything.
    for (int slot : {kWindowSlot, kButtonSlot, kCursorSlot}) g.pictures.DeleteSurface(slot, links_.fatalFlags);
    renderer_.reset();
    links_.backlog.ClearEntries();
    flags_ = {};
    // The same origin as the member initialiser.
    origin_ = {64, 52, 25, 3};
    voiceHeard_ = false;
}

// The defaults stand for a window without a renderer; when there is one, its Dump replaces glyphs
// and revealed.
nlohmann::json MessageWindow::Dump(const Platform& platform) const {
    nlohmann::json out = {{"glyphs", nlohmann::json::array()},
                          {"revealed", 0},
                          {"userHidden", UserHidden()},
                          {"visible", renderer_ != nullptr && renderer_->Visible()},
                          {"marksLoaded", painter_.MarksLoaded()},
                          {"acknowledged", acknowledged_},
                          {"backlog", links_.backlog.Dump(platform)}};
    if (renderer_) out.update(renderer_->Dump(platform));
    return out;
}

}  // namespace vn
