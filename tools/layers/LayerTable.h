#pragma once
// The table of layers in docs/architecture.md: for each top folder, the
// folders whose headers it may include, and what its tests may include
// besides. The build reads the same table (cmake/Project.cmake).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vn {

struct LayerRow {
    std::string folder;
    std::vector<std::string> mayInclude;
    std::vector<std::string> testsAlso;
};

class LayerTable {
public:
    // The rows of a Markdown text: lines "| `folder` | `a`, `b` | `c` |".
    static LayerTable Parse(std::string_view markdown);

    // The row of the longest folder that holds path (a file's path from
    // the repository root), or null.
    const LayerRow* RowFor(std::string_view path) const;
    const std::vector<LayerRow>& Rows() const { return rows_; }

private:
    std::vector<LayerRow> rows_;
};

// True when path lies in folder ("engine/frame" holds "engine/frame/x.h"
// but not "engine/frames/x.h").
bool FolderHolds(std::string_view folder, std::string_view path);

}  // namespace vn
