// The popup menu alone (building, navigation, drawing over the frame
// buffer) and as GameSystem builds it (the tree, the marks, the commands).
#include "engine/frame/PopupMenu.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

#include <unistd.h>

#include "engine/frame/GameSystem.h"
#include "engine/frame/MenuTree.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "host/HostFileSystem.h"

namespace vn {
namespace {

// Sets up a headless platform and a screen of the profile's size. Posted identifiers are collected
// in posted.
struct Rig {
    explicit Rig(const BuildProfile& profile = Sigmarion3Profile()) : platform(profile, "\\nowhere\\", {}) {
        platform.OpenDisplay();
        screen.Init(profile.logicalWidth, profile.logicalHeight);
        screen.properties = platform.GetDisplayProperties();
        menu.post = [this](int id) { posted.push_back(id); };
    }
    // Root: A, (separator), B ▸ {B1, B2 disabled, (separator), B3}, C disabled, D ▸ {D1 disabled}.
    void Build() {
        // After the build, the root indices are A 0, separator 1, B 2, C 3 and D 4. B's second
        // item, C and D1 are disabled.
        MenuNode* root = menu.AddNode(nullptr, 0);
        menu.AddItem(root, 1, MenuKind::Command, "A");
        menu.AddItem(root, 0, MenuKind::Separator, "");
        MenuNode* b = menu.AddNode(root, menu.AddItem(root, 0, MenuKind::Submenu, "B"));
        menu.AddItem(b, 21, MenuKind::Command, "B1");
        menu.AddItem(b, 22, MenuKind::Command, "B2");
        menu.AddItem(b, 0, MenuKind::Separator, "");
        menu.AddItem(b, 23, MenuKind::Command, "B3");
        menu.AddItem(root, 3, MenuKind::Command, "C");
        MenuNode* d = menu.AddNode(root, menu.AddItem(root, 0, MenuKind::Submenu, "D"));
        menu.AddItem(d, 41, MenuKind::Command, "D1");
        menu.SetEnabled(22, false);
        menu.SetEnabled(3, false);
        menu.SetEnabled(41, false);
    }
    // Sets one count to 1, the only value Step acts on, then runs one step.
    void Press(int32_t InputState::*count) {
        input.*count = 1;
        menu.Step(input);
    }
    // Sets both tapped and released, so a single step highlights the row under the point and then
    // acts on the release.
    void Tap(int x, int y) {
        input.penX = x, input.penY = y;
        input.tapped = 1, input.released = 1;
        menu.Step(input);
    }
    uint16_t Pixel(int x, int y) { return platform.Display().LogicalPixel(x, y); }

