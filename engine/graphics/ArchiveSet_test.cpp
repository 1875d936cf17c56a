/*
 * Checks ArchiveSet against an in-memory file system into which fixtures write real MLZ archives
 * of RBP pictures under a fixed program folder. The cases cover slot names and paths per screen
 * width, entry name rewriting with its 63-byte limit, and loads from archives and loose folders.
 * They also cover the sharing of slot 0, that failed loads leave the surface empty, and that
 * refused names or oversized files are never read.
 */
#include "engine/graphics/ArchiveSet.h"

#include <gtest/gtest.h>

#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzWriter.h"
#include "formats/rbp/RbpWriter.h"

namespace vn {
namespace {

constexpr const char* kRoot = "\\Storage\\my.game\\";

// A 32-bit picture whose pixels say where they are and which picture they
// belong to, in multiples of 8 so that the 5-6-5 form keeps them.
std::vector<uint8_t> MakePicture(int width, int height, uint8_t mark, int placementX = 0, int placementY = 0) {
    Bitmap b = *Bitmap::Create(width, height, 32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.RowFromTop(y) + x * 4;
            // These byte values are what the load check reads back at a chosen pixel.
            p[0] = static_cast<uint8_t>(x * 8), p[1] = static_cast<uint8_t>(y * 8),
            p[2] = static_cast<uint8_t>(mark * 8), p[3] = 255;
        }
    }
    return *RbpFromPicture(b, 0, placementX, placementY);
}

struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
};

class ArchiveSetTest : public ::testing::Test {
protected:
    void MakeArchive(const std::string& name, const std::vector<Entry>& entries) {
        MlzWriter writer(fs);
        const std::string path = std::string(kRoot) + "data\\" + name;
        ASSERT_TRUE(writer.Create(path.c_str(), static_cast<uint32_t>(entries.size())));
        for (uint32_t i = 0; i < entries.size(); ++i) {
            // An ASSERT here returns from this helper only, so the calling test goes on with a
            // partial archive while the failure is still recorded.
            ASSERT_TRUE(writer.AddEntry(i, entries[i].name.c_str(), entries[i].bytes, 1)) << writer.LastError();
        }
        ASSERT_TRUE(writer.Finish());
    }
    MemoryFileSystem fs;
};

TEST_F(ArchiveSetTest, SlotNamesFollowTheScreenWidth) {
    ArchiveSet narrow(fs, kRoot, 320), wide(fs, kRoot, 640);
    const char* expected[][2] = {{"bg.mlz", "bg_vga.mlz"},
                                 {"Face.mlz", "Face_vga.mlz"},
                                 {"Stand.mlz", "Stand_vga.mlz"},
                                 {"System.mlz", "System_vga.mlz"},
                                 {"Thumbnail.mlz", "Thumbnail_vga.mlz"},
                                 {"Visual.mlz", "Visual_vga.mlz"},
                                 {"", ""},
                                 {"", ""}};
    for (int slot = 0; slot < ArchiveSet::kSlotCount; ++slot) {
        EXPECT_EQ(narrow.SlotName(slot), expected[slot][0]);
        EXPECT_EQ(wide.SlotName(slot), expected[slot][1]);
    }
    EXPECT_EQ(narrow.scriptArchivePath, std::string(kRoot) + "data\\Script.mlz");
    EXPECT_EQ(narrow.voiceArchivePath, std::string(kRoot) + "data\\voice.mlz");
    EXPECT_EQ(narrow.systemSoundFolder, std::string(kRoot) + "data\\sys\\");
}

TEST_F(ArchiveSetTest, ArchivePathAndSlotForAName) {
    struct Case {
        const char* name;
        int width;
        const char* file;
        int slot;
    };
    const Case cases[] = {
        {"Stand", 320, "Stand.mlz", 2},
        {"Stand", 640, "Stand_vga.mlz", 2},
        {"Stand.mlz", 640, "Stand_vga.mlz", 2},
        {"visual", 640, "visual_vga.mlz", 5},
        {"bg", 320, "bg.mlz", 0},
        {"Face.dat", 320, "Face.dat", 0},
        {"Table", 320, "Table.mlz", 0},
        {"Table", 640, "Table_vga.mlz", 0},
        {"loose\\", 640, "loose\\", 0},
    };
    for (const Case& c : cases) {
        ArchiveSet set(fs, kRoot, c.width);
        EXPECT_EQ(set.ArchivePathFor(c.name), std::string(kRoot) + "data\\" + c.file) << c.name;
        EXPECT_EQ(set.SlotFor(c.name), c.slot) << c.name;
    }
}

