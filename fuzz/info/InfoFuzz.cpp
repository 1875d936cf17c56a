// Any bytes as the five info tables and a standing picture descriptor, read
// as the player and the converter read them: every record by index, the
// name look-ups with names from the records, the descriptor's fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/picture/PictureTables.h"
#include "formats/info/InfoTables.h"
#include "fuzz/common/FuzzParts.h"

namespace {

// The records a table holds, counted as the player counts them.
void CheckCount(const vn::InfoTables& tables, vn::InfoTable table, size_t bytes) {
    const int count = tables.Count(table);
    if (static_cast<size_t>(count) != bytes / vn::InfoTables::RecordSize(table)) std::abort();
    if (!tables.RecordBytes(table, count).empty() || !tables.RecordBytes(table, -1).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vn::InfoTable;
    const auto parts = vn::SplitParts({data, size}, vn::kInfoTableCount + 1);
    vn::InfoTables tables;
    for (int i = 0; i < vn::kInfoTableCount; ++i)
        tables.Set(static_cast<InfoTable>(i), std::vector<uint8_t>(parts[i].begin(), parts[i].end()));
    for (int i = 0; i < vn::kInfoTableCount; ++i) CheckCount(tables, static_cast<InfoTable>(i), parts[i].size());

    const auto standTable = parts[static_cast<int>(InfoTable::Stand)];
    const auto visualTable = parts[static_cast<int>(InfoTable::Visual)];
    // At most a few dozen records each, so that a run stays short.
    for (int i = 0; i < tables.Count(InfoTable::Stand) && i < 32; ++i) {
        const vn::StandRecord r = *tables.Stand(i);
        const int found = tables.FindStandByVariant(r.variantName);
        if (r.variantName[0] != '\0' && (found < 0 || found > i)) std::abort();
        (void)vn::FindStandByVariant(standTable, r.variantName);
        (void)vn::FindStandByBaseBitmap(standTable, vn::ReplaceExtension(r.standName, ".bmp"));
    }
    for (int i = 0; i < tables.Count(InfoTable::Visual) && i < 32; ++i) {
        const vn::VisualRecord r = *tables.Visual(i);
        const int found = tables.FindVisualByDifference(r.differenceName);
        if (r.differenceName[0] != '\0' && (found < 0 || found > i)) std::abort();
        (void)vn::FindVisualByDifference(visualTable, vn::VisualPictureName(r));
        (void)vn::ThumbnailName(i);
    }
    for (int i = 0; i < tables.Count(InfoTable::Bgm) && i < 32; ++i)
        (void)vn::ReplaceExtension(tables.Bgm(i)->fileName, ".mp3");
    // Gallery and scene blocks name visual records; each index is looked up
    // as the extra modes do, in bounds or not.
    for (int i = 0; i < tables.Count(InfoTable::Gallery) && i < 8; ++i) {
        const vn::GalleryBlock block = *tables.Gallery(i);
        for (const auto& group : block.slots)
            for (int32_t index : group) (void)tables.Visual(index);
    }
    for (int i = 0; i < tables.Count(InfoTable::Scene) && i < 8; ++i) {
        const vn::SceneBlock block = *tables.Scene(i);
        for (const auto& group : block.slots)
            for (int32_t index : group) (void)tables.Visual(index);
    }
    if (const auto d = vn::ReadStandDescriptor(parts[vn::kInfoTableCount])) {
        if (d->baseName.size() > 52) std::abort();
    }
    return 0;
}
