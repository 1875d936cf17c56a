/*
 * Renders a repeatable test picture: a vertical blue gradient, a diagonal sine wave across green
 * and red, a brighter disc off centre, and noise of up to ±6 per channel. The noise comes from a
 * Mersenne Twister seeded with seed, so the same arguments give the same bytes. In a 32-bit
 * picture, alpha ramps up across the width.
 */
#include "formats/picture/SamplePicture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vn {

Bitmap MakeSamplePicture(int width, int height, int bitCount, uint32_t seed) {
    // The result is dereferenced without a check, so the size and bit count must be ones
    // Bitmap::Create accepts.
    Bitmap b = *Bitmap::Create(width, height, bitCount);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    const double cx = width * 0.35, cy = height * 0.4, r = std::min(width, height) * 0.3;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.RowFromTop(y);
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - cx, y - cy) / r;
            // disc is 1 at the centre and falls to 0 at radius r: d = 0.5 gives 0.75.
            const double disc = d < 1 ? (1 - d * d) : 0;
            const double wave = 0.5 + 0.5 * std::sin(x * 0.07 + y * 0.03);
            const int blue = static_cast<int>(40 + 150 * y / height + 60 * disc);
            const int green = static_cast<int>(30 + 120 * wave + 80 * disc);
            const int red = static_cast<int>(200 * x / width + 50 * (1 - wave));
            uint8_t* px = row + x * b.BytesPerPixel();
            // Noise is drawn for blue, green and red in that order for each pixel, so the bytes
            // depend on the order the pixels are visited.
            px[0] = static_cast<uint8_t>(std::clamp(blue + noise(random), 0, 255));
            px[1] = static_cast<uint8_t>(std::clamp(green + noise(random), 0, 255));
            px[2] = static_cast<uint8_t>(std::clamp(red + noise(random), 0, 255));
            // With width 100, alpha is 0 up to x = 25, 127 at x = 50 and 255 from x = 75 on.
            if (bitCount == 32) px[3] = static_cast<uint8_t>(std::clamp((x * 2 - width / 2) * 255 / width, 0, 255));
        }
    }
    return b;
}

}  // namespace vn
