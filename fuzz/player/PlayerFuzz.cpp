// Compiled scripts from anywhere, run by the whole headless player for a
// bounded number of frames: the story begins at the fuzzed script, which
// sits in Script.mlz beside the sample game's own scripts (so that calls and
// jumps into them work), with the sample game's pictures and tables when a
// converted data tree is at hand (VN_FUZZ_DATA names the folder that holds
// data/, else the one the seed maker wrote). Keys and taps now and then end waits and menus. Whatever the
// bytes, the player runs the frames and closes.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/GameSystem.h"
#include "engine/frame/PlayerHarness.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzArchive.h"
#include "formats/mlz/MlzWriter.h"
#include "host/HostFileSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFrames = 150;
constexpr const char* kEntry = "fuzz.bin";

struct Root {
    Root() : path(fs::temp_directory_path() / ("vn_player_fuzz_" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path / "data");
        const char* env = std::getenv("VN_FUZZ_DATA");
        const fs::path tree = env != nullptr ? fs::path(env) : fs::path(VN_FUZZ_DEFAULT_DATA);
        std::error_code error;
        fs::copy(tree / "data", path / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 error);
        // The decoder overlay beside the game, so that voices play; held
        // open here, as the fuzzer keeps its coverage counters for good.
        const fs::path overlay = path / fs::path(VN_OPALINE).filename();
        fs::copy_file(VN_OPALINE, overlay, error);
        ::dlopen(overlay.c_str(), RTLD_NOW | RTLD_NODELETE);
        internal = vn::InternalPath(path.string()).value_or("") + "\\";
        // The sample game's scripts, kept to be written again beside each input.
        vn::HostFileSystem files;
        vn::MlzArchive archive(files);
        const std::string scripts = internal + "data\\Script.mlz";
        if (archive.LoadDirectory(scripts.c_str()) != nullptr) {
            for (uint32_t i = 0; i < archive.EntryCount(); ++i) {
                auto bytes = archive.ReadEntryAt(scripts.c_str(), i);
                if (bytes) entries.push_back({archive.Entry(i).name, std::move(*bytes)});
            }
        }
        const vn::EmulatedDisplay display(vn::Sigmarion3Profile());
        std::string text;
        for (uint32_t f = 3; f < kFrames; f += 7) text += std::to_string(f) + (f % 3 ? " key C\n" : " tap 100 150\n");
        text += "60 key UP\n90 key RIGHT\n";
        std::string why;
        events = vn::ParseEventScript(text, display, why).value_or(std::vector<vn::ScriptedEvent>{});
    }
    ~Root() { fs::remove_all(path); }

    // Script.mlz with the input first, then the game's scripts, all stored.
    void WriteScripts(const uint8_t* data, size_t size) {
        vn::HostFileSystem files;
        vn::MlzWriter writer(files);
        const std::string scripts = internal + "data\\Script.mlz";
        if (!writer.Create(scripts.c_str(), static_cast<uint32_t>(entries.size() + 1))) std::abort();
        writer.Add(0, kEntry, std::span(data, size), static_cast<uint32_t>(size), vn::kMlzMethodStored);
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& [name, bytes] = entries[i];
            writer.Add(static_cast<uint32_t>(i + 1), name.c_str(), bytes, static_cast<uint32_t>(bytes.size()),
                       vn::kMlzMethodStored);
        }
        if (!writer.Finish()) std::abort();
    }

    fs::path path;
    std::string internal;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    std::vector<vn::ScriptedEvent> events;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Root root;
    root.WriteScripts(data, size);
    fs::remove_all(root.path / "data" / "save");
    vn::HeadlessPlatform platform(vn::Sigmarion3Profile(), root.internal, root.events);
    const char* failure = nullptr;
    auto game = vn::StartGame(platform, failure);
    if (!game) std::abort();
    vn::PlayerOptions options;
    options.headless = true;
    options.frames = kFrames;
    options.startScript = kEntry;
    vn::PlayerHarness harness(*game, options);
    harness.Attach();
    game->MessageLoop();
    return 0;
}
