// vnscript: assemble, disassemble and survey compiled script files.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/script/OpcodeTable.h"
#include "host/Arguments.h"
#include "tools/vnscript/ScriptAssembler.h"
#include "tools/vnscript/ScriptDisassembler.h"

namespace vn {
namespace {

// The system's reason for the file operation that has just failed.
std::string SystemReason() { return std::strerror(errno != 0 ? errno : EIO); }

// Prints the message with the tool prefix and returns exit status 1, so callers can return it
// directly.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vnscript: %s\n", message.c_str());
    return 1;
}

// Reads the whole file as bytes; false when it cannot be opened or a read error occurs.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();  // a full disk shows only when the buffer goes out
    // The stream state after close reflects failures from both the write and the final flush.
    return static_cast<bool>(out);
}

int Asm(const std::string& in, const std::string& out) {
    std::vector<uint8_t> source;
    if (!ReadFile(in, source)) return Fail(in + ": " + SystemReason());
    ScriptAssembler assembler;
    const auto bytes =
        assembler.Assemble(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
    if (!bytes) {
        // Each assembler error is printed with the input path, and the output file is not written.
        for (const std::string& e : assembler.Errors()) std::fprintf(stderr, "%s: %s\n", in.c_str(), e.c_str());
        return 1;
    }
    if (!WriteFile(out, *bytes)) return Fail(out + ": " + SystemReason());
    return 0;
}

int Dis(const std::string& in, bool raw) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(in, bytes)) return Fail(in + ": " + SystemReason());
    // With --raw the condition is nullopt and NotWhole is skipped, so only a header or label table
    // that cannot be read still fails below.
    if (const auto why = raw ? std::nullopt : ScriptDisassembler::NotWhole(bytes)) {
        return Fail(in + ": not a whole compiled script: " + *why);
    }
    std::string error;
    const auto source = ScriptDisassembler::Disassemble(bytes, &error);
    if (!source) return Fail(in + ": " + error);
    std::fwrite(source->data(), 1, source->size(), stdout);
    return 0;
}

// Which opcodes of the command table the given files use, and which none.
int Ops(const std::vector<std::string>& args) {
    // Each file's opcodes come back as a set, so a count here is the number of files using that
    // opcode.
    std::map<uint16_t, int> files;
    for (const std::string& path : args) {
        std::vector<uint8_t> bytes;
        // Stops at the first unreadable file; a file that does not open as a script adds no
        // opcodes.
        if (!ReadFile(path, bytes)) return Fail(path + ": " + SystemReason());
        for (uint16_t op : ScriptDisassembler::OpcodesUsed(bytes)) ++files[op];
    }
    int known = 0, used = 0;
    std::string missing;
    for (const OpcodeInfo& info : OpcodeTable::All()) {
        for (int i = 0; i < info.opcodeCount; ++i) {
            const uint16_t op = info.opcodes[i];
            const int n = files.count(op) ? files[op] : 0;
            ++known;
            // The bool adds 0 or 1.
            used += n > 0;
            std::printf("%5u  %-26s %3d file(s)\n", op, OpcodeTable::Spell({&info, i}).c_str(), n);
            if (n == 0) missing += " " + std::to_string(op);
            // Erasing each listed opcode leaves only opcodes outside the table for the "(unknown)"
            // lines.
            files.erase(op);
        }
    }
    for (const auto& [op, n] : files) std::printf("%5u  %-26s %3d file(s)\n", op, "(unknown)", n);
    std::printf("used %d of %d opcodes in %zu file(s)%s%s\n", used, known, args.size(),
                missing.empty() ? "" : "; unused:", missing.c_str());
    return 0;
}

}  // namespace
}  // namespace vn

int main(int argc, char** argv) {
    CLI::App app("Assemble, disassemble and survey compiled script files.", "vnscript");
    vn::SetUpArguments(app);
    // Exactly one subcommand is required, so the dispatch at the end needs no other case.
    app.require_subcommand(1);
    std::string in, out;
    std::vector<std::string> files;

    CLI::App* assemble = app.add_subcommand("asm", "assemble script source into a compiled script");
    assemble->add_option("IN.vns", in, "script source, UTF-8")->required();
    assemble->add_option("OUT.bin", out, "compiled script to write; not written on errors")->required();
    CLI::App* disassemble =
        app.add_subcommand("dis", "print a compiled script as source that assembles back to the same bytes");
    disassemble->add_option("IN.bin", in, "compiled script")->required();
    bool raw = false;
    disassemble->add_flag("--raw", raw, "take a cut-off script too, writing what does not decode raw");
    CLI::App* survey = app.add_subcommand("ops", "list which opcodes a set of compiled scripts uses");
    survey->add_option("FILE.bin", files, "compiled scripts")->required();

    // A status held by the parse result ends the program with that status.
    if (const auto status = vn::ParseArguments(app, argc, argv)) return *status;
    if (*assemble) return vn::Asm(in, out);
    if (*disassemble) return vn::Dis(in, raw);
    // Reached only for the ops subcommand.
    return vn::Ops(files);
}
