// The story's pictures over a real Graphics and the sample game's converted
// pictures and tables (VN_SAMPLE_DATA, the sample_data fixture), on the
// headless driver's virtual clock. Scenes are pinned by FNV-1a 64 hashes of
// the back buffer, listed in StoryPictures_test.fnv1a (VN_STORY_PIN); set
// VN_SHOT_DIR to a folder to get each scene as a PNG.
#include "engine/story/StoryPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/graphics/SceneShots_test.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

std::string SampleTree(const BuildProfile& p) {
    const char* data = std::getenv("VN_SAMPLE_DATA");
    if (data == nullptr) return {};
    return std::string(data) + "/" + std::to_string(p.logicalWidth) + "x" + std::to_string(p.logicalHeight);
}

// One player's picture side on a converted sample tree: the story frame
// runs between the sprite table's BeginFrame and Update, as in RunFrame.
struct Rig {
    // Members are built in their declaration order, so the screen is sized by Init before Graphics
    // receives it, files exists before archives opens the sample tree, and tables, settings and
    // seen exist before story keeps references to them. If InternalPath cannot convert the sample
    // tree, the archives get an empty root followed by a backslash.
    explicit Rig(const BuildProfile& profile = Sigmarion3Profile(), bool withTables = true)
        : platform(profile, "\\nowhere\\", {}),
          tick(platform),
          graphics(platform, Init(screen, profile), tick),
          archives(files, InternalPath(SampleTree(profile)).value_or("") + "\\", profile.logicalWidth),
          story(graphics, archives, tables, settings, tick, [this](const std::string& name) { seen.push_back(name); }) {
        // The tables are loaded after story is built, and story still sees them because it holds a
        // reference. With withTables false they stay empty, so every visual, stand and face number
        // lies outside them.
        if (withTables) tables.Load(archives.scriptArchive, archives.tableArchivePath.c_str());
    }
    // Returns the same screen so that sizing it can happen inside the graphics member's
    // initializer, before Graphics is constructed over it.
    static Screen& Init(Screen& s, const BuildProfile& p) {
        s.Init(p.logicalWidth, p.logicalHeight);
        return s;
    }
    // The tap test expects rig.tapped to be 0 after an update that takes the tap. So the keys must
    // reach the Rig's own counters, and the effect clears a tap through them.
    EffectKeys Keys() { return {countLeft, countRight, countC, tapped, skipping, effectsOn}; }
    // One frame: the effect advances first, then what the story does.
    template <typename F>
    void Frame(F&& storyStep) {
        graphics.BeginFrame();
        // The effect advances before the story step, as in the player. An effect started inside
        // storyStep gets its next update only in the following frame, and its first step runs
        // inside the start call itself.
        story.UpdateScreenEffect(Keys(), fatal);
        storyStep();
        // The sprite table is updated and composed into screen.backBuffer, so pixel and hash
        // checks read the scene of the frame that just ended.
        graphics.Update();
        graphics.Compose();
        graphics.EndFrame();
    }
    void Frame() {
        Frame([] {});
    }
    // Moves the headless virtual clock forward without running a frame. The fades and wipes
    // measure their elapsed time against this clock.
    void Wait(uint32_t ms) { platform.Sleep(ms); }
    // The back buffer holds 3 bytes per pixel, row by row. For example, (10, 10) on a 320-wide
    // screen starts at byte (10 * 320 + 10) * 3 = 9630.
    const uint8_t* Pixel(int x, int y) const {
        return &screen.backBuffer[(static_cast<size_t>(y) * screen.logicalWidth + x) * 3];
    }
    // Each picture is shown as the sprite of its slot's number, so the tests read sprites by slot.
    // These are 28 for the visual, 24 + position for the stands, 21 for the face, 20 for the
    // overlay and 0 for the effect's picture.
    const Sprite* SpriteAt(int index) const { return graphics.sprites.Get(index); }
    // A scene: the grove, arlen on the left, brisa in the centre, corvin
    // on the right.
    void ShowRoom() {
        // Stand positions are 0 centre, 1 left and 2 right, so this scene leaves the stand numbers
        // as {3, 0, 6}.
        story.ShowVisual(1, fatal);
        story.ShowStand(1, 0, fatal);
        story.ShowStand(0, 3, fatal);
        story.ShowStand(2, 6, fatal);
    }

    HeadlessPlatform platform;
    GameTick tick;
    Screen screen;
    Graphics graphics;
    HostFileSystem files;
    ArchiveSet archives;
    InfoTables tables;
    Settings settings;
    std::vector<std::string> seen;
    StoryPictures story;
    // The story's input counters, handed to the effect by Keys. Tests set tapped or skipping to
    // end an effect early.
    int32_t countLeft = 0, countRight = 0, countC = 0, tapped = 0;
    // With effectsOn false, or with skipping true, the fades skip straight to their end.
    bool skipping = false, effectsOn = true;
    // Collects the fatal flags of every call; the tests expect it to stay 0.
    uint32_t fatal = 0;
};

// Copies at most N - 1 bytes, so a text longer than the field is cut and the field's last byte is
// never written.
template <size_t N>
void Put(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
}

// Raw visual table bytes with one VisualRecord::kSize record per row, where row i is visual number
// i. Tests install them with tables.Set in place of the sample's table.
std::vector<uint8_t> VisualTable(const std::vector<std::pair<const char*, const char*>>& rows) {
    std::vector<uint8_t> t(rows.size() * VisualRecord::kSize);
    for (size_t i = 0; i < rows.size(); ++i) {
        VisualRecord r;
        Put(r.baseName, rows[i].first);
        Put(r.differenceName, rows[i].second);
        WriteRecord(std::span(t).subspan(i * VisualRecord::kSize, VisualRecord::kSize), r);
    }
    return t;
}

