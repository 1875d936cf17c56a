/*
 * Builds one PNG contact sheet from pictures. Write opens each archive in kArchives under the data
 * folder and keeps every ".rbp" entry that decodes, either as a picture or as a type 9 grey mask.
 * WriteShots instead reads PNG screenshots. Both pass their shots to WriteSheet, which lays them
 * out in grid cells under a title line. Each cell is drawn by DrawCell through ShrinkToFit onto a
 * checkerboard. Pixels stay blue, green, red, alpha until the PNG is written, when they are
 * reordered to red, green, blue, alpha.
 */
#include "tools/samplegame/ContactSheet.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "formats/io/RecordFields.h"
#include "formats/mlz/MlzArchive.h"
#include "formats/rbp/RbpDecoder.h"
#include "formats/rbp/RbpLayout.h"
#include "host/Cp932.h"
#include "host/Png.h"

namespace vn {
namespace {

// Height of the title band. Both the sheet height and every cell's y offset add it.
constexpr int kTitleH = 30;

// The cells of a sheet: how many to a row and the size of each picture.
struct Grid {
    int columns, thumbW, thumbH;
    // A 4-pixel margin on each side of the thumbnail. At 160 × 120 a cell is 168 wide, so ten
    // columns make a sheet 1680 wide.
    int CellW() const { return thumbW + 8; }
    // Room for the label, which is drawn 2 pixels below the thumbnail, plus the margins: 120 + 26
    // = 146.
    int CellH() const { return thumbH + 26; }
};
constexpr Grid kPictureGrid{10, 160, 120};
constexpr int kShotColumns = 4;
// Text sizes whose hinted underscore keeps a pixel row: at 12 and 16 pixels
// IPA Gothic's collapses, and names such as bg01_gate.rbp lost it.
constexpr int kLabelSize = 13, kTitleSize = 15;
// Archive base names. Write appends "_vga.mlz" or ".mlz" to each.
constexpr const char* kArchives[] = {"bg", "Stand", "Visual", "Face", "Thumbnail", "System"};

struct Shot {
    std::string label;
    RbpPicture picture;
};

// A type 9 mask as a grey picture, bounded by the file's bytes.
bool DecodeMask(const std::vector<uint8_t>& rbp, RbpPicture& out) {
    if (rbp.size() < kRbpHeaderSize) return false;
    const auto header = ReadRecord<RbpHeader>(std::span(rbp).first(kRbpHeaderSize));
    if (header.type != kRbpTypeMask) return false;
    const uint32_t w = header.width, h = header.height, at = header.dataOffset;
    // Checking at > size first keeps size - at from wrapping. The 64-bit product keeps w * h from
    // overflowing, so the file must really hold w*h mask bytes after the data offset.
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || at > rbp.size() || rbp.size() - at < uint64_t{w} * h) return false;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.resize(size_t{w} * h * 4);
    for (size_t i = 0; i < size_t{w} * h; ++i) {
        // One mask byte becomes the same value in blue, green and red, giving a grey; alpha is
        // always opaque.
        std::memset(&out.pixels[4 * i], rbp[at + i], 3);
        out.pixels[4 * i + 3] = 255;
    }
    return true;
}

void DrawCell(Picture& sheet, TextPainter& text, const Grid& grid, const Shot& shot, int index) {
    // The cell origin comes from the index. Index 13 with 10 columns is column 3, row 1, so x0 =
    // 3*168+4 = 508 and y0 = 30+146+4 = 180.
    const int x0 = (index % grid.columns) * grid.CellW() + 4, y0 = kTitleH + (index / grid.columns) * grid.CellH() + 4;
    const RbpPicture small = ShrinkToFit(shot.picture, grid.thumbW, grid.thumbH);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            const uint8_t* s = &small.pixels[(static_cast<size_t>(y) * small.width + x) * 4];
            // 8-pixel squares in two greys, which show through wherever the picture's alpha is
            // below 255.
            const Rgb checker = ((x / 8 + y / 8) % 2) ? Rgb{200, 200, 200} : Rgb{240, 240, 240};
            // The source is BGRA, so it is reversed into Rgb. Alpha 255 is passed as 256 because
            // Mix with 255 would still keep 1/256 of the checker.
            sheet.Set(x0 + x, y0 + y, Mix(checker, {s[2], s[1], s[0]}, s[3] == 255 ? 256 : s[3]));
        }
    }
    text.Draw(sheet, x0, y0 + grid.thumbH + 2, kLabelSize, {40, 40, 60}, shot.label);
}

