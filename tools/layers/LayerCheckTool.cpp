// layer_check ROOT: every quoted include of the tree against the table of
// ROOT/docs/architecture.md; prints each offending line, exits 1 if any.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/layers/LayerCheck.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty. An empty table yields no rows, which is reported
// below, and an empty source yields no messages.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means bad usage. Status 1 means a missing table or at least one include out of
    // place.
    if (argc != 2) {
        std::fprintf(stderr, "usage: layer_check ROOT\n");
        return 2;
    }
    const fs::path root = argv[1];
    const std::string table = ReadFile(root / "docs" / "architecture.md");
    const vn::LayerTable layers = vn::LayerTable::Parse(table);
    if (layers.Rows().empty()) {
        std::fprintf(stderr, "layer_check: no layer table in %s\n", (root / "docs" / "architecture.md").c_str());
        return 1;
    }
    auto exists = [&](const std::string& rel) { return fs::is_regular_file(root / rel); };
    int files = 0, bad = 0;
    for (const vn::LayerRow& row : layers.Rows()) {
        // Rows whose folder is not in the tree are passed over without complaint.
        if (!fs::is_directory(root / row.folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / row.folder)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            // A nested row checks its own folder.
            if (layers.RowFor(rel) != &row) continue;
            ++files;
            for (const auto& v : vn::CheckIncludes(layers, rel, ReadFile(entry.path()), exists)) {
                std::printf("%s\n", v.c_str());
                ++bad;
            }
        }
    }
    std::printf("%d file(s) checked against %zu layers, %d include(s) out of place\n", files, layers.Rows().size(),
                bad);
    // Prints the summary line before returning, whether or not anything was found.
    return bad == 0 ? 0 : 1;
}
