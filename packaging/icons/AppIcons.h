#pragma once
// The programs' icons, drawn in the sample game's style: its night sky over
// the grove, a member of its cast, its ink and lilac. One row per program;
// each is drawn for its size from the same shapes, four times larger, then
// averaged down, so small sizes stay smooth.

#include <span>
#include <string>

#include "host/Png.h"

namespace vn {

class Picture;

struct AppIcon {
    const char* name;  // the program, and the icon's name in the theme
    // Draws the icon on a square picture; unit1000 is the pixel length of
    // 1000 design units (the icon is 256 units wide).
    void (*draw)(Picture& pic, int unit1000);
};

std::span<const AppIcon> AppIcons();

// The sizes the theme gets, in pixels.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One icon at one size, straight (not premultiplied) RGBA.
RgbaImage DrawAppIcon(const AppIcon& icon, int size);

}  // namespace vn