    HeadlessPlatform platform;
    Screen screen;
    PopupMenu menu{platform, screen};
    InputState input;
    std::vector<int> posted;
};

// Twenty items fill a node. The next call returns 0 and stores nothing, so Find cannot see 120. A
// null node gives -1.
TEST(PopupMenu, ANodeTakesTwentyItemsAndRefusesTheTwentyFirst) {
    Rig rig;
    MenuNode* root = rig.menu.AddNode(nullptr, 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rig.menu.AddItem(root, 100 + i, MenuKind::Command, "x"), i);
    EXPECT_EQ(rig.menu.AddItem(root, 120, MenuKind::Command, "x"), 0);
    EXPECT_EQ(root->count, 20);
    EXPECT_EQ(rig.menu.Find(120), nullptr);
    EXPECT_EQ(rig.menu.AddItem(nullptr, 1, MenuKind::Command, "x"), -1);
}

// Each further press skips index 1, the separator, and index 3, the disabled C, and wraps between
// 0 and 4.
TEST(PopupMenu, UpAndDownSkipSeparatorsAndDisabledItemsAndWrap) {
    Rig rig;
    rig.Build();
    rig.menu.Open();
    rig.Press(&InputState::countDown);  // from none: the first
    EXPECT_EQ(rig.menu.HighlightIndex(), 0);
    rig.Press(&InputState::countDown);  // over the separator
    EXPECT_EQ(rig.menu.HighlightIndex(), 2);
    rig.Press(&InputState::countDown);  // over disabled C
    EXPECT_EQ(rig.menu.HighlightIndex(), 4);
    rig.Press(&InputState::countDown);  // wraps
    EXPECT_EQ(rig.menu.HighlightIndex(), 0);
    rig.Press(&InputState::countUp);
    EXPECT_EQ(rig.menu.HighlightIndex(), 4);
    rig.menu.Close();
    rig.menu.Open();
    rig.Press(&InputState::countUp);  // from none: the last
    EXPECT_EQ(rig.menu.HighlightIndex(), 4);
    // D holds only a disabled item: Up and Down find nothing.
    rig.Press(&InputState::countRight);
    // D's only item is disabled, so Move finds nothing to land on.
    rig.Press(&InputState::countDown);
    rig.Press(&InputState::countUp);
    EXPECT_EQ(rig.menu.HighlightIndex(), -1);
    EXPECT_TRUE(rig.menu.IsOpen());
}

// Two Downs highlight B at index 2 before Right enters it. Left returns to B, and a second Left at
// the root closes without posting.
TEST(PopupMenu, LeftClimbsToTheOpenedItemAndClosesAtTheRoot) {
    Rig rig;
    rig.Build();
    rig.menu.Open();
    rig.Press(&InputState::countDown);
    rig.Press(&InputState::countDown);
    rig.Press(&InputState::countRight);  // into B
    EXPECT_EQ(nlohmann::json(rig.menu.Dump(rig.platform))["path"],
              "[\xef\xbe\x84\xef\xbd\xaf\xef\xbe\x8c\xef\xbe\x9f]->[B]");
    EXPECT_EQ(rig.menu.HighlightIndex(), -1);
    rig.Press(&InputState::countLeft);
    EXPECT_TRUE(rig.menu.IsOpen());
    EXPECT_EQ(rig.menu.HighlightIndex(), 2);
    rig.Press(&InputState::countLeft);
    EXPECT_FALSE(rig.menu.IsOpen());
    EXPECT_TRUE(rig.posted.empty());
}

// Each way opens a fresh menu locked inside B. Left, A, or a tap at y 10, inside the 0 to 32
// header band, must close it instead of climbing.
TEST(PopupMenu, ALockedMenuClosesOnLeftAOrAHeaderTap) {
    for (int way = 0; way < 3; ++way) {
        Rig rig;
        rig.Build();
        rig.menu.OpenAt(2);
        ASSERT_TRUE(rig.menu.IsOpen());
        EXPECT_TRUE(nlohmann::json(rig.menu.Dump(rig.platform))["locked"].get<bool>());
        if (way == 0) rig.Press(&InputState::countLeft);
        if (way == 1) rig.Press(&InputState::countA);
        if (way == 2) rig.Tap(20, 10);
        EXPECT_FALSE(rig.menu.IsOpen()) << way;
    }
}

TEST(PopupMenu, ChoosingPostsTheCommandAfterClosingAndRestoresTheScreen) {
    Rig rig;
    rig.Build();
    // Point (20, 40) lies in row 0, whose band is y 34 to 46, so the open popup covers it.
    const uint16_t before = rig.Pixel(20, 40);
    rig.menu.Open();
    EXPECT_NE(rig.Pixel(20, 40), before);  // the popup covers it
    rig.Press(&InputState::countDown);
    rig.Press(&InputState::countC);
    EXPECT_FALSE(rig.menu.IsOpen());
    EXPECT_EQ(rig.posted, std::vector<int>{1});
    EXPECT_EQ(rig.Pixel(20, 40), before);
    // A pen tap on a row chooses it; one outside closes.
    rig.menu.Open();
    // kFirstRow + 3 falls in row 0, so the tap chooses A and posts 1 again. The next tap, right of
    // the popup, closes without posting.
    rig.Tap(20, PopupMenu::kFirstRow + 3);
    EXPECT_FALSE(rig.menu.IsOpen());
    rig.menu.Open();
    rig.Tap(rig.menu.Width() + 5, 100);
    EXPECT_FALSE(rig.menu.IsOpen());
    EXPECT_EQ(rig.posted, (std::vector<int>{1, 1}));
}

TEST(PopupMenu, AHighlightedSlotShowsItsPictureAndMovingOnRemovesIt) {
    Rig rig;
    rig.Build();
    // The picture is attached to A, whose identifier is 1.
    SlotPicture picture{80, 64, std::vector<uint16_t>(80 * 64, 0xF800)};
    rig.menu.SetPicture(1, &picture);
    rig.menu.Open();
    const uint16_t plain = rig.Pixel(40, 40);
    // Highlighting A paints the picture at the popup's origin, so (40, 40) shows its colour and
    // column 80 is its white edge. The next Down reaches B, which has no picture, so the plain
    // pixel returns.
    rig.Press(&InputState::countDown);
    EXPECT_EQ(rig.Pixel(40, 40), 0xF800);
    EXPECT_EQ(rig.Pixel(80, 10), 0xFFFF);  // the white edge on its right
    rig.Press(&InputState::countDown);
    EXPECT_EQ(rig.Pixel(40, 40), plain);
}

TEST(PopupMenu, StatusLineShortAndLong) {
    DeviceStatus s;
    s.year = 2024, s.month = 5, s.day = 6, s.hour = 7, s.minute = 8;
    s.batteryPercent = 80, s.memoryLoadPercent = 25, s.freeMemoryBytes = int64_t{48} << 20;
    s.freeStorageBytes = int64_t{1024} << 20;
    // The default profile stops after the battery part. The wider profile adds free memory with
    // its load and free storage, each shifted down to whole megabytes. A battery value of -1 gives
    // [AC].
    Rig small;
    EXPECT_EQ(small.menu.StatusLine(s), "[2024-05-06 07:08][80%]");
    Rig large(PocketPcProfile());
    EXPECT_EQ(large.menu.StatusLine(s), "[2024-05-06 07:08][80%][48MB(25%)][1024MB]");
    s.batteryPercent = -1;
    EXPECT_EQ(small.menu.StatusLine(s), "[2024-05-06 07:08][AC]");
}

TEST(FontList, ConfiguredFamiliesFirstThenTheRest) {
    const std::vector<std::string> families = {"@Tate", "Alpha", "Beta", "$Hidden", "Gamma", "Beta"};
    // The expected list drops the names starting with @ and $, keeps one Beta, ignores Missing,
    // and puts configured names first. Twenty families come back as kMaxFonts entries, and an
    // empty list still yields one.
    EXPECT_EQ(BuildFontList(families, {"Gamma", "Missing"}), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i) many.push_back("F" + std::to_string(i));
    EXPECT_EQ(BuildFontList(many, {"F19"}).size(), kMaxFonts);
    EXPECT_EQ(BuildFontList(many, {"F19"})[0], "F19");
    EXPECT_EQ(BuildFontList({}, {}).size(), 1u);  // the system font alone
    // Thirty bytes come back as 24. With a two-byte pair at bytes 24 and 25, the result is 25
    // bytes, so the pair is kept whole.
    EXPECT_EQ(FontItemText(std::string(30, 'a')).size(), 24u);
    EXPECT_EQ(FontItemText(std::string(23, 'a') + "\x82\xa0" + "bbb").size(), 25u);
}

// The whole tree as the game builds it.
class GameMenuTest : public ::testing::Test {
protected:
    // Each run gets a fresh directory named by process identifier, and the game must start there.
    // On failure, the assertion message carries StartGame's failure text.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("vn_menu_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        platform = std::make_unique<HeadlessPlatform>(Sigmarion3Profile(), *InternalPath(dir.string()) + "\\",
                                                      std::vector<ScriptedEvent>{});
        const char* failure = nullptr;
        game = StartGame(*platform, failure);
        ASSERT_TRUE(game) << failure;
    }
    // The game is destroyed before its directory is removed.
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<GameSystem> game;
};