// One stand record: the face picture, the stand name that faces are matched against, and a variant
// picture name.
struct StandRow {
    const char* face;
    const char* stand;
    const char* variant;
};

std::vector<uint8_t> StandTable(const std::vector<StandRow>& rows) {
    std::vector<uint8_t> t(rows.size() * StandRecord::kSize);
    for (size_t i = 0; i < rows.size(); ++i) {
        StandRecord r;
        Put(r.faceName, rows[i].face);
        Put(r.standName, rows[i].stand);
        Put(r.variantName, rows[i].variant);
        WriteRecord(std::span(t).subspan(i * StandRecord::kSize, StandRecord::kSize), r);
    }
    return t;
}

class StoryPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the converted trees the test fails here rather than being skipped.
        ASSERT_NE(std::getenv("VN_SAMPLE_DATA"), nullptr) << "VN_SAMPLE_DATA names the converted sample trees";
    }
};

TEST_F(StoryPicturesTest, SameVisualTwiceIsNeitherReloadedNorSeenAgain) {
    Rig rig;
    rig.story.ShowVisual(1, rig.fatal);
    EXPECT_EQ(rig.story.State().visual, 1);
    EXPECT_EQ(rig.story.State().visualName, "bg02_grove.bmp");
    // Slot 28's surface pointer is kept so the second ShowVisual(1) can be shown to reuse it
    // instead of loading again.
    const Surface* first = rig.graphics.pictures.Get(28);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(rig.SpriteAt(28), nullptr);
    EXPECT_EQ(rig.SpriteAt(28)->priority, 56);
    // The visual is shown whole, so its source spans all 320 pixels of the picture's width.
    EXPECT_EQ(rig.SpriteAt(28)->item.srcRight, 320);
    rig.story.ShowVisual(1, rig.fatal);
    EXPECT_EQ(rig.graphics.pictures.Get(28), first);
    EXPECT_EQ(rig.seen, std::vector<std::string>{"bg02_grove.bmp"});
    // Only a different number reaches seen; repeating 1 added nothing.
    rig.story.ShowVisual(6, rig.fatal);
    EXPECT_EQ(rig.seen, (std::vector<std::string>{"bg02_grove.bmp", "arlen_cg07.bmp"}));
    EXPECT_EQ(rig.fatal, 0u);
}

TEST_F(StoryPicturesTest, VisualsComeFromTheirArchivesInOrder) {
    const struct {
        const char* base;
        const char* difference;
        const char* archive;  // where it loads from; null: nowhere
    } cases[] = {
        {"bg01_gate.bmp", "", "bg"},
        {"brisa_cg07a.bmp", "brisa_cg07b.bmp", "Visual"},
        {"MessageWindow.bmp", "", "System"},
        {"bg01_gate.bmp", "MessageWindow.bmp", nullptr},  // a difference is never a system picture
        {"", "", nullptr},
        {"nothing_cg01.bmp", "", nullptr},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.tables.Set(InfoTable::Visual, VisualTable({{"bg05_room.bmp", ""}, {c.base, c.difference}}));
        // Visual 0 is shown first so that visual 1 is a real change. When row 1 cannot load, the
        // row-0 picture is gone too and seen holds only bg05_room.bmp, hence a size of 1.
        rig.story.ShowVisual(0, rig.fatal);
        rig.story.ShowVisual(1, rig.fatal);
        const Surface* s = rig.graphics.pictures.Get(28);
        if (c.archive == nullptr) {
            EXPECT_EQ(s, nullptr) << c.base;
            EXPECT_EQ(rig.SpriteAt(28), nullptr) << c.base;
            EXPECT_EQ(rig.story.State().visual, -1) << c.base;
            EXPECT_EQ(rig.story.State().visualName, "") << c.base;
            EXPECT_EQ(rig.seen.size(), 1u) << c.base;
        } else {
            ASSERT_NE(s, nullptr) << c.base;
            // The surface records the archive it came from, so comparing it to the expected
            // archive shows which archive the picture was found in.
            EXPECT_STREQ(s->pictureName, c.archive);
            EXPECT_EQ(rig.story.State().visual, 1);
        }
    }
}

TEST_F(StoryPicturesTest, NumbersOutsideTheTablesShowNothing) {
    for (const bool withTables : {true, false}) {
        Rig rig(Sigmarion3Profile(), withTables);
        rig.story.ShowVisual(0, rig.fatal);
        // One past the end, negative, far beyond.
        for (const auto& [visual, stand] : {std::pair{13, 36}, std::pair{-5, -5}, std::pair{1 << 30, 1 << 30}}) {
            rig.story.ShowVisual(visual, rig.fatal);
            EXPECT_EQ(rig.story.State().visual, -1) << visual;
            EXPECT_EQ(rig.SpriteAt(28), nullptr) << visual;
            rig.story.ShowStand(0, stand, rig.fatal);
            EXPECT_EQ(rig.story.State().stands[0], -1) << stand;
            EXPECT_EQ(rig.SpriteAt(24), nullptr) << stand;
            // A face outside the table gives the default origin (64, 56, 25 glyphs, 4 lines) and
            // leaves the face at -1.
            const TextOrigin o = rig.story.ShowFace(stand, rig.fatal);
            EXPECT_EQ(o.x, 64) << stand;
            EXPECT_EQ(o.glyphsPerLine, 25) << stand;
            EXPECT_EQ(rig.story.Face(), -1);
            EXPECT_EQ(rig.SpriteAt(21), nullptr) << stand;
        }
        // Only the first ShowVisual(0) with tables can reach seen; without tables nothing may.
        EXPECT_TRUE(rig.seen.empty() || withTables);
        EXPECT_EQ(rig.fatal, 0u);
    }
}

