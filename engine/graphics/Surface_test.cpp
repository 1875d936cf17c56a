/*
 * Checks Surface and PictureSlots against hand-worked expectations. PatternPlatform replaces glyph
 * drawing with a fixed pattern, and WhiteIn predicts its count of white pixels in each 3 × 3
 * block, so RenderText's averaged alpha can be checked exactly. KeptRig builds a two-picture
 * archive in a memory file system and uses the read counter to report whether a load decoded the
 * entry or took a picture the slots had let go of. The later tests use it to show that only
 * pictures still as decoded are kept, and that storage handed back is cleared before reuse.
 */
#include "engine/graphics/Surface.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/graphics/PictureSlots.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "formats/io/MemoryFileSystem.h"
#include "formats/mlz/MlzWriter.h"
#include "formats/rbp/RbpWriter.h"

namespace vn {
namespace {

// Glyphs with a known pattern: glyph pixel (x, y) is white when
// (x + 2y + code) % 4 == 0, so every 3 × 3 block holds a known count.
class PatternPlatform : public HeadlessPlatform {
public:
    PatternPlatform() : HeadlessPlatform(Sigmarion3Profile(), "\\nowhere\\", {}) {}
    // Records the face and height asked for and sets glyph pixels from the first byte of the
    // character, with cellWidth as the row stride in pixels. Nothing is cleared here; RenderText
    // clears the bitmap before each call.
    bool DrawGlyph(std::string_view face, int pixelHeight, std::string_view character, uint8_t* cell, int cellWidth,
                   int, int) override {
        faces.emplace_back(face);
        heights.push_back(pixelHeight);
        const int code = static_cast<unsigned char>(character[0]);
        for (int y = 0; y < pixelHeight; ++y)
            for (int x = 0; x < pixelHeight; ++x)
                if ((x + 2 * y + code) % 4 == 0) std::fill_n(cell + (y * cellWidth + x) * 3, 3, 255);
        return true;
    }
    // Counts the white pixels in the 3 × 3 glyph block under output pixel (i, j), where i is the
    // column and j the row, by the same rule DrawGlyph uses.
    static int WhiteIn(int i, int j, int code) {
        int count = 0;
        for (int k = 0; k < 9; ++k) count += (3 * i + k % 3 + 2 * (3 * j + k / 3) + code) % 4 == 0;
        return count;
    }
    std::vector<std::string> faces;
    std::vector<int> heights;
};

TEST(Surface, AllocateIsTransparentWithTheSourceSizeInDesignUnits) {
    Surface s;
    ASSERT_TRUE(s.Allocate(160, 120, 320, 240));
    EXPECT_EQ(s.pixels.size(), 160u * 120 * 4);
    EXPECT_TRUE(std::all_of(s.pixels.begin(), s.pixels.end(), [](uint8_t b) { return b == 0; }));
    // 160 × 320 / 640 = 80 and 120 × 240 / 480 = 60.
    EXPECT_EQ(s.sourceWidth, 80);
    EXPECT_EQ(s.sourceHeight, 60);
    // Each failing size (zero, negative or above kMaxSide) leaves the surface empty.
    for (const auto& [w, h] : {std::pair{0, 5}, {5, -1}, {Surface::kMaxSide + 1, 1}}) {
        EXPECT_FALSE(s.Allocate(w, h, 320, 240));
        EXPECT_TRUE(s.Empty());
    }
}

TEST(Surface, CaptureScreenAndMakeOpaque) {
    Screen screen;
    screen.Init(320, 240);
    for (size_t i = 0; i < screen.backBuffer.size(); ++i) screen.backBuffer[i] = static_cast<uint8_t>(i * 7);
    Surface s;
    ASSERT_TRUE(s.CaptureScreen(screen));
    EXPECT_EQ(s.width, 320);
    // Pixel 321 is row 1, column 1; its back-buffer bytes start at 963 and hold 963 × 7 = 321 × 21
    // modulo 256 and on, so the three bytes are copied in order and alpha is 255.
    const size_t at = 321;
    EXPECT_EQ((std::vector<uint8_t>(s.pixels.begin() + at * 4, s.pixels.begin() + at * 4 + 4)),
              (std::vector<uint8_t>{static_cast<uint8_t>(at * 21), static_cast<uint8_t>(at * 21 + 7),
                                    static_cast<uint8_t>(at * 21 + 14), 255}));
    // Pixel 0's alpha is knocked out so MakeOpaque has something to restore.
    s.pixels[3] = 0;
    s.MakeOpaque();
    EXPECT_EQ(s.pixels[3], 255);
}

TEST(Surface, RenderTextAveragesThreeByThreeGlyphPixelsInNinths) {
    PatternPlatform platform;
    Screen screen;
    screen.Init(320, 240);
    Surface s;
    s.Allocate(40, 30, 320, 240);
    // "A" then a two-byte character at size 24: a 12-pixel cell, 6 and 12
    // wide. The colour is 0x00BBGGRR: red 0x33, stored blue first.
    ASSERT_TRUE(s.RenderText(platform, screen, "A\x82\xa0", 24, 0x00112233, 4, 8));
    EXPECT_EQ(platform.heights, (std::vector<int>{36, 36}));
    EXPECT_EQ(platform.faces[0], "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 18; ++i) {
            const bool first = i < 6;
            // The second cell's pattern is keyed by 0x82, the lead byte, because DrawGlyph reads
            // only the first byte.
            const int white = PatternPlatform::WhiteIn(first ? i : i - 6, j, first ? 'A' : 0x82);
            const uint8_t* p = &s.pixels[((4 + j) * 40 + 2 + i) * 4];
            // Each white glyph byte is 255, so the block sums to 255 × white and the alpha is that
            // sum over 9.
            EXPECT_EQ((std::vector<uint8_t>(p, p + 4)),
                      (std::vector<uint8_t>{0x11, 0x22, 0x33, static_cast<uint8_t>(255 * white / 9)}))
                << i << "," << j;
        }
    }
    EXPECT_EQ(s.pixels[((4 + 0) * 40 + 2 + 18) * 4 + 3], 0);          // nothing past the text
    // Size 200 asks for a 300-pixel glyph.
    EXPECT_FALSE(s.RenderText(platform, screen, "A", 200, 0, 0, 0));  // the cell does not fit the glyph bitmap
}

TEST(PictureSlots, BlankSlotsAndTheFatalBit) {
    PictureSlots slots(320, 240);
    struct Case {
        int slot;
        bool made;
        uint32_t fatal;
    };
    // Blank slots run from 0 to 127; 128 and -1 fail and raise the fatal bit.
    const Case cases[] = {{0, true, 0}, {127, true, 0}, {128, false, kFatalSlotRange}, {-1, false, kFatalSlotRange}};
    for (const Case& c : cases) {
        uint32_t fatal = 0;
        EXPECT_EQ(slots.CreateBlank(c.slot, 640, 100, fatal), c.made) << c.slot;
        EXPECT_EQ(fatal, c.fatal) << c.slot;
    }
    ASSERT_NE(slots.Get(127), nullptr);
    // A 640 × 100 request in design units is halved for the 320 × 240 screen.
    EXPECT_EQ(slots.Get(127)->width, 320);
    EXPECT_EQ(slots.Get(127)->height, 50);
    uint32_t fatal = 0;
    // Deletion accepts slot 132, which CreateBlank would refuse, and raises the fatal bit from
    // 133.
    slots.DeleteSurface(132, fatal);
    EXPECT_EQ(fatal, 0u);
    slots.DeleteSurface(133, fatal);
    EXPECT_EQ(fatal, kFatalSlotRange);
    slots.DeleteAllSurfaces();
    EXPECT_EQ(slots.Get(0), nullptr);
    EXPECT_EQ(slots.Get(133), nullptr);
}

TEST(PictureSlots, LoadFillsTheSlotOrLeavesItEmptyAndDumps) {
    MemoryFileSystem fs;
    Bitmap b = *Bitmap::Create(3, 2, 32);
    MlzWriter writer(fs);
    ASSERT_TRUE(writer.Create("\\g\\data\\Stand.mlz", 1));
    // The entry is stored under an .rbp name and requested below under .bmp.
    ASSERT_TRUE(writer.AddEntry(0, "\x8e\x71.rbp", *RbpFromPicture(b, 0, 0, 0), 1));
    ASSERT_TRUE(writer.Finish());
    ArchiveSet archives(fs, "\\g\\", 320);
    PictureSlots slots(320, 240);
    uint32_t fatal = 0;
    // Loading reaches slot 130, above the blank-slot range.
    ASSERT_TRUE(slots.Load(130, archives, "Stand", "\x8e\x71.bmp", 0, fatal));
    ASSERT_TRUE(slots.CreateBlank(4, 64, 48, fatal));
    ASSERT_TRUE(slots.Load(5, archives, "Stand", "\x8e\x71.bmp", 0, fatal));
    // A missing archive fails and empties slot 5 without the fatal bit.
    EXPECT_FALSE(slots.Load(5, archives, "Missing", "\x8e\x71.bmp", 0, fatal));
    EXPECT_EQ(slots.Get(5), nullptr);
    EXPECT_EQ(fatal, 0u);
    EXPECT_FALSE(slots.Load(133, archives, "Stand", "\x8e\x71.bmp", 0, fatal));
    EXPECT_EQ(fatal, kFatalSlotRange);

    PatternPlatform platform;
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"slot": 4, "entry": "", "name": "", "width": 32, "height": 24},
        {"slot": 130, "entry": "子.rbp", "name": "Stand", "width": 3, "height": 2}])");
    // Dump lists only filled slots, in order; the blank shows its 64 × 48 request halved and no
    // names.
    EXPECT_EQ(slots.Dump(platform), expected);
}

}  // namespace
}  // namespace vn

