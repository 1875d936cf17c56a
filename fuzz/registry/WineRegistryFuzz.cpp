// Any text as a Wine prefix's user.reg: the look-up of the game folder
// finds a value or nothing, and a folder it finds lies inside the prefix.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "converter/registry/WineRegistry.h"
#include "formats/io/MemoryFileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)vn::FindRegistryString(text, "Software\\MarineCat\\GOGO_DLL", "INSTPATH");
    vn::MemoryFileSystem files;
    files.Bytes("/p/user.reg").assign(data, data + size);
    // Every other run has a link for drive D, so both ways of mapping are taken.
    if (size % 2 == 1) files.Bytes("/p/dosdevices/d:");
    const std::string folder = vn::GameFolderFromRegistry(files, "/p");
    if (!folder.empty() && folder.rfind("/p/", 0) != 0) std::abort();
    return 0;
}
