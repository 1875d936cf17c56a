/*
 * Builds the sample game once from the source tree's story and checks the result from several
 * sides. It checks the archive order and the methods used. It checks that scripts reassemble to
 * the same bytes and use every opcode. It checks that every name in scripts and tables exists in
 * the right archive, and that the interface pictures and system voices are present. It checks
 * bitmap depths and wave formats, that the Huffman decoders agree, and that the generators repeat
 * themselves. The shared install_ is made in SetUpTestSuite and freed in TearDownTestSuite. The
 * Archive, Has and Field helpers look up archives, entries and fixed-width name fields in it.
 */
#include "tools/samplegame/SampleGame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "converter/pac/PacDecode.h"
#include "converter/pac/PacEncode.h"
#include "converter/pac/PacLayout.h"
#include "formats/io/RecordFields.h"
#include "formats/script/OpcodeTable.h"
#include "formats/script/ScriptFile.h"
#include "host/Cp932.h"
#include "tools/samplegame/SampleCast.h"
#include "tools/samplegame/SampleSounds.h"
#include "tools/samplegame/SampleTables.h"
#include "tools/samplegame/StoryArt.h"
#include "tools/samplegame/TextPainter.h"
#include "tools/vnscript/ScriptAssembler.h"
#include "tools/vnscript/ScriptDisassembler.h"

namespace vn {
namespace {

class SampleGameTest : public testing::Test {
protected:
    // Built once for the whole suite. Every test reads this same object and none changes it.
    static void SetUpTestSuite() { install_ = new SampleInstall(SampleGame::Build(VN_SAMPLE_STORY_DIR)); }
    static void TearDownTestSuite() { delete install_; }

    // A missing archive records a failure but returns a static empty archive. The calling test
    // then runs on no entries instead of dereferencing null.
    static const SampleArchive& Archive(const std::string& name) {
        const SampleArchive* a = SampleGame::Find(*install_, name);
        EXPECT_TRUE(a) << name;
        static const SampleArchive empty;
        return a ? *a : empty;
    }
    static bool Has(const std::string& archive, const std::string& utf8Name) {
        return Archive(archive).Find(utf8Name) != nullptr;
    }
    // Reads a NUL-padded Shift-JIS name field of `size` bytes starting at `at`. strnlen stops at
    // the first NUL or at `size`, so a field that fills all of its bytes has no terminator. A
    // field that cannot be converted comes back as "?".
    static std::string Field(const std::vector<uint8_t>& table, size_t at, size_t size) {
        const auto* p = reinterpret_cast<const char*>(&table[at]);
        return Cp932ToUtf8(std::string(p, strnlen(p, size))).value_or("?");
    }

