#include "tools/samplegame/ContactSheet.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace vn {
namespace {

// A picture whose pixel (x, y) is bgra(x, y).
RbpPicture Make(int w, int h, const std::function<std::array<uint8_t, 4>(int, int)>& bgra) {
    RbpPicture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto px = bgra(x, y);
            p.pixels.insert(p.pixels.end(), px.begin(), px.end());
        }
    }
    return p;
}

TEST(ContactSheet, ShrinksToTheMeanOfEachBox) {
    using Px = std::array<uint8_t, 4>;
    const struct {
        const char* what;
        RbpPicture picture;
        int width, height;  // expected size within 160 x 120
        Px every;           // expected at every pixel
    } cases[] = {
        // Red and blue dots in a checkerboard read as purple, not as either
        // (sizes whose boxes are whole: 4 x 4 here, 2 x 2 below).
        {"dithered",
         Make(636, 476,
              [](int x, int y) {
                  return (x + y) % 2 ? Px{255, 0, 0, 255} : Px{0, 0, 255, 255};
              }),
         159, 119, Px{128, 0, 128, 255}},
        // A transparent dot lends no colour, only its share of alpha.
        {"half transparent",
         Make(318, 238,
              [](int x, int) {
                  return x % 2 ? Px{0, 200, 0, 255} : Px{255, 255, 255, 0};
              }),
         159, 119, Px{0, 200, 0, 128}},
        // A tall picture keeps its aspect.
        {"tall",
         Make(100, 600,
              [](int, int) {
                  return Px{10, 20, 30, 255};
              }),
         19, 119, Px{10, 20, 30, 255}},
        {"fits already",
         Make(64, 48,
              [](int, int) {
                  return Px{1, 2, 3, 4};
              }),
         64, 48, Px{1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const RbpPicture small = ShrinkToFit(c.picture, 160, 120);
        EXPECT_EQ(small.width, c.width) << c.what;
        EXPECT_EQ(small.height, c.height) << c.what;
        ASSERT_EQ(small.pixels.size(), static_cast<size_t>(small.width) * small.height * 4) << c.what;
        size_t wrong = 0;
        for (size_t i = 0; i < small.pixels.size(); i += 4) {
            if (Px{small.pixels[i], small.pixels[i + 1], small.pixels[i + 2], small.pixels[i + 3]} != c.every) ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << c.what;
    }
}

}  // namespace
}  // namespace vn
