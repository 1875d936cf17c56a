#include "engine/graphics/PictureCache.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

RbpPicture Picture(int pixels, uint8_t mark) {
    RbpPicture p;
    p.width = pixels;
    p.height = 1;
    p.pixels.assign(static_cast<size_t>(pixels) * 4, mark);
    return p;
}

// Steps on a cache of 100 bytes: keep a picture of `pixels` 4-byte pixels
// under `name`, or with 0 pixels take it out again; then the names kept
// and their bytes.
struct Step {
    const char* name;
    int pixels;
    const char* kept;
    size_t bytes;
};

TEST(PictureCache, KeepsTheMostRecentlyKeptWithinTheBudget) {
    const Step steps[] = {
        {"a", 10, "a", 40},    {"b", 10, "ab", 80}, {"c", 5, "abc", 100},  // exactly the budget
        {"d", 5, "bcd", 80},                                               // a, the least recently kept, makes room
        {"e", 26, "bcd", 80},   // larger than the budget: not kept, nothing dropped for it
        {"b", 0, "cd", 40},     // taken out
        {"b", 0, "cd", 40},     // no longer there
        {"b", 10, "bcd", 80},   // kept again, now the most recent
        {"f", 10, "bdf", 100},  // c makes room
        {"d", 1, "bdf", 84},    // kept again under its name: replaced
        {"g", 15, "dg", 64},    // b, then f make room
    };
    PictureCache cache(100);
    for (const Step& step : steps) {
        if (step.pixels == 0) {
            const bool there = cache.Contains(step.name);
            const std::optional<RbpPicture> taken = cache.Take(step.name);
            ASSERT_EQ(taken.has_value(), there) << step.name;
            if (taken) EXPECT_EQ(taken->pixels[0], step.name[0]);
        } else {
            cache.Put(step.name, Picture(step.pixels, static_cast<uint8_t>(step.name[0])));
        }
        std::string kept;
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
            if (cache.Contains(name)) kept += name;
        }
        EXPECT_EQ(kept, step.kept) << "after " << step.name << " " << step.pixels;
        EXPECT_EQ(cache.Bytes(), step.bytes) << "after " << step.name << " " << step.pixels;
    }
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(PictureCache, KeysKeepPathNameAndTintApart) {
    const std::string keys[] = {
        PictureCache::Key("data\\bg.mlz", "a.rbp", 0),
        PictureCache::Key("data\\bg.mlz", "a.rbp", 0xFFFFCC),
        PictureCache::Key("data\\bg_vga.mlz", "a.rbp", 0),
        PictureCache::Key("data\\bg.mlz", "b.rbp", 0),
        PictureCache::Key("data\\bg.mlz" + std::string("a"), ".rbp", 0),
    };
    for (size_t i = 0; i < std::size(keys); ++i) {
        for (size_t j = i + 1; j < std::size(keys); ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
    }
    EXPECT_EQ(keys[0], PictureCache::Key("data\\bg.mlz", "a.rbp", 0));
}

}  // namespace
}  // namespace vn
