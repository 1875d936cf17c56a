// pac: list, unpack and make the PC game's .pac archives.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "converter/pac/PacReader.h"
#include "converter/pac/PacWriter.h"
#include "formats/text/EntryName.h"
#include "host/Arguments.h"
#include "host/Cp932.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "pac: %s\n", message.c_str());
    return 1;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int List(HostFileSystem& fs, const std::string& archive) {
    const auto path = InternalPath(archive);
    std::string error;
    const auto dir = path ? PacOpen(fs, path->c_str(), &error) : std::nullopt;
    if (!dir) return Fail(archive + ": " + (error.empty() ? "cannot open" : error));
    std::printf("method %u, %zu entries\n", dir->header.method, dir->entries.size());
    for (const PacEntry& e : dir->entries) {
        std::printf("%10u %10u %10u  %s\n", e.offset, e.storedSize, e.expandedSize, Cp932ToUtf8Lossy(e.name).c_str());
    }
    return 0;
}

int Extract(HostFileSystem& fs, const std::string& archive, const std::string& folder) {
    const auto path = InternalPath(archive);
    const auto out = InternalPath(folder);
    if (!path || !out) return Fail("path has no Shift-JIS form");
    std::string error;
    const auto dir = PacOpen(fs, path->c_str(), &error);
    if (!dir) return Fail(archive + ": " + (error.empty() ? "cannot open" : error));
    fs.CreateFolder(out->c_str());
    for (const PacEntry& e : dir->entries) {
        const auto bytes = PacReadEntry(fs, path->c_str(), e, dir->header.method, &error);
        const std::string shown = Cp932ToUtf8Lossy(e.name);
        if (!bytes) return Fail(shown + ": " + error);
        if (!IsPlainEntryName(e.name)) {
            return Fail(shown + ": entry name is not a plain file name");
        }
        const std::string target = *out + "\\" + e.name;
        auto file = fs.Create(target.c_str());
        if (!file || !file->Write(*bytes) || !file->Close()) return Fail(shown + ": cannot write");
    }
    return 0;
}

int Pack(HostFileSystem& fs, const std::string& archive, uint32_t method, const std::vector<std::string>& files) {
    PacWriter writer(method);
    for (const std::string& file : files) {
        const auto source = InternalPath(file);
        const auto name = Utf8ToCp932(BaseName(file));
        std::vector<uint8_t> bytes;
        if (!source || !name) return Fail(file + ": name has no Shift-JIS form");
        if (!fs.ReadWholeFile(source->c_str(), bytes)) return Fail(file + ": cannot read");
        if (!writer.Add(name->c_str(), bytes)) return Fail(file + ": " + writer.LastError());
    }
    const auto out = InternalPath(archive);
    if (!out || !writer.WriteFile(fs, out->c_str())) return Fail(archive + ": " + writer.LastError());
    return 0;
}

}  // namespace
}  // namespace vn

int main(int argc, char** argv) {
    CLI::App app("list, unpack and make the PC game's .pac archives", "pac");
    vn::SetUpArguments(app);
    app.require_subcommand(1);
    std::string archive, folder;
    std::string method;
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand("list", "print the method, then offset, sizes and name of each entry");
    list->add_option("ARCHIVE", archive)->required();
    CLI::App* extract = app.add_subcommand("extract", "write every entry, decoded, into DIR");
    extract->add_option("ARCHIVE", archive)->required();
    extract->add_option("DIR", folder)->required();
    CLI::App* pack = app.add_subcommand("pack", "make OUT.pac of the FILEs, named by their base names");
    pack->add_option("OUT.pac", archive)->required();
    pack->add_option("--method", method, "0 stored, 1 LZSS with a 4,096-byte window, 2 tree Huffman")
        ->required()
        ->check(CLI::IsMember({"0", "1", "2"}))
        ->option_text("0|1|2");
    pack->add_option("FILE", files);
    if (auto status = vn::ParseArguments(app, argc, argv)) return *status;
    vn::HostFileSystem fs;
    if (list->parsed()) return vn::List(fs, archive);
    if (extract->parsed()) return vn::Extract(fs, archive, folder);
    return vn::Pack(fs, archive, static_cast<uint32_t>(method[0] - '0'), files);
}
