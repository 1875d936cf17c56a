// mlz: list, extract, print and make .mlz archives from the shell.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/mlz/MlzArchive.h"
#include "formats/mlz/MlzWriter.h"
#include "formats/text/EntryName.h"
#include "host/Arguments.h"
#include "host/Cp932.h"
#include "host/HostFileSystem.h"
#include "tools/common/ByteText.h"

namespace vn {
namespace {

// Prints the message on standard error with the tool's prefix and returns 1, so it can serve as an
// exit status. Callers that need a bool use !Fail(...).
int Fail(const std::string& message) {
    std::fprintf(stderr, "mlz: %s\n", message.c_str());
    return 1;
}

// The system's reason for the failed write just before, when it gave one.
std::string WhyNot() { return errno ? std::string(" (") + std::strerror(errno) + ")" : ""; }

// Returns empty when InternalPath cannot convert the name, and every caller treats empty as
// failure.
std::string Internal(const std::string& utf8) {
    auto path = InternalPath(utf8);
    return path ? *path : std::string();
}

// Terminal columns of a UTF-8 name: Japanese characters take two, half-width
// katakana one, so the table's columns stay aligned.
size_t DisplayWidth(const std::string& utf8) {
    size_t width = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length, and the bits after the length marker start the
        // code point. For "あ" (E3 81 82), n is 3, cp starts as 0x03, then becomes 0xC1, then
        // 0x3042, which counts two columns. A sequence cut off at the end of the string stops at
        // the end.
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? b : b & (0x3F >> (n - 1));
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        // Every code point from U+1100 up counts two, except half-width katakana (U+FF61 to
        // U+FF9F), which counts one. Everything below U+1100 counts one.
        width += (cp >= 0x1100 && !(cp >= 0xFF61 && cp <= 0xFF9F)) ? 2 : 1;
        i += n;
    }
    return width;
}

// files must stay declared before archive. Members are built in declaration order, and archive is
// built with a reference to files.
struct Opened {
    HostFileSystem files;
    MlzArchive archive{files};
    std::string path;
};

// Why the file is no archive the tool will read, in the format's words;
// entries whose data lie past the end make the whole archive suspect.
std::optional<std::string> Refusal(Opened& o) {
    // A negative size means the path is missing or is not a regular file. FileExists tells these
    // two cases apart.
    const int64_t size = o.files.FileSize(o.path.c_str());
    if (size < 0) return o.files.FileExists(o.path.c_str()) ? "not a regular file" : std::strerror(ENOENT);
    const std::string ofFile = " a file of " + std::to_string(size) + " bytes";
    uint8_t head[kMlzHeaderSize] = {};
    // The header must be read whole; a short read is treated like a file that is too short.
    if (size < kMlzHeaderSize || o.files.ReadAt(o.path.c_str(), 0, head) != kMlzHeaderSize) {
        return "not an MLZ archive: file of " + std::to_string(size) + " bytes is shorter than the 16-byte header";
    }
    const auto header = ReadRecord<MlzHeader>(head);
    // Both RLZ2 and RLZ3 are accepted, though the message names only RLZ2.
    if (std::memcmp(header.magic, "RLZ", 3) != 0 || (header.magic[3] != '2' && header.magic[3] != '3')) {
        return "not an MLZ archive: magic is " + QuotedBytes(header.magic) + " (expected \"RLZ2\")";
    }
    // The directory's end is checked against the file size before the directory is loaded, so a
    // huge entry count is refused without reading it.
    const uint64_t start = MlzDataStart(header.entryCount);
    if (start > static_cast<uint64_t>(size)) {
        return "directory of " + std::to_string(header.entryCount) + " entries does not fit" + ofFile;
    }
    if (o.archive.LoadDirectory(o.path.c_str()) == nullptr) return o.archive.LastError();
    for (uint32_t i = 0; i < o.archive.EntryCount(); ++i) {
        const MlzEntry e = o.archive.Entry(i);
        // The sum is done in 64 bits, so a large offset and size cannot wrap. For a 1000-byte file
        // with start 80, an entry of 50 bytes at offset 900 reaches 1030 and is refused.
        if (start + e.dataOffset + e.storedSize <= static_cast<uint64_t>(size)) continue;
        return "entry " + std::to_string(i) + " (" + Cp932ToUtf8Lossy(e.name) + "): " + std::to_string(e.storedSize) +
               " bytes at " + std::to_string(start + e.dataOffset) + " lie past the end of" + ofFile + " (cut off?)";
    }
    return std::nullopt;
}

// Returns false after printing the reason. Success requires both a Shift-JIS form of the path and
// no Refusal.
bool Open(Opened& o, const std::string& utf8Path) {
    o.path = Internal(utf8Path);
    if (o.path.empty()) return !Fail(utf8Path + ": name has no Shift-JIS form");
    if (const auto why = Refusal(o)) return !Fail(utf8Path + ": " + *why);
    return true;
}

// second holds DIR for extract and NAME for cat, since only one subcommand runs.
struct Arguments {
    std::string archive, second;  // the folder of extract, the entry of cat
    bool tsv = false;
    bool store = false;
    std::vector<std::string> files;
};

// Names are padded by display width, not by byte count, so Japanese names line up in the 40-column
// field. A longer name pushes the rest of its line to the right.
int List(const Arguments& a) {
    const bool tsv = a.tsv;
    Opened o;
    if (!Open(o, a.archive)) return 1;
    const uint32_t count = o.archive.EntryCount();
    if (!tsv) std::printf("%5s  %-40s %6s %10s %10s %10s\n", "index", "name", "method", "stored", "expanded", "offset");
    for (uint32_t i = 0; i < count; ++i) {
        const MlzEntry e = o.archive.Entry(i);
        std::string name = Cp932ToUtf8Lossy(e.name);
        if (tsv) {
            std::printf("%u\t%s\t%u\t%u\t%u\t%u\n", i, name.c_str(), e.method, e.storedSize, e.expandedSize,
                        e.dataOffset);
            continue;
        }
        const size_t width = DisplayWidth(name);
        if (width < 40) name.append(40 - width, ' ');
        std::printf("%5u  %s %6u %10u %10u %10u\n", i, name.c_str(), e.method, e.storedSize, e.expandedSize,
                    e.dataOffset);
    }
    if (!tsv) std::printf("%u entries\n", count);
    return 0;
}

// errno is cleared before CreateFolder so that a stale value cannot stand in for its reason.
// ENOTDIR is used when there is none, including when DIR has no internal form.
int Extract(const Arguments& a) {
    Opened o;
    if (!Open(o, a.archive)) return 1;
    const std::string dir = Internal(a.second);
    errno = 0;
    if (dir.empty() || !o.files.CreateFolder(dir.c_str())) {
        return Fail(a.second + ": " + std::strerror(errno ? errno : ENOTDIR));
    }
    // An entry that cannot be extracted is named and passed over; a file
    // that cannot be written ends the extraction (as in pac extract).
    int status = 0;
    for (uint32_t i = 0; i < o.archive.EntryCount(); ++i) {
        const MlzEntry e = o.archive.Entry(i);
        // Entries with an empty name are skipped without a message and do not change the status.
        if (e.name[0] == '\0') continue;
        const std::string shown = Cp932ToUtf8Lossy(e.name);
        if (!IsPlainEntryName(e.name)) {
            status = Fail(a.archive + ": " + shown + ": name would leave the folder; not extracted");
            continue;
        }
        // Reads by index, so entries with the same name are each read as their own entry.
        auto bytes = o.archive.ReadEntryAt(o.path.c_str(), i);
        if (!bytes) {
            status = Fail(a.archive + ": " + shown + ": " + o.archive.LastError() + "; not extracted");
            continue;
        }
        // The backslash joins the folder and the entry name in the internal path form that
        // HostFileSystem receives.
        const std::string target = dir + "\\" + e.name;
        errno = 0;
        auto out = o.files.Create(target.c_str());
        if (!out || !out->Write(*bytes) || !out->Close()) {
            // A write failure ends the run at once. ENOSPC is reported when the system left no
            // errno.
            return Fail(a.second + "/" + shown + ": " + std::strerror(errno ? errno : ENOSPC));
        }
    }
    // The status is 1 if any entry was skipped for its name or its data, and 0 otherwise.
    return status;
}

// The name is looked up in its Shift-JIS form. fwrite is skipped for an empty entry, so an empty
// entry prints nothing and succeeds.
int Cat(const Arguments& a) {
    Opened o;
    if (!Open(o, a.archive)) return 1;
    auto name = Utf8ToCp932(a.second);
    if (!name) return Fail(a.second + ": name has no Shift-JIS form");
    auto bytes = o.archive.ReadEntry(o.path.c_str(), name->c_str());
    if (!bytes) return Fail(a.second + ": " + o.archive.LastError());
    if (!bytes->empty() && std::fwrite(bytes->data(), 1, bytes->size(), stdout) != bytes->size()) {
        return Fail("cannot write to standard output");
    }
    return 0;
}

// The order is Create with the final entry count, then AddEntry for each index, then Finish. Every
// input is checked and read before Create, so a bad name or an unreadable file leaves an existing
// archive untouched.
int Pack(const Arguments& a) {
    const std::vector<std::string>& inputs = a.files;
    const uint32_t method = a.store ? kMlzMethodStored : kMlzMethodLzss;
    const std::string& archivePath = a.archive;
    HostFileSystem files;
    // Check every name and read every file before the archive is touched.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    for (const auto& input : inputs) {
        const size_t slash = input.find_last_of('/');
        // Only the part after the last '/' becomes the entry name; the folders in the input path
        // are dropped.
        const std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
        auto name = Utf8ToCp932(base);
        if (!name) return Fail(base + ": name has no Shift-JIS form");
        // The limit is one byte less than kMlzNameSize, checked on the Shift-JIS bytes, not on the
        // UTF-8 input.
        if (name->size() > kMlzNameSize - 1) return Fail(base + ": name longer than 63 bytes");
        std::vector<uint8_t> bytes;
        const std::string path = Internal(input);
        if (path.empty() || !files.ReadWholeFile(path.c_str(), bytes)) {
            return Fail(input + ": cannot read");
        }
        entries.emplace_back(*name, std::move(bytes));
    }
    MlzWriter writer(files);
    const std::string out = Internal(archivePath);
    errno = 0;
    if (out.empty() || !writer.Create(out.c_str(), static_cast<uint32_t>(entries.size()))) {
        return Fail(archivePath + ": " + writer.LastError() + WhyNot());
    }
    for (uint32_t i = 0; i < entries.size(); ++i) {
        errno = 0;
        // errno is cleared before each step so that WhyNot reports only a reason that this step
        // set.
        if (!writer.AddEntry(i, entries[i].first.c_str(), entries[i].second, method)) {
            return Fail(archivePath + ": " + inputs[i] + ": " + writer.LastError() + WhyNot());
        }
    }
    errno = 0;
    if (!writer.Finish()) return Fail(archivePath + ": " + writer.LastError() + WhyNot());
    return 0;
}

}  // namespace
}  // namespace vn