TEST_F(StoryPicturesTest, StandsStandAtTheirPositions) {
    Rig rig;
    rig.ShowRoom();
    // x is the position's anchor minus 128, stored in thousandths. For the left stand, 160 - 128 =
    // 32 becomes scriptX 32000.
    const int x[3] = {320 - 128, 160 - 128, 480 - 128};  // the stands' placement x is 128, y 40
    for (int position = 0; position < 3; ++position) {
        const Sprite* s = rig.SpriteAt(24 + position);
        ASSERT_NE(s, nullptr) << position;
        EXPECT_EQ(s->scriptX, x[position] * 1000) << position;
        EXPECT_EQ(s->scriptY, 40 * 1000) << position;
        EXPECT_EQ(s->priority, 25);
    }
    EXPECT_EQ(rig.story.State().stands, (std::array<int32_t, 3>{3, 0, 6}));
    EXPECT_EQ(rig.story.State().standNames[1], "arlen_st01.sti");
    const Surface* left = rig.graphics.pictures.Get(25);
    rig.story.ShowStand(1, 0, rig.fatal);
    EXPECT_EQ(rig.graphics.pictures.Get(25), left);  // the same stand is not loaded again
    // Position 3 and RemoveStand(5) are outside 0-2 and must change nothing; the checks below see
    // only RemoveStand(1).
    rig.story.ShowStand(3, 0, rig.fatal);
    rig.story.RemoveStand(5);
    rig.story.RemoveStand(1);
    EXPECT_EQ(rig.SpriteAt(25), nullptr);
    EXPECT_EQ(rig.graphics.pictures.Get(25), nullptr);
    EXPECT_EQ(rig.story.State().stands, (std::array<int32_t, 3>{3, -1, 6}));
    EXPECT_EQ(rig.story.State().standNames[1], "");
    EXPECT_EQ(rig.fatal, 0u);
}

TEST_F(StoryPicturesTest, AFaceReplacesTheStandOfItsName) {
    Rig rig;
    rig.ShowRoom();
    // Face 2's record names a stand matching "arlen" in its first five bytes, so the left stand
    // takes the number 2. The shown stand name stays as it was.
    const TextOrigin o = rig.story.ShowFace(2, rig.fatal);  // arlen, troubled
    EXPECT_EQ(rig.story.State().stands, (std::array<int32_t, 3>{3, 2, 6}));
    EXPECT_EQ(rig.story.State().standNames[1], "arlen_st01.sti");
    // With a face shown, the text moves right and narrows: x goes from 64 to 162 and the glyphs
    // per line from 25 to 21.
    EXPECT_EQ(o.x, 162);
    EXPECT_EQ(o.y, 56);
    EXPECT_EQ(o.glyphsPerLine, 21);
    EXPECT_EQ(o.lines, 4);
    const Sprite* face = rig.SpriteAt(21);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->scriptY, (480 - 160) * 1000);
    // Priority 3 puts the face in front of the overlay (20), the stands (25) and the visual (56);
    // a smaller priority draws nearer the front.
    EXPECT_EQ(face->priority, 3);
    EXPECT_EQ(face->item.flags, DrawItem::kLevelFree);
    EXPECT_EQ(rig.story.Face(), 2);

    // -2 removes the face and frees slot 21, and the origin returns to its defaults. The left
    // stand keeps the number it took from the face.
    const TextOrigin none = rig.story.ShowFace(-2, rig.fatal);
    EXPECT_EQ(none.x, 64);
    EXPECT_EQ(none.y, 56);
    EXPECT_EQ(none.glyphsPerLine, 25);
    EXPECT_EQ(none.lines, 4);
    EXPECT_EQ(rig.SpriteAt(21), nullptr);
    EXPECT_EQ(rig.graphics.pictures.Get(21), nullptr);
    EXPECT_EQ(rig.story.State().stands, (std::array<int32_t, 3>{3, 2, 6}));
}

TEST_F(StoryPicturesTest, TheStandMatchLooksAtFiveBytes) {
    const struct {
        const char* shown;  // the stand name on screen
        const char* face;   // the face record's stand name
        bool match;
    } cases[] = {
        {"arlen_st01.sti", "ARLEN_st02.sti", true},
        {"arlen_st01.sti", "arlex_st01.sti", false},
        {"\x82\x61\x82\x62z_st.sti", "\x82\x61\x82\x62z_xx.sti", true},
        {"\x82\x61xyz.sti", "\x82\x41xyz.sti", false},  // a second byte is not a letter
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"abcd\x82\x61", "abcd\x82\x62", true},  // the fifth byte leads a character
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.tables.Set(InfoTable::Stand, StandTable({{"arlen_f01.bmp", c.shown, "arlen_st01c.bmp"},
                                                     {"brisa_f02.bmp", c.face, "brisa_st01b.bmp"}}));
        // Stand 0's shown name is c.shown. Face 1 carries c.face, so a match turns stand 1's
        // number from 0 into 1.
        rig.story.ShowStand(1, 0, rig.fatal);
        rig.story.ShowFace(1, rig.fatal);
        EXPECT_EQ(rig.story.State().stands[1], c.match ? 1 : 0) << c.shown << " / " << c.face;
        // Whether or not the names match, the left stand's sprite stays.
        EXPECT_NE(rig.SpriteAt(25), nullptr);
    }
}

