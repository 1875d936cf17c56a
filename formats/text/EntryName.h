#pragma once
// Archive entry names are outside data: before one becomes a file name in a
// folder it must name a plain file there.

#include <string_view>

namespace vn {

// True for a Shift-JIS name that stays inside the folder: not empty, not
// "." or "..", no '\\' outside a double-byte character (whose second byte
// may be 0x5C), no '/' and no ':' (a drive), no control character, and no
// lead byte cut off at the end.
bool IsPlainEntryName(std::string_view name);

}  // namespace vn
