/*
 * Covers the rbp tool's file helpers. The first test follows an alpha-bearing PNG into a 32-bit
 * Bitmap, encodes it as a plain RBP and decodes it back; it also checks the 24-bit case and
 * non-picture bytes. The second test writes a host file and an MLZ archive in a temporary folder
 * and reads both back through ReadSource, including missing entries and a missing archive.
 */
#include "tools/rbp/PictureFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/mlz/MlzWriter.h"
#include "formats/rbp/RbpWriter.h"
#include "host/Cp932.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

TEST(RbpToolFiles, PngWithAlphaBecomes32BitAndBack) {
    RgbaImage image;
    image.width = 2;
    image.height = 1;
    // The second pixel has alpha 0, which is what makes the picture 32-bit.
    image.rgba = {255, 0, 0, 255, 0, 0, 255, 0};
    auto png = EncodePng(image);
    ASSERT_TRUE(png);
    std::string error;
    auto picture = PictureFromFile(*png, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->BitCount(), 32);
    EXPECT_EQ(picture->RowFromTop(0)[2], 255);  // red
    RbpPicture decoded;
    // Quality 0 keeps the plain form, so red 255 comes back as 248 with its low three bits lost,
    // while alpha survives unchanged.
    ASSERT_TRUE(RbpDecode(*RbpFromPicture(*picture, 0, 0, 0), 0, decoded));
    const RgbaImage back = ToRgba(decoded);
    EXPECT_EQ(back.rgba, (std::vector<uint8_t>{248, 0, 0, 255, 0, 0, 248, 0}));

    // With both pixels fully opaque there is no alpha, and the same picture becomes 24-bit.
    image.rgba[7] = 255;
    picture = PictureFromFile(*EncodePng(image), error);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->BitCount(), 24);
    EXPECT_FALSE(PictureFromFile(std::vector<uint8_t>{1, 2, 3}, error));
    EXPECT_FALSE(error.empty());
}

TEST(RbpToolFiles, ReadsFilesAndArchiveEntries) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "rbp_tool_files";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "a.bin").string();
    ASSERT_TRUE(WriteHostFile(file, std::vector<uint8_t>{1, 2, 3}));
    std::string error;
    auto bytes = ReadSource(file, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(bytes->size(), 3u);
    HostFileSystem files;
    MlzWriter writer(files);
    const std::string archive = (dir / "Pics.mlz").string();
    ASSERT_TRUE(writer.Create(InternalPath(archive)->c_str(), 1));
    ASSERT_TRUE(writer.AddEntry(0, Utf8ToCp932("絵.rbp")->c_str(), std::vector<uint8_t>(50, 7), 1));
    ASSERT_TRUE(writer.Finish());
    // The entry is named in UTF-8 after the colon; ReadSource converts it to the CP932 name stored
    // by AddEntry.
    bytes = ReadSource(archive + ":絵.rbp", error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(*bytes, std::vector<uint8_t>(50, 7));
    EXPECT_FALSE(ReadSource(archive + ":other.rbp", error));
    // Reading from a missing archive must fail and leave a reason in error.
    EXPECT_FALSE(ReadSource((dir / "missing.mlz").string() + ":x.rbp", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vn
