// Saving and loading through the headless player on the sample game (the
// sample_data fixture): a save made from the menu at a voiced message, a
// quit, a second run that loads it from the title's menu and reaches the
// same story state and a pinned screen; the slot file read back with
// vnsave; the system data carried from one run into the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/platform/headless/PlayerRun_test.h"
#include "host/Png.h"

namespace vn::test {
namespace {

std::string Pinned(const std::string& name) { return PinnedHash(VN_SAVES_PIN, name); }

// The pixels of a shot, hashed (the PNG's own bytes may vary with zlib).
std::string ShotHash(const std::string& path) {
    const auto image = ReadPngFile(path);
    if (!image) return "unreadable";
    return Hex(Fnv1a(std::string(image->rgba.begin(), image->rgba.end())));
}

class PlayerSavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* sample = std::getenv("VN_SAMPLE_DATA");
        ASSERT_NE(sample, nullptr) << "run through ctest (fixture sample_data)";
        root = t.path / "root";
        std::filesystem::create_directories(root);
        std::filesystem::copy(std::filesystem::path(sample) / "320x240" / "data", root / "data",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(VN_OPALINE, root / "Opaline.ovl");
    }
    int Play(const std::string& events, const std::string& args) {
        const auto file = t.path / "events.txt";
        std::ofstream(file) << events;
        return RunCommand(std::string(VN_PLAYER_SIGMARION3) + " --headless --root " + root.string() + " --events " +
                          file.string() + " " + args + " 2>" + (t.path / "err.txt").string());
    }
    std::string Out(const std::string& name) const { return (t.path / name).string(); }

