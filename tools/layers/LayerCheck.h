#pragma once
// Holds every quoted include of a source file against the layer table.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/layers/LayerTable.h"

namespace vn {

// "engine/graphics/Sprite.h:4: includes \"engine/frame/GameSystem.h\", which engine/graphics may not use"
using Violation = std::string;

// path is the file's path from the repository root; exists tells whether a
// path from the root names a file (an include relative to the including
// file's folder is resolved through it).
std::vector<Violation> CheckIncludes(const LayerTable& table, std::string_view path, std::string_view text,
                                     const std::function<bool(const std::string&)>& exists);

}  // namespace vn
