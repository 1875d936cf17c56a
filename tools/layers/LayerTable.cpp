/*
 * Reads the layer rows from Markdown table lines and finds the row that governs a path. Parse
 * keeps only lines that start with "| `", splits them at '|', and takes the backticked names of
 * the first three cells. These give the folder, the folders it may include, and the folders its
 * tests may also include. RowFor and FolderHolds share one rule: a folder holds a path only when
 * the path continues past the folder name with a '/'.
 */
#include "tools/layers/LayerTable.h"

namespace vn {
namespace {

// Starts past the first character, which is the leading bar, and keeps cell text with its spaces.
// Text after the last bar is dropped. For example, "| `a` | `b` |" gives " `a` " and " `b` ".
std::vector<std::string_view> Cells(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t at = 1;
    while (at < line.size()) {
        const size_t bar = line.find('|', at);
        if (bar == std::string_view::npos) break;
        cells.push_back(line.substr(at, bar - at));
        at = bar + 1;
    }
    return cells;
}

// Takes each pair of backticks in turn. A lone backtick at the end ends the scan, and text outside
// backticks is ignored.
std::vector<std::string> Backticked(std::string_view cell) {
    std::vector<std::string> names;
    size_t at = 0;
    for (;;) {
        const size_t open = cell.find('`', at);
        if (open == std::string_view::npos) break;
        const size_t close = cell.find('`', open + 1);
        if (close == std::string_view::npos) break;
        names.emplace_back(cell.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return names;
}

}  // namespace

// The folder itself is not held, since a '/' must follow its name. "engine/frame" holds
// "engine/frame/x.h" but not "engine/frames/x.h" or "engine/frame".
bool FolderHolds(std::string_view folder, std::string_view path) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

LayerTable LayerTable::Parse(std::string_view markdown) {
    LayerTable table;
    size_t at = 0;
    while (at < markdown.size()) {
        size_t end = markdown.find('\n', at);
        if (end == std::string_view::npos) end = markdown.size();
        const std::string_view line = markdown.substr(at, end - at);
        at = end + 1;
        // rfind from position 0 can only match at the start, so this is a prefix test.
        if (line.rfind("| `", 0) != 0) continue;
        const auto cells = Cells(line);
        if (cells.size() < 3) continue;
        const auto folder = Backticked(cells[0]);
        // A first cell with no backticked name, or with several, is not a row.
        if (folder.size() != 1) continue;
        table.rows_.push_back({folder[0], Backticked(cells[1]), Backticked(cells[2])});
    }
    return table;
}

// Because the comparison is strictly longer, a later row with a folder of equal length never
// replaces an earlier one.
const LayerRow* LayerTable::RowFor(std::string_view path) const {
    const LayerRow* best = nullptr;
    for (const LayerRow& row : rows_) {
        if (FolderHolds(row.folder, path) && (best == nullptr || row.folder.size() > best->folder.size())) {
            best = &row;
        }
    }
    return best;
}

}  // namespace vn
