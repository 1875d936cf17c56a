// The backlog's list: what is kept of a message and how many are kept.
#include "engine/story/Backlog.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

TEST(Backlog, KeepsOnlyDoubleByteCharacters) {
    // "@V0123あ b、" with a trail byte in the ASCII range ("ー" is 81 5B).
    EXPECT_EQ(Backlog::KeptText("@V0123\x82\xa0 b\x81\x41\x81\x5b"), "\x82\xa0\x81\x41\x81\x5b");
    EXPECT_EQ(Backlog::KeptText("abc"), "");
    EXPECT_EQ(Backlog::KeptText("\x82"), "");  // a lead byte without its pair
    EXPECT_EQ(Backlog::KeptText(std::string(300, '\x82')).size(), 254u);
}

TEST(Backlog, NewestFirstWithinTheCapacity) {
    Settings settings;
    Backlog log(settings);
    const struct {
        int setting;
        size_t capacity;
    } cases[] = {{0, 32}, {1, 64}, {2, 128}, {3, 256}, {7, 32}, {-1, 32}};
    for (const auto& c : cases) {
        settings.Set(Setting::MES_LOG_COUNT, c.setting);
        EXPECT_EQ(log.Capacity(), c.capacity) << c.setting;
    }
    settings.Set(Setting::MES_LOG_COUNT, 0);
    for (int i = 0; i < 33; ++i) log.AddEntry(i, "v.mp3", "\x82\xa0");
    ASSERT_EQ(log.EntryCount(), 32u);
    EXPECT_EQ(log.GetEntry(0)->speaker, 32);
    EXPECT_EQ(log.GetEntry(31)->speaker, 1);  // the 33rd removed the oldest
    EXPECT_EQ(log.GetEntry(32), nullptr);
    log.AppendEntry(99, std::string(40, 'v'), "");
    EXPECT_EQ(log.EntryCount(), 33u);
    EXPECT_EQ(log.GetEntry(32)->voice.size(), 31u);
    log.ClearEntries();
    EXPECT_EQ(log.EntryCount(), 0u);
}

}  // namespace
}  // namespace vn
