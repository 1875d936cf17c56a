/*
 * Lays out the fixed save record. SaveRecord holds every field with its default, and Describe
 * visits each field with its byte offset and stored size through a visitor F, so the one list
 * serves both writing the bytes and reading them back (WriteRecord and ReadRecord in the tests).
 * The pieces follow one another with no gaps, except two bytes after the effect opcode and the
 * last word of the message. The compile-time checks at the end tie the list to the 9,676-byte
 * total. Text arrays are one byte longer than their stored fields so they stay terminated in
 * memory.
 */
#pragma once
// The save record: the 9,676-byte snapshot of the story that a save point
// fills and a save slot file begins with. One description serves the save
// point, the slot writer and the slot reader. Texts are Shift-JIS, each
// field zero-terminated within its bytes.

#include <array>
#include <cstdint>

#include "formats/io/RecordFields.h"

namespace vn {

constexpr size_t kSaveRecordSize = 9676;
constexpr int kSaveArguments = 16;
// Each argument record is 4 kind bytes, 4 value bytes and 256 text bytes.
constexpr size_t kSaveArgumentSize = 264;
constexpr size_t kSaveArgumentText = 256;
constexpr int kSaveSpeakerNames = 32;
constexpr size_t kSaveSpeakerName = 128;
constexpr int kSaveChoices = 6;
constexpr size_t kSaveChoiceText = 64;
constexpr int kSaveCounters = 12;   // variable row words 1-12
constexpr int kSaveVariables = 36;  // variable row words 13-48

// One argument stack record.
struct SavedArgument {
    int32_t kind = 0;  // 0 integer, 1 text, 21 variable index
    int32_t value = 0;
    // This is one byte beyond the 256 stored, so a full-length text still ends in a zero in
    // memory.
    char text[kSaveArgumentText + 1] = {};
};

// The running screen effect (20 bytes).
struct SavedEffect {
    int32_t running = 0;
    uint16_t opcode = 0;
    int32_t frameCount = 0;
    int32_t parameter = 0;
    // The fields are stored at offsets 0, 4, 8, 12 and 16, so the two-byte opcode is followed by
    // two undescribed bytes.
    int32_t secondPhase = 0;
};

// The message being shown (292 bytes; the last word is kept zero).
struct SavedMessage {
    int32_t active = 0;
    int32_t revealFrames = 0;
    int32_t revealDone = 0;
    int32_t clickWaitStarted = 0;
    int32_t identity = -1;
    int32_t face = -1;
    int32_t speaker = 0;
    char text[kSaveArgumentText + 1] = {};
    // Stored at offset 284, after the 256-byte text at 28; bytes 288-291 have no field.
    int32_t cursorShown = 0;
};

// The choice list (416 bytes).
struct SavedChoices {
    uint32_t count = 0;
    int32_t last = 0;
    std::array<int32_t, kSaveChoices> values{};
    // Stored as six 64-byte fields from offset 32, after the count, the last value and the six
    // values.
    std::array<std::array<char, kSaveChoiceText + 1>, kSaveChoices> texts{};
};

struct SaveRecord {
    static constexpr size_t kSize = kSaveRecordSize;
    // Where the pieces lie; the field list below follows them.
    static constexpr size_t kArgumentsAt = 364;
    static constexpr size_t kSpeakerNamesAt = 4592;
    static constexpr size_t kEffectAt = 8688;
    // The effect takes 20 bytes, so the message starts at 8708. The message takes 292 bytes, so
    // the choices start at 9000. The choices take 416 bytes and end at 9416, where the window
    // words start.
    static constexpr size_t kMessageAt = 8708;
    static constexpr size_t kChoicesAt = 9000;

    uint8_t magic[4] = {'C', 'K', 'D', '3'};
    // WriteSlotFile sets this to 9,676 whatever it held, since the picture is appended right after
    // the record.
    uint32_t pictureOffset = kSaveRecordSize;  // the screen picture follows the record
    // Stored in 20 bytes at offset 8, so at most 19 characters survive a round trip.
    char timeText[21] = {};                    // "%z4-%z2-%z2 %z2:%z2:%z2", stamped when saved
    char chapterTitle[65] = {};
    std::array<int32_t, 6> time{};  // year, month, day, hour, minute, second
    int32_t visual = -1;
    std::array<int32_t, 3> stands{-1, -1, -1};
    std::array<std::array<char, 25>, 3> standNames{};
    char scriptName[33] = {};
    char musicName[33] = {};
    char unusedName[33] = {};  // always empty
    std::array<std::array<char, 33>, 2> loopNames{};
    uint32_t argumentCount = 0;
    std::array<SavedArgument, kSaveArguments> arguments{};
    std::array<std::array<char, kSaveSpeakerName + 1>, kSaveSpeakerNames> speakerNames{};
    SavedEffect effect;
    SavedMessage message;
    SavedChoices choices;
    int32_t windowShown = 0;
    int32_t windowCreated = 0;
    int32_t windowType = 0;
    uint32_t tint = 0;
    int32_t darkOverlay = 0;
    uint32_t currentIndex = 0;
    int32_t conditionFlag = 0;  // row word 0
    std::array<int32_t, kSaveCounters> counters{};
    std::array<int32_t, kSaveVariables> variables{};
    int32_t gameMode = 0;
    int32_t modeStep = 0;
    uint32_t pc = 0;
    uint32_t waitFrames = 0;  // row word 53
    int32_t month = 0;        // row words 50-52
    int32_t day = 0;
    int32_t route = 0;
    int32_t level = 256;
    int32_t fillWithLevel = 0;
    int32_t clearBeforeDraw = 1;