TEST_F(ArchiveSetTest, PictureEntryNames) {
    // 59 bytes plus a four-byte extension: exactly the 63 the directory's name field allows.
    const std::string name63 = std::string(59, 'p') + ".bmp";
    const std::pair<std::string, std::string> cases[] = {
        {"brisa_cg11b.bmp", "brisa_cg11b.rbp"},
        {"face.RBP", "face.RBP"},
        {"a.b.png", "a.b.rbp"},
        {"noext", "noext.rbp"},  // the converter's pictures all end in ".rbp"
        {name63, std::string(59, 'p') + ".rbp"},
        {name63 + "x", ""},          // 64 bytes never fit the directory
        {std::string(60, 'q'), ""},  // fits, but not with ".rbp" appended
        {std::string(59, 'q'), std::string(59, 'q') + ".rbp"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ArchiveSet::PictureEntryName(in), out) << in;
    // The filter is padded to two digits, and the .bmp it is formatted with becomes .rbp.
    EXPECT_EQ(ArchiveSet::WipeMaskEntryName(7), "Filter07.rbp");
}

TEST_F(ArchiveSetTest, LoadsAVisualFromTheVgaArchive) {
    MakeArchive("Visual_vga.mlz",
                {{"other.rbp", MakePicture(2, 2, 1)}, {"brisa_cg11b.rbp", MakePicture(5, 3, 9, 40, -7)}});
    ArchiveSet set(fs, kRoot, 640);
    Surface s;
    int px = 0, py = 0;
    // A .bmp name and the bare archive name "Visual" resolve, at width 640, to brisa_cg11b.rbp in
    // Visual_vga.mlz.
    ASSERT_TRUE(set.LoadPicture(s, "brisa_cg11b.bmp", "Visual", 0, &px, &py));
    EXPECT_EQ(set.pictureArchivePath, std::string(kRoot) + "data\\Visual_vga.mlz");
    EXPECT_STREQ(s.entryName, "brisa_cg11b.rbp");
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 3);
    EXPECT_EQ(px, 40);
    EXPECT_EQ(py, -7);
    // The pixel at x 4, y 2 of the 5-wide picture: MakePicture gave it 4*8, 2*8 and mark 9*8, that
    // is 32, 16 and 72, with alpha 255.
    const uint8_t* p = &s.pixels[(2 * 5 + 4) * 4];
    EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), (std::array<uint8_t, 4>{32, 16, 72, 255}));
    // The Visual slot, 5, has loaded the whole directory of two entries.
    EXPECT_EQ(set.SlotArchive(5).EntryCount(), 2u);
}

TEST_F(ArchiveSetTest, NamesOf63BytesLoadAnd64Fail) {
    const std::string name63 = std::string(59, 'n') + ".rbp";
    MakeArchive("bg.mlz", {{name63, MakePicture(1, 1, 3)}});
    ArchiveSet set(fs, kRoot, 320);
    Surface s;
    EXPECT_TRUE(set.LoadPicture(s, name63, "bg", 0));
    // readCount is taken after the good load, so only reads made by the refused call would show.
    const int reads = fs.readCount;
    EXPECT_FALSE(set.LoadPicture(s, name63 + "x", "bg", 0));
    EXPECT_EQ(fs.readCount, reads);  // refused before any read
    EXPECT_TRUE(s.Empty());
}

