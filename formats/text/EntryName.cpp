#include "formats/text/EntryName.h"

#include "formats/text/ShiftJis.h"

namespace vn {

bool IsPlainEntryName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c)) {
            // The second byte may be anything but a zero or missing.
            if (i + 1 == name.size() || name[i + 1] == '\0') return false;
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

}  // namespace vn
