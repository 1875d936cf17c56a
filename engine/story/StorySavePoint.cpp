// The save point: the story's state into the save record, and back.
#include <algorithm>
#include <cstring>

#include "engine/story/Story.h"
#include "formats/text/FormatString.h"

namespace vn {
namespace {

// Route names by row word 52; values above 13 count as 13.
constexpr const char* kRoutes[] = {
    "\x8b\xa4\x92\xca",  // "共通"
    "arlen",
    "brisa",
    "corvin",
    "dalia",
    "elsin",
    "fenna",
    "galea",
    "halvie",
    "isola",
    "jorun",
    "kestra",
    "Varnek",
    "\x8b\xa4\x92\xca",
};
// Scripts with these exact names get the chapter title "-BADEND-" whatever the date and route
// words hold.
constexpr const char* kBadEnds[] = {"BADEND01.bin", "BADEND02.bin", "BADEND03.bin", "BADEND04.bin"};
constexpr const char* kDatedTitle = "-%d\x8c\x8e%d\x93\xfa(%s)-";  // "-%d月%d日(%s)-"
constexpr const char* kIntroTitle = "-\x93\xb1\x93\xfc(%s)-";      // "-導入(%s)-"

// Cut to what the field keeps (arrays hold the field's bytes and one
// more), always terminated.
void Put(char* field, size_t bytes, const std::string& text) {
    // At most bytes - 2 text bytes are copied, and the terminator follows them. With a 32-byte
    // array and a 40-byte text, 30 bytes are copied and field[30] becomes '\0'. The array must be
    // at least 2 bytes.
    const size_t n = std::min(text.size(), bytes - 2);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}
// These overloads take the size from the array type, so no call site passes a length by hand.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    Put(field, N, text);
}
template <size_t N>
void Put(std::array<char, N>& field, const std::string& text) {
    Put(field.data(), N, text);
}

std::string ChapterTitle(const ScriptMachine& m) {
    for (const char* badEnd : kBadEnds) {
        if (m.scriptName == badEnd) return "-BADEND-";
    }
    // The cast makes a negative route a huge unsigned value, so it clamps to 13 as well: route -1
    // becomes 0xFFFFFFFF, then 13.
    const uint32_t route = std::min<uint32_t>(static_cast<uint32_t>(*m.Word(RowRoute)), 13);
    const int32_t month = *m.Word(RowMonth);
    // A non-zero month picks the dated form with month, day and route name (month 4, day 1, route
    // 2 gives the dated title with kRoutes[2]). Month 0 picks the intro form with only the route
    // name.
    if (month != 0) return FormatString(kDatedTitle, {month, *m.Word(RowDay), kRoutes[route]});
    return FormatString(kIntroTitle, {kRoutes[route]});
}

// Each piece of the story into its part of the record, and back.

void Store(SaveRecord& r, const ScriptMachine& m) {
    Put(r.scriptName, m.scriptName);
    r.argumentCount = static_cast<uint32_t>(m.stack.Count());
    // All kSlots argument records are stored, not only the first argumentCount, so a load brings
    // back the slots above the count as well.
    for (int i = 0; i < ArgumentStack::kSlots; ++i) {
        const ScriptArgument& a = m.stack.Record(i);
        r.arguments[i].kind = a.kind;
        r.arguments[i].value = a.value;
        Put(r.arguments[i].text, a.text);
    }
    for (int i = 0; i < ScriptMachine::kSpeakerNames; ++i) Put(r.speakerNames[i], m.speakerNames[i]);
    r.currentIndex = m.currentIndex;
    r.conditionFlag = m.conditionFlag;
    // Counters and variables are copied as runs of consecutive row words, starting at
    // RowFirstCounter and RowFirstVariable.
    for (uint32_t i = 0; i < kSaveCounters; ++i) r.counters[i] = *m.Word(RowFirstCounter + i);
    for (uint32_t i = 0; i < kSaveVariables; ++i) r.variables[i] = *m.Word(RowFirstVariable + i);
    r.pc = m.pc;  // the instruction now running runs again after a load
    r.waitFrames = m.waitFrames;
    r.month = *m.Word(RowMonth);
    r.day = *m.Word(RowDay);
    r.route = *m.Word(RowRoute);
}

void Load(ScriptMachine& m, const SaveRecord& r) {
    m.pc = r.pc;
    m.waitFrames = r.waitFrames;
    for (uint32_t i = 0; i < kSaveCounters; ++i) m.SetWord(RowFirstCounter + i, r.counters[i]);
    m.currentIndex = r.currentIndex;
    m.conditionFlag = r.conditionFlag;
    for (uint32_t i = 0; i < kSaveVariables; ++i) m.SetWord(RowFirstVariable + i, r.variables[i]);
    m.SetWord(RowMonth, r.month);
    m.SetWord(RowDay, r.day);
    m.SetWord(RowRoute, r.route);
    // The count is restored before the slot records, and every slot is then overwritten, so the
    // count and the records come from the same save.
    m.stack.SetCount(static_cast<int>(r.argumentCount));
    for (int i = 0; i < ArgumentStack::kSlots; ++i)
        m.stack.Record(i) = {r.arguments[i].kind, r.arguments[i].value, r.arguments[i].text};
    for (int i = 0; i < ScriptMachine::kSpeakerNames; ++i) m.speakerNames[i] = r.speakerNames[i].data();
    // Speaker names 0 and 16 are empty after every load, whatever the record held.
    m.speakerNames[0].clear();
    m.speakerNames[16].clear();
}

void Store(SavedMessage& r, const MessageState& m) {
    // The braces follow SavedMessage's member order. The text is left empty here and then copied
    // in by Put, cut to the field's size.
    r = {m.active, m.revealFrames, m.revealDone, m.clickWaitStarted, m.identity, m.face, m.speaker, {}, m.cursorShown};
    Put(r.text, m.text);
}

void Load(MessageState& m, const SavedMessage& r) {
    // Stored flags count as true when non-zero.
    m = {r.active != 0, r.revealFrames, r.revealDone != 0, r.clickWaitStarted != 0, r.identity, r.face,
         r.speaker,     r.text,         r.cursorShown != 0};
}

void Store(SavedChoices& r, const ChoiceList& c) {
    r.count = c.count;
    r.last = c.last;
    for (size_t i = 0; i < ChoiceList::kMax; ++i) {
        r.values[i] = c.values[i];
        // All kMax entries are stored whatever count says, and each text is cut to its field.
        Put(r.texts[i], c.texts[i]);
    }
}

void Load(ChoiceList& c, const SavedChoices& r) {
    // The count is clamped to kMax, so a record claiming 9 choices gives 6. Each text is read up
    // to its first NUL.
    c.count = std::min<uint32_t>(r.count, ChoiceList::kMax);
    c.last = r.last;
    for (size_t i = 0; i < ChoiceList::kMax; ++i) {
        c.values[i] = r.values[i];
        c.texts[i] = r.texts[i].data();
    }
}

void Store(SaveRecord& r, const StoryPictureState& shown) {
    r.visual = shown.visual;
    for (size_t i = 0; i < 3; ++i) {
        // Exactly three stand positions are saved with their names.
        r.stands[i] = shown.stands[i];
        Put(r.standNames[i], shown.standNames[i]);
    }
    const ScreenEffectState& e = shown.effect;
    r.effect = {e.running, e.opcode, e.frameCount, e.parameter, e.secondPhase};
    r.tint = shown.tint;
    r.darkOverlay = shown.darkOverlay;
}

// Rebuilds, from the record, the picture state that pictures.Restore redraws on a load.
StoryPictureState Shown(const SaveRecord& r) {
    StoryPictureState shown;
    shown.visual = r.visual;
    for (size_t i = 0; i < 3; ++i) {
        shown.stands[i] = r.stands[i];
        shown.standNames[i] = r.standNames[i].data();
    }
    shown.tint = r.tint;
    shown.darkOverlay = r.darkOverlay != 0;
    shown.effect = {r.effect.running, r.effect.opcode, r.effect.frameCount, r.effect.parameter, r.effect.secondPhase};
    return shown;
}

}  // namespace