TEST_F(StoryPicturesTest, AFaceThatCannotBeLoadedShowsNoFace) {
    Rig rig;
    // Row 0 names a face picture that no archive holds, and row 1 names no face picture at all.
    // Both must show no face without raising a fatal flag.
    rig.tables.Set(InfoTable::Stand, StandTable({{"missing_f01.bmp", "arlen_st01.sti", ""}, {"", "x", ""}}));
    for (const int n : {0, 1}) {
        const TextOrigin o = rig.story.ShowFace(n, rig.fatal);
        EXPECT_EQ(rig.SpriteAt(21), nullptr);
        EXPECT_EQ(rig.graphics.pictures.Get(21), nullptr);
        EXPECT_EQ(rig.story.Face(), -1);
        EXPECT_EQ(o.x, 64);
    }
    EXPECT_EQ(rig.fatal, 0u);
}

TEST_F(StoryPicturesTest, FreeDisplayDarkensOrBlacksOutListedVisuals) {
    const struct {
        int mode;
        int visual;
        bool inStory;
        int tone;
        int32_t flag;  // starts at 7
    } cases[] = {
        {2, 6, true, 0, 1},   {1, 6, true, 64, 1},   {0, 6, true, 256, 0},  {2, 7, true, 0, 1},
        {2, 1, true, 256, 0}, {1, 12, true, 256, 0}, {2, 6, false, 256, 7}, {5, 6, true, 256, 0},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.settings.Set(Setting::DISP_FREE_MODE, c.mode);
        rig.story.ShowVisual(c.visual, rig.fatal);
        int32_t flag = 7;
        // The flag is row word 49: it becomes 1 when the visual is darkened or blacked out and 0
        // otherwise.
        rig.story.ApplyFreeDisplay(false, c.inStory, flag);
        EXPECT_EQ(rig.SpriteAt(28)->item.tone, c.tone) << c.mode << " " << c.visual;
        EXPECT_EQ(flag, c.flag) << c.mode << " " << c.visual;
    }
    // From the menu, mode 0 gives the picture back.
    Rig rig;
    rig.settings.Set(Setting::DISP_FREE_MODE, 2);
    rig.story.ShowVisual(9, rig.fatal);
    int32_t flag = 0;
    rig.story.ApplyFreeDisplay(false, true, flag);
    rig.settings.Set(Setting::DISP_FREE_MODE, 0);
    // A change made from the menu is applied to the visual already shown, without showing it
    // again.
    rig.story.ApplyFreeDisplay(true, true, flag);
    EXPECT_EQ(rig.SpriteAt(28)->item.tone, 256);
    EXPECT_EQ(flag, 0);
}

TEST_F(StoryPicturesTest, ABlackedOutVisualLeavesTheStandsAndFaceAlone) {
    Rig rig;
    rig.settings.Set(Setting::DISP_FREE_MODE, 2);
    rig.story.ShowVisual(6, rig.fatal);
    int32_t flag = 0;
    rig.story.ApplyFreeDisplay(false, true, flag);
    rig.story.ShowStand(0, 3, rig.fatal);
    // Stand and face are shown after the blackout was applied and must be drawn normally.
    rig.story.ShowFace(0, rig.fatal);
    rig.Frame();
    EXPECT_EQ(flag, 1);
    const uint8_t* sky = rig.Pixel(10, 10);
    EXPECT_EQ(sky[0] + sky[1] + sky[2], 0);
    const uint8_t* body = rig.Pixel(160, 150);  // brisa's dress in the centre
    EXPECT_GT(body[0] + body[1] + body[2], 100);
    const uint8_t* face = rig.Pixel(40, 200);
    EXPECT_GT(face[0] + face[1] + face[2], 0);
    EXPECT_EQ(rig.SpriteAt(24)->item.tone, 256);
}

TEST_F(StoryPicturesTest, TheDarkOverlayHalvesTheSceneBelowTheFace) {
    Rig rig;
    rig.ShowRoom();
    rig.story.ShowFace(0, rig.fatal);
    rig.Frame();
    const std::vector<uint8_t> bright = rig.screen.backBuffer;
    // The overlay is turned on inside a frame so that the next composition draws it.
    rig.Frame([&] { rig.story.DarkOverlay(true, rig.fatal); });
    EXPECT_TRUE(rig.story.State().darkOverlay);
    const Sprite* overlay = rig.SpriteAt(20);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->item.kind, DrawItem::KindBox);
    EXPECT_EQ(overlay->item.opacity, 128);
    EXPECT_EQ(overlay->priority, 20);
    const size_t sky = (10 * 320 + 300) * 3, face = (200 * 320 + 40) * 3;
    for (int c = 0; c < 3; ++c) {
        // An opacity of 128 over black halves each channel, using integer halving.
        EXPECT_EQ(rig.screen.backBuffer[sky + c], bright[sky + c] / 2) << c;
        EXPECT_EQ(rig.screen.backBuffer[face + c], bright[face + c]) << c;  // the face lies above it
    }
    rig.Frame([&] { rig.story.DarkOverlay(false, rig.fatal); });
    EXPECT_FALSE(rig.story.State().darkOverlay);
    EXPECT_EQ(rig.SpriteAt(20), nullptr);
    // Turning the overlay off gives back the exact bytes of the bright frame.
    EXPECT_EQ(rig.screen.backBuffer, bright);
}

