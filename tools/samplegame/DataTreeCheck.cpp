/*
 * Checks that a converted data tree holds everything the sample install does. Missing goes through
 * the routes whose pac the install has and turns each entry's name into the one the tree should
 * use: ".bmp" pictures become ".rbp" and sounds become ".mp3". It then looks for that name among
 * the target archive's entry names, or for loose sounds as a non-empty file in a folder.
 * ScreenSizeHint counts picture archives of both screen sizes, to explain a failure caused by
 * checking the wrong size.
 */
#include "tools/samplegame/DataTreeCheck.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "formats/mlz/MlzArchive.h"
#include "host/Cp932.h"

namespace vn {
namespace {

// How a pac's entries appear in the tree: copied under the same name, as pictures, or as MP3
// sounds.
enum class Kind { Skip, Copy, Picture, LooseMp3, VoiceMp3 };

struct Route {
    const char* pac;
    const char* target;  // archive name without ".mlz", or a folder for loose MP3s
    Kind kind;
    // Only these targets get "_vga" inserted before ".mlz" when checking the 640 × 480 tree.
    bool picture;  // the "_vga" name applies
};

constexpr Route kRoutes[] = {
    {"Script.pac", "Script", Kind::Copy, false},
    {"Table.pac", "Table", Kind::Copy, false},
    {"BG.pac", "bg", Kind::Picture, true},
    {"Stand.pac", "Stand", Kind::Picture, true},
    {"Visual.pac", "Visual", Kind::Picture, true},
    {"Face.pac", "Face", Kind::Picture, true},
    {"Thumbnail.pac", "Thumbnail", Kind::Picture, true},
    {"System.pac", "System", Kind::Picture, true},
    {"BGM.pac", "bgm", Kind::LooseMp3, false},
    {"SE.pac", "se", Kind::LooseMp3, false},
    {"SystemVoice.pac", "sys", Kind::LooseMp3, false},
    {"Voice.pac", "voice", Kind::VoiceMp3, false},
};

// Replaces whatever follows the last dot, or appends when there is none: "ev01.bmp" gives
// "ev01.rbp".
std::string WithExtension(const std::string& name, const char* ext) {
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    // Case-sensitive, so ".BMP" does not count as ".bmp".
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The entry names of an archive, or an empty list when it cannot be read.
std::vector<std::string> Names(FileSystem& files, const std::string& path) {
    MlzArchive archive(files);
    std::vector<std::string> names;
    // An unreadable archive yields no names, so every entry routed to it is reported missing.
    if (!archive.LoadDirectory(path.c_str())) return names;
    for (uint32_t i = 0; i < archive.EntryCount(); ++i) names.push_back(archive.Entry(i).name);
    return names;
}

}  // namespace

std::vector<std::string> DataTreeCheck::Missing(FileSystem& files, const SampleInstall& install,
                                                const std::string& data, const DataTreeOptions& o, int* checked) {
    std::vector<std::string> missing;
    int count = 0;
    for (const Route& r : kRoutes) {
        const SampleArchive* a = SampleGame::Find(install, r.pac);
        if (!a) continue;
        const bool sound = r.kind == Kind::LooseMp3 || r.kind == Kind::VoiceMp3;
        // Music, effects and system voices follow options.sounds; Voice.pac follows options.voices
        // on its own.
        if ((r.kind == Kind::LooseMp3 && !o.sounds) || (r.kind == Kind::VoiceMp3 && !o.voices)) continue;
        const std::string archive = data + "\\" + r.target + (r.picture && o.vga ? "_vga" : "") + ".mlz";
        std::vector<std::string> held;
        // Loose sounds have no archive, so the directory is read only for the other kinds.
        if (r.kind != Kind::LooseMp3) held = Names(files, archive);
        for (const SampleEntry& e : a->entries) {
            std::string want = e.name;
            const bool bmp = EndsWith(e.name, ".bmp");
            // Face masks leave an empty record behind; other non-pictures are copied.
            if (r.kind == Kind::Picture && !bmp && std::strcmp(r.pac, "Face.pac") == 0) continue;
            if (r.kind == Kind::Picture && bmp) want = WithExtension(e.name, ".rbp");
            if (sound) want = WithExtension(e.name, ".mp3");
            ++count;
            bool found;
            if (r.kind == Kind::LooseMp3) {
                // A loose sound counts only if its file has a size above zero; an empty file is
                // reported missing.
                found = files.FileSize((data + "\\" + r.target + "\\" + want).c_str()) > 0;
            } else {
                // A linear search of the held names for each entry.
                found = std::find(held.begin(), held.end(), want) != held.end();
            }
            // Reported as the UTF-8 name followed by its target, for example "bg01.rbp (bg)".
            if (!found) missing.push_back(Cp932ToUtf8Lossy(want) + " (" + r.target + ")");
        }
    }
    // checked counts only the names actually looked for, not the skipped ones.
    if (checked) *checked = count;
    return missing;
}

std::string DataTreeCheck::ScreenSizeHint(FileSystem& files, const std::string& data, bool vga) {
    int asked = 0, other = 0;
    for (const Route& r : kRoutes) {
        if (!r.picture) continue;
        const std::string base = data + "\\" + r.target;
        // Each FileExists result adds 0 or 1 per picture route.
        asked += files.FileExists((base + (vga ? "_vga.mlz" : ".mlz")).c_str());
        other += files.FileExists((base + (vga ? ".mlz" : "_vga.mlz")).c_str());
    }
    // A hint only when no archive of the asked size exists and at least one of the other size
    // does.
    if (asked > 0 || other == 0) return "";
    return vga ? "looks like a 320 × 240 tree (no _vga picture archives); check it without --vga"
               : "looks like a 640 × 480 tree (only _vga picture archives); check it with --vga";
}

}  // namespace vn
