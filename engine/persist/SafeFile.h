#pragma once
// Files the user cannot lose: the bytes go to a new file beside the old
// one, which replaces it in one step only once it is complete and on the
// disk. A failure at any point (a full disk, a kill, a crash) leaves the
// old file as it was, or the whole new one.

#include <cstdint>
#include <span>
#include <string>

#include "engine/platform/interface/PlatformFiles.h"

namespace vn {

// The new file's name beside path.
std::string NewFileName(const std::string& path);
// False when the new file could not be written whole or could not replace
// the old one; the old file is then untouched.
bool WriteFileSafely(PlatformFiles& files, const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vn
