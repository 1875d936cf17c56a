#include "packaging/icons/AppIcons.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace vn {
namespace {

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::map<std::string, std::string> PinnedHashes() {
    std::ifstream in(VN_ICONS_PIN);
    std::map<std::string, std::string> pins;
    for (std::string key, hash; in >> key >> hash;) pins[key] = hash;
    return pins;
}

// Every program at every size: square, see-through at the corners, opaque
// in the middle, and the pixels pinned (a change of drawing shows here).
TEST(AppIcons, EverySizeOfEveryProgramPinned) {
    const auto pins = PinnedHashes();
    ASSERT_EQ(AppIcons().size(), 3u);
    for (const AppIcon& icon : AppIcons()) {
        for (const int size : kIconSizes) {
            const RgbaImage image = DrawAppIcon(icon, size);
            const std::string key = std::string(icon.name) + "-" + std::to_string(size);
            ASSERT_EQ(image.width, size) << key;
            ASSERT_EQ(image.height, size) << key;
            EXPECT_EQ(image.rgba[3], 0) << key;  // the top left corner
            EXPECT_EQ(image.rgba[(static_cast<size_t>(size / 2) * size + size / 2) * 4 + 3], 255) << key;
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(image.rgba)));
            const auto pin = pins.find(key);
            EXPECT_TRUE(pin != pins.end() && pin->second == hex) << key << " " << hex;
        }
    }
}

}  // namespace
}  // namespace vn
