/*
 * Builds the data paths and picture slot names from the program folder and screen width, and maps
 * a script's archive name to a path and one of eight MlzArchive slots. Both go through SlotForm,
 * while PictureEntryName turns an entry name into the stored .rbp name. LoadPicture empties the
 * surface and reads the entry into the reused entryBytes_, from the slot's archive or a loose
 * file. It then decodes it with jbp_ and moves the result in with TakePicture. The name-based
 * LoadPicture and ReadWipeMask both rewrite pictureArchivePath, which ArchivePathFor reads for its
 * folder.
 */
#include "engine/graphics/ArchiveSet.h"

#include "formats/rbp/RbpDecoder.h"
#include "formats/text/FormatString.h"
#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

// Six names for eight slots: slots 6 and 7 keep empty names, which SlotFor skips.
constexpr const char* kNormalArchives[] = {"bg.mlz",     "Face.mlz",      "Stand.mlz",
                                           "System.mlz", "Thumbnail.mlz", "Visual.mlz"};
constexpr const char* kVgaArchives[] = {"bg_vga.mlz",     "Face_vga.mlz",      "Stand_vga.mlz",
                                        "System_vga.mlz", "Thumbnail_vga.mlz", "Visual_vga.mlz"};

// Position of the last one-byte '.' of name, or npos.
size_t LastDot(const std::string& name) {
    const char* dot = FindLast(name.c_str(), '.');
    return dot == nullptr ? std::string::npos : static_cast<size_t>(dot - name.c_str());
}

bool EndsInBackslash(const std::string& path) {
    // An empty path is false before the pointer arithmetic; otherwise true only when FindLast
    // reports the final byte as the backslash.
    return !path.empty() && FindLast(path.c_str(), '\\') == path.c_str() + path.size() - 1;
}

}  // namespace

void TakePicture(Surface& surface, RbpPicture&& picture, int* placementX, int* placementY) {
    surface.width = picture.width;
    surface.height = picture.height;
    surface.sourceWidth = picture.sourceWidth;
    surface.sourceHeight = picture.sourceHeight;
    surface.placementX = picture.placementX;
    surface.placementY = picture.placementY;
    surface.opaque = picture.opaque;
    surface.pixels = std::move(picture.pixels);
    if (placementX != nullptr) *placementX = picture.placementX;
    if (placementY != nullptr) *placementY = picture.placementY;
}

ArchiveSet::ArchiveSet(FileSystem& files, const std::string& programFolder, int screenWidth)
    : scriptArchive(files), wipeMaskArchive(files), voiceArchive(files), files_(files), wide_(screenWidth >= 640) {
    baseFolder = programFolder;
    const std::string data = baseFolder + "data\\";
    scriptArchivePath = data + "Script.mlz";
    tableArchivePath = data + "Table.mlz";
    pictureArchivePath = data + "bg.mlz";
    voiceArchivePath = data + "voice.mlz";
    musicFolder = data + "bgm\\";
    seFolder = data + "se\\";
    movieFolder = data + "jmv\\";
    systemSoundFolder = data + "sys\\";
    const auto& names = wide_ ? kVgaArchives : kNormalArchives;
    for (size_t i = 0; i < std::size(names); ++i) slotNames_[i] = names[i];
    for (auto& slot : slots_) slot = std::make_unique<MlzArchive>(files);
}

std::string ArchiveSet::SlotForm(const std::string& archiveName) const {
    // Only the name is looked at, so a '.' in the program's folder never counts.
    std::string name = archiveName;
    // On a wide screen "Stand" becomes "Stand.mlz", then the replacement from the last dot gives
    // "Stand_vga.mlz". "Face.dat" becomes "Face_vga.mlz" there but stays "Face.dat" on a narrow
    // screen.
    if (LastDot(name) == std::string::npos) name += ".mlz";
    if (wide_) name.replace(LastDot(name), std::string::npos, "_vga.mlz");
    return name;
}

std::string ArchiveSet::ArchivePathFor(const std::string& archiveName) const {
    // The folder is whatever pictureArchivePath currently holds up to and including its last
    // backslash, so it depends on the last call that set that path.
    const std::string folder = pictureArchivePath.substr(0, pictureArchivePath.rfind('\\') + 1);
    if (EndsInBackslash(archiveName)) return folder + archiveName;
    return folder + SlotForm(archiveName);
}

