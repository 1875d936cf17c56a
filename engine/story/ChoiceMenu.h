#pragma once
// The choices at a branch of the story: the list the script fills (up to
// six), the menu of framed rows with their texts and the animated
// highlight, cursor keys and taps, and the hidden save taken when a choice
// is made, which the return to the last choice loads.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"
#include "engine/story/MessageKeys.h"
#include "engine/story/SaveRequests.h"

namespace vn {

class MessageWindow;

// The choice list as a save point stores it.
struct ChoiceList {
    static constexpr uint32_t kMaxChoices = 6;
    static constexpr size_t kMaxText = 63;
    uint32_t choiceCount = 0;
    int32_t lastChoice = 0;  // 0 after a save point command
    std::array<int32_t, kMaxChoices> choiceValue{};
    std::array<std::string, kMaxChoices> choiceText;  // Shift-JIS
};

class ChoiceMenu {
public:
    static constexpr int kNone = 100;  // no row highlighted
    static constexpr int kFrameSlot = 5, kTextSlot = 6;
    static constexpr int kFirstFrameSprite = 128, kLastFrameSprite = 271;
    static constexpr int kTextSprite = 312, kHighlightSprite = 320;

    ChoiceMenu(Graphics& graphics, ArchiveSet& archives, Platform& platform, Screen& screen, GameTick& tick,
               SaveRequests& saves);

    // Command 1028: a list already holding six keeps them.
    void AddChoice(int32_t value, std::string_view text);
    // Command 1027, after its save point.
    void ClearChoices();
    // Command 1029, once per frame (firstFrame when waitFrames is 0):
    // nothing while no choice is made, else the chosen value, which becomes
    // the last choice result (any value: a negative one must not keep the
    // menu open for ever). An empty list is answered at once with 0.
    std::optional<int32_t> RunChoiceFrame(bool firstFrame, MessageKeys& keys, MessageWindow& window,
                                          uint32_t& fatalFlags);

    // The menu's "return to the last choice" entry is available.
    bool ReturnAvailable() const { return choiceSaveReady_; }
    // Loads the save taken at the last choice; once per choice.
    bool ReturnToLastChoice();

    const ChoiceList& List() const { return list_; }
    void Restore(const ChoiceList& list) { list_ = list; }
    bool Open() const { return open_; }
    int Selection() const { return selection_; }

    // "open", "texts", "values", "highlight" (-1 for none), "lastResult",
    // "returnAvailable".
    nlohmann::json Dump() const;

private:
    int RowTop(int row) const;  // design units
    void Build(uint32_t& fatalFlags);
    void Highlight(int previous, uint32_t& fatalFlags);
    // The row a tap at the pen position lies on, or kNone.
    int RowAt(int penX, int penY) const;
    void Close(uint32_t& fatalFlags);

    Graphics& graphics_;
    ArchiveSet& archives_;
    Platform& platform_;
    Screen& screen_;
    GameTick& tick_;
    SaveRequests& saves_;
    ChoiceList list_;
    bool open_ = false;
    int selection_ = kNone;
    int previous_ = kNone;
    bool choiceSaveReady_ = false;
};

}  // namespace vn