TEST_F(StoryPicturesTest, TheTintReachesVisualsButNotStands) {
    Rig rig;
    rig.story.SetTint(0xFFFFCC);
    EXPECT_EQ(rig.story.State().tint, 0xFFFFCCu);
    rig.story.ShowVisual(0, rig.fatal);
    rig.story.ShowStand(0, 0, rig.fatal);
    // The same pictures without a tint, for comparison.
    ASSERT_TRUE(rig.graphics.pictures.Load(100, rig.archives, "bg", "bg01_gate.bmp", 0, rig.fatal));
    ASSERT_TRUE(rig.graphics.pictures.Load(101, rig.archives, "Stand", "arlen_st01.sti", 0, rig.fatal));
    const Surface& visual = *rig.graphics.pictures.Get(28);
    EXPECT_NE(visual.pixels, rig.graphics.pictures.Get(100)->pixels);
    int greys = 0;
    for (size_t i = 0; i < visual.pixels.size(); i += 4) {
        // a warm grey: red and green alike, blue below them
        greys += visual.pixels[i + 2] == visual.pixels[i + 1] && visual.pixels[i] <= visual.pixels[i + 1];
    }
    EXPECT_EQ(greys, static_cast<int>(visual.pixels.size() / 4));
    // Stands are loaded without the tint, so their pixels equal the untinted copy.
    EXPECT_EQ(rig.graphics.pictures.Get(24)->pixels, rig.graphics.pictures.Get(101)->pixels);
}

TEST_F(StoryPicturesTest, ATapEndsASnapshotTransitionOnThatFrame) {
    for (const uint16_t opcode : {1058, 1060, 1062}) {
        Rig rig;
        rig.story.ShowVisual(0, rig.fatal);
        rig.Frame();
        // The effect starts inside a frame whose update already ran, so this start is its first
        // counted step.
        rig.Frame([&] { rig.story.StartScreenEffect(opcode, 7, rig.Keys(), rig.fatal); });
        EXPECT_TRUE(rig.story.EffectRunning());
        EXPECT_EQ(rig.story.State().effect.parameter, 7);
        ASSERT_NE(rig.SpriteAt(0), nullptr);
        EXPECT_TRUE(rig.SpriteAt(0)->effect.active);
        rig.Wait(100);
        rig.Frame();
        EXPECT_TRUE(rig.story.EffectRunning());
        rig.tapped = 1;
        // The tap is seen at once by this update rather than in a whole frame. The steps counted
        // are the start, the frame after the wait and this update, which gives frameCount 3.
        rig.story.UpdateScreenEffect(rig.Keys(), rig.fatal);
        EXPECT_FALSE(rig.story.EffectRunning()) << opcode;
        EXPECT_EQ(rig.tapped, 0);
        EXPECT_EQ(rig.SpriteAt(0), nullptr);
        EXPECT_EQ(rig.graphics.pictures.Get(0), nullptr);
        // 1062 leaves the screen black (level 0); the other two leave it at normal (256).
        EXPECT_EQ(rig.graphics.level, opcode == 1062 ? 0 : 256);
        EXPECT_EQ(rig.story.State().effect.frameCount, 3);
    }
}

TEST_F(StoryPicturesTest, AStripSweepRunsItsSecond) {
    Rig rig;
    rig.story.ShowVisual(0, rig.fatal);
    rig.Frame();
    rig.Frame([&] { rig.story.StartScreenEffect(1061, 0, rig.Keys(), rig.fatal); });
    // The frame that started the sweep counts as the first of its 16 ms frames.
    int frames = 1;
    while (rig.story.EffectRunning() && frames < 200) {
        rig.Wait(16);
        rig.Frame();
        ++frames;
    }
    EXPECT_FALSE(rig.story.EffectRunning());
    EXPECT_GE(frames * 16, 1000);
    // The sweep must last its 1000 ms, plus at most three frames of rounding.
    EXPECT_LE(frames * 16, 1000 + 3 * 16);
    EXPECT_EQ(rig.SpriteAt(0), nullptr);
}

// Level 256 is the normal screen and 0 black. Levels above 256 with fillWithLevel 1 move toward
// white.
struct FadeCase {
    uint16_t opcode;
    int startLevel;
    int endLevel;
    int fill;  // fillWithLevel at the end
};

const FadeCase kFades[] = {
    {1046, 0, 256, 0},   {1047, 0, 256, 0},   {1048, 256, 0, 0},   {1049, 512, 0, 0}, {1050, 0, 256, 0},
    {1051, 512, 256, 0}, {1050, 256, 256, 0}, {1052, 256, 512, 1}, {1053, 0, 512, 1},
};

TEST_F(StoryPicturesTest, FadesWithEffectsOffOrSkippingEndAtOnce) {
    for (const bool skipping : {false, true}) {
        for (const FadeCase& c : kFades) {
            Rig rig;
            rig.ShowRoom();
            rig.story.DarkOverlay(true, rig.fatal);
            rig.graphics.level = c.startLevel;
            // In the first pass effects are off without skipping; in the second, skipping alone
            // ends the fades.
            rig.effectsOn = skipping;
            rig.skipping = skipping;
            rig.story.StartScreenEffect(c.opcode, 0, rig.Keys(), rig.fatal);
            EXPECT_FALSE(rig.story.EffectRunning()) << c.opcode;
            EXPECT_EQ(rig.graphics.level, c.endLevel) << c.opcode;
            EXPECT_EQ(rig.graphics.fillWithLevel, c.fill) << c.opcode;
            EXPECT_EQ(rig.SpriteAt(0), nullptr) << c.opcode;
            // The overlay turned on above must be removed by the fade's end, and its flag cleared.
            EXPECT_EQ(rig.SpriteAt(20), nullptr) << c.opcode;  // the overlay goes with the fade
            EXPECT_FALSE(rig.story.State().darkOverlay);
        }
    }
}

