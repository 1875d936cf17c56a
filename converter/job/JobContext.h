#pragma once
// Everything a job step works with: the settings, the files, the progress
// counters, the log, and what earlier steps kept for later ones.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/job/EntryPool.h"
#include "converter/job/JobLog.h"
#include "converter/job/JobProgress.h"
#include "converter/job/JobSettings.h"
#include "converter/job/OverrideList.h"
#include "converter/job/SerialFiles.h"
#include "converter/job/StagedFiles.h"
#include "converter/pac/PacReader.h"
#include "formats/io/FileSystem.h"

namespace vn {

// One opened source archive: its path and its directory.
struct PacSource {
    std::string path;  // Shift-JIS
    PacDirectory directory;
};

// folder + "\" + name, without doubling a trailing backslash (a kanji's
// second byte 0x5C is not one).
std::string JoinPath(const std::string& folder, const char* name);

// The file name of a Shift-JIS path ("BG.pac").
std::string ArchiveName(const std::string& path);

// A Shift-JIS path as the user sees it: UTF-8 with slashes.
std::string DisplayPath(const std::string& cp932Path);

// How a job ended, beyond the counters; written by the worker, read after
// the job has finished. Names are UTF-8.
struct JobReport {
    std::vector<std::string> missing;  // source archives not found ("BG.pac")
    std::vector<std::string> leftOut;  // entries not converted ("BG.pac:bg01.bmp")
    std::string failure;               // the write failure that stopped the job
};

class JobContext {
public:
    JobContext(const JobSettings& settings, FileSystem& files, FolderOps* folders, JobProgress& progress, JobLog& log)
        : settings(settings),
          serial_(files),
          staged(serial_, folders),
          files(staged),
          progress(progress),
          pool(settings.workers, settings.fastCompression ? LzssMode::HashChain : LzssMode::Tree),
          log_(log) {}

    const JobSettings& settings;

private:
    SerialFiles serial_;  // declared before what is built on it

public:
    StagedFiles staged;
    FileSystem& files;  // reads go through, writes are staged; safe from every worker
    JobProgress& progress;
    EntryPool pool;  // converts a step's entries side by side
    JobReport report;

    OverrideList overrides;            // from Update.pac
    std::vector<uint8_t> standTable;   // StandInfo.DAT, from Table.pac
    std::vector<uint8_t> visualTable;  // VisualInfo.DAT, from Table.pac

    // outputFolder\data\name (name may hold further backslashes).
    std::string DataPath(const char* name) const;

    // The decoded entry; a failure is noted, counted as left out, and the
    // caller converts the entry as absent.
    std::optional<std::vector<uint8_t>> ReadEntry(const PacSource& source, const PacEntry& entry);
    // The same without noting anything, for the workers: why it failed
    // goes into error, for the writer to note in entry order.
    std::optional<std::vector<uint8_t>> ReadEntryOnly(const PacSource& source, const PacEntry& entry,
                                                      std::string& error);

    // Notes "Archive.pac: entry: why; result", counts and lists the entry.
    void LeftOut(const std::string& archivePath, const char* entryName, const std::string& why, const char* result);
    // Counts and lists the entry without a note.
    void CountLeftOut(const std::string& archivePath, const char* entryName);

    // An output that could not be written completely stops the job; only
    // the first failure is noted, with the system's reason when there is one.
    void WriteFailed(const std::string& what, const std::string& why);
    bool Stopped() const { return !report.failure.empty(); }
    void Note(const std::string& utf8Message) { log_.Note(utf8Message); }

private:
    JobLog& log_;
};

}  // namespace vn
