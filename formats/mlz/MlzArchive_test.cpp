/*
 * Tests the .mlz writer and reader together on an in-memory file system: MlzWriter builds each
 * archive, the tests check its exact bytes, and MlzArchive reads it back by name. They cover name
 * matching with ASCII case folding and Shift_JIS double-byte characters, and reuse of one output
 * buffer across entries. They also cover the writer's refusals, empty and partly filled
 * directories, and the one-directory cache. A set of corrupted archives must each be refused with
 * an error and an emptied buffer.
 */
#include "formats/mlz/MlzArchive.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzWriter.h"

namespace vn {
namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of s without a terminating zero.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Item {
    std::string name;
    Bytes bytes;
    // 0 keeps the bytes as they are and 1 asks for LZSS, matching kMlzMethodStored and
    // kMlzMethodLzss.
    uint32_t method;
};

// Each item goes to the directory slot of its own index, so the records keep the order of items.
void Write(MemoryFileSystem& fs, const char* path, const std::vector<Item>& items) {
    MlzWriter writer(fs);
    ASSERT_TRUE(writer.Create(path, static_cast<uint32_t>(items.size())));
    for (uint32_t i = 0; i < items.size(); ++i) {
        ASSERT_TRUE(writer.AddEntry(i, items[i].name.c_str(), items[i].bytes, items[i].method)) << writer.LastError();
    }
    ASSERT_TRUE(writer.Finish());
}

TEST(MlzWriter, LaysOutHeaderDirectoryAndData) {
    MemoryFileSystem fs;
    Write(fs, "a.mlz", {{"one.bin", Text("stored!"), 0}, {"two.bin", Bytes(40, 'x'), 1}});
    const Bytes& f = fs.Bytes("a.mlz");
    ASSERT_GE(f.size(), 16u + 2 * 84);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RLZ2");
    EXPECT_EQ(GetU32(&f[4]), 2u);
    // Offset 8 holds the total size, equal to the whole file length, and offset 12 stays zero.
    EXPECT_EQ(GetU32(&f[8]), f.size());
    EXPECT_EQ(GetU32(&f[12]), 0u);
    const uint8_t* r0 = &f[16];
    const uint8_t* r1 = &f[16 + 84];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r0)), "one.bin");
    // The name is padded with zeros to the end of its 64-byte field.
    for (int i = 7; i < 64; ++i) EXPECT_EQ(r0[i], 0) << i;
    // For the stored entry, stored and expanded sizes are both 7, the method is 0 and the data
    // starts at offset 0 of the data area.
    EXPECT_EQ(GetU32(r0 + 64), 7u);
    EXPECT_EQ(GetU32(r0 + 68), 7u);
    EXPECT_EQ(GetU32(r0 + 72), 0u);
    EXPECT_EQ(GetU32(r0 + 76), 0u);
    EXPECT_EQ(GetU32(r1 + 68), 40u);
    EXPECT_EQ(GetU32(r1 + 72), 1u);
    EXPECT_EQ(GetU32(r1 + 76), 7u);  // right after the first entry's bytes
    // The data start (16 + 2·84 = 184), plus 7 stored bytes, plus the second entry's stored size
    // ends the file exactly, so entries have no padding between them.
    EXPECT_EQ(16u + 2 * 84 + 7 + GetU32(r1 + 64), f.size());
    EXPECT_EQ(std::string(f.begin() + 16 + 2 * 84, f.begin() + 16 + 2 * 84 + 7), "stored!");
}