    static SampleInstall* install_;
};

SampleInstall* SampleGameTest::install_ = nullptr;

TEST_F(SampleGameTest, BuildsThirteenArchivesInConverterOrder) {
    for (const std::string& e : install_->errors) ADD_FAILURE() << e;
    const char* order[] = {"Update.pac", "Script.pac",      "Table.pac",     "BG.pac",     "Stand.pac",
                           "Visual.pac", "Face.pac",        "Thumbnail.pac", "System.pac", "BGM.pac",
                           "SE.pac",     "SystemVoice.pac", "Voice.pac"};
    ASSERT_EQ(install_->archives.size(), 13u);
    std::set<uint32_t> methods;
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(install_->archives[i].fileName, order[i]);
        EXPECT_FALSE(install_->archives[i].entries.empty()) << order[i];
        methods.insert(install_->archives[i].method);
    }
    // The set must be exactly {0, 1, 2}: each of the three methods is used by some archive, and no
    // other method appears.
    EXPECT_EQ(methods, (std::set<uint32_t>{0, 1, 2}));
    size_t total = 0;
    for (const SampleArchive& a : install_->archives)
        for (const SampleEntry& e : a.entries) total += e.bytes.size();
    // The total of all entry bytes must stay under 50 << 20 = 52,428,800 bytes.
    EXPECT_LT(total, 50u << 20);
}

TEST_F(SampleGameTest, EveryScriptRoundTripsThroughTheDisassembler) {
    for (const char* pac : {"Script.pac", "Update.pac"}) {
        for (const SampleEntry& e : Archive(pac).entries) {
            // Only .bin entries are scripts. This skips Update.pac's readme.txt, which
            // SampleScripts::Build adds.
            if (e.name.size() < 4 || e.name.substr(e.name.size() - 4) != ".bin") continue;
            std::string error;
            const auto source = ScriptDisassembler::Disassemble(e.bytes, &error);
            ASSERT_TRUE(source) << error;
            ScriptAssembler assembler;
            const auto back = assembler.Assemble(*source);
            ASSERT_TRUE(back) << assembler.Errors().at(0);
            // The reassembled script must match the original byte for byte.
            EXPECT_EQ(*back, e.bytes) << Cp932ToUtf8Lossy(e.name);
        }
    }
}

TEST_F(SampleGameTest, ScriptsUseEveryOpcodeAndNameOnlyWhatExists) {
    std::set<uint16_t> used;
    std::set<std::string> texts;
    for (const SampleEntry& e : Archive("Script.pac").entries) {
        for (uint16_t op : ScriptDisassembler::OpcodesUsed(e.bytes)) used.insert(op);
        const auto file = ScriptFile::Open(e.bytes, nullptr);
        ASSERT_TRUE(file);
        size_t at = 0;
        // Decodes instruction after instruction until Decode returns nothing. The check that `at`
        // then equals the code size shows that decoding stopped at the end and not partway
        // through.
        while (const auto in = file->Decode(at)) {
            if (const auto text = in->Text())
                texts.insert(
                    Cp932ToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(text->data()), text->size())));
            at += in->Size();
        }
        EXPECT_EQ(at, file->Code().size()) << Cp932ToUtf8Lossy(e.name);
    }
    // Every opcode of every OpcodeTable entry must appear in some script.
    for (const OpcodeInfo& info : OpcodeTable::All())
        for (int i = 0; i < info.opcodeCount; ++i)
            EXPECT_TRUE(used.count(info.opcodes[i])) << info.name << " " << info.opcodes[i];
    EXPECT_TRUE(Has("Script.pac", "共通01.bin"));
    EXPECT_TRUE(Has("Script.pac", "BADEND01.bin"));
    for (int k = 1; k <= 12; ++k)
        EXPECT_TRUE(Has("Script.pac", "Replay" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".bin"));
    int named = 0;
    for (const std::string& t : texts) {
        // Texts of four characters or fewer get an empty tail, so they are only checked by the
        // "@V" test.
        const std::string tail = t.size() > 4 ? t.substr(t.size() - 4) : "";
        if (tail == ".wav") {
            EXPECT_TRUE(Has("SE.pac", t)) << t;
            ++named;
        } else if (tail == ".bin" && t != "System.bin") {
            EXPECT_TRUE(Has("Script.pac", t)) << t;
            ++named;
        } else if (t.rfind("@V", 0) == 0) {
            // For a text starting with "@V", the four characters after the prefix name the voice
            // file. For example, "@V0123" must have "0123.wav" in Voice.pac.
            EXPECT_TRUE(Has("Voice.pac", t.substr(2, 4) + ".wav")) << t;
            ++named;
        }
    }
    // More than 20 names must have been checked, so the loop cannot pass just by finding no names.
    EXPECT_GT(named, 20);
}

TEST_F(SampleGameTest, TablesNameOnlyPicturesAndMusicThatExist) {
    const auto& tables = Archive("Table.pac");
    const auto stand = tables.Find("StandInfo.DAT")->bytes;
    // StandInfo.DAT must hold 36 records of kStandRecord bytes. Each record has a face name at 0,
    // a stand descriptor name at 32 and an optional variant name at 64, each 32 bytes.
    ASSERT_EQ(stand.size(), 36 * SampleTables::kStandRecord);
    for (size_t at = 0; at < stand.size(); at += SampleTables::kStandRecord) {
        EXPECT_TRUE(Has("Face.pac", Field(stand, at, 32))) << Field(stand, at, 32);
        const std::string descriptor = Field(stand, at + 32, 32);
        const SampleEntry* d = Archive("Stand.pac").Find(descriptor);
        ASSERT_TRUE(d) << descriptor;
        // Bytes 8 to 59 of the descriptor entry hold the name of a picture that must also be in
        // Stand.pac.
        EXPECT_TRUE(Has("Stand.pac", Field(d->bytes, 8, 52)));
        const std::string variant = Field(stand, at + 64, 32);
        if (!variant.empty()) {
            EXPECT_TRUE(Has("Stand.pac", variant)) << variant;
        }
    }
    const auto visual = tables.Find("VisualInfo.DAT")->bytes;
    // The record count uses integer division, so any bytes after the last full record are ignored.
    const size_t visuals = visual.size() / SampleTables::kVisualRecord;
    for (size_t i = 0; i < visuals; ++i) {
        const size_t at = i * SampleTables::kVisualRecord;
        // Each record holds two optional names, 64 bytes at offset 4 and 32 bytes at offset 68. A
        // name may come from either BG.pac or Visual.pac.
        for (const std::string& name : {Field(visual, at + 4, 64), Field(visual, at + 68, 32)}) {
            if (!name.empty()) {
                EXPECT_TRUE(Has("BG.pac", name) || Has("Visual.pac", name)) << name;
            }
        }
        char thumb[32];
        // Each visual record has a thumbnail named by its index; record 7, for example, needs
        // "Thum_007.bmp".
        std::snprintf(thumb, sizeof thumb, "Thum_%03zu.bmp", i);
        EXPECT_TRUE(Has("Thumbnail.pac", thumb));
    }
    const auto bgm = tables.Find("BgmInfo.DAT")->bytes;
    // There must be at least 16 BGM records. Each record's first 36 bytes name a wave in BGM.pac.
    ASSERT_GE(bgm.size() / SampleTables::kBgmRecord, 16u);
    for (size_t at = 0; at < bgm.size(); at += SampleTables::kBgmRecord)
        EXPECT_TRUE(Has("BGM.pac", Field(bgm, at, 36)));
    const auto cg = tables.Find("CGInfo.DAT")->bytes;
    const auto scene = tables.Find("SceneInfo.DAT")->bytes;
    EXPECT_EQ(cg.size(), 13 * SampleTables::kCgBlock);
    EXPECT_EQ(scene.size(), SampleTables::kSceneBlock);
    for (const auto* t : {&cg, &scene})
        for (size_t at = 0; at < t->size(); at += 4) {
            const auto v = static_cast<int32_t>(GetU32(&(*t)[at]));
            // Every 4-byte value in CGInfo and SceneInfo is read as signed. It must be -1 or the
            // index of an existing VisualInfo record.
            EXPECT_TRUE(v == -1 || (v >= 0 && static_cast<size_t>(v) < visuals)) << v;
        }
}

