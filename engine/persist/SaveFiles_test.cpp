/*
 * Drives SaveFiles over FailingFiles with a headless platform that collects its log lines, so each
 * test can check both the files left behind and what was reported. The tests cover slot names,
 * rewriting a slot, choosing the newest slot, rejecting bad slots and setting damaged system data
 * aside. A final loop fails every step of a save in turn.
 */
#include "engine/persist/SaveFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/persist/FailingFiles_test.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace vn {
namespace {

constexpr const char* kFolder = "\\game\\data\\save\\";

class LoggingPlatform : public HeadlessPlatform {
public:
    LoggingPlatform() : HeadlessPlatform(Sigmarion3Profile(), "\\game\\", {}) {}
    // Keeps every log line in call order instead of passing it on.
    void Log(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// A whole slot file: the record with the given time and chapter title, an 80 by 64 picture filled
// with one pixel value, and an empty backlog.
std::vector<uint8_t> Slot(const char* time, const char* title) {
    SaveRecord r;
    std::strcpy(r.timeText, time);
    std::strcpy(r.chapterTitle, title);
    SlotPicture picture{80, 64, std::vector<uint16_t>(80 * 64, 0xF800)};
    return WriteSlotFile(r, WriteSlotPicture(picture), WriteBacklogBlock({}));
}

struct Rig {
    Rig() { saves.SetFolder(kFolder); }
    LoggingPlatform platform;
    test::FailingFiles files;
    // Declared after platform and files, which it references, so they are constructed first.
    SaveFiles saves{platform, files};
};

TEST(SaveFiles, SlotNames) {
    Rig rig;
    EXPECT_EQ(rig.saves.SlotPath(0), std::string(kFolder) + "save001.dat");
    EXPECT_EQ(rig.saves.SlotPath(14), std::string(kFolder) + "save015.dat");
    EXPECT_EQ(rig.saves.SlotPath(600), std::string(kFolder) + "save601.dat");
    EXPECT_EQ(rig.saves.SystemDataPath(), std::string(kFolder) + "save000.dat");
}

TEST(SaveFiles, SavingASlotTwiceKeepsOneFileWithTheLaterLabel) {
    Rig rig;
    ASSERT_TRUE(rig.saves.WriteSlot(3, Slot("2024-05-06 07:08:09", "-a-")));
    ASSERT_TRUE(rig.saves.WriteSlot(3, Slot("2024-05-06 07:10:59", "-b-")));
    rig.saves.RefreshSlots();
    const auto& s = rig.saves.Slots();
    EXPECT_TRUE(s[3].used);
    // The second write wins; the label shows the time down to the minute followed by the chapter
    // title.
    EXPECT_EQ(s[3].label, "2024-05-06 07:10 -b-");
    ASSERT_TRUE(s[3].picture);
    EXPECT_EQ(s[3].picture->pixels[0], 0xF800);
    EXPECT_FALSE(s[2].used);
    EXPECT_EQ(s[2].label, SaveFiles::kUnusedLabel);
    size_t slotFiles = 0;
    for (const auto& [name, bytes] : rig.files.memory.Files())
        slotFiles += name.ends_with(".dat") && rig.files.FileExists(name.c_str());
    EXPECT_EQ(slotFiles, 1u);
}

TEST(SaveFiles, TheNewestSlotIsTwoSecondsLaterOrTheLowerInOneStep) {
    struct Case {
        const char* lower;
        const char* higher;
        int newest;
    } cases[] = {
        {"2024-05-06 07:08:10", "2024-05-06 07:08:12", 5},  // same minute, two seconds later
        {"2024-05-06 07:08:10", "2024-05-06 07:08:11", 1},  // one two-second step: the lower
        {"2024-05-06 07:08:13", "2024-05-06 07:08:12", 1},
        {"2023-12-31 23:59:59", "2024-01-01 00:00:00", 5},
    };
    // Seconds 10 and 11 pack to the same value, so that tie goes to the lower slot 1; two seconds
    // apart, the later time wins.
    for (const Case& c : cases) {
        Rig rig;
        rig.saves.WriteSlot(1, Slot(c.lower, "-"));
        rig.saves.WriteSlot(5, Slot(c.higher, "-"));
        rig.saves.RefreshSlots();
        EXPECT_EQ(rig.saves.NewestSlot(), c.newest) << c.lower << " / " << c.higher;
    }
    Rig none;
    none.saves.RefreshSlots();
    EXPECT_EQ(none.saves.NewestSlot(), -1);
}

TEST(SaveFiles, MissingShortOrDamagedSlotsAreReportedAndNotOffered) {
    Rig rig;
    auto good = Slot("2024-05-06 07:08:09", "-");
    // The first 9000 bytes of a good slot make a short file, and the copy with its first byte
    // changed is rejected by ReadSlotFile.
    rig.files.memory.Bytes(rig.saves.SlotPath(0)) = std::vector<uint8_t>(good.begin(), good.begin() + 9000);
    auto damaged = good;
    damaged[0] = 'X';
    rig.files.memory.Bytes(rig.saves.SlotPath(600)) = damaged;
    EXPECT_FALSE(rig.saves.ReadSlot(0));
    EXPECT_FALSE(rig.saves.ReadSlot(600));
    EXPECT_FALSE(rig.saves.ReadSlot(7));
    // One log line per failed ReadSlot, in order: slots 0, 600 and 7.
    ASSERT_EQ(rig.platform.lines.size(), 3u);
    EXPECT_NE(rig.platform.lines[0].find("save001.dat: not loaded: shorter"), std::string::npos);
    EXPECT_NE(rig.platform.lines[2].find("no such file"), std::string::npos);
    rig.saves.RefreshSlots();
    EXPECT_FALSE(rig.saves.Slots()[0].used);
}

TEST(SaveFiles, ADamagedSystemDataFileIsKeptAsideAndTheRunStartsEmpty) {
    Rig rig;
    SystemData data;
    data.sceneFlags[12] = 1;
    ASSERT_TRUE(rig.saves.SaveSystemData(data));
    EXPECT_EQ(rig.saves.LoadSystemData().sceneFlags[12], 1);

    const std::string path = rig.saves.SystemDataPath();
    for (const char* aside : {".damaged", ".damaged2"}) {
        auto bytes = WriteSystemData(data);
        bytes.resize(bytes.size() - 3);
        // Written straight through Create, bypassing WriteFileSafely, to put a truncated file in
        // place.
        auto out = rig.files.Create(path.c_str());
        out->Write(bytes);
        out->Close();
        // The truncated file loads as empty data and is moved aside; on the second pass ".damaged"
        // is taken, so ".damaged2" is used.
        EXPECT_EQ(rig.saves.LoadSystemData().sceneFlags[12], 0);
        EXPECT_FALSE(rig.files.FileExists(path.c_str()));
        EXPECT_EQ(rig.files.memory.Bytes(path + aside), bytes) << aside;
    }
    EXPECT_TRUE(rig.saves.SaveSystemData({}));
    EXPECT_TRUE(rig.files.FileExists(path.c_str()));
}

TEST(SaveFiles, ADamagedFileThatCannotBeMovedIsNeverOverwritten) {
    Rig rig;
    const std::string path = rig.saves.SystemDataPath();
    rig.files.memory.Bytes(path) = {'C', 'K', 'G'};
    rig.files.failAt = 0;  // the move
    // LoadSystemData reads without counted steps, so step 0 is the Replace in MoveAside.
    rig.saves.LoadSystemData();
    rig.files.failAt = test::FailingFiles::kNever;
    // The failed move left the object unwritable, so the damaged bytes survive.
    EXPECT_FALSE(rig.saves.SaveSystemData({}));
    EXPECT_EQ(rig.files.memory.Bytes(path), (std::vector<uint8_t>{'C', 'K', 'G'}));
}

// Saves interrupted at every step of their write leave the slot and the
// system data loadable, as they were before or as saved.
TEST(SaveFiles, InterruptedAtEveryStepTheOldOrNewFileLoads) {
    for (int step = 0;; ++step) {
        Rig rig;
        SystemData before, after;
        before.seenPictures = {"old"};
        after.seenPictures = {"old", "new"};
        ASSERT_TRUE(rig.saves.WriteSlot(2, Slot("2024-01-01 00:00:00", "-old-")));
        ASSERT_TRUE(rig.saves.SaveSystemData(before));
        // The setup writes counted steps too; resetting makes failAt count from the slot write
        // below.
        rig.files.steps = 0;
        rig.files.failAt = step;
        // As step grows, the failure moves from the slot write into the system-data write and then
        // past both, which ends the loop.
        const bool slotOk = rig.saves.WriteSlot(2, Slot("2024-01-02 00:00:00", "-new-"));
        const bool dataOk = rig.saves.SaveSystemData(after);
        rig.files.failAt = test::FailingFiles::kNever;
        const auto slot = rig.saves.ReadSlot(2);
        ASSERT_TRUE(slot) << "step " << step;
        // A failed write leaves the old slot loadable, a successful one the new.
        EXPECT_STREQ(slot->record.chapterTitle, slotOk ? "-new-" : "-old-") << step;
        EXPECT_EQ(rig.saves.LoadSystemData().seenPictures.size(), dataOk ? 2u : 1u) << step;
        if (slotOk && dataOk) break;
        ASSERT_LT(step, 20);
    }
}

}  // namespace
}  // namespace vn