void Story::TakeSavePoint() {
    const Graphics& g = links.graphics;
    // A fresh record is filled and only then assigned, so saveRecord never holds a half-built save
    // point. The slot tests turn saveRecord and saveBacklog into slot bytes with WriteSlotFile.
    SaveRecord r;
    Put(r.chapterTitle, ChapterTitle(machine));
    Store(r, machine);
    Store(r, pictures.State());
    Put(r.musicName, sound.MusicName());
    for (size_t i = 0; i < 2; ++i) Put(r.loopNames[i], sound.loopNames[i]);
    Store(r.message, message);
    Store(r.choices, choices);
    r.windowShown = window.shown;
    r.windowCreated = window.created;
    r.windowType = window.type;
    r.gameMode = links.gameMode;
    r.modeStep = links.modeStep;
    r.level = g.level;
    r.fillWithLevel = g.fillWithLevel;
    r.clearBeforeDraw = g.clearBeforeDraw;
    saveRecord = r;
    // The backlog is serialised together with the record, so both describe the same moment.
    saveBacklog = backlog.Serialise();
}

bool Story::RestoreSavePoint(const SaveRecord& r) {
    Graphics& g = links.graphics;
    // A loaded story is an ordinary one, even when a replay ran.
    endMode_ = kModeTitle;
    replaying_ = false;
    // What the story shows and plays now goes first.
    sound.Reset();
    g.sprites.DeleteAll();
    g.pictures.DeleteAllSurfaces();
    Message().Reset(window);
    pictures.Reset();
    // The loop names are set after sound.Reset, which empties them.
    for (size_t i = 0; i < 2; ++i) sound.loopNames[i] = r.loopNames[i].data();
    // A script that cannot be loaded sends the story back through ResetStory, and the caller gets
    // false.
    if (!LoadScript(r.scriptName)) {
        ResetStory();
        return false;
    }
    // The machine is loaded only after LoadScript, which empties the argument stack and sets pc to
    // 0; in the other order the saved stack and pc would be lost.
    Load(machine, r);
    links.gameMode = r.gameMode;
    links.modeStep = r.modeStep;
    g.level = r.level;
    g.fillWithLevel = r.fillWithLevel;
    // clearBeforeDraw is set to 1 on every load, whatever the record held.
    g.clearBeforeDraw = 1;
    Load(message, r.message);
    Load(choices, r.choices);

    // The window of the stored type, the pictures, the face.
    Message().SetWindowType(r.windowType, window);
    if (r.windowShown != 0) Message().ShowWindow(true, window);
    pictures.Restore(Shown(r), links.fatalFlags);
    const TextOrigin origin = pictures.ShowFace(message.face, links.fatalFlags);
    // The text origin from the face is applied only for window types 0 to 2, the types that show a
    // window picture.
    if (window.type >= 0 && window.type <= 2) Message().SetTextOrigin(origin);
    // Music was stopped by sound.Reset, so a save with no music name loads silent. A name such as
    // "bgm02.wav" plays as "bgm02.mp3".
    if (r.musicName[0] != '\0') sound.PlayMusic(r.musicName);
    // The restored record becomes the current save point, so saving again at once writes the same
    // state.
    saveRecord = r;
    return true;
}