TEST_F(StoryPicturesTest, FadeLevelsFollowTheClock) {
    const struct {
        uint16_t opcode;
        int startLevel;
        uint32_t ms;
        int level;
        int colour;  // the colour picture at priority 12: -1 none, else its colour
        int fill;
    } cases[] = {
        {1046, 0, 250, 64, -1, 0},    {1048, 256, 500, 128, -1, 0},     {1049, 512, 500, 128, 0xFFFFFF, 0},
        {1052, 256, 750, 448, -1, 1}, {1053, 0, 250, 320, 0x000000, 1}, {1050, 0, 500, 128, -1, 0},
        {1051, 512, 500, 384, -1, 0}, {1046, 0, 999, 255, -1, 0},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.ShowRoom();
        rig.Frame();
        rig.graphics.level = c.startLevel;
        // The fades of 1046-1053 but 1050/1051 set fillWithLevel from their start.
        if (c.opcode != 1050 && c.opcode != 1051) rig.graphics.fillWithLevel = 1 - c.fill;
        rig.Frame([&] { rig.story.StartScreenEffect(c.opcode, 0, rig.Keys(), rig.fatal); });
        // A fade that puts up a colour box sets the level to 256 under it at once; the others keep
        // their starting level.
        EXPECT_EQ(rig.graphics.level, c.colour >= 0 ? 256 : c.startLevel) << c.opcode;
        rig.Wait(c.ms);
        rig.Frame();
        EXPECT_TRUE(rig.story.EffectRunning());
        EXPECT_EQ(rig.graphics.level, c.level) << c.opcode;
        EXPECT_EQ(rig.graphics.fillWithLevel, c.fill) << c.opcode;
        const Sprite* colour = rig.SpriteAt(0);
        if (c.colour < 0) {
            EXPECT_EQ(colour, nullptr) << c.opcode;
        } else {
            ASSERT_NE(colour, nullptr) << c.opcode;
            EXPECT_EQ(colour->item.kind, DrawItem::KindBox);
            EXPECT_EQ(colour->item.colour, static_cast<uint32_t>(c.colour));
            EXPECT_EQ(colour->priority, 12);
        }
        rig.Wait(1000);
        rig.Frame();
        EXPECT_FALSE(rig.story.EffectRunning()) << c.opcode;
        EXPECT_EQ(rig.SpriteAt(0), nullptr) << c.opcode;
        // The steps counted are the start, the frame at the waited time and the final frame.
        EXPECT_EQ(rig.story.State().effect.frameCount, 3);
    }
}

TEST_F(StoryPicturesTest, RestoringANormalScreenFlashesWhiteForOneFrame) {
    Rig rig;
    rig.ShowRoom();
    rig.Frame();
    rig.Frame([&] { rig.story.StartScreenEffect(1050, 0, rig.Keys(), rig.fatal); });
    // 1050 from the normal screen first jumps to 512 with fillWithLevel 1, so that frame is pure
    // white.
    EXPECT_EQ(rig.graphics.level, 512);
    EXPECT_EQ(rig.graphics.fillWithLevel, 1);
    const uint8_t* p = rig.Pixel(10, 10);
    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
    rig.Wait(16);
    // One 16 ms frame later the fade has ended at the normal screen.
    rig.Frame();
    EXPECT_FALSE(rig.story.EffectRunning());
    EXPECT_EQ(rig.graphics.level, 256);
    EXPECT_EQ(rig.graphics.fillWithLevel, 0);
}

TEST_F(StoryPicturesTest, RuleTransitionsWipeThroughAFilter) {
    Rig rig;
    rig.ShowRoom();
    rig.Frame();
    // The wipe sets the level back to 256 whatever it was before.
    rig.graphics.level = 100;
    rig.Frame([&] { rig.story.StartRuleTransition(1064, 0, 5, rig.Keys(), rig.fatal); });
    EXPECT_EQ(rig.graphics.level, 256);
    EXPECT_TRUE(rig.story.EffectRunning());
    EXPECT_EQ(rig.story.State().effect.opcode, 0xFFFF);
    EXPECT_EQ(rig.story.State().effect.parameter, 5);
    ASSERT_NE(rig.graphics.wipe, nullptr);
    EXPECT_EQ(rig.graphics.wipe->durationMs, 1500);
    // The mask's first byte is 255 because filter 0 rises left to right and keep 0 turns it over;
    // 1066 shows the unturned 0.
    EXPECT_EQ(rig.graphics.wipe->mask[0], 255);  // filter 0 rises left to right; keep 0 turns it over
    ASSERT_NE(rig.SpriteAt(0), nullptr);
    EXPECT_EQ(rig.SpriteAt(0)->item.wipeMarker, DrawItem::kWipeMask);
    rig.Wait(1400);
    rig.Frame();
    EXPECT_TRUE(rig.story.EffectRunning());
    rig.Wait(200);
    // The effect update runs before composition within each frame, so the wipe found over here
    // ends the effect only in the next frame.
    rig.Frame();  // the composition finds the wipe over
    rig.Frame();
    EXPECT_FALSE(rig.story.EffectRunning());
    EXPECT_EQ(rig.SpriteAt(0), nullptr);
    EXPECT_EQ(rig.story.State().visual, 1);
}

TEST_F(StoryPicturesTest, FilterToBlackRemovesTheVisualFirst) {
    Rig rig;
    rig.ShowRoom();
    rig.Frame();
    // 1066 removes the visual and blacks the screen before wiping, so the wipe reveals black.
    rig.Frame([&] { rig.story.StartRuleTransition(1066, 0, 0, rig.Keys(), rig.fatal); });
    EXPECT_EQ(rig.graphics.level, 0);
    EXPECT_EQ(rig.story.State().visual, -1);
    EXPECT_EQ(rig.story.State().visualName, "");
    EXPECT_EQ(rig.SpriteAt(28), nullptr);
    ASSERT_NE(rig.graphics.wipe, nullptr);
    EXPECT_EQ(rig.graphics.wipe->mask[0], 0);  // keep 1
    EXPECT_TRUE(rig.story.EffectRunning());
}

