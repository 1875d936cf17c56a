// The choice menu: the list's bounds, the keys and taps that highlight and
// choose, the sprites of the menu, and the save taken at each choice.
#include "engine/story/ChoiceMenu.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/story/MessageStage_test.h"

namespace vn::test {
namespace {

// The 320 × 240 stage is half the 640 × 480 design, so design positions halve on screen.
class ChoiceTest : public ::testing::Test {
protected:
    MessageStage stage{320, 240};
    FrameInput& in = stage.in;
    ChoiceMenu& menu = stage.choices;
    ChoiceList list;

    // One frame of the menu; tap at (x, y) in logical pixels when x >= 0.
    std::optional<int32_t> Frame(bool first = false, int x = -1, int y = -1) {
        // The tap goes into the shared input that the menu reads on this frame.
        if (x >= 0) in.tapped = 1, in.penX = x, in.penY = y;
        const std::optional<int32_t> r = menu.RunChoiceFrame(list, first);
        // Each menu frame is followed by a drawn graphics frame.
        stage.graphics.BeginFrame();
        stage.graphics.Update();
        stage.graphics.EndFrame();
        return r;
    }
    void Add(int32_t value, const std::string& text) {
        list.values[list.count] = value;
        list.texts[list.count] = text;
        ++list.count;
    }
    // Values are 10, 20, … by row; the first frame only builds the menu and returns nothing.
    void Offer(int n) {
        list = {};
        for (int i = 0; i < n; ++i) Add(10 * (i + 1), "choice");
        ASSERT_FALSE(Frame(true).has_value());
    }
};

TEST_F(ChoiceTest, UpWithNothingHighlightedTakesTheLastRowDownTheFirst) {
    Offer(3);
    EXPECT_EQ(menu.Selection(), ChoiceMenu::kNone);
    in.up = 1;
    Frame();
    EXPECT_EQ(menu.Selection(), 2);
    // The key press is used up by the frame that read it.
    EXPECT_EQ(in.up, 0);
    in.up = 1;
    Frame();
    EXPECT_EQ(menu.Selection(), 1);
    // A new menu starts again with nothing highlighted.
    Offer(3);
    in.down = 1;
    Frame();
    EXPECT_EQ(menu.Selection(), 0);
}

TEST_F(ChoiceTest, UpFromTheFirstRowGoesToTheLastAndDownWraps) {
    Offer(3);
    in.down = 1;
    Frame();
    in.up = 1;
    Frame();
    EXPECT_EQ(menu.Selection(), 2);
    in.down = 1;
    Frame();
    EXPECT_EQ(menu.Selection(), 0);
}

TEST_F(ChoiceTest, ATapChoosesItsRowOnItsFrame) {
    Offer(3);  // rows at 88, 136, 184 (design), 44, 68, 92 on this screen
    in.down = 1;
    Frame();
    // x 100 is 200 in design, inside 120–520; y 88 is 176, row 1's bottom (136 + 40), which counts
    // as inside.
    const std::optional<int32_t> r = Frame(false, 100, 68 + 20);  // the second row's bottom edge
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 20);  // the value, not the row
    EXPECT_EQ(in.tapped, 0);
    EXPECT_FALSE(menu.Open());
}

TEST_F(ChoiceTest, ATapBesideEveryRowClearsTheHighlightAndChoosesNothing) {
    Offer(2);
    in.down = 1;
    Frame();
    // In design: x 118 is left of 120, x 522 right of 520, y 110 above the first of two rows at
    // 112.
    for (const auto& [x, y] : {std::pair{59, 60}, {261, 60}, {100, 55}}) {
        EXPECT_FALSE(Frame(false, x, y).has_value()) << x << "," << y;
        EXPECT_EQ(menu.Selection(), ChoiceMenu::kNone);
    }
    EXPECT_TRUE(menu.Open());
}

TEST_F(ChoiceTest, KeyCWithNothingHighlightedDoesNothing) {
    Offer(2);
    in.c = 1;
    EXPECT_FALSE(Frame().has_value());
    EXPECT_EQ(in.c, 0);
    EXPECT_TRUE(menu.Open());
    in.down = 1;
    in.right = 1;
    // Down highlights row 0; right also chooses, giving its value 10.
    EXPECT_EQ(Frame(), 10);
}

TEST_F(ChoiceTest, TheMenuShowsItsRowsAndTheHighlightAndRemovesThemWhenChosen) {
    Offer(6);
    const SpriteTable& sprites = stage.graphics.sprites;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(sprites.Get(128 + 24 * i), nullptr) << i;
        // Id 150 is the right cap of row 0 (128 + 22).
        EXPECT_NE(sprites.Get(150 + 24 * i), nullptr) << i;
        ASSERT_NE(sprites.Get(312 + i), nullptr) << i;
        EXPECT_EQ(sprites.Get(312 + i)->item.flags, DrawItem::kLevelFree);
        EXPECT_EQ(sprites.Get(312 + i)->priority, 8);
    }
    EXPECT_EQ(sprites.Get(128)->posY / 1000, 16);  // six rows start at 32
    EXPECT_EQ(sprites.Get(320), nullptr);
    // Up with nothing highlighted takes the last row, 5.
    in.up = 1;
    Frame();
    ASSERT_NE(sprites.Get(320), nullptr);
    EXPECT_TRUE(sprites.Get(320)->animating);
    // The right highlight at design x 492 halves to 246.
    EXPECT_EQ(sprites.Get(321)->posX / 1000, 246);
    EXPECT_EQ(sprites.Get(320)->posY / 1000, (32 + 5 * 48 + 24) / 2);
    in.c = 1;
    EXPECT_EQ(Frame(), 60);
    // The range covers the frame, text and highlight ids.
    for (int s = 128; s < 330; ++s) EXPECT_EQ(sprites.Get(s), nullptr) << s;
    EXPECT_EQ(stage.graphics.pictures.Get(ChoiceMenu::kFrameSlot), nullptr);
    EXPECT_EQ(stage.graphics.pictures.Get(ChoiceMenu::kTextSlot), nullptr);
}