// Gathers Command identifiers depth first, submenus included.
void Collect(const MenuNode* node, std::vector<int>& ids) {
    for (int i = 0; node != nullptr && i < node->count; ++i) {
        if (node->items[i].kind == MenuKind::Command) ids.push_back(node->items[i].commandId);
        Collect(node->items[i].submenu.get(), ids);
    }
}

TEST_F(GameMenuTest, EveryIdentifierOnceAndTheRootInOrder) {
    std::vector<int> ids;
    Collect(game->menu.Root(), ids);
    const std::set<int> unique(ids.begin(), ids.end());
    // No identifier may appear twice anywhere in the tree, and each listed one must be present.
    EXPECT_EQ(unique.size(), ids.size());
    for (int id : {40007,
                   40008,
                   40017,
                   40031,
                   40032,
                   40046,
                   40049,
                   40068,
                   40126,
                   40135,
                   40145,
                   40158,
                   40168,
                   40177,
                   40190,
                   40197,
                   40214,
                   40215,
                   40225,
                   40235,
                   40236,
                   40237,
                   kFirstFontCommand})
        EXPECT_EQ(unique.count(id), 1u) << id;
    const MenuNode* root = game->menu.Root();
    // The root holds 12 items, the last being 40007, and item 0's submenu holds 15.
    ASSERT_EQ(root->count, 12);
    EXPECT_EQ(root->items[0].text, "\xdb\xb0\xc4\xde");  // ﾛｰﾄﾞ
    EXPECT_EQ(root->items[11].commandId, 40007);
    EXPECT_EQ(root->items[0].submenu->count, 15);
    // Saving is not on offer at the title, nor the return to a choice.
    EXPECT_TRUE(root->items[0].Enabled());
    EXPECT_FALSE(root->items[1].Enabled());
    EXPECT_FALSE(game->menu.Find(40215)->Enabled());
}