TEST_F(StoryPicturesTest, ARuleTransitionWithoutItsFilterOrSkippedEndsAtOnce) {
    // Filter 99 has no picture. Filter 3 exists, but skipping ends the transition before any wipe
    // begins.
    for (const auto& [filter, skipping] : {std::pair{99, false}, std::pair{3, true}}) {
        Rig rig;
        rig.ShowRoom();
        rig.Frame();
        rig.skipping = skipping;
        rig.Frame([&] { rig.story.StartRuleTransition(1065, filter, 0, rig.Keys(), rig.fatal); });
        EXPECT_FALSE(rig.story.EffectRunning());
        EXPECT_EQ(rig.graphics.wipe, nullptr);
        EXPECT_EQ(rig.SpriteAt(0), nullptr);
    }
}

TEST_F(StoryPicturesTest, ANewEffectTakesTheOldOnesPictureAway) {
    Rig rig;
    rig.ShowRoom();
    rig.Frame();
    rig.Frame([&] { rig.story.StartRuleTransition(1065, 2, 0, rig.Keys(), rig.fatal); });
    ASSERT_NE(rig.graphics.wipe, nullptr);
    // Starting the fade removes the wipe and frees slot 0 before the fade begins, so no old
    // picture lingers.
    rig.Frame([&] { rig.story.StartScreenEffect(1046, 0, rig.Keys(), rig.fatal); });
    EXPECT_EQ(rig.graphics.wipe, nullptr);
    EXPECT_EQ(rig.SpriteAt(0), nullptr);
    EXPECT_EQ(rig.graphics.pictures.Get(0), nullptr);
    EXPECT_EQ(rig.story.State().effect.opcode, 1046);
}