namespace vn {
namespace {

// An archive of two pictures (placement 7, -3 and 0, 0) whose reads are counted.
struct KeptRig {
    KeptRig() {
        MlzWriter writer(fs);
        EXPECT_TRUE(writer.Create("\\g\\data\\Face.mlz", 2));
        for (uint32_t i = 0; i < 2; ++i) {
            // Entry 0 is 5 × 4 and entry 1 is 6 × 4, each with a green gradient that differs
            // between them.
            Bitmap b = *Bitmap::Create(5 + static_cast<int>(i), 4, 32);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < b.Width(); ++x) b.RowFromTop(y)[x * 4 + 1] = static_cast<uint8_t>(8 * (x + y + i));
            EXPECT_TRUE(writer.AddEntry(i, i == 0 ? "a.rbp" : "b.rbp",
                                        *RbpFromPicture(b, 0, i == 0 ? 7 : 0, i == 0 ? -3 : 0), 1));
        }
        EXPECT_TRUE(writer.Finish());
    }
    // Loads entry into slot; reports whether the archive was read.
    bool LoadReads(int slot, const char* entry, uint32_t tint = 0) {
        const int before = fs.readCount;
        EXPECT_TRUE(slots.Load(slot, archives, "Face", entry, tint, fatal, &px, &py)) << entry;
        // Any change in the counter means the load went to the archive rather than to a kept
        // picture.
        return fs.readCount != before;
    }
    MemoryFileSystem fs;
    ArchiveSet archives{fs, "\\g\\", 320};
    PictureSlots slots{320, 240};
    uint32_t fatal = 0;
    int px = 0, py = 0;
};

TEST(PictureSlots, APictureLetGoOfIsTakenBackByTheNextLoad) {
    KeptRig rig;
    ASSERT_TRUE(rig.LoadReads(21, "a.bmp"));
    const Surface first = *rig.slots.Get(21);
    EXPECT_FALSE(first.decodedAs.empty());
    // Replacing slot 21 hands the still-decoded a to the keep list.
    ASSERT_TRUE(rig.LoadReads(21, "b.bmp"));  // a is let go of
    EXPECT_EQ(rig.slots.Kept().Count(), 1u);
    // Placement is reset so the check below proves the kept load writes 7, -3 back.
    rig.px = rig.py = 0;
    EXPECT_FALSE(rig.LoadReads(24, "a.bmp"));
    const Surface& again = *rig.slots.Get(24);
    EXPECT_EQ(again.pixels, first.pixels);
    EXPECT_EQ((std::array{again.width, again.height, again.sourceWidth, again.sourceHeight, rig.px, rig.py}),
              (std::array{first.width, first.height, first.sourceWidth, first.sourceHeight, 7, -3}));
    EXPECT_STREQ(again.entryName, "a.rbp");
    EXPECT_STREQ(again.pictureName, "Face");
    EXPECT_EQ(rig.slots.Kept().Count(), 0u);  // taken, not copied
    // A picture in use is decoded again for a second slot; another tint is another picture.
    EXPECT_TRUE(rig.LoadReads(25, "a.bmp"));
    rig.slots.DeleteSurface(25, rig.fatal);
    EXPECT_TRUE(rig.LoadReads(26, "a.bmp", 0x00FFCC00));
    EXPECT_EQ(rig.fatal, 0u);
}

// Whatever writes into a loaded picture makes it a picture of its own:
// it is not kept, and the next load decodes the entry again.
TEST(PictureSlots, APictureWrittenIntoIsNotKept) {
    PatternPlatform platform;
    Screen screen;
    screen.Init(320, 240);
    const struct {
        const char* what;
        void (*write)(Surface& s, Platform& p, Screen& screen);
    } writers[] = {
        {"text", [](Surface& s, Platform& p, Screen& screen) { s.RenderText(p, screen, "A", 16, 0xFFFFFF, 0, 0); }},
        {"made opaque", [](Surface& s, Platform&, Screen&) { s.MakeOpaque(); }},
        {"screen captured", [](Surface& s, Platform&, Screen& screen) { s.CaptureScreen(screen); }},
    };
    // Each writer gets a fresh rig, so no kept picture carries over between cases.
    for (const auto& w : writers) {
        KeptRig rig;
        ASSERT_TRUE(rig.LoadReads(21, "a.bmp"));
        const std::vector<uint8_t> decoded = rig.slots.Get(21)->pixels;
        w.write(*rig.slots.Get(21), platform, screen);
        EXPECT_TRUE(rig.slots.Get(21)->decodedAs.empty()) << w.what;
        rig.slots.DeleteSurface(21, rig.fatal);
        EXPECT_EQ(rig.slots.Kept().Count(), 0u) << w.what;
        EXPECT_TRUE(rig.LoadReads(21, "a.bmp")) << w.what;
        // The reload matches the first decode, so the written pixels were not what came back.
        EXPECT_EQ(rig.slots.Get(21)->pixels, decoded) << w.what;
    }
}

}  // namespace
}  // namespace vn