int ArchiveSet::SlotFor(const std::string& archiveName) const {
    const std::string form = SlotForm(archiveName);
    for (int i = 0; i < kSlotCount; ++i) {
        if (!slotNames_[i].empty() && NameEquals(slotNames_[i].c_str(), form.c_str())) return i;
    }
    // An unknown name shares slot 0, and with it that slot's archive object, with bg.mlz.
    return 0;
}

std::string ArchiveSet::PictureEntryName(const std::string& entryName) {
    // Checked first so an over-long name is refused before any read. The final check catches names
    // the new extension pushes past 63, such as 60 bytes with no dot plus ".rbp".
    if (entryName.size() > kMaxEntryName) return {};
    std::string name = entryName;
    const size_t dot = LastDot(name);
    // A name without an extension gets one, like every converted picture.
    if (dot == std::string::npos) {
        name += ".rbp";
    } else if (!NameEquals(name.c_str() + dot, ".rbp")) {
        // An existing extension that NameEquals accepts as ".rbp" stays as written, so "face.RBP"
        // is unchanged.
        name.replace(dot, std::string::npos, ".rbp");
    }
    return name.size() > kMaxEntryName ? std::string{} : name;
}

bool ArchiveSet::LoadPicture(Surface& surface, const std::string& entryName, const std::string& archivePath,
                             MlzArchive* archive, uint32_t tint, int* placementX, int* placementY,
                             const PixelStorage& storage) {
    // Freed first so every false return leaves the surface without pixels.
    surface.Free();
    const std::string name = PictureEntryName(entryName);
    if (name.empty()) return false;
    surface.SetEntryName(name);
    const bool loose = EndsInBackslash(archivePath);
    if (!loose && archive == nullptr) return false;
    if (loose) {
        const std::string path = archivePath + name;
        // No picture of the largest accepted size needs more; a bigger file is not read at all.
        const int64_t size = files_.FileSize(path.c_str());
        if (size < 0 || size > kMaxPictureFile) return false;
        if (!files_.ReadWholeFile(path.c_str(), entryBytes_)) return false;
    } else if (!archive->ReadEntry(archivePath.c_str(), name.c_str(), entryBytes_)) {
        return false;
    }
    RbpPicture picture;
    // With storage given, a buffer of the header's width × height × 4 bytes is put in
    // picture.pixels before RbpDecode runs. A header that does not read skips this.
    if (const auto header = ReadRbpHeader(entryBytes_); header && storage) {
        picture.pixels = storage(uint64_t{header->width} * header->height * 4);
    }
    if (!RbpDecode(entryBytes_, tint, picture, jbp_)) return false;
    if (picture.width < 1 || picture.height < 1 || picture.width > Surface::kMaxSide ||
        picture.height > Surface::kMaxSide) {
        return false;
    }
    TakePicture(surface, std::move(picture), placementX, placementY);
    return true;
}

bool ArchiveSet::LoadPicture(Surface& surface, const std::string& entryName, const std::string& archiveName,
                             uint32_t tint, int* placementX, int* placementY, const PixelStorage& storage) {
    // Rewrites the public pictureArchivePath, which later ArchivePathFor calls take their folder
    // from.
    pictureArchivePath = ArchivePathFor(archiveName);
    return LoadPicture(surface, entryName, pictureArchivePath, slots_[SlotFor(archiveName)].get(), tint, placementX,
                       placementY, storage);
}

std::string ArchiveSet::WipeMaskEntryName(int filter) {
    // For filter 7 this formats "Filter07.bmp", which PictureEntryName turns into "Filter07.rbp".
    return PictureEntryName(FormatString("Filter%z2.bmp", {filter}));
}

std::optional<std::vector<uint8_t>> ArchiveSet::ReadWipeMask(int filter) {
    // Read through wipeMaskArchive rather than a slot, and returned as raw entry bytes without
    // decoding; empty when the entry is missing.
    pictureArchivePath = ArchivePathFor("System.mlz");
    return wipeMaskArchive.ReadEntry(pictureArchivePath.c_str(), WipeMaskEntryName(filter).c_str());
}

}  // namespace vn
