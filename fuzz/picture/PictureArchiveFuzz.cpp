// A picture archive of the PC game from anywhere, converted by each step's
// rule with the standing picture and visual tables from anywhere: the
// archive is refused, or converted into an .mlz whose every entry reads
// back and whose every picture decodes. Descriptors, base pictures and
// masks are the archive's own entries, found by the names in the tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/picture/PictureArchive.h"
#include "converter/picture/PictureNames.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"
#include "formats/rbp/RbpDecoder.h"
#include "formats/rbp/RbpLayout.h"
#include "fuzz/common/FuzzParts.h"

namespace {

class QuietProgress : public vn::PictureProgress {
public:
    void AddTotal(uint32_t) override {}
    void SetEntryName(const char*) override {}
    void AddDone() override {}
    void AddSkipped(const char*) override {}
    void WriteFailed(const std::string&, const std::string&) override { std::abort(); }  // memory never fails
    void Note(const std::string&) override {}
};

constexpr uint32_t kMaxEntries = 8;
constexpr uint32_t kMaxExpanded = 1u << 20;  // bigger pictures only make runs slow

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parts: settings, StandInfo.DAT, VisualInfo.DAT, the .pac file.
    const auto parts = vn::SplitParts({data, size}, 4);
    if (parts[0].empty()) return 0;
    const uint8_t settings = parts[0][0];
    const auto step = static_cast<vn::PictureStep>(settings % 6);
    vn::MemoryFileSystem files;
    files.Bytes("in.pac").assign(parts[3].begin(), parts[3].end());
    const auto directory = vn::PacOpen(files, "in.pac");
    if (!directory || directory->entries.size() > kMaxEntries) return 0;
    for (const vn::PacEntry& e : directory->entries)
        if (e.expandedSize > kMaxExpanded) return 0;

    QuietProgress progress;
    const vn::PictureArchiveJob job{files,    progress, settings & 0x08 ? 100 : 50, (settings >> 4) & 3,
                                    parts[1], parts[2]};
    if (vn::ConvertPictureArchive(step, job, "in.pac", "out.mlz") != vn::PictureArchiveResult::Written) std::abort();

    vn::MlzArchive archive(files);
    if (archive.LoadDirectory("out.mlz") == nullptr) std::abort();
    if (archive.EntryCount() != directory->entries.size()) std::abort();
    for (uint32_t i = 0; i < archive.EntryCount(); ++i) {
        const vn::MlzEntry e = archive.Entry(i);
        if (e.name[0] == '\0') continue;  // left out
        const auto bytes = archive.ReadEntryAt("out.mlz", i);
        if (!bytes) std::abort();
        // Only converted bitmaps must decode: other entries are copied as
        // they stand, whatever their names say.
        if (bytes->empty() || !vn::IsBitmapName(directory->entries[i].name)) continue;
        const auto header = vn::ReadRbpHeader(*bytes);
        if (!header) std::abort();
        vn::RbpPicture picture;
        if (header->type != vn::kRbpTypeMask && !vn::RbpDecode(*bytes, 0, picture)) std::abort();
    }
    return 0;
}