bool Story::RestoreSlot(const SlotFile& slot) {
    // Checked first: a slot whose script is gone leaves the story running.
    ArchiveSet& a = links.archives;
    // The script entry is read before anything changes, so a missing script leaves the running
    // story as it was; the test with "gone.bin" shows pc, script and mode kept.
    if (!a.scriptArchive.ReadEntry(a.scriptArchivePath.c_str(), slot.record.scriptName)) {
        links.platform.Log(std::string("the save's script ") + slot.record.scriptName +
                           " cannot be read; the story goes on as it was");
        return false;
    }
    view_->Close();
    // The backlog is emptied before the restore, so a slot that carries no backlog (versions '1'
    // and '2' in the slot tests) leaves it empty. If RestoreSavePoint then fails, the backlog
    // stays empty.
    backlog.ClearEntries();
    if (!RestoreSavePoint(slot.record)) return false;
    backlog.Restore(slot.backlog);
    // saveBacklog is serialised again so it matches the backlog just restored.
    saveBacklog = backlog.Serialise();
    const ScreenScale screen = links.graphics.Scale();
    // The whole screen is marked dirty so the restored scene is drawn in full.
    links.graphics.MarkDirty({0, 0, screen.width, screen.height});
    return true;
}

SystemData Story::CollectSystemData() const {
    SystemData d;
    d.seenPictures = records.SeenPictures();
    d.visitedScripts = records.VisitedScripts();
    d.markFlags = machine.markFlags;
    d.sceneFlags = machine.sceneFlags;
    // Each record set's read marks are copied out as a file with its identities; ApplySystemData
    // below makes the same conversion the other way.
    for (const StoryRecords::ReadMarks& m : records.Marks()) d.readMarks.push_back({m.file, m.identities});
    return d;
}

void Story::ApplySystemData(const SystemData& d) {
    std::vector<StoryRecords::ReadMarks> marks;
    for (const SystemData::ReadMarks& m : d.readMarks) marks.push_back({m.file, m.identities});
    records.Restore(std::move(marks), d.seenPictures, d.visitedScripts);
    machine.markFlags = d.markFlags;
    machine.sceneFlags = d.sceneFlags;
}

}  // namespace vn