    // Only the three letters are checked; the fourth byte is the version character, which
    // SlotVersionOk judges.
    bool MagicOk() const { return magic[0] == 'C' && magic[1] == 'K' && magic[2] == 'D'; }
};

// Lists every field's offset and stored size in file order. F decides what happens to each one.
// The Text sizes are the stored byte counts, one less than the arrays.
template <class F>
constexpr void Describe(F& f, SaveRecord& r) {
    f.Bytes(0, r.magic, 4);
    f.U32(4, r.pictureOffset);
    f.Text(8, r.timeText, 20);
    f.Text(28, r.chapterTitle, 64);
    for (size_t i = 0; i < 6; ++i) f.I32(92 + 4 * i, r.time[i]);
    f.I32(116, r.visual);
    for (size_t i = 0; i < 3; ++i) f.I32(120 + 4 * i, r.stands[i]);
    // The three stand names are 24 bytes each, at 132, 156 and 180.
    for (size_t i = 0; i < 3; ++i) f.Text(132 + 24 * i, r.standNames[i].data(), 24);
    f.Text(204, r.scriptName, 32);
    f.Text(236, r.musicName, 32);
    f.Text(268, r.unusedName, 32);
    for (size_t i = 0; i < 2; ++i) f.Text(300 + 32 * i, r.loopNames[i].data(), 32);

    f.U32(SaveRecord::kArgumentsAt, r.argumentCount);
    for (size_t i = 0; i < kSaveArguments; ++i) {
        // Record i lies at 368 + 264 × i, so the sixteenth starts at 4328.
        const size_t at = SaveRecord::kArgumentsAt + 4 + kSaveArgumentSize * i;
        f.I32(at, r.arguments[i].kind);
        f.I32(at + 4, r.arguments[i].value);
        f.Text(at + 8, r.arguments[i].text, kSaveArgumentText);
    }
    for (size_t i = 0; i < kSaveSpeakerNames; ++i)
        f.Text(SaveRecord::kSpeakerNamesAt + kSaveSpeakerName * i, r.speakerNames[i].data(), kSaveSpeakerName);

    constexpr size_t e = SaveRecord::kEffectAt;
    f.I32(e, r.effect.running);
    // The opcode takes two bytes, and the next field skips to e + 8.
    f.U16(e + 4, r.effect.opcode);
    f.I32(e + 8, r.effect.frameCount);
    f.I32(e + 12, r.effect.parameter);
    f.I32(e + 16, r.effect.secondPhase);

    constexpr size_t m = SaveRecord::kMessageAt;
    f.I32(m, r.message.active);
    f.I32(m + 4, r.message.revealFrames);
    f.I32(m + 8, r.message.revealDone);
    f.I32(m + 12, r.message.clickWaitStarted);
    f.I32(m + 16, r.message.identity);
    f.I32(m + 20, r.message.face);
    f.I32(m + 24, r.message.speaker);
    f.Text(m + 28, r.message.text, kSaveArgumentText);
    // The text runs from 28 to 284. Bytes 288-291 of the message are never visited by this list.
    f.I32(m + 284, r.message.cursorShown);

    constexpr size_t c = SaveRecord::kChoicesAt;
    f.U32(c, r.choices.count);
    f.I32(c + 4, r.choices.last);
    for (size_t i = 0; i < kSaveChoices; ++i) f.I32(c + 8 + 4 * i, r.choices.values[i]);
    // The texts begin at c + 32, after count, last and the six values (8 + 24 bytes).
    for (size_t i = 0; i < kSaveChoices; ++i) f.Text(c + 32 + kSaveChoiceText * i, r.choices.texts[i].data(), 64);

    f.I32(9416, r.windowShown);
    f.I32(9420, r.windowCreated);
    f.I32(9424, r.windowType);
    f.U32(9428, r.tint);
    f.I32(9432, r.darkOverlay);
    f.U32(9436, r.currentIndex);
    f.I32(9440, r.conditionFlag);
    // The counters lie at 9444-9491 and the variables at 9492-9635.
    for (size_t i = 0; i < kSaveCounters; ++i) f.I32(9444 + 4 * i, r.counters[i]);
    for (size_t i = 0; i < kSaveVariables; ++i) f.I32(9492 + 4 * i, r.variables[i]);
    f.I32(9636, r.gameMode);
    f.I32(9640, r.modeStep);
    f.U32(9644, r.pc);
    f.U32(9648, r.waitFrames);
    f.I32(9652, r.month);
    f.I32(9656, r.day);
    f.I32(9660, r.route);
    f.I32(9664, r.level);
    f.I32(9668, r.fillWithLevel);
    // The last field ends at 9676, the record's size.
    f.I32(9672, r.clearBeforeDraw);
}
// Both checks run at compile time; the second fails the build if the described extent is not
// kSaveRecordSize.
static_assert(RecordFits<SaveRecord>());
static_assert(RecordExtent<SaveRecord>() == kSaveRecordSize);

}  // namespace vn
