#pragma once
// "save000.dat": what outlives every save slot — the pictures seen, the
// scripts run, the mark and scene flags and the read marks. Built whole in
// memory (buffers grow as needed) and read back with every count and
// length checked against the bytes, so a cut or damaged file is refused
// with a reason rather than half read.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vn {

struct SystemData {
    static constexpr int kMarkFlags = 64;
    static constexpr int kSceneFlags = 36;
    static constexpr size_t kMaxListName = 31;  // seen pictures, visited scripts
    static constexpr size_t kMaxMarkName = 63;  // a read-mark record's file name
    static constexpr size_t kMaxMarks = 8192;   // identities per file
    // Larger files are refused as damaged (the game writes far less).
    static constexpr size_t kMaxFileSize = size_t{256} << 20;

    struct ReadMarks {
        std::string file;
        std::vector<int32_t> identities;
    };

    std::vector<std::string> seenPictures;    // Shift-JIS, in list order
    std::vector<std::string> visitedScripts;  // Shift-JIS, in list order
    std::array<int32_t, kMarkFlags> markFlags{};
    std::array<int32_t, kSceneFlags> sceneFlags{};
    std::vector<ReadMarks> readMarks;
};

// The file: "CKG1"; the two name lists (count, byte length, names); the
// flag block (1, 400, 256 + 144 bytes); the read marks (count, byte length,
// records of name, K, K identities).
std::vector<uint8_t> WriteSystemData(const SystemData& data);
// Names already present are skipped (the lists are append-once); a read-mark
// name seen twice keeps the later identities. Refused: a wrong header or
// flag block, a count or length that does not match the bytes, a name
// longer than its list keeps, more than 8,192 identities, bytes left over.
std::optional<SystemData> ReadSystemData(std::span<const uint8_t> bytes, std::string& error);

}  // namespace vn
