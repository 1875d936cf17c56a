/*
 * Path helpers for Shift-JIS paths with backslashes, and the JobContext methods that read archive
 * entries and record what could not be converted or written. Entries are read through PacReadEntry
 * on the staged file system. A failed read is counted in progress, listed in report.leftOut as
 * UTF-8 "archive:entry", and noted. WriteFailed takes the failure StagedFiles recorded and stores
 * it in report.failure, which makes Stopped() true, so later calls return without counting or
 * noting.
 */
#include "converter/job/JobContext.h"

#include "formats/text/ShiftJis.h"
#include "host/Cp932.h"

namespace vn {

std::string JoinPath(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    const char* last = FindLast(folder.c_str(), '\\');
    const bool trailing = last != nullptr && last[1] == '\0';
    // Only a backslash found as the very last byte counts as trailing: "out\" + "data" and "out" +
    // "data" both give "out\data".
    return folder + (trailing ? "" : "\\") + name;
}

std::string ArchiveName(const std::string& path) {
    const char* last = FindLast(path.c_str(), '\\');
    return last ? std::string(last + 1) : path;
}

std::string DisplayPath(const std::string& cp932Path) {
    std::string shown = Cp932ToUtf8Lossy(cp932Path);
    for (char& c : shown) {
        if (c == '\\') c = '/';
    }
    return shown;
}

std::string JobContext::DataPath(const char* name) const {
    const std::string data = JoinPath(settings.outputFolder, "data");
    // An empty name gives the data folder itself; with an empty outputFolder that is just "data".
    return name[0] == '\0' ? data : JoinPath(data, name);
}

std::optional<std::vector<uint8_t>> JobContext::ReadEntry(const PacSource& source, const PacEntry& entry) {
    std::string error;
    auto bytes = ReadEntryOnly(source, entry, error);
    if (!bytes) LeftOut(source.path, entry.name, error, "left out");
    return bytes;
}

std::optional<std::vector<uint8_t>> JobContext::ReadEntryOnly(const PacSource& source, const PacEntry& entry,
                                                              std::string& error) {
    return PacReadEntry(files, source.path.c_str(), entry, source.directory.header.method, &error);
}

void JobContext::CountLeftOut(const std::string& archivePath, const char* entryName) {
    progress.AddSkipped();
    report.leftOut.push_back(Cp932ToUtf8Lossy(ArchiveName(archivePath)) + ":" + Cp932ToUtf8Lossy(entryName));
}

void JobContext::LeftOut(const std::string& archivePath, const char* entryName, const std::string& why,
                         const char* result) {
    CountLeftOut(archivePath, entryName);
    Note(Cp932ToUtf8Lossy(ArchiveName(archivePath)) + ": " + Cp932ToUtf8Lossy(entryName) + ": " + why + "; " + result);
}

void JobContext::WriteFailed(const std::string& what, const std::string& why) {
    // The failure is taken even when the job has already stopped, so anything StagedFiles recorded
    // afterwards is cleared rather than kept.
    const auto failure = staged.TakeFailure();
    if (Stopped()) return;
    progress.AddWriteFailure();
    // The file system's own record, with its path and system reason, is preferred over the
    // caller's what and why.
    report.failure = failure ? DisplayPath(failure->path) + ": " + failure->reason : DisplayPath(what) + ": " + why;
    Note(report.failure + "; conversion stopped");
}

}  // namespace vn