TEST_F(ChoiceTest, AChoiceSavesToTheHiddenSlotAndMayBeReturnedToOnce) {
    EXPECT_FALSE(menu.ReturnAvailable());
    EXPECT_FALSE(menu.ReturnToLastChoice());
    Offer(2);
    in.down = 1;
    Frame();
    in.c = 1;
    ASSERT_TRUE(Frame().has_value());
    // Exactly one save, to the hidden choice slot.
    EXPECT_EQ(stage.saves.saved, std::vector<int>{600});
    EXPECT_TRUE(menu.ReturnAvailable());
    EXPECT_TRUE(menu.ReturnToLastChoice());
    EXPECT_FALSE(menu.ReturnAvailable());
    EXPECT_FALSE(menu.ReturnToLastChoice());
    EXPECT_EQ(stage.saves.loaded, std::vector<int>{600});
}

TEST_F(ChoiceTest, AnEmptyListGoesOnAtOnceWithZero) {
    EXPECT_EQ(Frame(true), 0);
    EXPECT_FALSE(menu.Open());
    EXPECT_EQ(stage.graphics.sprites.Get(128), nullptr);
}

TEST_F(ChoiceTest, ANegativeValueIsChosenLikeAnyOther) {
    Add(-5, "x");
    Frame(true);
    in.down = 1;
    in.c = 1;
    EXPECT_EQ(Frame(), -5);
}

TEST_F(ChoiceTest, AChoicePutsTheTextOriginBack) {
    stage.StartMessage("\x82\xa0", 3, 10, 0);
    Offer(1);
    in.down = 1;
    in.c = 1;
    ASSERT_TRUE(Frame().has_value());
    const nlohmann::json d = stage.window.Dump(stage.platform);
    // The after-choice origin's x of 64 halves to 32 on this screen.
    EXPECT_EQ(d["origin"], nlohmann::json({32, (318 + 52) / 2}));
    EXPECT_EQ(d["perLine"], 25);
    EXPECT_EQ(d["lines"], 4);
}

TEST_F(ChoiceTest, TheDumpShowsTheMenu) {
    Add(7, "a");
    Add(9, "b");
    Frame(true);
    in.up = 1;
    // With two rows, up from nothing takes row 1.
    Frame();
    const nlohmann::json d = menu.Dump(stage.platform);
    EXPECT_EQ(d["open"], true);
    EXPECT_EQ(d["highlight"], 1);
    EXPECT_EQ(d["returnAvailable"], false);
}

}  // namespace
}  // namespace vn::test