    TempFolder t;
    std::filesystem::path root;
};

TEST_F(PlayerSavesTest, SaveAtAMessageQuitStartAgainLoadAndReachTheSameState) {
    // Run 1: two messages acknowledged; at the voiced third, B opens the
    // menu, Down Down Right Down C saves slot 1; then on past the scene
    // flags, and the run ends as a quit does.
    std::string events =
        "130 key C\n190 key C\n240 key X\n245 key DOWN\n250 key DOWN\n255 key RIGHT\n"
        "260 key DOWN\n265 key C\n";
    for (int frame = 290; frame < 700; frame += 24) events += std::to_string(frame) + " key C\n";
    ASSERT_EQ(Play(events,
                   "--start-script 共通01.bin --frames 700 --device-clock \"2024-05-06 07:08:09\" "
                   "--dump-at 239:" +
                       Out("before.json") + " --dump-at 256:" + Out("menu.json") + " --shot 256:" + Out("menu.png")),
              0)
        << ReadText(t.path / "err.txt");
    const auto before = ReadDump(Out("before.json"));
    EXPECT_EQ(At(before, "/message/voice"), "0101.mp3");
    EXPECT_EQ(At(before, "/message/clickWait"), true);
    const auto menu = ReadDump(Out("menu.json"));
    EXPECT_EQ(At(menu, "/menu/open"), true);
    EXPECT_EQ(At(menu, "/menu/path"), "[ﾄｯﾌﾟ]->[ｾｰﾌﾞ]");
    EXPECT_EQ(At(menu, "/menu/items").size(), 15u);
    EXPECT_EQ(At(menu, "/menu/items/0/id"), 40032);
    EXPECT_EQ(At(menu, "/frame"), 256);  // frames count on while the menu is open
    EXPECT_EQ(ShotHash(Out("menu.png")), Pinned("save-menu"));

    // The slot as vnsave reads it.
    const std::string slot = (root / "data" / "save" / "save001.dat").string();
    ASSERT_EQ(RunCommand(std::string(VN_VNSAVE) + " dump " + slot + " > " + Out("slot.json")), 0);
    const auto file = ReadDump(Out("slot.json"));
    EXPECT_EQ(At(file, "/record/magic"), "CKD3");
    EXPECT_EQ(At(file, "/record/pictureOffset"), 9676);
    EXPECT_EQ(At(file, "/record/timeText").get<std::string>().substr(0, 16), "2024-05-06 07:08");
    EXPECT_EQ(At(file, "/record/chapterTitle"), "-4月1日(共通)-");
    EXPECT_EQ(At(file, "/record/scriptName"), "共通01.bin");
    EXPECT_EQ(At(file, "/record/pc"), At(before, "/story/pc"));
    EXPECT_EQ(At(file, "/picture/width"), 80);
    EXPECT_EQ(At(file, "/backlog").size(), 2u);
    EXPECT_EQ(At(file, "/size").get<size_t>(), std::filesystem::file_size(slot));
    ASSERT_EQ(RunCommand(std::string(VN_VNSAVE) + " picture " + slot + " " + Out("slot.png") + " > /dev/null"), 0);
    EXPECT_EQ(ReadPngFile(Out("slot.png"))->width, 80);

    // Run 2 from the title: C skips the opening movie and C the intro; the
    // system data of run 1 is back; with the title's menu up, B Down Right
    // Down highlights slot 1 (its picture at the top left), C loads it.
    ASSERT_EQ(Play("3 key C\n5 key C\n60 key X\n65 key DOWN\n70 key RIGHT\n75 key DOWN\n80 key C\n",
                   "--frames 180 --device-clock \"2024-05-07 09:00:00\" --dump-at 2:" + Out("start.json") +
                       " --dump-at 60:" + Out("title.json") + " --dump-at 77:" + Out("load.json") + " --shot 77:" +
                       Out("load.png") + " --dump-at 170:" + Out("after.json") + " --shot 170:" + Out("after.png")),
              0)
        << ReadText(t.path / "err.txt");
    const auto start = ReadDump(Out("start.json"));
    EXPECT_EQ(At(start, "/gameMode"), 0);
    EXPECT_EQ(At(start, "/sound/movie/playing"), true);
    EXPECT_EQ(At(ReadDump(Out("title.json")), "/titleStep"), 4);  // the title's menu is up
    EXPECT_EQ(At(start, "/story/sceneFlags/12"), 1);              // set in run 1, kept by the system data
    EXPECT_GT(At(start, "/story/records/readMarks/共通01.bin").size(),
              At(before, "/story/records/readMarks/共通01.bin").size());
    EXPECT_EQ(At(start, "/saves/newest"), 0);
    EXPECT_EQ(At(start, "/saves/slots/0/label"), "2024-05-06 07:08 -4月1日(共通)-");
    const auto load = ReadDump(Out("load.json"));
    EXPECT_EQ(At(load, "/menu/highlight"), 0);
    EXPECT_EQ(At(load, "/menu/items/0/picture"), true);
    EXPECT_EQ(At(load, "/menu/items/0/checked"), true);  // the newest slot
    EXPECT_EQ(At(load, "/menu/items/1/enabled"), false);
    EXPECT_EQ(ShotHash(Out("load.png")), Pinned("load-menu"));

    const auto after = ReadDump(Out("after.json"));
    for (const char* field :
         {"/gameMode", "/story/script", "/story/pc", "/story/visual", "/story/stands", "/message/text",
          "/message/voice", "/message/speaker", "/message/clickWait", "/graphics", "/backlog/entries", "/choice/texts"})
        EXPECT_EQ(At(after, field), At(before, field)) << field;
    EXPECT_EQ(At(after, "/menu/items/1/enabled"), true);  // saving is on offer again
    EXPECT_EQ(ShotHash(Out("after.png")), Pinned("loaded"));
}

TEST_F(PlayerSavesTest, TheReturnToTheLastChoiceLoadsTheChoiceSlotOnce) {
    // The reference playthrough's first choice (KEY_C every 24 frames, the
    // first row at 762/768), then the menu's third root item.
    std::string events;
    for (int frame = 10; frame <= 754; frame += 24) events += std::to_string(frame) + " key C\n";
    events += "762 key DOWN\n768 key C\n800 key X\n805 key DOWN\n810 key DOWN\n815 key DOWN\n820 key C\n";
    ASSERT_EQ(Play(events, "--start-script 共通01.bin --frames 830 --dump-at 766:" + Out("a.json") +
                               " --dump-at 817:" + Out("b.json") + " --dump-at 825:" + Out("c.json")),
              0);
    const auto a = ReadDump(Out("a.json")), b = ReadDump(Out("b.json")), c = ReadDump(Out("c.json"));
    EXPECT_EQ(At(a, "/choice/open"), true);
    EXPECT_EQ(At(a, "/saves/choiceSaveReady"), false);
    EXPECT_EQ(At(b, "/saves/choiceSaveReady"), true);
    EXPECT_EQ(At(b, "/menu/items/2/id"), 40215);
    EXPECT_EQ(At(b, "/menu/items/2/enabled"), true);
    EXPECT_EQ(At(b, "/menu/highlight"), 2);
    const std::string slot = (root / "data" / "save" / "save601.dat").string();
    ASSERT_EQ(RunCommand(std::string(VN_VNSAVE) + " dump " + slot + " > " + Out("slot.json")), 0);
    EXPECT_EQ(At(c, "/story/pc"), At(ReadDump(Out("slot.json")), "/record/pc"));
    EXPECT_EQ(At(c, "/saves/choiceSaveReady"), false);
    EXPECT_EQ(At(c, "/menu/items/2/enabled"), false);
    EXPECT_EQ(At(c, "/saves/slots/0/used"), false);  // the choice slot is not listed
}

TEST_F(PlayerSavesTest, QuickSaveThenTheMenuMakesTheCentreKeyLoadItBack) {
    // KEY_CEN_CTRL 4: the centre key saves slot 1 at the first message.
    // After the second message is shown, the menu's 設定 > ｶｰｿﾙ中央 >
    // ｸｲｯｸﾛｰﾄﾞ makes it 5, and the centre key loads the first message back.
    std::ofstream(root / "varnek.cfg") << "[SYSTEM_CONFIG]\r\nKEY_CEN_CTRL=4\r\n[KEY_CONFIG]\r\nKEY_START=0D\r\n";
    std::string events = "140 key RETURN\n150 key C\n200 key X\n";
    int frame = 205;
    for (const char* key : {"DOWN", "DOWN", "DOWN",  "DOWN", "RIGHT", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN",
                            "DOWN", "DOWN", "RIGHT", "DOWN", "DOWN",  "DOWN", "DOWN", "DOWN", "DOWN", "C"}) {
        events += std::to_string(frame) + " key " + key + "\n";
        frame += 3;
    }
    events += "300 key RETURN\n";
    ASSERT_EQ(Play(events,
                   "--start-script 共通01.bin --frames 340 --device-clock \"2030-01-02 03:04:05\" "
                   "--dump-at 139:" +
                       Out("a.json") + " --dump-at 145:" + Out("b.json") + " --dump-at 299:" + Out("c.json") +
                       " --dump-at 330:" + Out("d.json")),
              0);
    const auto a = ReadDump(Out("a.json")), b = ReadDump(Out("b.json")), c = ReadDump(Out("c.json")),
               d = ReadDump(Out("d.json"));
    EXPECT_EQ(At(b, "/saves/newest"), 0);
    EXPECT_EQ(At(b, "/saves/slots/0/label").get<std::string>().substr(0, 16), "2030-01-02 03:04");
    EXPECT_EQ(At(c, "/settings/KEY_CEN_CTRL"), 5);
    EXPECT_NE(At(c, "/story/pc"), At(a, "/story/pc"));
    EXPECT_EQ(At(d, "/story/pc"), At(a, "/story/pc"));
    EXPECT_EQ(At(d, "/message/text"), At(a, "/message/text"));
}

// The menu on the 640-wide screen from the title: the long status line,
// the pen into 設定, a header tap back up, a tap outside closing it.
TEST_F(PlayerSavesTest, ThePocketPcMenuByPen) {
    const auto vga = t.path / "vga";
    std::filesystem::create_directories(vga);
    std::filesystem::copy(std::filesystem::path(std::getenv("VN_SAMPLE_DATA")) / "640x480" / "data", vga / "data",
                          std::filesystem::copy_options::recursive);
    // C skips the opening movie and C the intro; the menu opens over the
    // title's menu.
    std::ofstream(t.path / "pen.txt") << "3 key C\n5 key C\n60 key X\n65 tap 20 102\n75 tap 20 10\n"
                                         "85 tap 400 300\n";
    ASSERT_EQ(RunCommand(std::string(VN_PLAYER_POCKETPC) + " --headless --root " + vga.string() + " --events " +
                         Out("pen.txt") + " --frames 95 --device-clock \"2024-05-06 07:08:09\" --shot 63:" +
                         Out("root.png") + " --shot 70:" + Out("settings.png") + " --dump-at 70:" + Out("a.json") +
                         " --dump-at 80:" + Out("b.json") + " --dump-at 90:" + Out("c.json") + " 2>/dev/null"),
              0);
    const auto a = ReadDump(Out("a.json")), b = ReadDump(Out("b.json")), c = ReadDump(Out("c.json"));
    EXPECT_EQ(At(a, "/titleStep"), 4);
    EXPECT_EQ(At(a, "/menu/path"), "[ﾄｯﾌﾟ]->[設定]");
    EXPECT_EQ(At(a, "/menu/items/0/text"), "基準音量");
    EXPECT_EQ(At(b, "/menu/path"), "[ﾄｯﾌﾟ]");
    EXPECT_EQ(At(b, "/menu/highlight"), 5);  // the item that had been opened
    EXPECT_EQ(At(c, "/menu/open"), false);
    EXPECT_EQ(At(c, "/frame"), 90);
    EXPECT_EQ(At(c, "/titleStep"), 4);  // the tap outside closed the menu only
    EXPECT_EQ(ShotHash(Out("root.png")), Pinned("pocketpc-root"));
    EXPECT_EQ(ShotHash(Out("settings.png")), Pinned("pocketpc-settings"));
}

TEST_F(PlayerSavesTest, QuickLoadOfAMissingSlotLeavesTheStoryAndSaysSo) {
    // KEY_CEN_CTRL 5: the centre key loads slot 1 while a message waits;
    // there is none, so the message stays and the log says why.
    std::ofstream(root / "varnek.cfg") << "[SYSTEM_CONFIG]\r\nKEY_CEN_CTRL=5\r\n[KEY_CONFIG]\r\nKEY_START=0D\r\n";
    ASSERT_EQ(Play("140 key RETURN\n", "--start-script 共通01.bin --frames 160 --dump-at 139:" + Out("a.json") +
                                           " --dump-at 150:" + Out("b.json")),
              0);
    const auto a = ReadDump(Out("a.json")), b = ReadDump(Out("b.json"));
    EXPECT_EQ(At(b, "/story/pc"), At(a, "/story/pc"));
    EXPECT_EQ(At(b, "/message/text"), At(a, "/message/text"));
    EXPECT_NE(ReadText(t.path / "err.txt").find("save001.dat: not loaded: no such file"), std::string::npos)
        << ReadText(t.path / "err.txt");
}

}  // namespace
}  // namespace vn::test
