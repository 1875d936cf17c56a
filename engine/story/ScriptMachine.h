#pragma once
// The script machine's state: the loaded script file, the registers, the
// variable row, the argument stack and the tables the script writes. Every
// read by an index the script gives is bounded here; what a command does
// with the values is the story's (StoryCommands).

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/interface/Platform.h"
#include "formats/script/ScriptFile.h"

namespace vn {

struct ScriptArgument {
    int32_t kind = 0;  // 0 integer, 1 text, 21 variable index; recorded only
    int32_t value = 0;
    std::string text;  // Shift-JIS, at most 255 bytes
};

enum ArgumentKind : int32_t { ArgInt = 0, ArgText = 1, ArgIndex = 21 };

// Words of the variable row with a meaning of their own.
enum RowWord : uint32_t {
    RowCondition = 0,  // conditionFlag itself
    RowFirstCounter = 1,
    RowLastCounter = 12,
    RowFirstVariable = 13,
    RowLastSettable = 46,  // the last word the value command sets
    RowLastVariable = 48,
    RowFreeMask = 49,  // the shown visual is darkened by the free-display setting
    RowMonth = 50,
    RowDay = 51,
    RowRoute = 52,
    RowWait = 53,  // waitFrames itself
    RowWords = 54,
};

class ArgumentStack {
public:
    static constexpr int kSlots = 16;

    // False when all 16 records are taken (the record is dropped).
    bool Push(ScriptArgument argument);
    void Clear() { count_ = 0; }  // the records keep their contents
    int Count() const { return count_; }
    // T(n), the record n below the top; null below the bottom.
    const ScriptArgument* Top(int n) const { return n >= 0 && n < count_ ? &records_[count_ - 1 - n] : nullptr; }
    // Absolute record i (0-15), whatever the count.
    const ScriptArgument& Record(int i) const { return records_[i]; }
    ScriptArgument& Record(int i) { return records_[i]; }
    void SetCount(int count) { count_ = count < 0 ? 0 : (count > kSlots ? kSlots : count); }

private:
    int count_ = 0;
    std::array<ScriptArgument, kSlots> records_;
};

class ScriptMachine {
public:
    static constexpr size_t kMaxScriptName = 31;
    static constexpr int kSpeakerNames = 32;
    static constexpr size_t kMaxSpeakerName = 127;
    static constexpr int kSceneFlags = 36;
    static constexpr int kMarkFlags = 64;

    ScriptMachine() = default;
    ScriptMachine(const ScriptMachine&) = delete;  // the file's view points into its own bytes
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    // Takes the file's bytes as the loaded script: false, with a reason and
    // nothing loaded, when the header or label table does not hold.
    bool Load(std::vector<uint8_t> bytes, std::string* error);
    void Unload();
    bool Loaded() const { return file_.has_value(); }
    const ScriptFile* File() const { return file_ ? &*file_ : nullptr; }
    // The instruction at pc, or none when no whole instruction lies there.
    std::optional<ScriptInstruction> Fetch() const;
    // The label word for a label number (word number + 1), or none.
    std::optional<uint32_t> Label(int32_t number) const;

    // Row word i: word 0 is conditionFlag, word 53 waitFrames; none past 53.
    std::optional<int32_t> Word(uint32_t i) const;
    // Words 1-52; false for others.
    bool SetWord(uint32_t i, int32_t value);
    void ClearWords(uint32_t first, uint32_t last);

    // The registers, the argument stack and the tables, as the dump shows
    // them (texts as UTF-8).
    nlohmann::json Dump(const Platform& platform) const;

    uint32_t pc = 0;
    std::string scriptName;  // Shift-JIS; empty when none is loaded
    uint32_t waitFrames = 0;
    int32_t conditionFlag = 0;  // 1: the tested condition does not hold
    uint32_t currentIndex = 0;
    ArgumentStack stack;
    std::array<std::string, kSpeakerNames> speakerNames;
    std::array<int32_t, kSceneFlags> sceneFlags{};  // system data: a reset keeps them
    std::array<int32_t, kMarkFlags> markFlags{};

private:
    std::array<int32_t, RowWords> row_{};  // words 0 and 53 unused: they are registers
    std::vector<uint8_t> bytes_;
    std::optional<ScriptFile> file_;
};

// The name of the opcode at an instruction as the disassembler writes it
// ("FadeInBlack.1"), or "op N" for one outside the table.
std::string OpcodeSpelling(uint16_t opcode);

}  // namespace vn
