#pragma once
// Converts one picture archive of the PC game (BG, Stand, Visual, Face,
// Thumbnail or System .pac) into its handheld .mlz archive: every entry in
// source order, converted by its archive's rule, written as RBP (or copied),
// compressed, under the same directory index.

#include <cstdint>
#include <span>
#include <string>

#include "converter/pac/PacReader.h"
#include "converter/picture/PictureConversions.h"
#include "formats/io/FileSystem.h"
#include "formats/mlz/MlzWriter.h"

namespace vn {

// The job's counters and log as the picture steps use them. Names and
// messages are Shift-JIS.
class PictureProgress {
public:
    virtual ~PictureProgress() = default;
    virtual void AddTotal(uint32_t count) = 0;
    virtual void SetEntryName(const char* name) = 0;
    virtual void AddDone() = 0;
    virtual void AddSkipped(const char* entryName) = 0;  // an entry that is no usable picture
    // An entry or the archive not written (what: a path or "path: entry");
    // the conversion stops there.
    virtual void WriteFailed(const std::string& what, const std::string& why) = 0;
    virtual void Note(const std::string& message) = 0;
};

struct PictureArchiveJob {
    FileSystem& files;
    PictureProgress& progress;
    int scalePercent = 50;                 // 50 for 320 × 240, 100 for 640 × 480
    int qualityIndex = 0;                  // 0 to 3
    std::span<const uint8_t> standTable;   // StandInfo.DAT, may be empty
    std::span<const uint8_t> visualTable;  // VisualInfo.DAT, may be empty
};

enum class PictureArchiveResult { Written, SourceMissing, Failed };

// What one entry becomes: made apart from the archive (on any thread, each
// with its own compressor), written in entry order.
struct PictureEntryResult {
    bool add = false;  // false: the directory record stays all zero
    std::string name;  // the archive's name for it
    MlzPacked packed;
    bool skipped = false;            // counts as left out
    std::vector<std::string> notes;  // in the order they arose
};

// Converts entry index of the opened archive at pacPath, reading other
// entries of it where the conversion needs them. Uses job's files and
// settings, never its progress.
PictureEntryResult ConvertPictureArchiveEntry(PictureStep step, const PictureArchiveJob& job, const char* pacPath,
                                              const PacDirectory& directory, uint32_t index,
                                              LzssCompressor& compressor);

// Tells progress the entry's notes and counts and adds its bytes under its
// index; false (told as a write failure) when the archive cannot take them.
bool WritePictureEntry(PictureProgress& progress, MlzWriter& writer, uint32_t index, const PacEntry& entry,
                       const PictureEntryResult& result);

// Converts the entries of the opened archive at pacPath into outputPath;
// every entry counts as done. An entry that does not decode keeps an
// all-zero record; one that is no usable picture becomes an empty entry.
// False when the archive could not be written completely; the first
// failure ends the archive, which is then not finished.
bool ConvertPictureEntries(PictureStep step, const PictureArchiveJob& job, const char* pacPath,
                           const PacDirectory& directory, const char* outputPath);

// Opens pacPath, adds its entry count to the total and converts it.
PictureArchiveResult ConvertPictureArchive(PictureStep step, const PictureArchiveJob& job, const char* pacPath,
                                           const char* outputPath);

}  // namespace vn
