/*
 * Shrinks the screen's back buffer into 16-bit pixels made by Screen::To565, averaging each box of
 * source pixels; MakeThumbnail picks 80 × 64 for screens under 640 wide and 160 × 128 otherwise.
 */
#include "engine/graphics/Thumbnail.h"

namespace vn {

SlotPicture MakeThumbnail(const Screen& screen) {
    return screen.logicalWidth < 640 ? ScaleDown(screen, 80, 64) : ScaleDown(screen, 160, 128);
}

SlotPicture ScaleDown(const Screen& screen, int width, int height) {
    SlotPicture out{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height, 0)};
    const int W = screen.logicalWidth, H = screen.logicalHeight;
    // A missing or short back buffer yields the all-zero picture.
    if (W <= 0 || H <= 0 || screen.backBuffer.size() < static_cast<size_t>(W) * H * 3) return out;
    // Box steps are in 1/1024 pixels: 320 wide into 80 gives 4096, so thumbnail column tx averages
    // source columns 4tx to 4tx + 3.
    const int64_t stepX = int64_t{W} * 1024 / width, stepY = int64_t{H} * 1024 / height;
    for (int ty = 0; ty < height; ++ty) {
        const int y0 = static_cast<int>(ty * stepY >> 10), y1 = static_cast<int>((ty + 1) * stepY >> 10);
        for (int tx = 0; tx < width; ++tx) {
            const int x0 = static_cast<int>(tx * stepX >> 10), x1 = static_cast<int>((tx + 1) * stepX >> 10);
            uint32_t b = 0, g = 0, r = 0, n = 0;
            for (int y = y0; y < y1 && y < H; ++y) {
                const uint8_t* p = screen.backBuffer.data() + (static_cast<size_t>(y) * W + x0) * 3;
                for (int x = x0; x < x1 && x < W; ++x, p += 3) {
                    b += p[0], g += p[1], r += p[2];
                    ++n;
                }
            }
            // An empty box, which can occur when the target is wider than the screen, leaves its
            // pixel zero.
            if (n == 0) continue;
            out.pixels[static_cast<size_t>(ty) * width + tx] =
                Screen::To565(static_cast<uint8_t>(b / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(r / n));
        }
    }
    return out;
}

}  // namespace vn
