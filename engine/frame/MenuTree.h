#pragma once
// The popup menu's tree (every item and command identifier, one table) and
// the font list its font menu offers.

#include <string>
#include <vector>

#include "engine/frame/PopupMenu.h"

namespace vn {

constexpr size_t kMaxFonts = 15;
constexpr int kFirstFontCommand = 40238;

// Up to 15 font families: first those the configuration lists (in the
// order the platform gives them), then the others; names starting with
// "@" or "$" are left out. Empty: the system font alone.
std::vector<std::string> BuildFontList(const std::vector<std::string>& families,
                                       const std::vector<std::string>& configured);
// A font's item text: 24 bytes, 25 when the 24th is a lead byte.
std::string FontItemText(const std::string& name);
// Builds the whole tree into an empty menu; the count of items refused.
int BuildMenuTree(PopupMenu& menu, const std::vector<std::string>& fonts);

}  // namespace vn