TEST_F(SampleGameTest, HoldsEveryInterfacePictureThePlayerAsksFor) {
    std::vector<std::string> names = {
        "Title_BG.bmp",     "Title.bmp",         "TitleMenu.bmp",       "HartMark.bmp",       "SpotLight.bmp",
        "TERN2004.bmp",     "MessageWindow.bmp", "MessageWindow2.bmp",  "MessageWindow3.bmp", "MessageWindowButton.bmp",
        "Cursor.bmp",       "Mark.bmp",          "BackLog.bmp",         "ScrollBar.bmp",      "SelectMenu.bmp",
        "CGModeBG.bmp",     "CGModeButton.bmp",  "CGModeName.bmp",      "thum_cursor.bmp",    "thum_nodata.bmp",
        "ReplayModeBG.bmp", "SoundModeBG.bmp",   "SoundModeButton.bmp", "EyeCatchBg.bmp",     "EyeCatchDate.bmp",
        "s13_party.bmp",    "s14_xmas.bmp",      "s15_newyear.bmp",     "s16_valentine.bmp"};
    // Adds the names Filter00.bmp to Filter15.bmp.
    for (int n = 0; n < 16; ++n)
        names.push_back("Filter" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".bmp");
    for (size_t c = 0; c < kCast.size(); ++c) {
        char buf[40];
        // Cast members are numbered from 1 in kCast order, so the first one needs "c01_arlen.bmp"
        // and "s01_arlen.bmp".
        std::snprintf(buf, sizeof buf, "c%02zu_%s.bmp", c + 1, kCast[c].key);
        names.push_back(buf);
        std::snprintf(buf, sizeof buf, "s%02zu_%s.bmp", c + 1, kCast[c].key);
        names.push_back(buf);
        for (int v : {1, 2, 7, 10, 11, 12, 17, 18, 19, 21, 22}) {
            // Each cast member needs these eleven numbered system voices, for example
            // "arlen01.wav".
            std::snprintf(buf, sizeof buf, "%s%02d.wav", kCast[c].key, v);
            EXPECT_TRUE(Has("SystemVoice.pac", buf)) << buf;
        }
    }
    for (const std::string& n : names) EXPECT_TRUE(Has("System.pac", n)) << n;
    EXPECT_TRUE(Has("BGM.pac", "オープニング.wav"));
    EXPECT_TRUE(Has("SE.pac", "EyeCatch1.wav"));
    // EyeCatch1.wav must be only in SE.pac, not also in BGM.pac.
    EXPECT_FALSE(Has("BGM.pac", "EyeCatch1.wav"));
    EXPECT_TRUE(Has("SystemVoice.pac", "all_lucent.wav"));
}

