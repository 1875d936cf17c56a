/*
 * Tests the layer table reader and the include checker on a small table of three rows and a fixed
 * pair of existing files. Check parses the table again for every case and answers the exists
 * callback from that pair alone. This decides whether a bare include such as "Sprite.h" resolves
 * beside the including file. Each case pairs a path and source text with the exact messages
 * expected, so message wording and line numbers are pinned too.
 */
#include "tools/layers/LayerCheck.h"

#include <gtest/gtest.h>

#include <set>

namespace vn {
namespace {

// The heading and rule lines do not start with "| `", so they are not rows. A cell holding only
// "—" has no backticks and reads as an empty list.
constexpr const char* kTable = R"(# Layers
| folder | may include | its tests also |
|---|---|---|
| `formats` | `formats` | — |
| `engine/graphics` | `formats`, `engine/graphics` | `engine/platform/headless` |
| `engine/frame` | `formats`, `engine/graphics`, `engine/frame` | — |
)";

std::vector<Violation> Check(const std::string& path, const std::string& text) {
    // Only these two paths exist for the callback. An include of "Sprite.h" from engine/graphics
    // therefore resolves to engine/graphics/Sprite.h, not to a root-level Sprite.h.
    static const std::set<std::string> files = {"engine/graphics/Sprite.h", "formats/mlz/MlzArchive.h"};
    return CheckIncludes(LayerTable::Parse(kTable), path, text,
                         [](const std::string& p) { return files.count(p) > 0; });
}

TEST(LayerTable, ReadsRowsAndFindsTheLongestFolder) {
    const LayerTable t = LayerTable::Parse(kTable);
    ASSERT_EQ(t.Rows().size(), 3u);
    EXPECT_EQ(t.Rows()[1].mayInclude, (std::vector<std::string>{"formats", "engine/graphics"}));
    EXPECT_EQ(t.Rows()[1].testsAlso, (std::vector<std::string>{"engine/platform/headless"}));
    EXPECT_TRUE(t.Rows()[0].testsAlso.empty());
    ASSERT_NE(t.RowFor("engine/graphics/blit/Blit.h"), nullptr);
    EXPECT_EQ(t.RowFor("engine/graphics/blit/Blit.h")->folder, "engine/graphics");
    // A shared prefix without the slash that follows a folder name does not place the file in that
    // row.
    EXPECT_EQ(t.RowFor("engine/graphicsX/a.h"), nullptr);
    EXPECT_EQ(t.RowFor("docs/a.h"), nullptr);
}

TEST(LayerCheck, NamesTheLineOfAnIncludeOutsideTheRow) {
    const struct {
        const char* path;
        const char* text;
        // An empty expected list means the file passes the check.
        std::vector<Violation> expected;
    } cases[] = {
        {"engine/graphics/Sprite.cpp",
         "#include \"engine/graphics/Sprite.h\"\n#include \"formats/mlz/MlzArchive.h\"\n",
         {}},
        {"engine/graphics/Sprite.cpp",
         "#include <vector>\n\n#  include \"engine/frame/GameSystem.h\"\n",
         {"engine/graphics/Sprite.cpp:3: includes \"engine/frame/GameSystem.h\", which engine/graphics may not use"}},
        // Beside the file, and through "..", the folder reached is what counts.
        {"engine/graphics/Sprite.cpp", "#include \"Sprite.h\"\n", {}},
        {"formats/mlz/Lzss.cpp",
         "#include \"../../engine/graphics/Sprite.h\"\n",
         {"formats/mlz/Lzss.cpp:1: includes \"../../engine/graphics/Sprite.h\", which formats may not use"}},
        // Tests have a column of their own; other files of the folder do not.
        {"engine/graphics/Sprite_test.cpp", "#include \"engine/platform/headless/HeadlessPlatform.h\"\n", {}},
        {"engine/graphics/Scene_test.h", "#include \"engine/platform/headless/HeadlessPlatform.h\"\n", {}},
        {"engine/graphics/SpriteFixture.h",
         "#include \"engine/platform/headless/HeadlessPlatform.h\"\n",
         {"engine/graphics/SpriteFixture.h:1: includes \"engine/platform/headless/HeadlessPlatform.h\", which "
          "engine/graphics may not use"}},
        // A folder name that merely starts like an allowed one is another folder.
        {"engine/frame/Main.cpp",
         "#include \"engine/graphicsX/A.h\"\n",
         {"engine/frame/Main.cpp:1: includes \"engine/graphicsX/A.h\", which engine/frame may not use"}},
        // Files outside every row are not checked.
        {"docs/x.cpp", "#include \"engine/frame/GameSystem.h\"\n", {}},
    };
    // On a mismatch, the failing case's path and text are printed with it.
    for (const auto& c : cases) EXPECT_EQ(Check(c.path, c.text), c.expected) << c.path << "\n" << c.text;
}

}  // namespace
}  // namespace vn