TEST(MlzArchive, FindsEntriesByName) {
    MemoryFileSystem fs;
    const std::string longName(63, 'n');
    Write(fs, "a.mlz",
          {{"Script.bin", Text("first"), 1},
           {"SCRIPT.BIN", Text("second"), 1},
           {longName, Text("long"), 1},
           {"\x83\x61.bin", Text("kana a"), 0},
           {"empty", {}, 1}});
    MlzArchive archive(fs);
    // ASCII case is folded, and of two names differing only in case the earlier record is
    // returned.
    EXPECT_EQ(archive.ReadEntry("a.mlz", "script.bin"), Text("first"));  // first of duplicates
    EXPECT_EQ(archive.ReadEntry("a.mlz", longName.c_str()), Text("long"));
    // 0x83 is a Shift_JIS lead byte. The ASCII after the two-byte character is still folded.
    EXPECT_EQ(archive.ReadEntry("a.mlz", "\x83\x61.BIN"), Text("kana a"));
    // 0x41 and 0x61 differ only in case as ASCII, but as the second byte of a double-byte
    // character they must match exactly.
    EXPECT_FALSE(archive.ReadEntry("a.mlz", "\x83\x41.bin"));  // second byte not folded
    EXPECT_EQ(archive.ReadEntry("a.mlz", "empty"), Bytes{});
    // The writer records the empty entry as stored although method 1 was asked for.
    EXPECT_EQ(archive.Entry(4).method, kMlzMethodStored);
    EXPECT_FALSE(archive.ReadEntry("a.mlz", "missing"));
    EXPECT_FALSE(archive.ReadEntry("a.mlz", ""));
    // 16 + 2·84 is the third record, whose 63-byte name leaves the last byte of the field zero.
    EXPECT_EQ(fs.Bytes("a.mlz")[16 + 2 * 84 + 63], 0);  // 64th byte of the name field
}

// Entry after entry into one buffer, longer and shorter, compressed and
// stored: each read gives the entry's bytes alone.
TEST(MlzArchive, ReadingIntoABufferGivesEachEntryWhole) {
    MemoryFileSystem fs;
    Bytes noise(5000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7 + i / 13);
    Write(fs, "a.mlz",
          {{"long", noise, 1},
           {"short", Text("short text, short text"), 1},
           {"stored", Bytes(noise.begin(), noise.begin() + 3000), 0},
           {"empty", {}, 1},
           {"stored small", Text("ab"), 0}});
    MlzArchive archive(fs);
    Bytes out;
    // Long and short reads alternate, so any leftover tail of an earlier, longer entry would show
    // up in out.
    for (const char* name : {"long", "short", "stored", "long", "empty", "stored small", "long"}) {
        ASSERT_TRUE(archive.ReadEntry("a.mlz", name, out)) << name;
        EXPECT_EQ(out, archive.ReadEntry("a.mlz", name)) << name;
    }
    EXPECT_FALSE(archive.ReadEntry("a.mlz", "missing", out));
    EXPECT_TRUE(out.empty());
    // A missing archive fails in LoadDirectory and still empties out.
    EXPECT_FALSE(archive.ReadEntry("none.mlz", "long", out));
    EXPECT_TRUE(out.empty());
}

TEST(MlzWriter, RefusesWhatTheDirectoryCannotHold) {
    MemoryFileSystem fs;
    MlzWriter writer(fs);
    ASSERT_TRUE(writer.Create("a.mlz", 1));
    // A 64-byte name fills the whole field, which holds at most 63 bytes of text.
    EXPECT_FALSE(writer.AddEntry(0, std::string(64, 'n').c_str(), Text("x"), 1));
    // Index 1 is beyond the single slot given to Create.
    EXPECT_FALSE(writer.AddEntry(1, "x", Text("x"), 1));
    EXPECT_TRUE(writer.AddEntry(0, "x", Text("x"), 1));
    // Slot 0 is already filled.
    EXPECT_FALSE(writer.AddEntry(0, "y", Text("y"), 1));
    EXPECT_TRUE(writer.Finish());
}

TEST(MlzArchive, EmptyArchiveAndAllZeroRecords) {
    MemoryFileSystem fs;
    Write(fs, "none.mlz", {});
    // With no entries the file is the 16-byte header alone, and LoadDirectory still accepts it.
    EXPECT_EQ(fs.Bytes("none.mlz").size(), 16u);
    MlzArchive archive(fs);
    EXPECT_NE(archive.LoadDirectory("none.mlz"), nullptr);
    EXPECT_FALSE(archive.ReadEntry("none.mlz", "x"));

    MlzWriter writer(fs);
    // Three slots with only the middle one filled, so slots 0 and 2 stay all-zero records.
    ASSERT_TRUE(writer.Create("gap.mlz", 3));
    ASSERT_TRUE(writer.AddEntry(1, "face.rbp", Text("face"), 1));
    ASSERT_TRUE(writer.Finish());
    // The lookup passes over the empty-named record 0.
    EXPECT_EQ(archive.ReadEntry("gap.mlz", "face.rbp"), Text("face"));
    EXPECT_EQ(archive.EntryCount(), 3u);
    EXPECT_EQ(archive.Entry(0).name[0], '\0');
    EXPECT_EQ(archive.Entry(2).storedSize, 0u);
}

