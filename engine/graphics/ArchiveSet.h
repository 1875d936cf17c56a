#pragma once
// Where the player's data lies and the archive objects that read it: the
// data paths built once from the program folder, the script/table, wipe
// mask and voice archives, and the eight picture archive slots whose names
// follow the screen width (the _vga archives from 640 on). Every picture
// enters the engine through LoadPicture.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/Surface.h"
#include "formats/io/FileSystem.h"
#include "formats/jbp/JbpDecoder.h"
#include "formats/mlz/MlzArchive.h"
#include "formats/rbp/RbpDecoder.h"

namespace vn {

class ArchiveSet {
public:
    static constexpr int kSlotCount = 8;
    static constexpr size_t kMaxSlotName = 31;
    // The directory's name field holds 63 bytes and a terminator.
    static constexpr size_t kMaxEntryName = 63;
    // A loose picture file above this size is refused before it is read.
    static constexpr int64_t kMaxPictureFile = int64_t{Surface::kMaxSide} * Surface::kMaxSide * 4 + 4096;

    // programFolder is Shift-JIS with its trailing backslash.
    ArchiveSet(FileSystem& files, const std::string& programFolder, int screenWidth);

    // The archive path for a picture archive name: ".mlz" when the name has
    // no extension, "_vga.mlz" on a wide screen. A name ending in a
    // backslash is a folder of loose files and stays as it is.
    std::string ArchivePathFor(const std::string& archiveName) const;
    // The slot whose name matches; slot 0 for an unknown name.
    int SlotFor(const std::string& archiveName) const;
    MlzArchive& SlotArchive(int slot) { return *slots_[slot]; }
    const std::string& SlotName(int slot) const { return slotNames_[slot]; }

    // Reads entryName (its extension made ".rbp") from the archive at
    // archivePath through archive, or as a loose file when archivePath ends in
    // a backslash, and decodes it into surface. False, with surface left
    // without pixels, for a name too long, a missing archive or entry, or a
    // picture that does not decode.
    // storage, when given, offers memory for a picture of so many bytes
    // (empty, or with room for them).
    using PixelStorage = std::function<std::vector<uint8_t>(size_t bytes)>;
    bool LoadPicture(Surface& surface, const std::string& entryName, const std::string& archivePath,
                     MlzArchive* archive, uint32_t tint, int* placementX = nullptr, int* placementY = nullptr,
                     const PixelStorage& storage = {});
    // The same for an archive name as the script gives it.
    bool LoadPicture(Surface& surface, const std::string& entryName, const std::string& archiveName, uint32_t tint,
                     int* placementX = nullptr, int* placementY = nullptr, const PixelStorage& storage = {});

    // "Filter%z2.rbp", the entry of wipe mask number filter.
    static std::string WipeMaskEntryName(int filter);
    // The wipe mask's file bytes from the system picture archive.
    std::optional<std::vector<uint8_t>> ReadWipeMask(int filter);

    // The entry name LoadPicture reads for a script's name, or empty when it
    // does not fit the directory's name field.
    static std::string PictureEntryName(const std::string& entryName);

    std::string baseFolder;  // with its trailing backslash
    std::string scriptArchivePath, tableArchivePath, pictureArchivePath, voiceArchivePath;
    std::string musicFolder, seFolder, movieFolder, systemSoundFolder;

    MlzArchive scriptArchive;  // Script.mlz and Table.mlz in turn
    MlzArchive wipeMaskArchive;
    MlzArchive voiceArchive;

private:
    std::string SlotForm(const std::string& archiveName) const;

    FileSystem& files_;
    bool wide_;
    std::array<std::string, kSlotCount> slotNames_;
    std::array<std::unique_ptr<MlzArchive>, kSlotCount> slots_;
    JbpDecoder jbp_;                   // made once: choosing its kernels asks the processor
    std::vector<uint8_t> entryBytes_;  // the picture file being decoded, its storage reused
};

// A decoded picture into surface: its pixels (moved), sizes, placement and
// opacity; the placement also into the two outputs that are not null.
void TakePicture(Surface& surface, RbpPicture&& picture, int* placementX = nullptr, int* placementY = nullptr);

}  // namespace vn
