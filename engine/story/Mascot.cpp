/*
 * Builds the small animated figure from a fixed table of twelve pictures picked by a 1-based mode.
 * Show removes any old sprite and surface first, then loads the chosen bitmap into a fixed slot
 * and shows it as a sprite. It then chains five animation frames that loop. Each frame's source x
 * is its column times the frame width, so one bitmap holds all the frames side by side.
 */
#include "engine/story/Mascot.h"

#include <iterator>

namespace vn {
namespace {

// Entry for mode n is at index n-1; the numbers are one frame's width, height and pivot.
constexpr MascotPicture kPictures[] = {
    {"c01_arlen.bmp", 86, 117, 38, 96},  {"c02_brisa.bmp", 78, 123, 40, 104},  {"c03_corvin.bmp", 76, 102, 32, 96},
    {"c04_dalia.bmp", 74, 109, 32, 100}, {"c05_elsin.bmp", 88, 116, 40, 92},   {"c06_fenna.bmp", 80, 112, 32, 96},
    {"c07_galea.bmp", 80, 110, 40, 96},  {"c08_halvie.bmp", 86, 117, 48, 88},  {"c09_isola.bmp", 106, 124, 52, 96},
    {"c10_jorun.bmp", 80, 126, 40, 96},  {"c11_kestra.bmp", 102, 115, 48, 86}, {"c12_varnek.bmp", 104, 136, 60, 102},
};

// The blink: frame column and duration, round again after the last.
struct BlinkFrame {
    int column;
    int ms;
};
// Column 0 holds for 6000 ms, then columns 1, 2, 3 and 1 each last 70 ms, after which it starts
// again at column 0.
constexpr BlinkFrame kBlink[] = {{0, 6000}, {1, 70}, {2, 70}, {3, 70}, {1, 70}};

}  // namespace

// Only modes 1 to 12 find a picture; 0, negatives and 13 or more give null.
const MascotPicture* Mascot::Picture(int mode) {
    if (mode < 1 || mode > static_cast<int>(std::size(kPictures))) return nullptr;
    return &kPictures[mode - 1];
}

void Mascot::Show(Graphics& graphics, ArchiveSet& archives, int mode, bool visible, uint32_t now,
                  uint32_t& fatalFlags) {
    // Deleting before the lookup means an unknown mode, a failed load or a failed show leaves no
    // figure at all.
    graphics.sprites.Delete(kSprite, true);
    graphics.pictures.DeleteSurface(kSlot, fatalFlags);
    const MascotPicture* p = Picture(mode);
    if (p == nullptr) return;
    if (!graphics.pictures.Load(kSlot, archives, "System", p->entry, 0, fatalFlags)) return;
    Sprite* s = graphics.sprites.Show(kSprite, kSlot, 0, 0, p->width, p->height, kX, kY, p->pivotX, p->pivotY,
                                      kPriority, fatalFlags);
    if (s == nullptr) return;
    const ScreenScale scale = graphics.Scale();
    const int frames = static_cast<int>(std::size(kBlink));
    // Frame i hands on to (i+1) % frames, so frame 4 leads back to 0. For mode 1 (width 86), frame
    // 2 reads column 2 at source x 172.
    for (int i = 0; i < frames; ++i) {
        s->SetFrame(scale, i, (i + 1) % frames, kBlink[i].ms, kSlot, kBlink[i].column * p->width, 0, p->width,
                    p->height, p->pivotX, p->pivotY, i == 0 ? 0 : -1);
    }
    // The loop starts at frame 0 at `now`, and visibility is set only after every frame is in
    // place.
    s->StartAnimation(0, now);
    s->SetVisible(visible ? 1 : 0);
}

}  // namespace vn
