#include "formats/io/MemoryFileSystem.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

// Reads of nothing (an entry of stored size 0 in an archive) into an empty
// span, inside the file, at its end and past it: no bytes, no error.
TEST(MemoryFileSystem, ReadsNothingIntoAnEmptySpan) {
    MemoryFileSystem files;
    files.Bytes("f") = {1, 2, 3, 4};
    for (uint64_t offset : {0u, 2u, 4u, 9u}) EXPECT_EQ(files.ReadAt("f", offset, {}), 0) << offset;
    EXPECT_EQ(files.ReadAt("missing", 0, {}), -1);
    uint8_t two[2] = {};
    EXPECT_EQ(files.ReadAt("f", 3, two), 1);
    EXPECT_EQ(two[0], 4);
}

}  // namespace
}  // namespace vn
