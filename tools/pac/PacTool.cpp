// pac: list, unpack and make the PC game's .pac archives.
#include <cerrno>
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
#include "tools/common/ByteText.h"

namespace vn {
namespace {

// Writes the message to stderr after a "pac: " prefix and returns 1, so callers can return it
// directly as the exit status or keep it in a status variable.
int Fail(const std::string& message) {
    std::fprintf(stderr, "pac: %s\n", message.c_str());
    return 1;
}

// Splits on '/' only, so "dir/a.bmp" gives "a.bmp", a name without a slash comes back whole, and a
// trailing slash gives an empty string.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The directory, checked against the file as a whole: the tool refuses
// what the converter would only find out entry by entry.
std::optional<PacDirectory> OpenChecked(HostFileSystem& fs, const std::string& archive, std::string& path) {
    // The converted path is written to the out-parameter, so callers can read entries later
    // through the same host path that was checked here.
    const auto internal = InternalPath(archive);
    if (!internal) {
        Fail(archive + ": name has no Shift-JIS form");
        return std::nullopt;
    }
    path = *internal;
    const int64_t size = fs.FileSize(path.c_str());
    if (size < 0) {
        // A negative size covers both a missing path and one that exists but is not a regular
        // file; FileExists tells the two apart for the message.
        Fail(archive + ": " + (fs.FileExists(path.c_str()) ? "not a regular file" : std::strerror(ENOENT)));
        return std::nullopt;
    }
    if (size < kPacHeaderSize) {
        Fail(archive + ": not a PAC archive: file of " + std::to_string(size) + " bytes is shorter than the " +
             std::to_string(kPacHeaderSize) + "-byte header");
        return std::nullopt;
    }
    uint8_t head[kPacHeaderSize] = {};
    // head starts zeroed, so a short read cannot match by chance. A read of at least 4 bytes
    // starting "RLZ" marks an MLZ archive, and PacOpen is skipped for it.
    const bool mlz = fs.ReadAt(path.c_str(), 0, head) >= 4 && std::memcmp(head, "RLZ", 3) == 0;
    std::string error;
    auto dir = mlz ? std::nullopt : PacOpen(fs, path.c_str(), &error);
    if (mlz) {
        error = "magic is " + QuotedBytes(std::span(head, 4)) + ", an MLZ archive (see mlz list)";
    } else if (!dir && error == "directory larger than the file") {
        error = "directory of " + std::to_string(GetU32(head + 4)) + " entries does not fit a file of " +
                std::to_string(size) + " bytes";
    } else if (dir) {
        if (auto why = PacCheckDirectory(*dir, static_cast<uint64_t>(size))) error = *why;
    }
    // Any non-empty error refuses the archive, even when PacOpen produced a directory, because
    // PacCheckDirectory may still have found a reason.
    if (!error.empty()) {
        Fail(archive + ": not a PAC archive: " + error);
        return std::nullopt;
    }
    return dir;
}

int List(HostFileSystem& fs, const std::string& archive) {
    std::string path;
    const auto dir = OpenChecked(fs, archive, path);
    if (!dir) return 1;
    // Names are converted lossily from CP932 only for display; offsets and sizes are printed
    // exactly as stored.
    std::printf("method %u, %zu entries\n", dir->header.method, dir->entries.size());
    for (const PacEntry& e : dir->entries) {
        std::printf("%10u %10u %10u  %s\n", e.offset, e.storedSize, e.expandedSize, Cp932ToUtf8Lossy(e.name).c_str());
    }
    return 0;
}

// As in mlz extract: an entry that cannot be extracted is named and passed
// over, a file that cannot be written ends the extraction.
int Extract(HostFileSystem& fs, const std::string& archive, const std::string& folder) {
    std::string path;
    const auto dir = OpenChecked(fs, archive, path);
    if (!dir) return 1;
    const auto out = InternalPath(folder);
    if (!out) return Fail(folder + ": name has no Shift-JIS form");
    // errno is cleared first, so a failure that sets no errno is reported with the ENOTDIR text.
    errno = 0;
    if (!fs.CreateFolder(out->c_str())) return Fail(folder + ": " + std::strerror(errno ? errno : ENOTDIR));
    // Becomes 1 once any entry is skipped, but the loop still goes on to the remaining entries.
    int status = 0;
    for (const PacEntry& e : dir->entries) {
        std::string error;
        const std::string shown = Cp932ToUtf8Lossy(e.name);
        if (!IsPlainEntryName(e.name)) {
            status = Fail(archive + ": " + shown + ": name would leave the folder; not extracted");
            continue;
        }
        // Each entry is decoded with the method recorded in the archive header, not one chosen per
        // entry.
        const auto bytes = PacReadEntry(fs, path.c_str(), e, dir->header.method, &error);
        if (!bytes) {
            status = Fail(archive + ": " + shown + ": " + error + "; not extracted");
            continue;
        }
        // The raw CP932 name, not the display form, is joined to the internal folder path with a
        // backslash.
        const std::string target = *out + "\\" + e.name;
        errno = 0;
        auto file = fs.Create(target.c_str());
        // A create, write or close failure returns at once and abandons the remaining entries;
        // ENOSPC is used when errno gives no reason.
        if (!file || !file->Write(*bytes) || !file->Close()) {
            return Fail(folder + "/" + shown + ": " + std::strerror(errno ? errno : ENOSPC));
        }
    }
    return status;
}

// Every file is read whole and added under its base name converted to CP932. The first failure
// returns before anything is written, so no partial archive is left behind.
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
    // Exactly one subcommand must be given, which lets archive hold the argument of whichever one
    // runs.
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
    // Because IsMember admits only "0", "1" and "2", method[0] - '0' is always 0, 1 or 2; for
    // example "2" gives 2.
    pack->add_option("--method", method, "0 stored, 1 LZSS with a 4,096-byte window, 2 tree Huffman")
        ->required()
        ->check(CLI::IsMember({"0", "1", "2"}))
        ->option_text("0|1|2");
    pack->add_option("FILE", files);
    // A set status, from help or from a parse error, ends the program before any file is touched.
    if (auto status = vn::ParseArguments(app, argc, argv)) return *status;
    vn::HostFileSystem fs;
    if (list->parsed()) return vn::List(fs, archive);
    if (extract->parsed()) return vn::Extract(fs, archive, folder);
    // Pack is the only subcommand left once list and extract are ruled out.
    return vn::Pack(fs, archive, static_cast<uint32_t>(method[0] - '0'), files);
}
