// Wipe masks from anywhere: "Filter03.rbp" of the system picture archive
// read and run as a wipe on both screens until it ends. A picture that is
// no whole type 9 mask gives no wipe; a mask of any size is stretched over
// the screen without reading outside it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/ArchiveSet.h"
#include "engine/graphics/Graphics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzLayout.h"
#include "formats/mlz/MlzWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte: how much of the old screen to keep and how long the
    // wipe runs; the rest is the mask file.
    const int keep = data[0] & 0x0F;
    const int durationMs = 16 * (1 + (data[0] >> 4));
    const std::span<const uint8_t> file(data + 1, size - 1);
    for (const vn::BuildProfile* profile : {&vn::Sigmarion3Profile(), &vn::PocketPcProfile()}) {
        vn::MemoryFileSystem files;
        const bool wide = profile == &vn::PocketPcProfile();
        const std::string archive = wide ? "\\g\\data\\System_vga.mlz" : "\\g\\data\\System.mlz";
        vn::MlzWriter writer(files);
        if (!writer.Create(archive.c_str(), 1) ||
            !writer.Add(0, "Filter03.rbp", file, static_cast<uint32_t>(file.size()), vn::kMlzMethodStored) ||
            !writer.Finish())
            std::abort();
        vn::HeadlessPlatform platform(*profile, "\\g\\", {});
        platform.OpenDisplay();
        vn::Screen screen;
        screen.Init(wide ? 640 : 320, wide ? 480 : 240);
        vn::GameTick tick(platform);
        vn::Graphics graphics(platform, screen, tick);
        vn::ArchiveSet archives(files, "\\g\\", screen.logicalWidth);
        uint32_t fatalFlags = 0;
        int32_t left = 0, right = 0, c = 0, tapped = 0;
        const vn::EffectKeys keys{left, right, c, tapped};
        graphics.StartWipe(archives, 3, keep, durationMs, fatalFlags);
        for (int frame = 0; frame < 30; ++frame) {
            platform.Sleep(16);
            graphics.BeginFrame();
            const bool done = graphics.WipeWaitStep(keys, fatalFlags);
            graphics.Update();
            graphics.Compose();
            graphics.EndFrame();
            if (done) break;
        }
    }
    return 0;
}
