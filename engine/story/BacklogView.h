#pragma once
// The backlog view (game mode 95): every acknowledged message in a framed
// box over the dimmed scene, newest at the bottom, with the speaker's name
// and marker, a scroll bar when the boxes outgrow the screen, and a tap on
// a box replaying its voice.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/story/Backlog.h"
#include "engine/story/MessageKeys.h"
#include "engine/story/StorySides.h"
#include "engine/story/VoiceChannel.h"

namespace vn {

struct BacklogViewLinks {
    Platform& platform;
    Graphics& graphics;
    ArchiveSet& archives;
    const Settings& settings;
    GameTick& tick;
    const Backlog& backlog;
    const std::array<std::string, 32>& speakerNames;
    VoiceChannel& voice;
    uint32_t& fatalFlags;
    // The text of a line into a surface, and a speaker's colour (the
    // message window's own drawing).
    std::function<bool(std::string_view text, Surface& surface, int y, uint32_t colour)> drawLine;
    std::function<uint32_t(int32_t speaker)> colour;
};

class BacklogView {
public:
    static constexpr int kLineChars = 23;     // double-byte characters per line
    static constexpr int kScrollBarAt = 480;  // a total above this scrolls

    explicit BacklogView(const BacklogViewLinks& links) : links_(links) {}

    void Open();
    // One frame of the view; false once it has closed.
    bool Frame(MessageKeys& keys);
    void Close();
    bool IsOpen() const { return open_; }

    // An entry's lines: the name (when the speaker has one), then the text
    // cut after every 23 double-byte characters.
    std::vector<std::string> Lines(const Backlog::Entry& entry) const;
    int TotalHeight() const { return total_; }
    int Offset() const { return offset_; }
    bool HasScrollBar() const { return total_ > kScrollBarAt; }

    // "open", "total", "offset", "boxes" (entry, top, height), "thumb".
    nlohmann::json Dump() const;

private:
    struct Box {
        size_t entry = 0;
        int top = 0, height = 0;
    };
    void Draw();
    void DrawBox(size_t entry, int top, int lines, int& sprite, int& row);
    void DrawThumb();
    void Tap(int x, int y);

    BacklogViewLinks links_;
    bool open_ = false;
    int total_ = 0;
    int offset_ = 0;
    std::vector<Box> boxes_;
    int thumbHeight_ = 0, thumbOffset_ = 0;
    int rows_ = 0;  // text rows of surface 66
};

}  // namespace vn
