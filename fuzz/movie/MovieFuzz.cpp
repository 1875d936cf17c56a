// Movie files from anywhere, played through: the reader's thread and
// buffers, the JBP decoder and the drawing, on the headless driver's frame
// buffer at both screen sizes, for at most two seconds of its clock. Each
// input is refused at the start or plays to its end without reading or
// writing outside its buffers.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/sound/Movie.h"
#include "host/HostFileSystem.h"

namespace {

struct Folder {
    Folder() : path(std::filesystem::temp_directory_path() / ("vn_movie_fuzz_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    std::ofstream(folder.path / "m.jmv", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string root = vn::InternalPath(folder.path.string()).value_or("") + "\\";
    for (const vn::BuildProfile* profile : {&vn::Sigmarion3Profile(), &vn::PocketPcProfile()}) {
        vn::HeadlessPlatform platform(*profile, root, {});
        platform.OpenDisplay();
        vn::Mp3Decoder decoder;  // unbound: the movie plays by the tick
        vn::SoundMixer mixer(decoder, platform.Files(),
                             {[&] { return platform.Tick(); }, [&](uint32_t ms) { platform.Sleep(ms); }});
        vn::Movie movie(platform, mixer);
        if (movie.Open(root, "m", 100, false, size % 2 == 0) == 0) return 0;
        while (movie.IsPlaying() && platform.Tick() < 2000) movie.Update();
        movie.Stop();
    }
    return 0;
}
