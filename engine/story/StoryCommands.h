#pragma once
// The dispatch table of the script machine: one row per command of the
// opcode table, by the name formats/script gives it (so every opcode of a
// shared name runs the same handler), with the operands it reads, whether
// it ends the frame's execution, and its handler.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/story/ScriptMachine.h"

namespace vn {

class Story;

// What a handler did with the instruction.
enum class Step {
    Next,          // finished: pc moves to the following instruction
    NextContinue,  // finished, and the script goes on this frame even on a yielding row
    Jumped,        // finished: the handler has set pc
    Wait,          // not finished: pc stays, the frame ends, the instruction runs again
    Return,        // the frame step ends at once; waitFrames keeps its value
    Stop,          // the script cannot go on here: it stays on this instruction
};

// Whether a finished instruction ends the frame's execution.
enum class Ends {
    Continue,           // the script goes on in the same frame
    Yield,              // the frame ends after it
    YieldWhileWaiting,  // the frame ends while it waits; once finished the script goes on
};

// One instruction being run, with bounded reads of its operands.
struct Command {
    Story& story;
    const ScriptInstruction& in;

    // T(n): the record n below the top of the argument stack; an empty
    // record (reported) below the bottom.
    const ScriptArgument& T(int n) const;
    int32_t Value(int n) const { return T(n).value; }
    const std::string& Text(int n) const { return T(n).text; }
    ScriptMachine& Machine() const;
    bool FirstRun() const { return Machine().waitFrames == 0; }
    // Stops the script on this instruction for a reason the dump shows.
    Step StopHere(const char* reason) const;
};

struct CommandRow {
    const char* name;      // as the opcode table names it
    const char* operands;  // what it reads, for the reader of the table
    Ends ends;
    Step (*run)(Command&);
};

class CommandIndex {
public:
    static constexpr uint32_t kOpcodeLimit = 1105;  // opcodes above 1104 are not in the table

    CommandIndex();
    // The row of an opcode, or null for one outside the table.
    const CommandRow* Find(uint16_t opcode) const { return opcode < kOpcodeLimit ? byOpcode_[opcode] : nullptr; }
    static std::span<const CommandRow> Rows();

private:
    std::array<const CommandRow*, kOpcodeLimit> byOpcode_{};
};

}  // namespace vn