TEST_F(SampleGameTest, MascotStripsOfTheFirstGroupHaveOddFrames) {
    for (size_t c = 0; c < kCast.size(); ++c) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "c%02zu_%s.bmp", c + 1, kCast[c].key);
        const auto& bmp = Archive("System.pac").Find(buf)->bytes;
        // The BMP width is at offset 18, and the strip holds four frames, so one frame is the
        // width divided by 4. For "arlen" (86 wide, padded) the strip is 340 wide: the frame is
        // 85, which is odd, and 85 + 1 gives back 86.
        const uint32_t frame = GetU32(&bmp[18]) / 4;
        EXPECT_EQ(frame % 2, kCast[c].mascotPadded ? 1u : 0u) << buf;
        EXPECT_EQ(frame + (kCast[c].mascotPadded ? 1 : 0), static_cast<uint32_t>(kCast[c].mascotWidth));
    }
}

TEST_F(SampleGameTest, SpreadsBitmapDepthsAndWaveForms) {
    std::set<int> depths;
    std::set<std::string> waves;
    for (const SampleArchive& a : install_->archives) {
        for (const SampleEntry& e : a.entries) {
            // A "BM" file longer than its 54-byte headers has its bit depth at offset 28.
            if (e.bytes.size() > 54 && e.bytes[0] == 'B' && e.bytes[1] == 'M') depths.insert(GetU16(&e.bytes[28]));
            // In a RIFF WAVE file the first chunk id is at 12. When that chunk is "fmt ", the
            // format tag is at 20 and the bits per sample at 34. Tag 1 is PCM, tag 2 is Microsoft
            // ADPCM and tag 17 is IMA ADPCM. "first data" and "first note" are files whose first
            // chunk is not "fmt ".
            if (e.bytes.size() > 44 && std::string(e.bytes.begin() + 8, e.bytes.begin() + 12) == "WAVE") {
                const std::string first(e.bytes.begin() + 12, e.bytes.begin() + 16);
                if (first != "fmt ") waves.insert("first " + first);
                if (first == "fmt ")
                    waves.insert("tag " + std::to_string(GetU16(&e.bytes[20])) + " bits " +
                                 std::to_string(GetU16(&e.bytes[34])));
            }
        }
    }
    EXPECT_EQ(depths, (std::set<int>{8, 16, 24, 32}));
    for (const char* w : {"tag 1 bits 16", "tag 1 bits 8", "tag 17 bits 4", "tag 2 bits 4", "first data", "first note"})
        EXPECT_TRUE(waves.count(w)) << w;
}

// The PAC Huffman decoder reads codes through tables; on every entry of the
// game's Huffman archives it gives the bytes the plain tree walk gives,
// which are the entry's own.
TEST_F(SampleGameTest, HuffmanTablesDecodeEveryEntryAsTheTreeWalk) {
    size_t entries = 0;
    for (const SampleArchive& a : install_->archives) {
        if (a.method != kPacMethodHuffman) continue;
        for (const SampleEntry& e : a.entries) {
            // Each entry is compressed and decoded both ways. The tree walk must give back the
            // entry, and the table decoder must give the same bytes as the walk.
            const std::vector<uint8_t> stream = PacHuffmanCompress(e.bytes);
            const auto size = static_cast<uint32_t>(e.bytes.size());
            const auto walk = PacHuffmanWalk(stream, size);
            ASSERT_TRUE(walk == e.bytes) << a.fileName << ": " << Cp932ToUtf8Lossy(e.name);
            ASSERT_TRUE(PacHuffmanExpand(stream, size) == walk) << a.fileName << ": " << Cp932ToUtf8Lossy(e.name);
            ++entries;
        }
    }
    EXPECT_GT(entries, 100u);
}

// Each generator once more: the same bytes again (the whole game is made
// by these and the scripts).
TEST_F(SampleGameTest, IsTheSameOnEveryRun) {
    // StoryArt draws with the default font, so the test stops if no font can be opened.
    auto text = TextPainter::OpenDefault();
    ASSERT_TRUE(text);
    StoryArt story(*text);
    const SampleArchive again[] = {SampleTables::Build(2), story.Faces(2), story.Thumbnails(0),
                                   SampleSounds::SystemVoices(1), SampleSounds::Effects(2)};
    // Each regenerated archive is compared with the built archive of the same file name: the same
    // entry count, and each entry's name and bytes in the same order.
    for (const SampleArchive& a : again) {
        const SampleArchive& b = Archive(a.fileName);
        ASSERT_EQ(a.entries.size(), b.entries.size()) << a.fileName;
        for (size_t k = 0; k < a.entries.size(); ++k) {
            EXPECT_EQ(a.entries[k].name, b.entries[k].name);
            EXPECT_TRUE(a.entries[k].bytes == b.entries[k].bytes) << Cp932ToUtf8Lossy(a.entries[k].name);
        }
    }
}

}  // namespace
}  // namespace vn