// The sheet: the title line, then the shots in the grid's cells.
bool WriteSheet(TextPainter& text, const Grid& grid, const std::vector<Shot>& shots, const std::string& title,
                const std::string& pngPath, std::string* error) {
    // Rows are rounded up: 25 shots over 10 columns give 3 rows.
    const int rows = (static_cast<int>(shots.size()) + grid.columns - 1) / grid.columns;
    Picture sheet(grid.columns * grid.CellW(), kTitleH + rows * grid.CellH(), {250, 250, 252});
    text.Draw(sheet, 6, 7, kTitleSize, {20, 20, 40}, title);
    for (size_t i = 0; i < shots.size(); ++i) DrawCell(sheet, text, grid, shots[i], static_cast<int>(i));
    RgbaImage png{sheet.Width(), sheet.Height(), {}};
    png.rgba.reserve(static_cast<size_t>(png.width) * png.height * 4);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const uint8_t* p = sheet.At(x, y);
            // Reorders Picture's BGRA into PNG's RGBA and forces the sheet opaque.
            png.rgba.insert(png.rgba.end(), {p[2], p[1], p[0], 255});
        }
    // error is optional; it is filled only when it is non-null.
    if (WritePngFile(pngPath, png)) return true;
    if (error) *error = "cannot write " + pngPath;
    return false;
}

}  // namespace

// A box filter: every pixel of the picture counts once, so a dithered
// picture shows its mean colour instead of whichever dot a sample hits.
// Colours are weighted by alpha, so transparent pixels lend no colour.
RbpPicture ShrinkToFit(const RbpPicture& p, int maxWidth, int maxHeight) {
    // A picture that already fits is returned as a copy, unscaled.
    if (p.width <= maxWidth && p.height <= maxHeight) return p;
    // The aspect kept; per mille, as the cells have always been sized.
    const int scale = std::max(p.width * 1000 / maxWidth + 1, p.height * 1000 / maxHeight + 1);
    RbpPicture out;
    // At least one pixel, for a very long thin picture whose short side would divide to zero.
    out.width = std::max(1, p.width * 1000 / scale);
    out.height = std::max(1, p.height * 1000 / scale);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        // Each output row takes the source rows from y0 up to y1. The max keeps at least one row,
        // and the boxes tile the source with no gaps. At 636 to 159, column 0 takes source columns
        // 0 to 3.
        const int y0 = y * p.height / out.height, y1 = std::max(y0 + 1, (y + 1) * p.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * p.width / out.width, x1 = std::max(x0 + 1, (x + 1) * p.width / out.width);
            uint64_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* s = &p.pixels[(static_cast<size_t>(sy) * p.width + sx) * 4];
                    // Colour is weighted by alpha, so a fully transparent pixel adds nothing to
                    // the colour sums.
                    for (int c = 0; c < 3; ++c) sum[c] += uint64_t{s[c]} * s[3];
                    sum[3] += s[3];
                }
            }
            uint8_t* d = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
            const uint64_t n = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
            // Colour is the alpha-weighted mean, rounded, or black when the whole box is
            // transparent. Alpha is the plain mean over the n pixels. With two opaque green pixels
            // and two transparent ones: sum[3] = 510, alpha = (510+2)/4 = 128, green stays 200.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(sum[3] == 0 ? 0 : (sum[c] + sum[3] / 2) / sum[3]);
            d[3] = static_cast<uint8_t>((sum[3] + n / 2) / n);
        }
    }
    return out;
}

