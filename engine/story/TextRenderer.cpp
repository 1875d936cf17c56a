/*
 * Lays out one Shift-JIS message as glyphs in logical pixels and reveals it on a millisecond
 * clock. Next is the one walker: it turns text into skip, voice and character tokens and moves a
 * TextCursor, wrapping lines by column count. Reveal runs it on the renderer's own cursor, storing
 * glyphs and marking their areas dirty, while Layout runs it on a fresh cursor to predict
 * placement. DrawGlyphs later repaints the marked glyphs into the back buffer. Restart and Begin
 * copy the origin into the cursor, so SetOrigin must come first.
 */
#include "engine/story/TextRenderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// "」", "、" and "。" never begin a line: the line runs one cell longer.
bool StaysOnLine(std::string_view c) { return c == "\x81\x76" || c == "\x81\x41" || c == "\x81\x42"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TextRenderer::TextRenderer(Graphics& graphics, GlyphPainter& painter)
    : graphics_(graphics), painter_(painter), scale_(graphics.Scale()), fontSize_(scale_.X(kFontSize)) {
    SetOrigin(64, 52);
    Restart();
}

void TextRenderer::SetOrigin(int x, int y) {
    originX_ = scale_.X(kAreaX + x);
    originY_ = scale_.Y(kAreaY + y);
}

void TextRenderer::SetLineLength(int perLine, int lines) {
    perLine_ = perLine;
    lines_ = lines;
}

void TextRenderer::Restart() {
    // Keeps the read position, so the walk resumes where it stood, at the top of a fresh page with
    // no glyphs.
    cursor_ = {cursor_.position, originX_, originY_, 0, 0};
    glyphs_.clear();
}

void TextRenderer::Begin(std::string_view text, uint32_t colour, uint32_t now) {
    // Bytes from the first zero on are dropped; unlike Restart, this leaves glyphs_ as it is.
    text_.assign(text.substr(0, text.find('\0')));
    // Every message starts at the origin as the face has just set it.
    cursor_ = {0, originX_, originY_, 0, 0};
    colour_ = colour;
    lastReveal_ = now;
    voiceName_.clear();
}

TextToken TextRenderer::Next(std::string_view text, TextCursor& c) const {
    const auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
    const char b = at(c.position);
    if (b == '\0') return {};
    if (b == ' ' || b == '\\') {
        ++c.position;
        return {TextToken::Skip, {}, 0, 0};
    }
    if (b == '@') {
        // A control is "@", one letter, an optional "v", then digits; all of it is consumed even
        // when no voice results.
        size_t p = c.position + 1;
        const char letter = at(p);
        if (letter != '\0') ++p;
        if (at(p) == 'v') ++p;
        std::string digits;
        for (; IsDigit(at(p)); ++p) {
            // Keeps digits plus ".mp3" within kMaxVoiceName: at most 27 digits are kept, and later
            // ones are read and dropped.
            if (digits.size() + 4 < kMaxVoiceName) digits += at(p);
        }
        c.position = p;
        // A control without digits names no file.
        if ((letter == 'V' || letter == 'v') && !digits.empty()) return {TextToken::Voice, digits + ".mp3", 0, 0};
        return {TextToken::Skip, {}, 0, 0};
    }
    // A lead byte that ends the text is taken as a single byte.
    const size_t length = IsLeadByte(static_cast<unsigned char>(b)) && at(c.position + 1) != '\0' ? 2 : 1;
    TextToken t{TextToken::Character, std::string(text.substr(c.position, length)), 0, 0};
    c.position += length;
    if (c.column >= perLine_ && !StaysOnLine(t.text)) {
        c.glyphX = originX_;
        c.glyphY += fontSize_ + lineSpacing_;
        c.column = 0;
        ++c.line;
    }
    t.x = c.glyphX, t.y = c.glyphY;
    c.glyphX += fontSize_ * scalePercent_ / 100 + charSpacing_;
    ++c.column;
    return t;
}

bool TextRenderer::Reveal(uint32_t now, int delayMs, const Hooks& hooks) {
    bool pressed = false;
    for (;;) {
        // A copy is walked so that a character not yet due leaves cursor_ as it was, to be read
        // again on the next call.
        TextCursor next = cursor_;
        const TextToken t = Next(text_, next);
        if (t.kind == TextToken::End) return true;
        if (t.kind == TextToken::Voice) {
            voiceName_ = t.text;
            if (hooks.voice) hooks.voice(t.text);
        }
        if (t.kind != TextToken::Character) {
            cursor_ = next;
            continue;
        }
        // Once a press is taken, every later character in this call is due at once.
        if (!pressed && hooks.takePress) pressed = hooks.takePress();
        const int delay = pressed ? 0 : delayMs;
        // Signed: the tick wraps.
        if (static_cast<int32_t>(now - lastReveal_) < delay) return false;
        cursor_ = next;
        // Adding the delay instead of setting now carries time over: with delay 20 and 50 ms
        // elapsed, two characters come out and 10 ms remain.
        lastReveal_ += static_cast<uint32_t>(delay);
        // Past kMaxGlyphs the text still advances, but nothing more is stored or drawn.
        if (glyphs_.size() >= kMaxGlyphs) continue;
        const int size = fontSize_ * scalePercent_ / 100;
        Glyph g{1, t.text, size, colour_, t.x, t.y, t.x + size + 1, t.y + size + 1};
        graphics_.MarkDirty({g.x, g.y, g.right + 1, g.bottom + 1});
        glyphs_.push_back(std::move(g));
    }
}

void TextRenderer::MarkAll() {
    for (Glyph& g : glyphs_) {
        g.state = 1;
        graphics_.MarkDirty({g.x, g.y, g.right + 1, g.bottom + 1});
    }
}

void TextRenderer::DrawGlyphs(int supersample, bool shadow) {
    if (!visible_ || userHidden) return;
    const DirtyList& dirty = graphics_.dirty;
    for (Glyph& g : glyphs_) {
        // Marking first means a glyph met by several dirty rectangles is still rendered only once
        // below.
        if (g.state == 0 && dirty.Overlaps(g.x, g.y, g.right, g.bottom)) g.state = 1;
    }
    const PixelBuffer buffer = graphics_.BackBuffer();
    for (Glyph& g : glyphs_) {
        if (g.state == 0) continue;
        g.state = 0;
        painter_.Render(g.character, g.size, supersample);
        // Only where the sprites were redrawn: elsewhere the glyph is still
        // there, and blending it twice would thicken its edges.
        for (const DirtyList::Entry& e : dirty.Entries()) {
            if (e.flag != DirtyList::kCompose) continue;
            const Rect clip{std::max(e.rect.left, g.x), std::max(e.rect.top, g.y), std::min(e.rect.right, g.right),
                            std::min(e.rect.bottom, g.bottom)};
            if (clip.left < clip.right && clip.top < clip.bottom)
                painter_.Blend(buffer, clip, g.x, g.y, g.colour, shadow);
        }
    }
}

std::vector<TextToken> TextRenderer::Layout() const {
    std::vector<TextToken> out;
    // A fresh cursor leaves the reveal state untouched.
    TextCursor c{0, originX_, originY_, 0, 0};
    for (TextToken t = Next(text_, c); t.kind != TextToken::End; t = Next(text_, c)) {
        if (t.kind == TextToken::Character) out.push_back(std::move(t));
    }
    return out;
}

nlohmann::json TextRenderer::Dump(const Platform& platform) const {
    nlohmann::json laid = nlohmann::json::array();
    for (const TextToken& t : Layout()) laid.push_back({{"char", platform.ToUtf8(t.text)}, {"x", t.x}, {"y", t.y}});
    return {{"glyphs", std::move(laid)}, {"revealed", glyphs_.size()},    {"voice", voiceName_}, {"perLine", perLine_},
            {"lines", lines_},           {"origin", {originX_, originY_}}};
}

}  // namespace vn