int main(int argc, char** argv) {
    CLI::App app("list, extract, print and make .mlz archives", "mlz");
    vn::SetUpArguments(app);
    // Exactly one subcommand must be given, so when list, extract and cat were not parsed, pack
    // was.
    app.require_subcommand(1);
    vn::Arguments a;
    CLI::App* list = app.add_subcommand("list", "list the entries: index, name, method, sizes, offset");
    list->add_flag("--tsv", a.tsv, "tab-separated lines, without heading and total");
    list->add_option("ARCHIVE", a.archive)->required();
    CLI::App* extract = app.add_subcommand("extract", "write every entry into DIR, made if missing");
    extract->add_option("ARCHIVE", a.archive)->required();
    extract->add_option("DIR", a.second)->required();
    CLI::App* cat = app.add_subcommand("cat", "print the entry NAME (any case) on standard output");
    cat->add_option("ARCHIVE", a.archive)->required();
    cat->add_option("NAME", a.second)->required();
    CLI::App* pack = app.add_subcommand("pack", "make ARCHIVE of the FILEs, named by their base names");
    pack->add_flag("--store", a.store, "store the entries without LZSS compression");
    pack->add_option("ARCHIVE", a.archive)->required();
    // FILE is not required, so pack may be asked to make an archive with no entries.
    pack->add_option("FILE", a.files);
    if (auto status = vn::ParseArguments(app, argc, argv)) return *status;
    if (list->parsed()) return vn::List(a);
    if (extract->parsed()) return vn::Extract(a);
    if (cat->parsed()) return vn::Cat(a);
    return vn::Pack(a);
}
