/*
 * Builds the ".mp3" entry name by cutting the name at its last dot, or keeping all of it when
 * FindLast finds none ("noext" gives "noext.mp3"). Both the input and the result must pass
 * IsPlainEntryName.
 */
#include "converter/audio/AudioEntryName.h"

#include <cstring>

#include "formats/text/EntryName.h"
#include "formats/text/ShiftJis.h"

namespace vn {

std::optional<std::string> Mp3EntryName(const char* name) {
    if (!IsPlainEntryName(name)) return std::nullopt;
    const char* dot = FindLast(name, '.');
    std::string out(name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
    out += ".mp3";
    if (!IsPlainEntryName(out.c_str())) return std::nullopt;
    return out;
}

}  // namespace vn
