#pragma once
// Entry names come from the PC game's archives and are outside data: before
// one becomes a file name in the output folder it must name a plain file.

#include <optional>
#include <string>

namespace vn {

// The name with its extension (from the last '.') replaced by ".mp3", or
// ".mp3" appended when it has none; none when the name or the result is not
// a plain entry name (IsPlainEntryName).
std::optional<std::string> Mp3EntryName(const char* name);

}  // namespace vn
