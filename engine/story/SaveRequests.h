#pragma once
// What the story asks of the save slots: the quick save and load of the
// message window's start key, and the hidden slot written at each choice
// and loaded by the return to it.

#include <string>

#include "engine/platform/interface/Platform.h"

namespace vn {

class SaveRequests {
public:
    static constexpr int kQuickSlot = 0;     // the first of the fifteen listed slots
    static constexpr int kChoiceSlot = 600;  // "save601.dat", not listed

    virtual ~SaveRequests() = default;
    // The save record of the last save point into slot n.
    virtual void SaveToSlot(int slot) = 0;
    // Slot n back into the story; false when it holds nothing.
    virtual bool LoadSlot(int slot) = 0;
};

// A story built without the save folder (alone, as its tests build it):
// every request goes to the log, and nothing is written or read. The game
// puts in the real slots (GameSystem's SaveToSlot and LoadFromSlot).
class NoSaveSlots : public SaveRequests {
public:
    explicit NoSaveSlots(Platform& platform) : platform_(platform) {}
    void SaveToSlot(int slot) override {
        ++saves;
        platform_.Log("save to slot " + std::to_string(slot) + " asked for; this story has no save slots");
    }
    bool LoadSlot(int slot) override {
        ++loads;
        platform_.Log("load of slot " + std::to_string(slot) + " asked for; this story has no save slots");
        return false;
    }
    int saves = 0, loads = 0;

private:
    Platform& platform_;
};

}  // namespace vn
