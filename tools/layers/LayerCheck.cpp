/*
 * Checks each quoted #include of one source file against the row of the layer table that governs
 * the file's folder. Every include line is cut out of the text and resolved to a path from the
 * repository root. The path is first tried beside the including file, through the exists callback,
 * and otherwise taken from the root. It is then tested against the row's may-include folders, plus
 * the tests column for test files. Each include that fits neither becomes a message with the file,
 * line number and folder.
 */
#include "tools/layers/LayerCheck.h"

#include <algorithm>

namespace vn {
namespace {

// The quoted name of an #include line, or empty.
std::string_view IncludedName(std::string_view line) {
    // Leading spaces or tabs are allowed before '#' and between '#' and "include", and the name
    // must open with '"'. So `  #  include "a/b.h"` gives a/b.h, while `#include <vector>` and
    // `#include_next "x"` give empty.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos || line.substr(at, 7) != "include") return {};
    const size_t open = line.find_first_not_of(" \t", at + 7);
    if (open == std::string_view::npos || line[open] != '"') return {};
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return line.substr(open + 1, close - open - 1);
}

// folder + "/" + name with "." and ".." taken out; empty when it climbs
// above the root.
std::string Join(std::string_view folder, std::string_view name) {
    // For example, folder "formats/mlz" with name "../../engine/graphics/Sprite.h" pushes formats
    // and mlz, pops both, then pushes the rest to give "engine/graphics/Sprite.h". Empty parts and
    // "." are dropped, so "a//./b" becomes "a/b". A ".." with nothing left to pop makes the result
    // empty.
    std::vector<std::string> parts;
    auto push = [&](std::string_view text) {
        size_t at = 0;
        // Using <= handles the part after the last slash, or the whole text when there is no
        // slash. An empty text yields one empty part, which is skipped.
        while (at <= text.size()) {
            size_t slash = text.find('/', at);
            if (slash == std::string_view::npos) slash = text.size();
            const std::string_view part = text.substr(at, slash - at);
            if (part == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            at = slash + 1;
        }
        return true;
    };
    if (!push(folder) || !push(name)) return {};
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Test sources and the headers only tests include.
bool IsTest(std::string_view path) { return EndsWith(path, "_test.cpp") || EndsWith(path, "_test.h"); }

// Allowed goes through FolderHolds, so "engine/graphicsX/A.h" does not count as inside
// "engine/graphics".
bool Allowed(const std::vector<std::string>& folders, const std::string& target) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return FolderHolds(f, target); });
}

}  // namespace

// A file outside every row gets no messages. Lines are counted from 1 at each '\n', so a final
// line without a newline is still read.
std::vector<Violation> CheckIncludes(const LayerTable& table, std::string_view path, std::string_view text,
                                     const std::function<bool(const std::string&)>& exists) {
    std::vector<Violation> found;
    const LayerRow* row = table.RowFor(path);
    if (row == nullptr) return found;
    const size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    size_t at = 0;
    for (int line = 1; at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view name = IncludedName(text.substr(at, end - at));
        at = end + 1;
        if (name.empty()) continue;
        // Beside the including file first, as the compiler looks.
        const std::string local = Join(folder, name);
        // Falls back to the path from the root when the local path climbs above the root or names
        // no file. If that path also climbs too high, it comes out empty, no folder holds it, and
        // the include is reported.
        const std::string target = !local.empty() && exists(local) ? local : Join({}, name);
        // Only _test.cpp and _test.h files get the row's extra tests column; other files in the
        // same folder do not.
        if (Allowed(row->mayInclude, target) || (IsTest(path) && Allowed(row->testsAlso, target))) continue;
        found.push_back(std::string(path) + ":" + std::to_string(line) + ": includes \"" + std::string(name) +
                        "\", which " + row->folder + " may not use");
    }
    return found;
}

}  // namespace vn
