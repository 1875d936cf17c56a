/*
 * Maps each of the five info tables to its archive entry name and record size, and serves their
 * records by index. Load fills tables from the archive through Set, which marks them present.
 * RecordBytes bounds every record read by Count, and the typed getters and name searches are built
 * on it. The searches walk records in order and return the first match.
 */
#include "formats/info/InfoTables.h"

#include "formats/mlz/MlzArchive.h"
#include "formats/text/FormatString.h"
#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

struct TableKind {
    const char* entryName;
    uint32_t recordSize;
};

// The order must follow InfoTable, because Index turns the enum straight into a position here.
constexpr TableKind kTables[kInfoTableCount] = {
    {"StandInfo.DAT", StandRecord::kSize}, {"VisualInfo.DAT", VisualRecord::kSize}, {"BgmInfo.DAT", BgmRecord::kSize},
    {"CGInfo.DAT", GalleryBlock::kSize},   {"SceneInfo.DAT", SceneBlock::kSize},
};

}  // namespace

const char* InfoTables::EntryName(InfoTable table) { return kTables[Index(table)].entryName; }
uint32_t InfoTables::RecordSize(InfoTable table) { return kTables[Index(table)].recordSize; }

int InfoTables::Load(MlzArchive& archive, const char* archivePath) {
    int found = 0;
    for (int i = 0; i < kInfoTableCount; ++i) {
        const auto table = static_cast<InfoTable>(i);
        // A missing entry leaves that table as it was, so a table given earlier by Set stays.
        auto bytes = archive.ReadEntry(archivePath, EntryName(table));
        if (bytes) {
            Set(table, std::move(*bytes));
            ++found;
        }
    }
    return found;
}

void InfoTables::Set(InfoTable table, std::vector<uint8_t> bytes) {
    bytes_[Index(table)] = std::move(bytes);
    present_[Index(table)] = true;
}

int InfoTables::Count(InfoTable table) const {
    if (!Has(table)) return 0;
    // Only whole records count: a 500-byte Stand table of 224-byte records gives 2, and its last
    // 52 bytes are never served.
    return static_cast<int>(bytes_[Index(table)].size() / RecordSize(table));
}

std::span<const uint8_t> InfoTables::RecordBytes(InfoTable table, int index) const {
    if (index < 0 || index >= Count(table)) return {};
    const uint32_t size = RecordSize(table);
    // Count has already bounded index, so the subspan fits; Visual index 2 covers bytes 456 to
    // 683.
    return std::span<const uint8_t>(bytes_[Index(table)]).subspan(size_t{size} * index, size);
}

int InfoTables::FindVisualByDifference(const char* name) const {
    if (name[0] == '\0') return -1;  // would match every record without a difference
    for (int i = 0; i < Count(InfoTable::Visual); ++i) {
        // Visual(i) always holds a record here, since i is below Count.
        if (NameEquals(Visual(i)->differenceName, name)) return i;
    }
    return -1;
}

int InfoTables::FindStandByVariant(const char* name) const {
    // An empty name is refused for the same reason as in FindVisualByDifference.
    if (name[0] == '\0') return -1;
    for (int i = 0; i < Count(InfoTable::Stand); ++i) {
        if (NameEquals(Stand(i)->variantName, name)) return i;
    }
    return -1;
}

const char* VisualPictureName(const VisualRecord& record) {
    return record.differenceName[0] != '\0' ? record.differenceName : record.baseName;
}

std::string ThumbnailName(int index) { return FormatString("Thum_%z3.bmp", {index}); }

std::string ReplaceExtension(const char* name, const char* extension) {
    const char* dot = FindLast(name, '.');
    // Only the last dot counts: "a.b.bmp" with ".png" gives "a.b.png", and "a" gives "a.png".
    std::string out = dot != nullptr ? std::string(name, dot) : std::string(name);
    return out + extension;
}

}  // namespace vn
