/*
 * Runs the loaded script a bounded number of instructions per frame, dispatching each opcode
 * through the command table, and owns the parts those commands drive. The constructor wires the
 * message window, choice menu and backlog view back to the story through StoryHooks and through
 * lambdas that call Message() at each use, so a side swapped in later is the one they reach.
 * Begin, LoadScript, EndStory and ResetStory move the game mode between the title, the story and a
 * caller's end mode. ResetStory clears the story's state but nothing in it clears scene flags,
 * marks or the records. The Dump methods merge each part's JSON into one state snapshot.
 */
#include "engine/story/Story.h"

#include <nlohmann/json.hpp>

#include "engine/story/ChoiceMenu.h"
#include "engine/story/MessageWindow.h"
#include "engine/story/StoryCommands.h"

namespace vn {

// What the message window and the choice menu ask of the story: the read
// marks of the loaded script, the manner mode's mask, the face, the
// backlog view, and the save requests of whoever serves them now.
class StoryHooks : public MessageHost, public SaveRequests {
public:
    explicit StoryHooks(Story& story) : story_(story) {}
    // Looks up the read mark under the name of whichever script is loaded at the moment of asking.
    bool IsRead(int32_t identity) override { return story_.IsRead(story_.machine.scriptName, identity); }
    // Any nonzero RowFreeMask word counts as masked.
    bool VisualMasked() override { return *story_.machine.Word(RowFreeMask) != 0; }
    // Face -1 is one of the numbers CheckFace treats as no face.
    void RemoveFace() override { story_.pictures.ShowFace(-1, story_.links.fatalFlags); }
    void OpenBacklog() override { story_.OpenBacklog(); }
    // During a replay a save request is dropped; loading below goes through regardless.
    void SaveToSlot(int slot) override {
        if (!story_.Replaying()) story_.Saves().SaveToSlot(slot);
    }
    bool LoadSlot(int slot) override { return story_.Saves().LoadSlot(slot); }

private:
    Story& story_;
};

// Members are built in declaration order, not this list's: records comes before pictures, and
// voice_, backlog, window and hooks_ come before message_, so each reference handed on here
// already points at a built object.
Story::Story(const StoryLinks& l)
    : links(l),
      faults(l.platform),
      pictures(l.graphics, l.archives, tables, l.settings, l.tick,
               [this](const std::string& name) { records.AddSeenPicture(name); }),
      sound(l.mixer, l.bgm, l.settings, l.archives),
      backlog(l.settings),
      commands_(std::make_unique<CommandIndex>()),
      voice_(l.mixer, l.archives.voiceArchivePath, l.archives.voiceArchive),
      saves_(std::make_unique<NoSaveSlots>(l.platform)),
      hooks_(std::make_unique<StoryHooks>(*this)),
      message_(
          std::make_unique<MessageWindow>(MessageLinks{l.platform, l.graphics, l.archives, l.settings, l.tick, voice_,
                                                       backlog, *hooks_, *hooks_, window, l.fatalFlags, l.input})),
      choice_(std::make_unique<ChoiceMenu>(
          ChoiceLinks{l.platform, l.graphics, l.archives, l.tick, *hooks_, l.fatalFlags, l.input,
                      [this](const TextOrigin& origin) { Message().SetTextOrigin(origin); }})) {
    // Built in the body because view_ is declared before voice_, which it is handed; in the
    // initializer list voice_ would not be constructed yet.
    view_ = std::make_unique<BacklogView>(BacklogViewLinks{
        l.platform, l.graphics, l.archives, l.settings, l.tick, backlog, machine.speakerNames, voice_, l.fatalFlags,
        [this](std::string_view text, Surface& surface, int y, uint32_t colour) {
            // Message() is called at each draw, so the text goes through whatever message side is
            // installed at that moment.
            return Message().DrawStringToSurface(text, surface, 0, y, 24, colour);
        },
        [this](int32_t speaker) { return Message().SpeakerColour(speaker); }});
}

Story::~Story() = default;

int Story::LoadTables() { return tables.Load(links.archives.scriptArchive, links.archives.tableArchivePath.c_str()); }

bool Story::Begin(const std::string& scriptName, int endMode) {
    // Stored before loading so that a failed load's EndStory already leads to the caller's mode.
    endMode_ = endMode;
    // Cleared so a plain Begin after a replay saves again; BeginReplay sets the flag only after
    // this returns.
    replaying_ = false;
    if (!LoadScript(scriptName)) {
        EndStory();
        return false;
    }
    // Only a successful load enters the story mode, at its first step.
    links.gameMode = kModeScript;
    links.modeStep = 0;
    return true;
}

bool Story::BeginReplay(const std::string& scriptName, int returnMode) {
    // Begin clears replaying_, so the flag is set afterwards and only when the script loaded; a
    // failure leaves it false and the mode at returnMode.
    const bool begun = Begin(scriptName, returnMode);
    replaying_ = begun;
    return begun;
}

void Story::EndStory() {
    // Read before ResetStory, which puts endMode_ back to the title and sets the title mode; the
    // saved value then overrides that mode.
    const int back = endMode_;
    ResetStory();
    links.gameMode = back;
    links.modeStep = 0;
}

bool Story::LoadScript(const std::string& name) {
    // Counted on every call, failed ones too; StoryStep and Trace compare this count to tell a new
    // script from staying at the same offset.
    ++loads;
    stop = {};
    // Unloading and clearing the name first means any failure below leaves no script loaded and no
    // name.
    machine.Unload();
    machine.scriptName.clear();
    std::string error;
    // A longer name is refused without touching the archive.
    if (name.size() > ScriptMachine::kMaxScriptName) {
        error = "name longer than 31 bytes";
    } else {
        machine.scriptName = name;
        // Recorded as visited before the read, so the name is recorded even when its entry proves
        // unreadable.
        records.AddVisitedScript(name);
        ArchiveSet& a = links.archives;
        auto bytes = a.scriptArchive.ReadEntry(a.scriptArchivePath.c_str(), name.c_str());
        if (!bytes) {
            error = a.scriptArchive.LastError();
        } else {
            // Load may fill error when it refuses the bytes; Loaded() below is what decides
            // success.
            machine.Load(std::move(*bytes), &error);
        }
    }
    if (!machine.Loaded()) {
        // The report reads as the name, a colon and the reason, e.g. "missing.bin: " followed by
        // the archive's error text.
        faults.Report(StoryFault::UnreadableScript, name + ": " + error);
        return false;
    }
    machine.pc = 0;
    machine.stack.Clear();
    // A screen effect left from the previous script is ended so it does not run on into this one.
    pictures.EndScreenEffect();
    message = {};
    return true;
}

void Story::StoryStep() {
    // The effect and the message reveal advance before the loaded check, so they still animate on
    // frames where no script runs.
    if (pictures.EffectRunning()) pictures.UpdateScreenEffect(Keys(), links.fatalFlags);
    if (message.active) Message().RevealFrame(message);
    if (!machine.Loaded()) return;
    // Runs instructions until one yields, the mode changes or the cap is hit; a Return step leaves
    // at once without touching pc or waitFrames.
    for (uint32_t run = 0;; ++run) {
        // Checked before each fetch, so exactly kMaxInstructionsPerFrame instructions run; pc
        // stays where the loop left it, and the next frame goes on from there, faulting again if
        // the loop still never waits.
        if (run == kMaxInstructionsPerFrame) {
            faults.Report(StoryFault::NoYield, Where());
            return;
        }
        const uint32_t before = machine.pc;
        // Both saved before running, so the command's effect on pc and on the loaded script can be
        // seen after it.
        const uint32_t loadsBefore = loads;
        const auto in = machine.Fetch();
        const CommandRow* row = in ? commands_->Find(in->opcode) : nullptr;
        Step step;
        if (!in) {
            faults.Report(StoryFault::CodeEnd, Where());
            // Head may read an opcode where a whole instruction does not fit; the stop records 0
            // when not even that is there.
            const auto head = machine.File()->Head(machine.pc);
            stop = {true, "no whole instruction", head ? head->opcode : uint16_t{0}, machine.pc};
            step = Step::Stop;
        } else if (row == nullptr) {
            // Outside the command table: the story stops here, as it always has.
            if (machine.waitFrames == 0) Trace(*in);
            // Stop leaves pc on this instruction, so every later frame fetches and stops here
            // again while waitFrames keeps growing: three frames give 3.
            stop = {true, "unknown opcode", in->opcode, machine.pc};
            step = Step::Stop;
        } else {
            // Tracing only at waitFrames 0 keeps a waiting command to one line, on its first run.
            if (machine.waitFrames == 0) Trace(*in);
            Command command{*this, *in};
            step = row->run(command);
        }
        if (step == Step::Return) return;
        // Only Next and NextContinue step past the instruction; any other step keeps whatever pc
        // the command set.
        if (step == Step::Next || step == Step::NextContinue) machine.pc = before + static_cast<uint32_t>(in->Size());
        // A new script counts as moving on even at the same offset.
        const bool moved = machine.pc != before || loads != loadsBefore;
        // waitFrames counts frames spent on one instruction: 0 after any move, one more each time
        // the same instruction runs without moving.
        machine.waitFrames = moved ? 0 : machine.waitFrames + 1;
        // A missing or unknown instruction always gives Stop, which is tested first, so row is
        // never dereferenced while null; NextContinue overrides a row that ends in Yield and lets
        // the loop go on.
        const bool yields =
            step == Step::Wait || step == Step::Stop || (step != Step::NextContinue && row->ends == Ends::Yield);
        // A command that changes the game mode, such as an end to the title or the backlog, ends
        // the frame here.
        if (yields || links.gameMode != kModeScript) return;
    }
}

void Story::ClearForEyeCatch() {
    Message().ShowWindow(false, window);
    pictures.ClearScene();
    pictures.ShowFace(-1, links.fatalFlags);
}

// Puts the story back to the title with nothing loaded; nothing here clears scene flags, marks or
// the records, so what the system data keeps outlives the story.
void Story::ResetStory() {
    Graphics& g = links.graphics;
    view_->Close();
    machine.Unload();
    sound.Reset();
    Message().Reset(window);
    g.level = 256;
    g.shakeOffset = {};
    machine.waitFrames = 0;
    machine.pc = 0;
    g.sprites.DeleteAll();
    g.pictures.DeleteAllSurfaces();
    machine.scriptName.clear();
    // EndStory overrides this title mode with the end mode it saved.
    links.gameMode = kModeTitle;
    links.modeStep = 0;
    endMode_ = kModeTitle;
    replaying_ = false;
    machine.SetWord(RowFreeMask, 0);
    const ScreenScale screen = g.Scale();
    // The whole scaled screen is marked dirty so the next draw repaints everything the deleted
    // sprites and surfaces covered.
    g.MarkDirty({0, 0, screen.width, screen.height});
    for (std::string& name : machine.speakerNames) name.clear();
    machine.stack = ArgumentStack();
    // The overlay's flag goes with its sprite, so a later save point never
    // stores an overlay that is not shown.
    pictures.Reset();
    message = {};
    choices = {};
    saveRecord = SaveRecord();
    // saveBacklog returns to the empty block it starts with.
    saveBacklog = WriteBacklogBlock({});
    machine.currentIndex = 0;
    // Only these two row ranges are zeroed; RowFreeMask was cleared above.
    machine.ClearWords(RowFirstCounter, RowLastVariable);
    machine.ClearWords(RowMonth, RowRoute);
    stop = {};
}

void Story::FreeDisplayChanged() { ApplyFreeDisplay(true); }

void Story::OpenBacklog() {
    // Switches to mode 95 at step 0; if asked during a command, StoryStep's mode check ends that
    // frame's run right after it.
    links.gameMode = kModeBacklog;
    links.modeStep = 0;
    view_->Open();
}

void Story::BacklogViewFrame() {
    // A backlog mode entered some other way (a load) opens the view first.
    if (!view_->IsOpen()) view_->Open();
    MessageKeys keys = links.input();
    // Frame returns true while the view stays open; on false the window is brought back and the
    // story resumes at step 0.
    if (view_->Frame(keys)) return;
    Message().ReturnFromBacklog();
    links.gameMode = kModeScript;
    links.modeStep = 0;
}

void Story::ApplyFreeDisplay(bool fromMenu) {
    // The pictures take the mask and may change it; the value they leave is written back so the
    // row word follows.
    int32_t mask = *machine.Word(RowFreeMask);
    pictures.ApplyFreeDisplay(fromMenu, InStory(), mask);
    machine.SetWord(RowFreeMask, mask);
}

void Story::CheckVisual(int32_t n) {
    // Only reports: n is not clamped, and 0 to Count-1 pass.
    if (n < 0 || n >= tables.Count(InfoTable::Visual)) faults.Report(StoryFault::VisualIndex, Where());
}

void Story::CheckStand(int32_t n) {
    if (n < 0 || n >= tables.Count(InfoTable::Stand)) faults.Report(StoryFault::StandIndex, Where());
}

void Story::CheckFace(int32_t n) {
    // -1, -2 and -11 pass unchecked; any other face, e.g. 3, must be a valid stand number.
    if (n != -1 && n != -2 && n != -11) CheckStand(n);
}

bool Story::Skipping() const {
    const EffectKeys keys = Keys();
    // A pending count left also counts as skipping.
    return keys.skipping || keys.countLeft != 0;
}

// E.g. "a.bin at 24".
std::string Story::Where() const { return machine.scriptName + " at " + std::to_string(machine.pc); }

void Story::Trace(const ScriptInstruction& in) {
    // A command that returns at once runs again next frame with waitFrames
    // still 0: one line for it.
    if (!trace_ || (lastTrace_.loads == loads && lastTrace_.pc == machine.pc)) return;
    lastTrace_ = {loads, machine.pc};
    const Platform& p = links.platform;
    std::string line = p.ToUtf8(machine.scriptName) + "\t" + std::to_string(machine.pc) + "\t" +
                       OpcodeSpelling(in.opcode) + "\t" + std::to_string(in.operand);
    if (in.opcode == kScriptPushText) {
        const auto bytes = in.textBytes;
        size_t length = 0;
        while (length < bytes.size() && length < kScriptMaxTextBytes && bytes[length] != 0) ++length;
        line += "\t" + p.ToUtf8(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    }
    // E.g. "a.bin\t10\tFadeInBlack.1\t0".
    trace_(line);
}

nlohmann::json Story::DumpMessage() const {
    const Platform& p = links.platform;
    nlohmann::json out = message_->Dump(p);
    // update overwrites any key the side's own dump shares with these, so the story's values win.
    out.update({{"active", message.active},
                {"identity", message.identity},
                {"speaker", message.speaker},
                {"face", message.face},
                {"text", p.ToUtf8(message.text)},
                {"revealDone", message.revealDone},
                {"clickWait", message.clickWaitStarted},
                {"cursorShown", message.cursorShown},
                {"windowShown", window.shown},
                {"windowCreated", window.created},
                {"windowType", window.type},
                {"skipping", links.keys().skipping},
                {"auto", links.settings.Get(Setting::MESSAGE_AUTO) != 0}});
    return out;
}

nlohmann::json Story::DumpChoice() const {
    const Platform& p = links.platform;
    nlohmann::json texts = nlohmann::json::array(), values = nlohmann::json::array();
    // Only the first count entries are listed, capped at kMax even if count is larger.
    for (uint32_t i = 0; i < choices.count && i < ChoiceList::kMax; ++i) {
        texts.push_back(p.ToUtf8(choices.texts[i]));
        values.push_back(choices.values[i]);
    }
    nlohmann::json out = choice_->Dump(p);
    out.update({{"texts", std::move(texts)}, {"values", std::move(values)}, {"lastResult", choices.last}});
    return out;
}

nlohmann::json Story::Dump() const {
    const Platform& p = links.platform;
    nlohmann::json out = machine.Dump(p);
    out.update(pictures.Dump(p));
    nlohmann::json choiceEntries = nlohmann::json::array();
    for (uint32_t i = 0; i < choices.count && i < ChoiceList::kMax; ++i)
        choiceEntries.push_back({{"value", choices.values[i]}, {"text", p.ToUtf8(choices.texts[i])}});
    out["window"] = {{"shown", window.shown}, {"created", window.created}, {"type", window.type}};
    out["message"] = {{"active", message.active},
                      {"revealDone", message.revealDone},
                      {"clickWaitStarted", message.clickWaitStarted},
                      {"identity", message.identity},
                      {"speaker", message.speaker},
                      {"faceNumber", message.face},
                      {"text", p.ToUtf8(message.text)},
                      {"cursorShown", message.cursorShown}};
    out["choices"] = {{"last", choices.last}, {"entries", choiceEntries}};
    out["messageSide"] = message_->Dump(p);
    out["choiceSide"] = choice_->Dump(p);
    // Null when no eye catch side is installed.
    out["eyeCatchSide"] = eyeCatch_ ? eyeCatch_->Dump(p) : nlohmann::json();
    out["sound"] = sound.Dump(p);
    out["records"] = records.Dump(p);
    out["faults"] = faults.Dump();
    out["savePoint"] = {{"script", p.ToUtf8(saveRecord.scriptName)},
                        {"pc", saveRecord.pc},
                        {"chapterTitle", p.ToUtf8(saveRecord.chapterTitle)}};
    // Null unless the machine stopped.
    out["stopped"] = stop.stopped ? nlohmann::json{{"reason", stop.reason},
                                                   {"opcode", stop.opcode},
                                                   {"name", OpcodeSpelling(stop.opcode)},
                                                   {"offset", stop.offset}}
                                  : nlohmann::json();
    nlohmann::json counts = nlohmann::json::object();
    for (int t = 0; t < kInfoTableCount; ++t) {
        const auto table = static_cast<InfoTable>(t);
        // -1 marks a table that was not loaded, keeping it apart from a loaded table with 0
        // entries.
        counts[InfoTables::EntryName(table)] = tables.Has(table) ? tables.Count(table) : -1;
    }
    out["tables"] = counts;
    out["replaying"] = replaying_;
    out["endMode"] = endMode_;
    return out;
}

}  // namespace vn