namespace vn {
namespace {

// Storage a slot let go of serves the next picture of its size: what it
// held before never shows, in a blank surface or a decoded picture.
TEST(PictureSlots, StorageUsedAgainStartsClean) {
    KeptRig fresh, rig;
    // The fresh rig's decode is the reference for what reused storage must hold.
    ASSERT_TRUE(fresh.LoadReads(21, "a.bmp"));  // 5 × 4 pixels
    for (int round = 0; round < 2; ++round) {
        // A blank surface of the same 80 bytes, scribbled over, let go of.
        ASSERT_TRUE(rig.slots.CreateBlank(4, 10, 8, rig.fatal));
        std::fill(rig.slots.Get(4)->pixels.begin(), rig.slots.Get(4)->pixels.end(), uint8_t{0xA7});
        const uint8_t* storage = rig.slots.Get(4)->pixels.data();
        rig.slots.DeleteSurface(4, rig.fatal);
        if (round == 0) {
            ASSERT_TRUE(rig.LoadReads(21, "a.bmp"));
            // The same address holding the reference's bytes shows that the decode overwrote every
            // 0xA7.
            EXPECT_EQ(rig.slots.Get(21)->pixels.data(), storage);  // the same memory
            EXPECT_EQ(rig.slots.Get(21)->pixels, fresh.slots.Get(21)->pixels);
            rig.slots.Get(21)->MakeOpaque();  // no longer as decoded: let go of as storage
            rig.slots.DeleteSurface(21, rig.fatal);
        } else {
            // A second blank takes the storage just let go of and comes back all zero.
            ASSERT_TRUE(rig.slots.CreateBlank(5, 10, 8, rig.fatal));
            EXPECT_EQ(rig.slots.Get(5)->pixels.data(), storage);
            EXPECT_EQ(rig.slots.Get(5)->pixels, std::vector<uint8_t>(80, 0));
        }
    }
    EXPECT_EQ(rig.fatal, 0u);
}

}  // namespace
}  // namespace vn