TEST(MlzArchive, CachesOneDirectory) {
    MemoryFileSystem fs;
    Write(fs, "data\\bg.mlz", {{"a", Text("A"), 1}});
    Write(fs, "data\\Stand.mlz", {{"b", Text("B"), 1}});
    MlzArchive archive(fs);
    const auto* first = archive.LoadDirectory("data\\bg.mlz");
    ASSERT_NE(first, nullptr);
    // A second load of the same path in other case must reuse the cache without any read.
    const int reads = fs.readCount;
    EXPECT_EQ(archive.LoadDirectory("DATA\\BG.MLZ"), first);
    EXPECT_EQ(fs.readCount, reads);

    // A file with another magic is refused and the cache stays.
    fs.Bytes("bad.mlz") = fs.Bytes("data\\Stand.mlz");
    // Byte 3 of the magic is changed; only '2' and '3' are accepted.
    fs.Bytes("bad.mlz")[3] = '4';
    EXPECT_EQ(archive.LoadDirectory("bad.mlz"), nullptr);
    EXPECT_EQ(archive.LoadDirectory("missing.mlz"), nullptr);
    EXPECT_EQ(archive.ReadEntry("data\\bg.mlz", "a"), Text("A"));

    // RLZ3 reads exactly like RLZ2.
    fs.Bytes("three.mlz") = fs.Bytes("data\\Stand.mlz");
    fs.Bytes("three.mlz")[3] = '3';
    EXPECT_EQ(archive.ReadEntry("three.mlz", "B"), Text("B"));
    EXPECT_EQ(archive.ReadEntry("data\\Stand.mlz", "b"), Text("B"));
}

// Corruptions of a valid one-entry archive that must be refused.
TEST(MlzArchive, RefusesBadArchives) {
    MemoryFileSystem fs;
    Write(fs, "good.mlz", {{"e", Bytes(300, 'q'), 1}});
    const Bytes good = fs.Bytes("good.mlz");
    // The only record starts right after the 16-byte header. Its stored size, expanded size and
    // data offset sit 64, 68 and 76 bytes into it.
    const size_t record = 16;
    struct Case {
        const char* what;
        void (*corrupt)(Bytes&);
    };
    const Case cases[] = {
        {"too short", [](Bytes& b) { b.resize(10); }},
        {"count beyond the file", [](Bytes& b) { PutU32(&b[4], 0x10000000); }},
        {"count one too many", [](Bytes& b) { PutU32(&b[4], 2 + static_cast<uint32_t>(b.size()) / 84); }},
        {"data offset outside", [](Bytes& b) { PutU32(&b[record + 76], 0xFFFFFFF0); }},
        {"stored size outside", [](Bytes& b) { PutU32(&b[record + 64], GetU32(&b[record + 64]) + 1); }},
        {"truncated data", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"expanded size lies high", [](Bytes& b) { PutU32(&b[record + 68], 301); }},
        {"expanded size lies low", [](Bytes& b) { PutU32(&b[record + 68], 299); }},
        {"expanded size impossible", [](Bytes& b) { PutU32(&b[record + 68], 0xFFFFFFFF); }},
        {"stream cut short",
         [](Bytes& b) {
             // The stored size shrinks with the file, so the bounds check passes but the stream
             // has lost its last byte.
             PutU32(&b[record + 64], GetU32(&b[record + 64]) - 1);
             b.pop_back();
         }},
    };
    for (const auto& c : cases) {
        fs.Bytes("bad.mlz") = good;
        c.corrupt(fs.Bytes("bad.mlz"));
        // Each case gets a fresh reader because the cache is keyed by path. A reused one would
        // keep the directory of the previous bad.mlz.
        MlzArchive archive(fs);
        EXPECT_FALSE(archive.ReadEntry("bad.mlz", "e")) << c.what;
        EXPECT_FALSE(archive.LastError().empty()) << c.what;
        // Filled beforehand so the test sees the failure empty it.
        Bytes out(5, 'x');
        EXPECT_FALSE(archive.ReadEntry("bad.mlz", "e", out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    MlzArchive archive(fs);
    // The good archive still reads correctly after all the corrupt ones.
    EXPECT_EQ(archive.ReadEntry("good.mlz", "e"), Bytes(300, 'q'));
}

}  // namespace
}  // namespace vn