TEST_F(StoryPicturesTest, ClearSceneLeavesABlackScreen) {
    Rig rig;
    rig.ShowRoom();
    rig.story.ShowFace(0, rig.fatal);
    rig.Frame();
    // A strip sweep is left running so ClearScene can be shown to end it.
    rig.Frame([&] { rig.story.StartScreenEffect(1060, 0, rig.Keys(), rig.fatal); });
    rig.Frame([&] { rig.story.ClearScene(); });
    EXPECT_FALSE(rig.story.EffectRunning());
    EXPECT_EQ(rig.graphics.level, 0);
    for (const int slot : {0, 24, 25, 26, 28}) {
        EXPECT_EQ(rig.SpriteAt(slot), nullptr) << slot;
        EXPECT_EQ(rig.graphics.pictures.Get(slot), nullptr) << slot;
    }
    EXPECT_EQ(rig.story.State().visual, -1);
    EXPECT_EQ(rig.story.State().stands, (std::array<int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(rig.story.State().standNames, (std::array<std::string, 3>{}));
    // The face belongs to the message, so ClearScene leaves slot 21 alone.
    EXPECT_NE(rig.SpriteAt(21), nullptr);  // the face belongs to the message
    const uint8_t* p = rig.Pixel(200, 20);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
}

TEST_F(StoryPicturesTest, RestoreShowsTheSavedSceneAgain) {
    Rig rig;
    rig.story.SetTint(0xFFFFCC);
    rig.ShowRoom();
    rig.story.DarkOverlay(true, rig.fatal);
    const StoryPictureState saved = rig.story.State();
    // Reset clears only the state. The sprites and surfaces are freed by hand below, as the caller
    // must do.
    rig.story.Reset();
    EXPECT_EQ(rig.story.State().visual, -1);
    EXPECT_EQ(rig.story.State().tint, 0u);
    rig.graphics.sprites.DeleteAll();
    rig.graphics.pictures.DeleteAllSurfaces();
    // A different scene is shown so that Restore is seen to replace it rather than find the old
    // one.
    rig.story.ShowVisual(4, rig.fatal);
    rig.story.ShowStand(1, 9, rig.fatal);

    rig.story.Restore(saved, rig.fatal);
    EXPECT_EQ(rig.story.State().visual, saved.visual);
    EXPECT_EQ(rig.story.State().visualName, saved.visualName);
    EXPECT_EQ(rig.story.State().stands, saved.stands);
    EXPECT_EQ(rig.story.State().standNames, saved.standNames);
    EXPECT_EQ(rig.story.State().tint, 0xFFFFCCu);
    EXPECT_TRUE(rig.story.State().darkOverlay);
    // The restored overlay (20), the three stands and the visual are all shown again.
    for (const int slot : {20, 24, 25, 26, 28}) EXPECT_NE(rig.SpriteAt(slot), nullptr) << slot;
    EXPECT_EQ(rig.fatal, 0u);
}

TEST_F(StoryPicturesTest, ARestoredFadeStartsItsClockAgain) {
    Rig rig;
    StoryPictureState saved;
    saved.visual = 1;
    // The fields are running, opcode, frameCount, parameter and secondPhase; secondPhase 1 here
    // has the white box already up.
    saved.effect = {1, 1049, 20, 0, 1};  // from white, its colour picture up
    rig.Wait(5000);
    // The clock stays stopped at restore, so the 5000 ms before and the 300 ms after do not count:
    // the first frame starts the fade at 256.
    rig.story.Restore(saved, rig.fatal);
    EXPECT_TRUE(rig.story.EffectRunning());
    rig.Wait(300);
    rig.Frame();
    EXPECT_EQ(rig.graphics.level, 256);
    ASSERT_NE(rig.SpriteAt(0), nullptr);
    EXPECT_EQ(rig.SpriteAt(0)->item.colour, 0xFFFFFFu);
    rig.Wait(500);
    rig.Frame();
    // 500 ms after that first update the level is 256 - 256 * 500 / 1000 = 128.
    EXPECT_EQ(rig.graphics.level, 128);

    // A transition's photograph is not saved: it ends at its first update.
    saved.effect = {1, 1062, 20, 0, 0};
    rig.story.Restore(saved, rig.fatal);
    // The transition's snapshot is not part of the save, so its first update ends it and leaves
    // the screen black.
    rig.Frame();
    EXPECT_FALSE(rig.story.EffectRunning());
    EXPECT_EQ(rig.graphics.level, 0);
    EXPECT_EQ(rig.SpriteAt(0), nullptr);
}

TEST_F(StoryPicturesTest, DumpNamesThePicturesInUtf8) {
    Rig rig;
    rig.tables.Set(InfoTable::Stand,
                   StandTable({{"arlen_f01.bmp", "\x83\x41\x81\x5b\x83\x8c\x83\x93_st.sti", "arlen_st01b.bmp"}}));
    rig.story.ShowVisual(6, rig.fatal);
    rig.story.ShowStand(2, 0, rig.fatal);
    rig.story.ShowFace(0, rig.fatal);
    const nlohmann::json d = rig.story.Dump(rig.platform);
    EXPECT_EQ(d["visual"], 6);
    EXPECT_EQ(d["visualName"], "arlen_cg07.bmp");
    EXPECT_EQ(d["stands"][2]["number"], 0);
    EXPECT_EQ(d["stands"][2]["name"], "アーレン_st.sti");
    EXPECT_EQ(d["stands"][0]["number"], -1);
    EXPECT_EQ(d["face"], 0);
    EXPECT_EQ(d["tint"], 0);
    EXPECT_EQ(d["darkOverlay"], false);
    // running is an integer in the state, yet the dump gives it as a JSON boolean.
    EXPECT_EQ(d["effect"]["running"], false);
}

// ---- pinned scenes ----

std::map<std::string, std::string> PinnedHashes() {
    // Reads whitespace-separated name and hash pairs. If the file is missing the map stays empty,
    // and every shot then fails its check.
    std::map<std::string, std::string> pins;
    std::ifstream in(VN_STORY_PIN);
    std::string name, hash;
    while (in >> name >> hash) pins[name] = hash;
    return pins;
}

struct Shot {
    const char* name;
    std::function<void(Rig&)> build;  // ends with the frame to pin
};

// Sweep, wipe and fade are pinned halfway through: 500 of 1000 ms, 750 of 1500 ms and 500 of 1000
// ms.
const Shot kShots[] = {
    {"room",
     [](Rig& r) {
         r.ShowRoom();
         r.story.ShowFace(1, r.fatal);
         r.Frame();
     }},
    {"sweep",
     [](Rig& r) {
         r.ShowRoom();
         r.Frame();
         r.Frame([&] {
             r.story.ShowVisual(4, r.fatal);
             r.story.RemoveStand(0);
             r.story.StartScreenEffect(1060, 0, r.Keys(), r.fatal);
         });
         r.Wait(500);
         r.Frame();
     }},
    {"wipe",
     [](Rig& r) {
         r.ShowRoom();
         r.Frame();
         r.Frame([&] {
             r.story.ShowVisual(9, r.fatal);
             for (int position = 0; position < 3; ++position) r.story.RemoveStand(position);
             r.story.StartRuleTransition(1064, 3, 0, r.Keys(), r.fatal);
         });
         r.Wait(750);
         r.Frame();
     }},
    {"fade",
     [](Rig& r) {
         r.ShowRoom();
         r.story.ShowFace(4, r.fatal);
         r.Frame();
         r.Frame([&] { r.story.StartScreenEffect(1048, 0, r.Keys(), r.fatal); });
         r.Wait(500);
         r.Frame();
     }},
    {"manner",
     [](Rig& r) {
         r.settings.Set(Setting::DISP_FREE_MODE, 1);
         r.story.ShowVisual(6, r.fatal);
         int32_t flag = 0;
         r.story.ApplyFreeDisplay(false, true, flag);
         r.story.ShowStand(2, 9, r.fatal);
         r.story.ShowFace(9, r.fatal);
         r.Frame();
     }},
};

TEST_F(StoryPicturesTest, ScenesMatchTheirPinnedHashes) {
    const auto pins = PinnedHashes();
    for (const Shot& shot : kShots) {
        // Each shot is pinned on both profiles, under names such as "room-320x240".
        for (const BuildProfile* profile : {&Sigmarion3Profile(), &PocketPcProfile()}) {
            Rig rig(*profile);
            shot.build(rig);
            EXPECT_EQ(rig.fatal, 0u);
            const std::string name = std::string(shot.name) + "-" + std::to_string(profile->logicalWidth) + "x" +
                                     std::to_string(profile->logicalHeight);
            // 16 hex digits plus the terminator; %016llx pads with zeros so every hash has the
            // same length as the pinned text.
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx",
                          static_cast<unsigned long long>(test::Fnv1a64(rig.screen.backBuffer)));
            const auto pin = pins.find(name);
            EXPECT_TRUE(pin != pins.end() && pin->second == hex)
                << name << " " << hex << " (pinned in " VN_STORY_PIN ")";
            // Writes a PNG only when VN_SHOT_DIR names a folder.
            test::ShootBackBuffer(rig.screen, "story-" + name);
        }
    }
}

}  // namespace
}  // namespace vn
