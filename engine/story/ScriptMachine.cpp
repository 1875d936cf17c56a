/*
 * Owns a loaded script's bytes together with the ScriptFile view over them, decodes the
 * instruction at pc and resolves label numbers; with nothing loaded, Fetch and Label give none.
 * The variable row is reached only through Word and SetWord. For reads they map word 0 to
 * conditionFlag and word 53 to waitFrames, and they refuse writes to both. Dump gathers the
 * registers, row, stack and tables into JSON for the state dump.
 */
#include "engine/story/ScriptMachine.h"

#include <nlohmann/json.hpp>

#include "formats/script/OpcodeTable.h"

namespace vn {

bool ArgumentStack::Push(ScriptArgument argument) {
    // A full stack keeps its 16 records and drops the new one.
    if (count_ >= kSlots) return false;
    records_[count_++] = std::move(argument);
    return true;
}

bool ScriptMachine::Load(std::vector<uint8_t> bytes, std::string* error) {
    // Unloading first means a failed load leaves no script, not the previous one.
    Unload();
    bytes_ = std::move(bytes);
    // The file is opened over the member bytes after the move, since its view points into them.
    file_ = ScriptFile::Open(bytes_, error);
    if (!file_) bytes_.clear();
    return file_.has_value();
}

void ScriptMachine::Unload() {
    file_.reset();
    bytes_.clear();
}

std::optional<ScriptInstruction> ScriptMachine::Fetch() const {
    if (!file_) return std::nullopt;
    return file_->Decode(pc);
}

// Label 0 reads word 1. With three label words, labels 0 and 1 resolve and label 2 gives none.
std::optional<uint32_t> ScriptMachine::Label(int32_t number) const {
    if (!file_) return std::nullopt;
    const std::vector<uint32_t>& words = file_->LabelWords();
    // Word 0 is never a jump target: label n is word n + 1.
    if (number < 0 || static_cast<size_t>(number) + 1 >= words.size()) return std::nullopt;
    return words[static_cast<size_t>(number) + 1];
}

std::optional<int32_t> ScriptMachine::Word(uint32_t i) const {
    if (i == RowCondition) return conditionFlag;
    if (i == RowWait) return static_cast<int32_t>(waitFrames);
    if (i >= RowWords) return std::nullopt;
    return row_[i];
}

bool ScriptMachine::SetWord(uint32_t i, int32_t value) {
    if (i == RowCondition || i >= RowWait) return false;
    row_[i] = value;
    return true;
}

// Both ends are included, and words that SetWord refuses, such as 0 or 53, stay as they are.
void ScriptMachine::ClearWords(uint32_t first, uint32_t last) {
    for (uint32_t i = first; i <= last; ++i) SetWord(i, 0);
}

nlohmann::json ScriptMachine::Dump(const Platform& platform) const {
    nlohmann::json words = nlohmann::json::array();
    // Word gives a value for every index below RowWords, so the dereference always finds one.
    for (uint32_t i = 0; i < RowWords; ++i) words.push_back(*Word(i));
    nlohmann::json records = nlohmann::json::array();
    for (int i = 0; i < stack.Count(); ++i) {
        const ScriptArgument& a = stack.Record(i);
        records.push_back({{"kind", a.kind}, {"value", a.value}, {"text", platform.ToUtf8(a.text)}});
    }
    nlohmann::json speakers = nlohmann::json::object();
    for (int i = 0; i < kSpeakerNames; ++i) {
        if (!speakerNames[i].empty()) speakers[std::to_string(i)] = platform.ToUtf8(speakerNames[i]);
    }
    const auto at = Fetch();
    return {
        {"script", platform.ToUtf8(scriptName)},
        {"loaded", Loaded()},
        {"pc", pc},
        {"opcode", at ? OpcodeSpelling(at->opcode) : ""},
        {"waitFrames", waitFrames},
        {"conditionFlag", conditionFlag},
        {"currentIndex", currentIndex},
        {"variables", words},
        {"stack", {{"count", stack.Count()}, {"records", records}}},
        {"speakerNames", speakers},
        {"sceneFlags", sceneFlags},
        {"markFlags", markFlags},
    };
}

std::string OpcodeSpelling(uint16_t opcode) {
    const auto name = OpcodeTable::FindOpcode(opcode);
    return name ? OpcodeTable::Spell(*name) : "op " + std::to_string(opcode);
}

}  // namespace vn
