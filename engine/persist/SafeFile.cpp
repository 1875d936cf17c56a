#include "engine/persist/SafeFile.h"

namespace vn {

std::string NewFileName(const std::string& path) { return path + ".new"; }

bool WriteFileSafely(PlatformFiles& files, const std::string& path, std::span<const uint8_t> bytes) {
    const std::string temporary = NewFileName(path);
    auto out = files.Create(temporary.c_str());
    if (!out) return false;
    const bool written = out->Write(bytes);
    // Closed in any case; a close that fails may have lost buffered bytes.
    const bool closed = out->Close();
    if (closed && written && files.Replace(temporary.c_str(), path.c_str())) return true;
    // The old file stays as it was; the half-written new one goes.
    files.Remove(temporary.c_str());
    return false;
}

}  // namespace vn
