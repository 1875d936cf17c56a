// The backlog view through the headless player on the sample game (the
// sample_data fixture): opened with KEY_UP at a message, scrolled up and
// back, closed by KEY_DOWN at the bottom; the view with its scroll bar
// pinned beside the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/platform/headless/PlayerRun_test.h"
#include "host/Png.h"

namespace vn::test {
namespace {

// This hashes the decoded RGBA pixels rather than the file's bytes, so only the picture counts. An
// unreadable shot yields a text that the comparison below reports, instead of an empty image being
// dereferenced.
std::string PixelHash(const std::string& path) {
    const auto image = ReadPngFile(path);
    if (!image) return "unreadable";
    return Hex(Fnv1a(std::string_view(reinterpret_cast<const char*>(image->rgba.data()), image->rgba.size())));
}

// The expected hashes are kept by name in the file that VN_SAVES_PIN names.
std::string Pinned(const std::string& name) { return PinnedHash(VN_SAVES_PIN, name); }

TEST(PlayerBacklog, OpensScrollsAndClosesOverTheStory) {
    const char* sample = std::getenv("VN_SAMPLE_DATA");
    ASSERT_NE(sample, nullptr) << "run through ctest (fixture sample_data)";
    TempFolder t;
    const auto root = t.path / "root";
    std::filesystem::create_directories(root);
    // Only the 640x480 conversion is copied, since this run uses the pocketpc player.
    std::filesystem::copy(std::filesystem::path(sample) / "640x480" / "data", root / "data",
                          std::filesystem::copy_options::recursive);
    std::string events;
    // Nineteen C presses, one every 24 frames from 130 to 562, move the story on so that the
    // backlog holds more than 8 entries. Then UP opens the view at 600, UP at 640 scrolls it, DOWN
    // at 680 brings it back to the bottom, and DOWN at 700 closes it.
    for (int frame = 130; frame <= 562; frame += 24) events += std::to_string(frame) + " key C\n";
    events += "600 key UP\n640 key UP\n680 key DOWN\n700 key DOWN\n";
    std::ofstream(t.path / "events.txt") << events;
    const auto out = [&](const std::string& name) { return (t.path / name).string(); };
    std::string command = std::string(VN_PLAYER_POCKETPC) + " --headless --root " + root.string() + " --events " +
                          out("events.txt") + " --start-script 共通01.bin --frames 720 --shot 620:" + out("view.png");
    // Each dump falls between events: 599 is before opening, 620 is open (taken with the shot),
    // 660 is after scrolling up, 690 is back at the bottom and 710 is closed.
    for (int frame : {599, 620, 660, 690, 710})
        command += " --dump-at " + std::to_string(frame) + ":" + out(std::to_string(frame) + ".json");
    // Only the exit status is checked here; the player's stderr is thrown away.
    ASSERT_EQ(RunCommand(command + " 2>/dev/null"), 0);
    const auto before = ReadDump(out("599.json")), open = ReadDump(out("620.json")), up = ReadDump(out("660.json")),
               down = ReadDump(out("690.json")), closed = ReadDump(out("710.json"));
    EXPECT_EQ(At(before, "/gameMode"), 99);
    const int count = At(before, "/backlog/count");
    EXPECT_GT(count, 8);
    EXPECT_EQ(At(open, "/gameMode"), 95);
    EXPECT_EQ(At(open, "/backlog/view/scrollBar"), true);
    EXPECT_EQ(At(open, "/backlog/view/offset"), 0);
    EXPECT_EQ(At(open, "/backlog/view/boxes/0/entry"), 0);  // the newest at the bottom
    EXPECT_EQ(At(open, "/menu/items/1/enabled"), false);    // no saving while the backlog is shown
    EXPECT_EQ(At(up, "/backlog/view/offset"), 240);
    EXPECT_GT(At(up, "/backlog/view/thumb/offset").get<int>(), 0);
    EXPECT_EQ(At(down, "/gameMode"), 95);
    EXPECT_EQ(At(down, "/backlog/view/offset"), 0);
    EXPECT_EQ(At(closed, "/gameMode"), 99);
    EXPECT_EQ(At(closed, "/backlog/view/open"), false);
    EXPECT_EQ(At(closed, "/message/windowShown"), true);
    EXPECT_EQ(At(closed, "/message/text"), At(before, "/message/text"));
    EXPECT_EQ(At(closed, "/menu/items/1/enabled"), true);
    EXPECT_EQ(PixelHash(out("view.png")), Pinned("backlog-view"));
}

}  // namespace
}  // namespace vn::test
