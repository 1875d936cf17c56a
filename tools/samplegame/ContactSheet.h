#pragma once
// A contact sheet of a converted data tree: a title line naming the screen
// size, then every picture of its picture archives, shrunk into labelled
// cells over a checkerboard (which shows through transparent parts), as one PNG.
// Or one of screenshots, at their own size, four to a row.

#include <string>
#include <vector>

#include "formats/io/FileSystem.h"
#include "formats/rbp/RbpDecoder.h"
#include "tools/samplegame/TextPainter.h"

namespace vn {

// The picture shrunk with a box filter to fit the size, its aspect kept
// (a picture that fits comes back as it is).
RbpPicture ShrinkToFit(const RbpPicture& picture, int maxWidth, int maxHeight);

class ContactSheet {
public:
    ContactSheet(FileSystem& files, TextPainter& text) : files_(files), text_(text) {}
    // dataFolder is Shift-JIS with backslashes (the "data" folder); the
    // archives are read with "_vga" names when vga is set. The PNG goes to a
    // host path. Returns the number of pictures drawn, or -1 on failure.
    int Write(const std::string& dataFolder, bool vga, const std::string& pngPath, std::string* error);
    // PNG screenshots under a title line, each labelled with its file's
    // name (dashes as spaces: "frame-0300-title" reads "frame 0300 title").
    // Returns the number drawn, or -1 on failure.
    static int WriteShots(TextPainter& text, const std::vector<std::string>& shotPaths, const std::string& title,
                          const std::string& pngPath, std::string* error);

private:
    FileSystem& files_;
    TextPainter& text_;
};

}  // namespace vn
