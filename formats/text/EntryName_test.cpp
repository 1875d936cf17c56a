#include "formats/text/EntryName.h"

#include <gtest/gtest.h>

#include <string>

namespace vn {
namespace {

TEST(IsPlainEntryName, AcceptsFileNamesIncludingKanjiEndingIn0x5C) {
    const char* plain[] = {
        "BGM01.wav",        "v.0001.WAV", "noext", "...wav", "a..b", "..x", "x..",
        "\x83\x5c.wav",      // a kanji whose second byte is a backslash
        "\x95\x5c\x8e\xa6",  // two kanji, the first ending in 0x5C
        "\xe0\x2f",          // a second byte that looks like a slash
        "\xa0\xdf",          // half-width katakana are single bytes
        "\x81\x40 x",
    };
    for (const char* name : plain) EXPECT_TRUE(IsPlainEntryName(name)) << name;
}

TEST(IsPlainEntryName, RefusesNamesThatLeaveOrBreakTheFolder) {
    const std::string refused[] = {
        "",
        ".",
        "..",
        "..\\..\\x.wav",
        "../x.wav",
        "a\\b.wav",
        "a/b.wav",
        "\\x.wav",
        "/x.wav",
        "C:x.wav",
        "c:\\x.wav",
        "a:b",
        "x\x01.wav",
        "x\t",
        "x\x7f",
        std::string("a\0b", 3),
        "\x83",
        "a.wav\x83",
        std::string("\x83\0", 2),
    };
    for (const std::string& name : refused) EXPECT_FALSE(IsPlainEntryName(name)) << name;
}

}  // namespace
}  // namespace vn
