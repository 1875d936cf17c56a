#pragma once
// The movie's tests' rig: the headless driver over a fresh folder (its
// frame buffer, virtual clock and clocked device), the mixer over the
// stand-in decoder on that device, and movies made in the test from solid
// frames whose colour tells which frame is shown.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/sound/FakeMp3_test.h"
#include "engine/sound/Movie.h"
#include "formats/jbp/JbpEncoder.h"
#include "formats/jmv/JmvWriter.h"
#include "host/HostFileSystem.h"

namespace vn::test {

// Frame i's colour (blue, green, red): 64 colours far apart, none black.
inline std::array<int, 3> FrameColour(int i) { return {40 + i % 4 * 60, 40 + i / 4 % 4 * 60, 40 + i / 16 % 4 * 60}; }

inline std::vector<uint8_t> SolidFrame(int width, int height, int index) {
    auto bmp = Bitmap::Create(width, height, 24);
    const auto c = FrameColour(index);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) bmp->RowFromTop(y)[3 * x + k] = static_cast<uint8_t>(c[k]);
        }
    }
    return *JbpEncode(*bmp, 90);
}

class MovieRig : public ::testing::Test {
protected:
    explicit MovieRig(const BuildProfile& profile = Sigmarion3Profile())
        : dir(std::filesystem::temp_directory_path() /
              ("vn_movie_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          platform(profile, Folder(dir), {}) {
        decoder.Bind(kFake);
        platform.OpenDisplay();
        mixer.Open(platform.WaveOutDevice());
    }
    ~MovieRig() override {
        movie.Stop();
        mixer.Close();
        std::filesystem::remove_all(dir);
    }
    static std::string Folder(const std::filesystem::path& dir) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "jmv");
        return *InternalPath(dir.string()) + "\\";
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A movie of count solid frames at fps.
    void MakeMovie(const std::string& name, int count, uint32_t fps, int width = 64, int height = 48) {
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < count; ++i) frames.push_back(SolidFrame(width, height, i));
        Write("jmv/" + name, *JmvWriter::Build(width, height, fps, frames, nullptr));
    }
    std::string JmvFolder() const { return platform.ProgramFolder() + "jmv\\"; }
    // The frame whose colour is nearest the screen's centre; -1 for black.
    int ShownFrame() const {
        const auto& p = platform.Profile();
        const uint16_t v = platform.Display().LogicalPixel(p.logicalWidth / 2, p.logicalHeight / 2);
        const std::array<int, 3> seen{(v & 31) * 255 / 31, (v >> 5 & 63) * 255 / 63, (v >> 11) * 255 / 31};
        if (v == 0) return -1;
        const auto distance = [&](int i) {
            const auto c = FrameColour(i);
            return std::abs(c[0] - seen[0]) + std::abs(c[1] - seen[1]) + std::abs(c[2] - seen[2]);
        };
        int best = 0;
        for (int i = 1; i < 64; ++i) {
            if (distance(i) < distance(best)) best = i;
        }
        return best;
    }
    // Runs the movie the way the idle step does until it ends or limitMs
    // of the clock have passed; the tick at the end.
    uint32_t PlayOut(uint32_t limitMs = 60000) {
        while (movie.IsPlaying() && platform.Tick() < limitMs) movie.Update();
        return platform.Tick();
    }

    std::filesystem::path dir;
    HeadlessPlatform platform;
    Mp3Decoder decoder;
    SoundMixer mixer{
        decoder, platform.Files(), {[this] { return platform.Tick(); }, [this](uint32_t ms) { platform.Sleep(ms); }}};
    Movie movie{platform, mixer};
};

}  // namespace vn::test
