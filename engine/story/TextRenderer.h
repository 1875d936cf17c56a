#pragma once
// The message text: one message at a time laid out as glyphs, revealed
// character by character on the millisecond clock, and drawn straight into
// the back buffer after composition wherever the sprites were redrawn.
// Positions and sizes are kept in logical pixels; the design's values (a
// 640 × 480 space) are scaled when they are set.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/story/GlyphPainter.h"

namespace vn {

struct Glyph {
    int state = 0;          // 1 must be drawn, 0 drawn
    std::string character;  // one byte, or the two of a Shift-JIS character
    int size = 0;
    uint32_t colour = 0;  // 0x00BBGGRR
    int x = 0, y = 0;
    int right = 0, bottom = 0;  // x + size + 1, y + size + 1
    Rect Area() const { return {x, y, right, bottom}; }
};

// Where the walk through a text stands.
struct TextCursor {
    size_t position = 0;
    int glyphX = 0, glyphY = 0;
    int column = 0, line = 0;
};

// One step of the walk: the end, a byte skipped, a voice control, a glyph.
struct TextToken {
    enum Kind { End, Skip, Voice, Character } kind = End;
    std::string text;  // the voice file ("0123.mp3") or the character's bytes
    int x = 0, y = 0;  // where a character goes
};

class TextRenderer {
public:
    static constexpr int kMaxGlyphs = 256;
    static constexpr int kAreaX = 0, kAreaY = 318;
    static constexpr int kFontSize = 22;
    static constexpr int kCharDelayMs = 20;
    static constexpr size_t kMaxVoiceName = 31;

    TextRenderer(Graphics& graphics, GlyphPainter& painter);

    // Relative to the text area, design units.
    void SetOrigin(int x, int y);
    void SetLineLength(int perLine, int lines);
    // Glyph position back at the origin, counters zero, no glyphs.
    void Restart();
    // Points the reveal at a new text (Shift-JIS, read up to its zero).
    void Begin(std::string_view text, uint32_t colour, uint32_t now);

    // What the reveal asks of the window for each character: whether a
    // fresh press is used up (no delay for the rest of the frame), and the
    // voice controls met.
    struct Hooks {
        std::function<bool()> takePress;
        std::function<void(const std::string& voiceFile)> voice;
    };
    // Reveals what is due at now with delayMs per character; true when the
    // whole text is out.
    bool Reveal(uint32_t now, int delayMs, const Hooks& hooks);
    // A hidden window reveals nothing and loses no time.
    void Hold(uint32_t now) { lastReveal_ = now; }

    // Every glyph drawn again at the next DrawGlyphs.
    void MarkAll();
    // Marks glyphs whose areas meet a rectangle composed this frame, and
    // draws the marked ones clipped to those rectangles.
    void DrawGlyphs(int supersample, bool shadow);

    // The whole text laid out from the origin, as the reveal will place it.
    std::vector<TextToken> Layout() const;

    const std::vector<Glyph>& Glyphs() const { return glyphs_; }
    const std::string& VoiceName() const { return voiceName_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool userHidden = false;

    nlohmann::json Dump(const Platform& platform) const;

    // One step of the walk from cursor over text; moves the cursor.
    TextToken Next(std::string_view text, TextCursor& cursor) const;

private:
    Graphics& graphics_;
    GlyphPainter& painter_;
    ScreenScale scale_;
    std::vector<Glyph> glyphs_;
    std::string text_;
    TextCursor cursor_;
    std::string voiceName_;
    int originX_ = 0, originY_ = 0;  // logical pixels on the screen
    int charSpacing_ = 0, lineSpacing_ = 0;
    int fontSize_;
    int scalePercent_ = 100;
    int perLine_ = 25;
    int lines_ = 3;
    uint32_t lastReveal_ = 0;
    uint32_t colour_ = 0xFFFFFF;
    bool visible_ = false;
};

}  // namespace vn
