/*
 * Turns an opened PAC archive into an MLZ archive one entry at a time, in directory order.
 * ConvertPictureArchive opens the source and adds its entry count to the total.
 * ConvertPictureEntries then creates a writer for that many records and handles each entry.
 * ConvertPictureArchiveEntry reads, converts and LZSS-packs the entry into a PictureEntryResult
 * without touching progress, collecting notes in the result. WritePictureEntry reports those notes
 * and any skip, then adds the bytes. The first failed write returns before Finish is called.
 */
#include "converter/picture/PictureArchive.h"

#include "converter/picture/PictureNames.h"
#include "formats/mlz/MlzLayout.h"
#include "formats/mlz/MlzWriter.h"
#include "formats/rbp/RbpWriter.h"

namespace vn {
namespace {

// Reads other entries of the same archive; what goes wrong is noted in the
// entry's result.
class PacEntryReader : public EntryReader {
public:
    // Holds references only, so it must not outlive the job, directory or notes list it was built
    // with.
    PacEntryReader(const PictureArchiveJob& job, const char* path, const PacDirectory& directory,
                   std::vector<std::string>& notes)
        : job_(job), path_(path), directory_(directory), notes_(notes) {}

    std::optional<std::vector<uint8_t>> ReadNamed(const std::string& name) override {
        // A name missing from the directory yields nothing and adds no note. A present entry that
        // fails to read is noted by Read.
        const PacEntry* entry = PacFind(directory_, name.c_str());
        if (entry == nullptr) return std::nullopt;
        return Read(*entry);
    }

    std::optional<std::vector<uint8_t>> Read(const PacEntry& entry) {
        std::string error;
        // Decodes with the method in the archive header. A failure's message is kept as a note
        // prefixed with the entry name.
        auto bytes = PacReadEntry(job_.files, path_, entry, directory_.header.method, &error);
        if (!bytes) Note(std::string(entry.name) + ": " + error);
        return bytes;
    }

    void Note(const std::string& message) override { notes_.push_back(message); }

private:
    const PictureArchiveJob& job_;
    const char* path_;
    const PacDirectory& directory_;
    std::vector<std::string>& notes_;
};

// The bytes stored for a converted entry; empty for a failed one.
std::vector<uint8_t> Encode(const PictureArchiveJob& job, const std::string& name, const ConvertedEntry& c,
                            std::vector<std::string>& notes) {
    using Kind = ConvertedEntry::Kind;
    // Masks use their own encoder. Any kind but Picture or Mask, Failed included, yields empty
    // bytes and so an empty entry.
    if (c.kind == Kind::Mask) return RbpMaskFromPicture(c.picture.Picture());
    if (c.kind != Kind::Picture) return {};
    auto rbp = RbpFromPicture(c.picture.Picture(), job.qualityIndex, c.placementX, c.placementY);
    // An encoder failure is noted, and the entry is still added, as empty, rather than dropped.
    if (!rbp) {
        notes.push_back(name + ": the picture could not be encoded");
        return {};
    }
    return std::move(*rbp);
}

}  // namespace

PictureEntryResult ConvertPictureArchiveEntry(PictureStep step, const PictureArchiveJob& job, const char* pacPath,
                                              const PacDirectory& directory, uint32_t index,
                                              LzssCompressor& compressor) {
    using Kind = ConvertedEntry::Kind;
    PictureEntryResult result;
    PacEntryReader reader(job, pacPath, directory, result.notes);
    const PacEntry& entry = directory.entries[index];
    const std::string name = entry.name;
    const auto read = reader.Read(entry);
    if (!read) {
        result.skipped = true;  // noted by the reader; the record stays zero
        return result;
    }
    const PictureSettings settings{job.scalePercent, job.standTable, job.visualTable};
    const ConvertedEntry c = ConvertPictureEntry(step, name, *read, settings, reader);
    // Skip leaves add false, so the record stays zero and nothing is counted as skipped.
    if (c.kind == Kind::Skip) return result;
    // A Failed conversion is still added, under its .rbp name with empty packed bytes, and counted
    // as skipped.
    result.skipped = c.kind == Kind::Failed;
    result.add = true;
    if (c.kind == Kind::Copy) {
        result.name = name;
        // Copy keeps the entry's name and repacks its decoded bytes unchanged.
        result.packed = MlzPack(compressor, *read, kMlzMethodLzss);
    } else {
        result.name = ReplaceExtension(name, ".rbp");
        result.packed = MlzPack(compressor, Encode(job, name, c, result.notes), kMlzMethodLzss);
    }
    return result;
}

bool WritePictureEntry(PictureProgress& progress, MlzWriter& writer, uint32_t index, const PacEntry& entry,
                       const PictureEntryResult& result) {
    // Notes are reported before the write, so they appear even when the write fails.
    for (const std::string& note : result.notes) progress.Note(note);
    if (result.skipped) progress.AddSkipped(entry.name);
    // A result not meant to be added succeeds without touching the writer, leaving its record as
    // created.
    if (!result.add || writer.AddPacked(index, result.name.c_str(), result.packed)) return true;
    progress.WriteFailed(entry.name, writer.LastError());
    return false;
}

bool ConvertPictureEntries(PictureStep step, const PictureArchiveJob& job, const char* pacPath,
                           const PacDirectory& directory, const char* outputPath) {
    const auto count = static_cast<uint32_t>(directory.entries.size());
    MlzWriter writer(job.files);
    // The writer is created with the full count, so records are filled by index.
    if (!writer.Create(outputPath, count)) {
        job.progress.WriteFailed(outputPath, writer.LastError());
        return false;
    }
    // One compressor serves every entry in turn.
    LzssCompressor compressor;
    for (uint32_t i = 0; i < count; ++i) {
        const PacEntry& entry = directory.entries[i];
        job.progress.SetEntryName(entry.name);
        const auto result = ConvertPictureArchiveEntry(step, job, pacPath, directory, i, compressor);
        // Unfinished, the archive is discarded rather than left half written.
        if (!WritePictureEntry(job.progress, writer, i, entry, result)) return false;
        job.progress.AddDone();
    }
    if (!writer.Finish()) {
        job.progress.WriteFailed(outputPath, writer.LastError());
        return false;
    }
    return true;
}

PictureArchiveResult ConvertPictureArchive(PictureStep step, const PictureArchiveJob& job, const char* pacPath,
                                           const char* outputPath) {
    std::string error;
    const auto directory = PacOpen(job.files, pacPath, &error);
    if (!directory) {
        // An open failure without a message is taken as a missing source. Nothing is noted and no
        // output is created.
        if (error.empty()) return PictureArchiveResult::SourceMissing;
        job.progress.Note(std::string(pacPath) + ": " + error);
        return PictureArchiveResult::Failed;
    }
    // The total grows before any entry is converted, so the done count can always be compared with
    // it.
    job.progress.AddTotal(static_cast<uint32_t>(directory->entries.size()));
    return ConvertPictureEntries(step, job, pacPath, *directory, outputPath) ? PictureArchiveResult::Written
                                                                             : PictureArchiveResult::Failed;
}

}  // namespace vn