TEST_F(ArchiveSetTest, AnUnknownArchiveUsesSlotZero) {
    MakeArchive("bg.mlz", {{"gate.rbp", MakePicture(2, 2, 1)}});
    // "Table" is no slot's name, so its loads use slot 0, the one bg has just loaded.
    MakeArchive("Table.mlz",
                {{"a.rbp", MakePicture(1, 1, 2)}, {"b.rbp", MakePicture(1, 1, 3)}, {"c.rbp", MakePicture(1, 1, 4)}});
    ArchiveSet set(fs, kRoot, 320);
    Surface s;
    ASSERT_TRUE(set.LoadPicture(s, "gate.bmp", "bg", 0));
    ASSERT_TRUE(set.LoadPicture(s, "b.bmp", "Table", 0));
    EXPECT_EQ(set.SlotArchive(0).EntryCount(), 3u);  // slot 0 now caches the table's directory
    // pixels[2] is the first pixel's third byte, mark 3 times 8, showing b.rbp was read.
    EXPECT_EQ(s.pixels[2], 3 * 8);
    ASSERT_TRUE(set.LoadPicture(s, "gate.bmp", "bg", 0));
    // Loading bg again puts its one-entry directory back into the shared slot.
    EXPECT_EQ(set.SlotArchive(0).EntryCount(), 1u);
}

TEST_F(ArchiveSetTest, AFailedLoadLeavesNoPicture) {
    std::vector<uint8_t> damaged = MakePicture(4, 4, 5);
    damaged.resize(damaged.size() / 2);
    MakeArchive("Face.mlz", {{"ok.rbp", MakePicture(1, 1, 1)}, {"cut.rbp", damaged}, {"text.rbp", {'h', 'i'}}});
    // A three-byte Stand.mlz that cannot hold a whole archive.
    fs.Bytes(std::string(kRoot) + "data\\Stand.mlz") = {'M', 'L', 'Z'};
    ArchiveSet set(fs, kRoot, 320);
    // A missing archive, a broken one, a missing entry, a truncated picture and a two-byte entry.
    const std::pair<const char*, const char*> cases[] = {
        {"Visual", "x.bmp"}, {"Stand", "x.bmp"}, {"Face", "missing.bmp"}, {"Face", "cut.bmp"}, {"Face", "text.bmp"}};
    for (const auto& [archive, entry] : cases) {
        Surface s;
        // Each case starts from a loaded picture, so the empty surface afterwards shows the failed
        // call cleared it.
        ASSERT_TRUE(set.LoadPicture(s, "ok.bmp", "Face", 0));
        EXPECT_FALSE(set.LoadPicture(s, entry, archive, 0)) << archive << " " << entry;
        EXPECT_TRUE(s.Empty());
    }
    Surface s;
    // A path that is not a folder, given with no archive object, fails.
    EXPECT_FALSE(set.LoadPicture(s, "ok.bmp", set.ArchivePathFor("Face"), nullptr, 0));
}

TEST_F(ArchiveSetTest, AFolderPathReadsALooseFile) {
    fs.Bytes(std::string(kRoot) + "data\\loose\\pic.rbp") = MakePicture(3, 2, 7);
    ArchiveSet set(fs, kRoot, 640);
    Surface s;
    // Even at width 640 the folder name is used as it is, so the file read is data\loose\pic.rbp.
    ASSERT_TRUE(set.LoadPicture(s, "pic.bmp", "loose\\", 0));
    EXPECT_EQ(s.width, 3);
    EXPECT_FALSE(set.LoadPicture(s, "none.bmp", "loose\\", 0));
}

TEST(ArchiveSet, AnOversizedLooseFileIsNotRead) {
    // Claims a size past any accepted picture without holding the bytes.
    struct HugeFiles : MemoryFileSystem {
        // Only the size is faked; a read would go through MemoryFileSystem and raise readCount.
        int64_t FileSize(const char*) override { return ArchiveSet::kMaxPictureFile + 1; }
    } files;
    ArchiveSet set(files, kRoot, 320);
    Surface s;
    EXPECT_FALSE(set.LoadPicture(s, "big.bmp", "loose\\", 0));
    EXPECT_EQ(files.readCount, 0);
}

TEST_F(ArchiveSetTest, WipeMasksComeFromTheSystemArchive) {
    // The entry bytes are not a picture; ReadWipeMask hands them back undecoded.
    MakeArchive("System_vga.mlz", {{"Filter03.rbp", {1, 2, 3}}});
    ArchiveSet set(fs, kRoot, 640);
    const auto mask = set.ReadWipeMask(3);
    ASSERT_TRUE(mask);
    EXPECT_EQ(*mask, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(set.ReadWipeMask(4));
}

}  // namespace
}  // namespace vn
