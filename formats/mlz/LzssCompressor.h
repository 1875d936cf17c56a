#pragma once
// The archive's LZSS compressor: 2048-byte ring window, matches of 2 to 17
// bytes found with a binary search tree per first byte. One object owns the
// window and the tree, so one thread owns one compressor.
//
// The tree is the classic one and its walk decides which of several equally
// long matches is sent, so the output depends on it byte for byte: archives
// stay the same only while the tree does. The walk compares eight bytes at a
// time and picks the child without a branch; the tree itself is unchanged.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vn {

class LzssHashChain;

enum class LzssMode {
    Tree,       // the archives' bytes as they have always been
    HashChain,  // faster, other bytes, the size within a fraction of a percent
};

class LzssCompressor {
public:
    explicit LzssCompressor(LzssMode mode = LzssMode::Tree);
    ~LzssCompressor();

    // The compressed stream; nullopt for an empty input (there is nothing to
    // write, not even a flag byte).
    std::optional<std::vector<uint8_t>> Compress(std::span<const uint8_t> source);

private:
    static constexpr int N = 2048;
    static constexpr int F = 17;
    static constexpr int Nil = N;  // "no node"

    std::optional<std::vector<uint8_t>> CompressWithTree(std::span<const uint8_t> source);
    void ResetTree();
    void InsertNode(int r);
    void DeleteNode(int p);
    void Replace(int p, int r);
    int& Left(int node) { return child_[0][node]; }
    int& Right(int node) { return child_[1][node]; }

    std::array<uint8_t, N + F - 1> window_{};  // 16-byte mirror past the end
    // child_[0] left, child_[1] right; N+1 … N+256 are the roots' holders,
    // whose right child is the root of the tree of one first byte.
    std::array<std::array<int, N + 257>, 2> child_{};
    std::array<int, N + 257> parent_{};
    int matchPosition_ = 0;
    int matchLength_ = 0;
    int lastFull_ = Nil;                        // the node the last full-length match replaced
    std::unique_ptr<LzssHashChain> hashChain_;  // in LzssMode::HashChain
};

}  // namespace vn
