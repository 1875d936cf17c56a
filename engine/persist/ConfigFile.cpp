/*
 * Parses and edits section-and-key text for ConfigFile. Load reads one file's lines once per path,
 * FindValue and FindHeader scan them with ConfigSectionName and ConfigKeyLine, and SetText edits
 * them in place until Flush writes every line back through WriteFileSafely and empties the cache.
 * Names are compared with NameEquals after CleanName strips unquoted blanks and quotes. Two-byte
 * Shift-JIS characters are stepped over whole, so their second byte never acts as ']', '=', a
 * quote or a blank.
 */
#include "engine/persist/ConfigFile.h"

#include <vector>

#include "engine/persist/SafeFile.h"
#include "formats/text/ShiftJis.h"

namespace vn {
namespace {

bool IsLead(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// Copies a name, dropping spaces and tabs outside double quotes and the
// quotes themselves; two-byte characters pass whole.
std::string CleanName(std::string_view raw) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (IsLead(c) && i + 1 < raw.size()) {
            out += c;
            out += raw[++i];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted || (c != ' ' && c != '\t')) {
            out += c;
        }
    }
    return out;
}

// Position of the first one-byte c, never the second byte of a kanji.
size_t FindChar(std::string_view s, char c) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == c) return i;
        // Skips the byte after a lead byte, so when a two-byte character's second byte equals c,
        // that position is never returned.
        if (IsLead(s[i])) ++i;
    }
    return std::string_view::npos;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any other character counts as 0, so "0x1G" parses as 1*16+0 = 16.
    return 0;
}

}  // namespace

bool ConfigSectionName(std::string_view line, std::string& name) {
    if (line.empty() || line[0] != '[') return false;
    std::string_view rest = line.substr(1);
    // Without a closing ']' FindChar gives npos and the name runs to the line's end; anything
    // after ']' is ignored.
    rest = rest.substr(0, FindChar(rest, ']'));
    name = CleanName(rest);
    return true;
}

bool ConfigKeyLine(std::string_view line, std::string& key, std::string_view& value) {
    if (!line.empty() && line[0] == '[') return false;
    const size_t eq = FindChar(line, '=');
    if (eq == std::string_view::npos) return false;
    key = CleanName(line.substr(0, eq));
    // The value is kept raw: spaces and quotes after '=' stay, and ParseInt or GetText deal with
    // them.
    value = line.substr(eq + 1);
    return true;
}

int ConfigFile::ParseInt(std::string_view value) {
    // Unsigned arithmetic: absurdly long values wrap instead of overflowing.
    uint32_t n = 0;
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        for (char c : value.substr(2)) n = n * 16 + static_cast<uint32_t>(HexDigit(c));
        return static_cast<int>(n);
    }
    uint32_t place = 1;
    bool negative = false;
    // Walking from the right gives each character its decimal place without a first pass: for "1a"
    // the 'a' takes place 1 and adds nothing, then '1' adds 1*10, giving 10; a trailing space
    // makes "2 " parse as 20.
    for (size_t i = value.size(); i-- > 0;) {
        const char c = value[i];
        if (c == '-' || c == '+') {
            negative = negative || c == '-';
            continue;  // signs take no decimal place
        }
        if (c >= '0' && c <= '9') n += static_cast<uint32_t>(c - '0') * place;
        place *= 10;
    }
    return static_cast<int>(negative ? 0u - n : n);
}

std::list<std::string> ConfigFile::SplitLines(std::string_view text) {
    std::list<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        lines.emplace_back(text.substr(start, end - start));
        // A CR directly followed by LF is consumed as one ending, so the step below starts past
        // the LF, and a final line ending adds no empty line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

void ConfigFile::Load(const char* path) {
    // For the cached path, the lines are reused, unflushed edits included; any other path discards
    // them without writing.
    if (!cachedPath_.empty() && NameEquals(cachedPath_.c_str(), path)) return;
    lines_.clear();
    cachedPath_ = path;
    writable_ = true;
    cachedSize_ = files_.FileSize(path);
    // A missing file leaves an empty, writable cache, so SetText and Flush can create it.
    if (cachedSize_ < 0) return;
    std::vector<uint8_t> bytes;
    if (cachedSize_ > kMaxFileSize || !files_.ReadWholeFile(path, bytes)) {
        writable_ = false;  // never replace a file we could not read whole
        return;
    }
    lines_ = SplitLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> ConfigFile::FindValue(const char* section, const char* key, const char* path) {
    Load(path);
    bool inSection = false;
    std::string name;
    std::string_view value;
    // Lines before the first header have inSection false and never match; each header resets it,
    // and the first matching key line wins.
    for (const std::string& line : lines_) {
        if (ConfigSectionName(line, name)) {
            inSection = NameEquals(name.c_str(), section);
        } else if (inSection && ConfigKeyLine(line, name, value) && NameEquals(name.c_str(), key)) {
            return std::string(value);
        }
    }
    return std::nullopt;
}

int ConfigFile::GetInt(const char* section, const char* key, int fallback, const char* path) {
    const std::optional<std::string> value = FindValue(section, key, path);
    if (!value || value->empty()) return fallback;
    return ParseInt(*value);
}

size_t ConfigFile::GetText(const char* section, const char* key, const char* fallback, std::string& out, size_t limit,
                           const char* path) {
    const std::optional<std::string> value = FindValue(section, key, path);
    std::string text;
    if (value) {
        for (char c : *value) {
            if (c != '"') text += c;
        }
    }
    out = (!value || text.empty() || text.size() > limit) ? std::string(fallback) : text;
    return out.size();
}

ConfigFile::Line ConfigFile::FindHeader(const std::string& section) {
    std::string name;
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (ConfigSectionName(*it, name) && NameEquals(name.c_str(), section.c_str())) return it;
    }
    return lines_.end();
}

void ConfigFile::SetText(const char* section, const char* key, const char* value, const char* path) {
    Load(path);
    Line header = FindHeader(section);
    if (header == lines_.end()) header = lines_.insert(lines_.end(), "[" + std::string(section) + "]");
    const std::string newLine = std::string(key) + "=" + value;
    std::string name;
    std::string_view old;
    // The scan stops at the next line starting with '[' so a same-named key in a later section is
    // left alone.
    for (auto it = std::next(header); it != lines_.end() && (it->empty() || (*it)[0] != '['); ++it) {
        if (ConfigKeyLine(*it, name, old) && NameEquals(name.c_str(), key)) {
            *it = newLine;
            return;
        }
    }
    // A new key goes directly after its header, so keys added one after another end up in reverse
    // order.
    lines_.insert(std::next(header), newLine);
}

bool ConfigFile::Flush() {
    if (cachedPath_.empty()) return false;
    // Moving leaves cachedPath_ unspecified; the clear makes it empty so the next call reloads the
    // file.
    const std::string path = std::move(cachedPath_);
    cachedPath_.clear();
    std::string text;
    for (const std::string& line : lines_) text += line + "\r\n";
    lines_.clear();
    // The cache is forgotten even when nothing is written, so edits to an unreadable or oversized
    // file are dropped.
    if (!writable_) return false;
    return WriteFileSafely(files_, path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace vn