TEST_F(GameMenuTest, MarksFollowTheSettingsAndTheCommands) {
    GameSystem& g = *game;
    // With PCM at 0, 40068 is disabled. Each 40068 command then moves PCM up by one: at 1 the item
    // is enabled but unchecked, and at 2 it is checked.
    g.settings.Set(Setting::PCM, 0);
    g.ShowSetting(Setting::PCM);
    EXPECT_FALSE(g.menu.Find(40068)->Enabled());  // "再生" cannot be chosen without music output
    g.OnCommand(40068);
    EXPECT_EQ(g.settings.Get(Setting::PCM), 1);
    EXPECT_TRUE(g.menu.Find(40068)->Enabled());
    EXPECT_FALSE(g.menu.Find(40068)->flags & MenuItem::kChecked);
    g.OnCommand(40068);
    EXPECT_EQ(g.settings.Get(Setting::PCM), 2);
    EXPECT_TRUE(g.menu.Find(40068)->flags & MenuItem::kChecked);

    g.OnCommand(40072);  // 70 %
    EXPECT_EQ(g.settings.Get(Setting::MUSIC_VOL), 70);
    // After 40072 sets the volume to 70, exactly one of 40069 to 40078 is checked.
    for (int id = 40069; id <= 40078; ++id) EXPECT_EQ((g.menu.Find(id)->flags & MenuItem::kChecked) != 0, id == 40072);
    g.OnCommand(40049);
    EXPECT_EQ(g.settings.Get(Setting::EFFECT_USE), 0);
    EXPECT_FALSE(g.menu.Find(40049)->flags & MenuItem::kChecked);
    g.OnCommand(40194);
    EXPECT_EQ(g.settings.Get(Setting::MES_LOG_COUNT), 2);
    // 39999 only has to pass through OnCommand. 40007 must leave a MsgClose among the queued
    // messages, which the loop drains.
    g.OnCommand(39999);  // nothing
    g.OnCommand(40007);
    Message m;
    bool close = false;
    while (platform->GetMessage(m)) close |= m.id == MsgClose;
    EXPECT_TRUE(close);
}

}  // namespace
}  // namespace vn
