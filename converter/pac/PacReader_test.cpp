/*
 * Tests the PAC reader against what PacWriter makes, using an in-memory file system. One test
 * builds an archive in each method, including an unnamed method value, then reads it back by name
 * lookup and by directory index, with a Shift-JIS name and an empty entry. The others cover a
 * missing archive, a folder under the archive's name, headers, directories and entries that do not
 * fit the file, and the writer's name limits.
 */
#include "converter/pac/PacReader.h"

#include <gtest/gtest.h>

#include "converter/pac/PacWriter.h"
#include "formats/io/MemoryFileSystem.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

// The string's bytes without any terminator.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const char kKanjiName[] = "\x89\xe6\x91\x9c.bmp";  // 画像.bmp

TEST(PacReader, ReadsWhatTheWriterMadeInEveryMethod) {
    // 7u checks that an unnamed method is written and read as Huffman.
    for (uint32_t method : {kPacMethodStored, kPacMethodLzss, kPacMethodHuffman, 7u}) {
        MemoryFileSystem fs;
        PacWriter writer(method);
        ASSERT_TRUE(writer.Add("Start.DAT", Text("script script script")));
        ASSERT_TRUE(writer.Add(kKanjiName, Bytes(3000, 0x5C)));
        // An entry with no bytes must still read back as an empty vector.
        ASSERT_TRUE(writer.Add("empty.txt", {}));
        ASSERT_TRUE(writer.WriteFile(fs, "a.pac"));
        const auto dir = PacOpen(fs, "a.pac");
        ASSERT_TRUE(dir);
        EXPECT_EQ(dir->header.method, method);
        ASSERT_EQ(dir->entries.size(), 3u);
        // Different case from the added "Start.DAT": the lookup is expected to ignore it.
        const PacEntry* found = PacFind(*dir, "START.dat");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(PacReadEntry(fs, "a.pac", *found, method), Text("script script script"));
        ASSERT_NE(PacFind(*dir, kKanjiName), nullptr);
        // Records appear in the order they were added.
        EXPECT_EQ(PacReadEntry(fs, "a.pac", dir->entries[1], method), Bytes(3000, 0x5C));
        EXPECT_EQ(PacReadEntry(fs, "a.pac", dir->entries[2], method), Bytes{});
        // A prefix of a name is not a match.
        EXPECT_EQ(PacFind(*dir, "Start"), nullptr);
    }
}

TEST(PacReader, MissingFileIsNothingWithoutError) {
    MemoryFileSystem fs;
    // Preset so the test sees that PacOpen clears it.
    std::string error = "x";
    EXPECT_FALSE(PacOpen(fs, "none.pac", &error));
    EXPECT_TRUE(error.empty());
}

// A folder by the archive's name exists but has no size: it is refused by
// name, not taken for a missing archive.
TEST(PacReader, AFolderByTheNameIsNotAFile) {
    // Reports f.pac as existing with no size, as a folder would be; other paths behave normally.
    struct WithFolder : MemoryFileSystem {
        int64_t FileSize(const char* path) override {
            return std::string(path) == "f.pac" ? -1 : MemoryFileSystem::FileSize(path);
        }
        bool FileExists(const char* path) override {
            return std::string(path) == "f.pac" || MemoryFileSystem::FileExists(path);
        }
    } fs;
    std::string error;
    EXPECT_FALSE(PacOpen(fs, "f.pac", &error));
    EXPECT_EQ(error, "not a file");
}

TEST(PacReader, RefusesDirectoriesAndEntriesOutsideTheFile) {
    MemoryFileSystem fs;
    PacWriter writer(kPacMethodStored);
    ASSERT_TRUE(writer.Add("a", Text("0123456789")));
    const Bytes good = *writer.Build();

    std::string error;
    // Eight bytes, fewer than the 12-byte header.
    fs.Bytes("short.pac") = Bytes(good.begin(), good.begin() + 8);
    EXPECT_FALSE(PacOpen(fs, "short.pac", &error));
    EXPECT_FALSE(error.empty());

    Bytes lying = good;
    // The entry count sits at byte 4 of the header.
    PutU32(lying.data() + 4, 0x10000000);  // entry count far past the file
    fs.Bytes("lying.pac") = lying;
    EXPECT_FALSE(PacOpen(fs, "lying.pac", &error));
    EXPECT_FALSE(error.empty());

    Bytes cut = good;
    // The good archive is 12 + 76 + 10 = 98 bytes; the entry's bytes at 88..97 now run past the
    // 97-byte file.
    cut.pop_back();  // the entry's last stored byte is gone
    fs.Bytes("cut.pac") = cut;
    const auto dir = PacOpen(fs, "cut.pac");
    ASSERT_TRUE(dir);
    EXPECT_FALSE(PacReadEntry(fs, "cut.pac", dir->entries[0], 0, &error));
    EXPECT_FALSE(error.empty());

    PacEntry longer = dir->entries[0];
    // The range 88..96 fits the cut file, so this is refused by PacDecode for holding fewer stored
    // bytes than the 10 expanded ones.
    longer.storedSize = 9;  // stored bytes fewer than the expanded size
    EXPECT_FALSE(PacReadEntry(fs, "cut.pac", longer, kPacMethodStored, &error));
}

TEST(PacWriter, RefusesBadNames) {
    PacWriter writer;
    EXPECT_FALSE(writer.Add("", Text("x")));
    // 64 characters leave no room for the terminator in the name field; 63 fit.
    EXPECT_FALSE(writer.Add(std::string(64, 'n').c_str(), Text("x")));
    EXPECT_TRUE(writer.Add(std::string(63, 'n').c_str(), Text("x")));
    // Only the accepted name counts.
    EXPECT_EQ(writer.EntryCount(), 1u);
}

}  // namespace
}  // namespace vn
