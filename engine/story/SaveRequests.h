#pragma once
// What the story asks of the save slots: the quick save and load of the
// message window's start key, and the hidden slot written at each choice
// and loaded by the return to it.

#include <cstdio>

namespace vn {

class SaveRequests {
public:
    static constexpr int kQuickSlot = 0;    // the first of the fifteen listed slots
    static constexpr int kChoiceSlot = 600;  // "save601.dat", not listed

    virtual ~SaveRequests() = default;
    // The save record of the last save point into slot n.
    virtual void SaveToSlot(int slot) = 0;
    // Slot n back into the story; false when it holds nothing.
    virtual bool LoadSlot(int slot) = 0;
};

// stand-in until the save slots: every request is logged and nothing is
// written or read.
class StandInSaveRequests : public SaveRequests {
public:
    explicit StandInSaveRequests(const char* program) : program_(program) {}
    void SaveToSlot(int slot) override {
        ++saves;
        std::fprintf(stderr, "%s: save to slot %d requested; no save slots yet\n", program_, slot);
    }
    bool LoadSlot(int slot) override {
        ++loads;
        std::fprintf(stderr, "%s: load of slot %d requested; no save slots yet\n", program_, slot);
        return false;
    }
    int saves = 0, loads = 0;

private:
    const char* program_;
};

}  // namespace vn
