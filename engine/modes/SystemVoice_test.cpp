// The mascot's voice files: one pattern per character, none without one.
#include <gtest/gtest.h>

#include "engine/modes/SystemVoice.h"

namespace vn {
namespace {

TEST(SystemVoice, EachCharacterHasItsFileAndNoCharacterHasNone) {
    const struct {
        int mascot, voice;
        const char* file;
    } cases[] = {
        {0, 1, ""},  {1, 1, "arlen01.mp3"}, {2, 10, "brisa10.mp3"}, {7, 19, "galea19.mp3"}, {12, 22, "varnek22.mp3"},
        {13, 1, ""},  // no menu entry gives it
        {-1, 7, ""}};
    for (const auto& c : cases) EXPECT_EQ(SystemVoice::FileName(c.mascot, c.voice), c.file) << c.mascot;
}

}  // namespace
}  // namespace vn
