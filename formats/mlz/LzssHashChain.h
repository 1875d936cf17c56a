#pragma once
// A faster LZSS encoder for the same stream: the longest match (up to 17
// bytes, at most 2048 back) among the last strings with the same first three
// bytes, found through hash chains instead of the binary tree, and a table
// of the last place of every byte pair for matches of two. It sends
// other match positions than the tree (so other archive bytes) and now and
// then a shorter match; every expander reads its streams the same way.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vn {

class LzssHashChain {
public:
    LzssHashChain();
    std::optional<std::vector<uint8_t>> Compress(std::span<const uint8_t> source);

private:
    static constexpr int kHashBits = 13;
    void Insert(uint32_t at);
    uint32_t MatchLength(uint32_t candidate, uint32_t at, uint32_t most) const;

    // Positions count on across calls, so that what an earlier input left
    // in the tables is always too far back to be taken.
    uint32_t base_ = 0;
    std::vector<uint8_t> buffer_;            // the window's zeros, the input, padding
    std::vector<uint32_t> head_;             // newest position per hash of three bytes
    std::vector<uint32_t> pair_;             // newest position per byte pair
    std::array<uint32_t, 2048> previous_{};  // older position of the same hash
};

}  // namespace vn
