#pragma once
// The story: the script machine stepping through the loaded script a few
// instructions per frame, and everything it drives — the pictures, the
// story's sounds, the message window, choices and eye catch (through their
// sides), the records of what was read and seen, the info tables and the
// save point. GameSystem holds one, built from the narrow references
// below, and runs Step in the story mode.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/GameTick.h"
#include "engine/platform/interface/Platform.h"
#include "engine/sound/BgmPlayer.h"
#include "engine/sound/SoundMixer.h"
#include "engine/story/Backlog.h"
#include "engine/story/BacklogView.h"
#include "engine/story/MessageKeys.h"
#include "engine/story/SaveRequests.h"
#include "engine/story/ScriptMachine.h"
#include "engine/story/StoryFaults.h"
#include "engine/story/StoryPictures.h"
#include "engine/story/StoryRecords.h"
#include "engine/story/StorySides.h"
#include "engine/story/StorySound.h"
#include "engine/story/VoiceChannel.h"
#include "formats/info/InfoTables.h"
#include "formats/save/SaveRecord.h"
#include "formats/save/SlotFile.h"
#include "formats/save/SystemData.h"

namespace vn {

class CommandIndex;
class StoryHooks;

// What the story is built from.
struct StoryLinks {
    Platform& platform;
    Graphics& graphics;
    ArchiveSet& archives;
    Settings& settings;
    GameTick& tick;
    SoundMixer& mixer;
    BgmPlayer& bgm;
    int& gameMode;
    int& modeStep;
    uint32_t& fatalFlags;
    std::function<EffectKeys()> keys;    // this frame's keys, as the effect steps take them
    std::function<MessageKeys()> input;  // the same, as the message window and the choices take them
};

class Story {
public:
    static constexpr int kModeTitle = 0;
    static constexpr int kModeScript = 99;
    static constexpr int kModeBacklog = 95;
    // A frame that runs this many instructions without one waiting ends
    // there, so a script looping on itself cannot hang the player.
    static constexpr uint32_t kMaxInstructionsPerFrame = 100000;

    explicit Story(const StoryLinks& links);
    ~Story();

    // The five info tables from Table.mlz; how many were found.
    int LoadTables();

    // A new game at a script (the title's "共通01.bin"): the script loaded
    // and the story mode set. An unreadable script is logged and the story
    // goes back to the title. The story's own end leads to endMode (its
    // step 0) instead of the title when one is given.
    bool Begin(const std::string& scriptName, int endMode = kModeTitle);
    // A scene played again from the replay list: as Begin, but nothing is
    // saved while it runs, and its end, or a script that cannot be read,
    // comes back to returnMode at its step 0.
    bool BeginReplay(const std::string& scriptName, int returnMode);
    // A replay runs: the menu offers no saving, and the story saves nothing.
    bool Replaying() const { return replaying_; }

    // Reads a script entry of Script.mlz and makes it the loaded script,
    // pc 0, no arguments, no effect, no message. False when it cannot be
    // read (nothing is loaded then).
    bool LoadScript(const std::string& name);
    // One frame of the story mode.
    void StoryStep();
    // The return to the title (a replay ends with it).
    void ResetStory();
    // The story's own end ("System.bin", or a script that cannot be read):
    // the reset, then the title or the mode the story was begun for.
    void EndStory();
    // The snapshot a save slot writes, into saveRecord.
    void TakeSavePoint();
    // The story put back from a record (the load path of a save slot);
    // false when its script cannot be loaded (the story is then back at the
    // title).
    bool RestoreSavePoint(const SaveRecord& record);
    // A loaded slot in place of the story: the save point, then the
    // backlog it carried. False, with the story as it was, when the slot's
    // script cannot be read.
    bool RestoreSlot(const SlotFile& slot);
    // What the system data keeps, and putting it back at start-up.
    SystemData CollectSystemData() const;
    void ApplySystemData(const SystemData& data);
    // After KEY_D moved DISP_FREE_MODE.
    void FreeDisplayChanged();

    void MarkRead(const std::string& file, int32_t identity) { records.MarkRead(file, identity); }
    bool IsRead(const std::string& file, int32_t identity) const { return records.IsRead(file, identity); }

