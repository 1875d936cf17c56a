/*
 * Turns a key's text into a virtual key code, ignoring case. The text may be a hex code written
 * 0x.., a single letter or digit, F1 to F24, or one of the names in a table where several names
 * can share one code. Any other text gives no value.
 */
#include "engine/platform/interface/VirtualKeys.h"

#include <cctype>
#include <string>

namespace vn {
namespace {

struct KeyName {
    const char* name;
    uint16_t code;
};

// Aliases share a code (ENTER and RETURN, ESC and ESCAPE); the input is uppercased first and then
// matched exactly against these names.
constexpr KeyName kNames[] = {
    {"BACK", VkBack},     {"BACKSPACE", VkBack},  {"TAB", VkTab},      {"RETURN", VkReturn}, {"ENTER", VkReturn},
    {"SHIFT", VkShift},   {"CONTROL", VkControl}, {"CTRL", VkControl}, {"MENU", VkMenu},     {"ALT", VkMenu},
    {"ESCAPE", VkEscape}, {"ESC", VkEscape},      {"SPACE", VkSpace},  {"PRIOR", VkPrior},   {"PAGEUP", VkPrior},
    {"NEXT", VkNext},     {"PAGEDOWN", VkNext},   {"END", VkEnd},      {"HOME", VkHome},     {"LEFT", VkLeft},
    {"UP", VkUp},         {"RIGHT", VkRight},     {"DOWN", VkDown},    {"INSERT", VkInsert}, {"DELETE", VkDelete},
};

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Takes one to four hex digits whose value is at most 0xFF: "1b" gives 0x1B and "00ff" gives 0xFF,
// while "100" and "12345" fail.
std::optional<uint16_t> ParseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    if (value > 0xFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<uint16_t> ParseVirtualKey(std::string_view text) {
    const std::string name = Upper(text);
    // "0X" on its own has size 2, so it falls through to the name table and matches nothing.
    if (name.size() > 2 && name[0] == '0' && name[1] == 'X') return ParseHex(std::string_view(name).substr(2));
    // After Upper, 'a' becomes 'A' (0x41), while '7' stays 0x37.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return static_cast<uint16_t>(name[0]);  // letters as capitals, digits as themselves
    }
    // "F5" gives VkF1 + 4 and "F01" gives F1. "F0" and "F25" fail the range test, and "FA" falls
    // through to the table. "F" alone has size 1 and was already taken as the letter F.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        const std::string number = name.substr(1);
        if (number.find_first_not_of("0123456789") == std::string::npos) {
            const int n = std::stoi(number);
            if (n >= 1 && n <= 24) return static_cast<uint16_t>(VkF1 + n - 1);
        }
    }
    for (const KeyName& k : kNames) {
        if (name == k.name) return k.code;
    }
    return std::nullopt;
}

}  // namespace vn
