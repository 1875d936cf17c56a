#pragma once
// The command line's run control around a GameSystem: close after N
// frames, screenshots and state dumps at chosen frames and at exit, the
// story begun at a chosen script, a chosen game mode entered (after that
// script, when both are given), the script trace, and the test pattern
// (a test aid: a pattern in the back buffer, shown by frame 1).

#include <string>

#include "engine/frame/GameSystem.h"
#include "engine/platform/interface/PlayerOptions.h"

namespace vn {

class PlayerHarness : public FrameObserver {
public:
    PlayerHarness(GameSystem& game, const PlayerOptions& options) : game_(game), options_(options) {}

    // After the game's initialisation; with --start-script the story
    // begins, with --start-mode the mode is entered (or the script's end
    // leads there).
    void Attach();
    // Names the shots and dumps the run never reached, then writes the exit
    // dump; false when that file could not be written.
    bool AtExit();
    bool Failed() const { return failed_; }

    // The pattern: colour bars, a one-pixel white frame and a diagonal.
    static void DrawTestPattern(Screen& screen);

    void AfterFrame(GameSystem& game) override;

private:
    // One line naming the option, its frame and the file; the run fails.
    void Report(const char* option, const FrameFile& file, const std::string& what);

    // The trace lines gathered during a frame go to the file after it.
    void FlushTrace();

    GameSystem& game_;
    const PlayerOptions& options_;
    bool failed_ = false;
    std::string trace_;
};

}  // namespace vn