int ContactSheet::Write(const std::string& dataFolder, bool vga, const std::string& pngPath, std::string* error) {
    std::vector<Shot> shots;
    JbpDecoder jbp;
    for (const char* name : kArchives) {
        const std::string path = dataFolder + "\\" + name + (vga ? "_vga.mlz" : ".mlz");
        MlzArchive archive(files_);
        // An archive that is absent or unreadable is skipped; only a sheet with no pictures at all
        // fails.
        if (!archive.LoadDirectory(path.c_str())) continue;
        for (uint32_t i = 0; i < archive.EntryCount(); ++i) {
            const MlzEntry entry = archive.Entry(i);
            const size_t len = std::strlen(entry.name);
            // Only names ending exactly in ".rbp", compared case-sensitively.
            if (len < 4 || std::strcmp(entry.name + len - 4, ".rbp") != 0) continue;
            const auto bytes = archive.ReadEntryAt(path.c_str(), i);
            Shot shot{Cp932ToUtf8Lossy(entry.name), {}};
            // The full decoder is tried first, and the grey mask reading only if it fails. Entries
            // that neither reads are dropped silently. One decoder object serves every entry.
            if (bytes && (RbpDecode(*bytes, 0, shot.picture, jbp) || DecodeMask(*bytes, shot.picture)))
                shots.push_back(std::move(shot));
        }
    }
    if (shots.empty()) {
        if (error) *error = "no pictures in " + Cp932ToUtf8Lossy(dataFolder);
        return -1;
    }
    // The title shows the folder in UTF-8 with forward slashes.
    std::string folder = Cp932ToUtf8Lossy(dataFolder);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const std::string title = std::string(vga ? "640 × 480" : "320 × 240") +
                              " pictures: " + std::to_string(shots.size()) + " from " + folder +
                              ", each shrunk to fit " + std::to_string(kPictureGrid.thumbW) + " × " +
                              std::to_string(kPictureGrid.thumbH);
    if (!WriteSheet(text_, kPictureGrid, shots, title, pngPath, error)) return -1;
    return static_cast<int>(shots.size());
}

int ContactSheet::WriteShots(TextPainter& text, const std::vector<std::string>& shotPaths, const std::string& title,
                             const std::string& pngPath, std::string* error) {
    std::vector<Shot> shots;
    // Track the largest screenshot, so the cells fit the biggest one.
    int width = 0, height = 0;
    for (const std::string& path : shotPaths) {
        std::string why;
        const auto image = ReadPngFile(path, &why);
        if (!image) {
            if (error) *error = path + ": " + why;
            return -1;
        }
        // The label is the file name without its folder or extension.
        Shot shot{std::filesystem::path(path).stem().string(), {}};
        std::replace(shot.label.begin(), shot.label.end(), '-', ' ');
        shot.picture.width = image->width;
        shot.picture.height = image->height;
        shot.picture.pixels.resize(image->rgba.size());
        // PNG gives RGBA; the picture wants BGRA, so red and blue are swapped while alpha is kept.
        for (size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
            const uint8_t* p = &image->rgba[i];
            uint8_t* d = &shot.picture.pixels[i];
            d[0] = p[2], d[1] = p[1], d[2] = p[0], d[3] = p[3];
        }
        width = std::max(width, image->width);
        height = std::max(height, image->height);
        shots.push_back(std::move(shot));
    }
    if (shots.empty()) {
        if (error) *error = "no screenshots";
        return -1;
    }
    // Cells as large as the largest screenshot, so ShrinkToFit returns each one unchanged.
    if (!WriteSheet(text, {kShotColumns, width, height}, shots, title, pngPath, error)) return -1;
    return static_cast<int>(shots.size());
}

}  // namespace vn
