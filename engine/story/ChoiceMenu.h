#pragma once
// The choice menu at a branch of the story: framed rows with the texts of
// the story's choice list and an animated highlight, cursor keys and taps,
// and the hidden save taken when a choice is made, which the return to the
// last choice loads.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"
#include "engine/story/MessageKeys.h"
#include "engine/story/SaveRequests.h"
#include "engine/story/StorySides.h"

namespace vn {

// What the menu is built from.
struct ChoiceLinks {
    Platform& platform;
    Graphics& graphics;
    ArchiveSet& archives;
    GameTick& tick;
    SaveRequests& saves;
    uint32_t& fatalFlags;
    std::function<MessageKeys()> keys;                     // this frame's input
    std::function<void(const TextOrigin&)> setTextOrigin;  // the message window's
};

class ChoiceMenu : public ChoiceSide {
public:
    static constexpr int kNone = 100;  // no row highlighted
    static constexpr int kFrameSlot = 5, kTextSlot = 6;
    static constexpr int kFirstFrameSprite = 128, kLastFrameSprite = 271;
    static constexpr int kTextSprite = 312, kHighlightSprite = 320;

    explicit ChoiceMenu(const ChoiceLinks& links) : links_(links) {}

    // The menu built on the first frame, then the keys and taps; the
    // chosen value once a row is chosen. An empty list is answered at once
    // with 0; a list of more than six shows the first six.
    std::optional<int32_t> RunChoiceFrame(const ChoiceList& choices, bool firstFrame) override;
    bool ReturnAvailable() const override { return choiceSaveReady_; }
    // Loads the save taken at the last choice; once per choice.
    bool ReturnToLastChoice() override;

    bool Open() const { return open_; }
    int Selection() const { return selection_; }

    // "open", "highlight" (-1 for none), "returnAvailable".
    nlohmann::json Dump(const Platform& platform) const override;

private:
    int RowTop(int row) const;  // design units
    void Build(const ChoiceList& choices);
    void Highlight(int previous);
    // The row a tap at the pen position lies on, or kNone.
    int RowAt(int penX, int penY) const;
    void RemoveHighlight();
    void Close();

    ChoiceLinks links_;
    int rows_ = 0;
    bool open_ = false;
    int selection_ = kNone;
    int previous_ = kNone;
    bool choiceSaveReady_ = false;
};

}  // namespace vn
