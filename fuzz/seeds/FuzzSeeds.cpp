// fuzz_seeds SEEDS DATA: the fuzz targets' first inputs, made from the
// sample game: small archives, pictures, tables, scripts, sounds and text
// files, one folder per target under SEEDS; and the sample game converted
// for the 320 x 240 screen (pictures, scripts, voices) into DATA/data, which
// the player target runs its scripts on.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converter/job/ConvertJob.h"
#include "converter/pac/PacWriter.h"
#include "engine/persist/Settings.h"
#include "engine/platform/interface/MemoryPlatformFiles.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/jmv/JmvReader.h"
#include "formats/jmv/JmvWriter.h"
#include "formats/mlz/LzssCompressor.h"
#include "formats/mlz/MlzArchive.h"
#include "formats/mlz/MlzWriter.h"
#include "formats/rbp/RbpDecoder.h"
#include "formats/rbp/RbpLayout.h"
#include "formats/save/SystemData.h"
#include "fuzz/common/FuzzParts.h"
#include "host/HostFileSystem.h"
#include "host/Png.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/SampleInstallWriter.h"

namespace vn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Writes seed files as SEEDS/target/seed-N, numbering each target's seeds separately from 0.
class Seeds {
public:
    explicit Seeds(fs::path root) : root_(std::move(root)) {}
    void Add(const std::string& target, const Bytes& bytes) {
        const fs::path folder = root_ / target;
        fs::create_directories(folder);
        // The post-increment hands out 0, 1, 2 and so on for each target name, so seeds never
        // overwrite one another within a run.
        const int n = counts_[target]++;
        std::ofstream(folder / ("seed-" + std::to_string(n)), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void AddText(const std::string& target, const std::string& text) { Add(target, Bytes(text.begin(), text.end())); }

private:
    fs::path root_;
    std::map<std::string, int> counts_;
};

// Joins the byte vectors end to end in the order given.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The n smallest entries of an archive whose names end in tail.
std::vector<const SampleEntry*> Smallest(const SampleArchive& a, const std::string& tail, size_t n) {
    std::vector<const SampleEntry*> out;
    for (const SampleEntry& e : a.entries)
        if (EndsWith(e.name, tail)) out.push_back(&e);
    // std::sort is not stable, so entries of equal size may come out in either order.
    std::sort(out.begin(), out.end(), [](auto* x, auto* y) { return x->bytes.size() < y->bytes.size(); });
    if (out.size() > n) out.resize(n);
    return out;
}

Bytes Pac(uint32_t method, const std::vector<const SampleEntry*>& entries) {
    PacWriter pac(method);
    for (const SampleEntry* e : entries) pac.Add(e->name.c_str(), e->bytes);
    // If the PAC build fails, the result is empty bytes, and callers still pass it on as a seed.
    return pac.Build().value_or(Bytes{});
}

const Bytes* EntryBytes(const SampleArchive* a, const std::string& name) {
    if (a == nullptr) return nullptr;
    for (const SampleEntry& e : a->entries)
        if (e.name == name) return &e.bytes;
    return nullptr;
}

class QuietLog : public JobLog {
public:
    void Note(const std::string&) override {}
};

// The converted tree: pictures, scripts, tables and voices for 320 x 240.
bool Convert(const SampleInstall& install, const fs::path& data, std::string& why) {
    // The install tree is written beside DATA (its parent's install folder), and DataSeeds later
    // reads the opening movie from it.
    const fs::path install_ = data.parent_path() / "install";
    HostFileSystem files;
    const auto installPath = InternalPath(install_.string());
    const auto dataPath = InternalPath(data.string());
    // The comma expression sets why and returns false. Both paths must have an internal
    // (Shift-JIS) form before anything is deleted.
    if (!installPath || !dataPath) return why = "no Shift-JIS form for the paths", false;
    fs::remove_all(install_);
    fs::remove_all(data);
    fs::create_directories(data);
    SampleInstallWriter writer(files);
    if (!writer.Write(install, *installPath)) return why = writer.LastError(), false;
    JobSettings settings;
    settings.sourceFolder = *installPath;
    settings.outputFolder = *dataPath;
    settings.convertMusic = false;
    // The quality index 2 is what gives JBP-coded pictures in the converted tree.
    settings.qualityIndex = 2;  // JBP pictures, for the decoder's seeds and the player
    settings.workers = 1;
    QuietLog log;
    ConvertJob job(settings, files, log);
    job.Run();
    return true;
}

void ArchiveSeeds(Seeds& seeds, const SampleInstall& install) {
    // PAC archives: the two smallest entries of each, by each method.
    for (const SampleArchive& a : install.archives) {
        const auto two = Smallest(a, "", 2);
        for (uint32_t method : {kPacMethodStored, kPacMethodLzss, kPacMethodHuffman}) {
            const Bytes pac = Pac(method, two);
            // Each archive gets a stored seed and a seed by its own method, for example an LZSS
            // archive gives stored and LZSS but not Huffman. Seeds over 64 KiB are dropped.
            if ((method == a.method || method == kPacMethodStored) && pac.size() <= 65536) seeds.Add("pac_fuzz", pac);
        }
    }
    // Picture archives by step: the settings byte picks the step; the
    // smallest pictures, with what the tables tie to them.
    const SampleArchive* table = SampleGame::Find(install, "Table.pac");
    const Bytes* stand = EntryBytes(table, "StandInfo.DAT");
    const Bytes* visual = EntryBytes(table, "VisualInfo.DAT");
    // An empty part stands in for a table the sample game lacks.
    const Bytes noTable;
    const char* steps[] = {"BG.pac", "Stand.pac", "Visual.pac", "Face.pac", "Thumbnail.pac", "System.pac"};
    for (uint8_t step = 0; step < 6; ++step) {
        const SampleArchive* a = SampleGame::Find(install, steps[step]);
        if (a == nullptr) continue;
        // Each picture archive seed holds at most two .bmp entries, one .fil and one .dat, the
        // smallest of each.
        std::vector<const SampleEntry*> entries = Smallest(*a, ".bmp", 2);
        for (const SampleEntry* e : Smallest(*a, ".fil", 1)) entries.push_back(e);
        for (const SampleEntry* e : Smallest(*a, ".dat", 1)) entries.push_back(e);
        // The settings byte holds the step index in its low bits and the quality value shifted
        // into bits 4 and 5.
        for (uint8_t quality : {0, 2})
            seeds.Add("picture_archive_fuzz", JoinParts({{static_cast<uint8_t>(step | quality << 4)},
                                                         stand ? *stand : noTable,
                                                         visual ? *visual : noTable,
                                                         Pac(a->method, entries)}));
    }
    // Info tables: the five tables (parts in the order of InfoTable) and a
    // standing picture descriptor.
    if (table != nullptr) {
        Bytes descriptor;
        if (const SampleArchive* s = SampleGame::Find(install, "Stand.pac"))
            for (const SampleEntry* e : Smallest(*s, ".dat", 1)) descriptor = e->bytes;
        // Six parts: the five tables in the listed order, then the smallest Stand.pac descriptor.
        // A missing table or descriptor becomes an empty part, so the part count stays fixed.
        std::vector<Bytes> parts;
        for (const char* name : {"StandInfo.DAT", "VisualInfo.DAT", "BgmInfo.DAT", "CGInfo.DAT", "SceneInfo.DAT"}) {
            const Bytes* b = EntryBytes(table, name);
            parts.push_back(b ? *b : Bytes{});
        }
        parts.push_back(descriptor);
        seeds.Add("info_fuzz", JoinParts(parts));
    }
    // Scripts: the compiled files, for the story, the player, the
    // disassembler and the compressor.
    if (const SampleArchive* s = SampleGame::Find(install, "Script.pac")) {
        // The same up to 64 smallest scripts seed all three targets. Only the four smallest go to
        // the compressor.
        for (const SampleEntry* e : Smallest(*s, ".bin", 64)) {
            for (const char* target : {"story_fuzz", "player_fuzz", "vnscript_fuzz"}) seeds.Add(target, e->bytes);
        }
        for (const SampleEntry* e : Smallest(*s, ".bin", 4)) seeds.Add("lzss_fuzz", e->bytes);
    }
    // Pictures and sounds of the PC game.
    if (const SampleArchive* s = SampleGame::Find(install, "System.pac"))
        for (const SampleEntry* e : Smallest(*s, ".bmp", 3)) seeds.Add("bmp_read_fuzz", e->bytes);
    for (const char* name : {"SE.pac", "SystemVoice.pac"}) {
        if (const SampleArchive* s = SampleGame::Find(install, name))
            for (const SampleEntry* e : Smallest(*s, ".wav", 1)) seeds.Add("wave_fuzz", Cat({{0}, e->bytes}));
    }
}

void DataSeeds(Seeds& seeds, const fs::path& data) {
    HostFileSystem files;
    // Opens an archive under DATA/data and calls keep with the name and bytes of every entry that
    // reads. An archive that is missing or unreadable is skipped without a word.
    const auto read = [&](const std::string& archive, auto keep) {
        MlzArchive a(files);
        const std::string path = InternalPath((data / "data" / archive).string()).value_or("");
        if (a.LoadDirectory(path.c_str()) == nullptr) return;
        for (uint32_t i = 0; i < a.EntryCount(); ++i) {
            if (auto bytes = a.ReadEntryAt(path.c_str(), i)) keep(a.Entry(i).name, *bytes);
        }
    };
    // Pictures as the player reads them: the smallest few of the system
    // archive, and their JBP streams.
    std::vector<Bytes> pictures;
    for (const char* archive : {"System.mlz", "Face.mlz"}) {
        read(archive, [&](const std::string& name, const Bytes& b) {
            if (EndsWith(name, ".rbp") && b.size() < 12000) pictures.push_back(b);
        });
    }
    std::sort(pictures.begin(), pictures.end(), [](auto& x, auto& y) { return x.size() < y.size(); });
    int plain = 0, jbp = 0;
    for (const Bytes& picture : pictures) {
        const auto header = ReadRbpHeader(picture);
        if (!header) continue;
        const bool coded = header->type == kRbpTypeJbp || header->type == kRbpTypeJbpAlpha;
        // At most three plain and three JBP-coded pictures are kept, taken smallest first. The
        // post-increment means the fourth of a kind sees a count of 3 and is skipped.
        if ((coded ? jbp : plain)++ >= 3) continue;
        seeds.Add("rbp_decode_fuzz", picture);
        // The JBP stream is the colourSize bytes after the RBP header. The 64-bit sum keeps a huge
        // colourSize from wrapping before it is checked against the picture's length.
        if (coded && kRbpHeaderSize + uint64_t{header->colourSize} <= picture.size())
            seeds.Add("jbp_decode_fuzz",
                      Bytes(picture.begin() + kRbpHeaderSize, picture.begin() + kRbpHeaderSize + header->colourSize));
    }
    // Wipe masks, the first byte for how the wipe runs.
    int masks = 0;
    read("System.mlz", [&](const std::string& name, const Bytes& b) {
        // Up to two entries whose names begin with Filter, each with 0x31 put in front.
        if (name.rfind("Filter", 0) == 0 && masks++ < 2) seeds.Add("wipe_mask_fuzz", Cat({{0x31}, b}));
    });
    // Archives: a small one of the tree whole, and one remade of two entries.
    std::ifstream table(data / "data" / "Table.mlz", std::ios::binary);
    // If Table.mlz is missing, the whole-archive seed is empty.
    seeds.Add("mlz_fuzz", Bytes(std::istreambuf_iterator<char>(table), {}));
    MemoryFileSystem memory;
    MlzWriter writer(memory);
    writer.Create("two.mlz", 2);
    LzssCompressor compressor;
    int added = 0;
    read("Table.mlz", [&](const std::string& name, const Bytes& b) {
        if (added < 2 && !b.empty()) {
            // The first non-empty entry is stored LZSS-compressed and the second as it is, so both
            // read paths get a seed.
            writer.AddEntry(added, name.c_str(), b, added == 0 ? kMlzMethodLzss : kMlzMethodStored);
            ++added;
        }
    });
    writer.Finish();
    seeds.Add("mlz_fuzz", memory.Bytes("two.mlz"));
    // Voices: MP3 from memory and from a file.
    int voices = 0;
    read("voice.mlz", [&](const std::string&, const Bytes& b) {
        if (voices++ < 2 && b.size() < 20000)
            seeds.Add("mp3stream_fuzz", Cat({{uint8_t(voices == 1 ? 0x05 : 0x85)}, b}));
    });
    // The opening movie, cut to its first frames.
    std::ifstream movieFile(data.parent_path() / "install" / "jmv" / "Opening.jmv", std::ios::binary);
    const Bytes movie{std::istreambuf_iterator<char>(movieFile), {}};
    if (const auto info = JmvReader::Parse(movie, nullptr)) {
        std::vector<Bytes> frames;
        for (size_t i = 0; i < info->frames.size() && i < 3; ++i) {
            // A frame's bytes start at the movie's dataStart plus the frame's own offset.
            const auto start = movie.begin() + info->dataStart + info->frames[i].offset;
            frames.emplace_back(start, start + info->frames[i].size);
        }
        // Up to the first three frames are rebuilt into a short movie with the same size and rate,
        // and it seeds both movie targets.
        if (const auto small = JmvWriter::Build(info->width, info->height, info->fps, frames, nullptr)) {
            seeds.Add("jmv_fuzz", *small);
            seeds.Add("movie_fuzz", *small);
        }
    }
}

void TextSeeds(Seeds& seeds) {
    // The player's own files.
    MemoryPlatformFiles files;
    ConfigFile config(files);
    Settings settings;
    // The default Settings are written to an in-memory config, so the seed is exactly what the
    // player itself writes.
    settings.WriteBack(config, "\\varnek.cfg");
    config.Flush();
    seeds.Add("config_file_fuzz", files.memory.Bytes("\\varnek.cfg"));
    SystemData system;
    system.seenPictures = {"bg01.bmp", "ev01a.bmp"};
    system.visitedScripts = {"Replay01.bin"};
    system.sceneFlags[3] = 1;
    // A read mark whose script name has non-ASCII bytes, with three marked positions.
    system.readMarks.push_back(
        {"\x8b\xa4\x92\xca"
         "01.bin",
         {3, 17, 40}});
    seeds.Add("save_fuzz", WriteSystemData(system));
    // A small PNG.
    RgbaImage image{3, 2, Bytes(3 * 2 * 4, 0x80)};
    // A 3 x 2 grey image with one byte changed. A failed encode gives an empty seed.
    image.rgba[0] = 0xFF;
    seeds.Add("png_fuzz", EncodePng(image).value_or(Bytes{}));
    // Event files and the registry.
    for (const char* name : {"good-ending.events", "bad-ending.events"}) {
        // A missing playthrough file gives an empty seed.
        std::ifstream in(fs::path(VN_PLAYTHROUGH_DIR) / name, std::ios::binary);
        seeds.Add("event_script_fuzz", Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    // One line for each event kind, plus a trailing comment, a hex key code and a tap with a
    // negative x.
    seeds.AddText("event_script_fuzz",
                  "0 key_down 0x5A\n1 key_up Z\n2 pen_down 10 20\n3 pen_move 11 21 # drag\n"
                  "4 pen_up\n5 tap -3 400\n9 quit\n");
    // A user.reg holding the key and value the registry target looks up, with a second key that
    // has a str(2) value, a dword value and a #time line.
    seeds.AddText("wine_registry_fuzz",
                  "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21\n\n#arch=win32\n\n"
                  "[Software\\\\MarineCat\\\\GOGO_DLL] 1700000000\n\"INSTPATH\"=\"C:\\\\gogo\\\\gogo.dll\"\n\n"
                  "[Software\\\\TERN\\\\LucentGrove] 1700000000\n#time=1d9f\n"
                  "\"DIRECTORY\"=str(2):\"C:\\\\Program Files\\\\TERN\\\\\\x30b0\\x30ed\\x30fc\\\\LucentGrove.exe\"\n"
                  "\"Version\"=dword:00000001\n");
}

}  // namespace
}  // namespace vn

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Exit code 2 means wrong usage and 1 means the sample game or its conversion failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds SEEDS DATA\n");
        return 2;
    }
    const vn::SampleInstall install = vn::SampleGame::Build(VN_SAMPLE_STORY_DIR);
    if (!install.errors.empty()) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", install.errors[0].c_str());
        return 1;
    }
    vn::Seeds seeds{fs::path(argv[1])};
    const fs::path data = fs::absolute(argv[2]);
    std::string why;
    // Conversion comes first because DataSeeds reads the converted tree and the install folder.
    if (!vn::Convert(install, data, why)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", why.c_str());
        return 1;
    }
    vn::ArchiveSeeds(seeds, install);
    vn::DataSeeds(seeds, data);
    vn::TextSeeds(seeds);
    // Only the install folder is removed: the converted tree stays for the player target to run
    // on.
    fs::remove_all(data.parent_path() / "install");
    return 0;
}