    // The message window and the choice menu are the sides from the start;
    // the eye catch and the save requests come in
    // through these (tests put in sides of their own).
    void UseMessageSide(std::unique_ptr<MessageSide> side) { message_ = std::move(side); }
    void UseChoiceSide(std::unique_ptr<ChoiceSide> side) { choice_ = std::move(side); }
    void UseEyeCatchSide(std::unique_ptr<EyeCatchSide> side) { eyeCatch_ = std::move(side); }
    void UseSaveRequests(std::unique_ptr<SaveRequests> saves) { saves_ = std::move(saves); }
    SaveRequests& Saves() { return *saves_; }
    MessageSide& Message() { return *message_; }
    ChoiceSide& Choice() { return *choice_; }
    const ChoiceSide& Choice() const { return *choice_; }
    // Null until the eye catch is put in: the command then sets the date
    // and route and shows nothing.
    EyeCatchSide* EyeCatch() { return eyeCatch_.get(); }
    // What the eye catch clears before it starts: the message window
    // hidden, the visual, stands and face gone with their slots.
    void ClearForEyeCatch();

    // Each instruction run (a waiting one on its first run): script,
    // offset, name, operand and a push-text's text, tab-separated, UTF-8.
    void SetTrace(std::function<void(const std::string&)> sink) { trace_ = std::move(sink); }

    // The backlog view: opened from the message window, run as game mode
    // 95, closed back into the story with the window as it was.
    void OpenBacklog();
    void BacklogViewFrame();
    const BacklogView& View() const { return *view_; }

    nlohmann::json Dump() const;
    // The message and the window as the state dump shows them: "active",
    // "identity", "speaker", "face", "text", "glyphs", "revealed",
    // "clickWait", "windowShown", "windowType", "userHidden", "skipping",
    // "auto" (and the window side's own fields).
    nlohmann::json DumpMessage() const;
    // "open", "texts", "values", "highlight", "lastResult" (and the menu's
    // own fields).
    nlohmann::json DumpChoice() const;

    // The parts, for the commands.
    StoryLinks links;
    InfoTables tables;
    StoryFaults faults;
    StoryRecords records;
    ScriptMachine machine;
    StoryPictures pictures;
    StorySound sound;
    WindowFlags window;
    MessageState message;
    ChoiceList choices;
    Backlog backlog;
    SaveRecord saveRecord;
    std::vector<uint8_t> saveBacklog = WriteBacklogBlock({});  // the backlog as the save point found it
    uint32_t waitStartTick = 0;                                // the tick waits and the auto advance count from
    uint32_t loads = 0;                                        // scripts loaded so far

    // Where the machine stopped on an instruction it cannot run; pc stays
    // there and the story goes no further.
    struct Stop {
        bool stopped = false;
        std::string reason;
        uint16_t opcode = 0;
        uint32_t offset = 0;
    } stop;

    // Script and offset of the instruction now running, for a fault report.
    std::string Where() const;
    // The keys and the skip state of this frame.
    EffectKeys Keys() const { return links.keys(); }
    bool Skipping() const;
    bool InStory() const { return links.gameMode == kModeScript; }
    // The free-display setting on the shown visual; row word 49 follows.
    void ApplyFreeDisplay(bool fromMenu);
    // Numbers the script gives for the tables, reported when outside them
    // (the pictures show nothing for them).
    void CheckVisual(int32_t n);
    void CheckStand(int32_t n);
    void CheckFace(int32_t n);  // -1, -2 and -11 are no face

private:
    void Trace(const ScriptInstruction& in);

    std::unique_ptr<CommandIndex> commands_;
    std::unique_ptr<BacklogView> view_;
    MixerVoiceChannel voice_;
    std::unique_ptr<SaveRequests> saves_;
    std::unique_ptr<StoryHooks> hooks_;  // what the window and the menu ask of the story
    std::unique_ptr<MessageSide> message_;
    std::unique_ptr<ChoiceSide> choice_;
    std::unique_ptr<EyeCatchSide> eyeCatch_;
    std::function<void(const std::string&)> trace_;
    int endMode_ = kModeTitle;
    bool replaying_ = false;
    struct {
        uint32_t loads = 0;
        uint32_t pc = UINT32_MAX;
    } lastTrace_;
};

}  // namespace vn
