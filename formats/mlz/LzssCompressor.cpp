#include "formats/mlz/LzssCompressor.h"

#include "formats/mlz/LzssHashChain.h"

#include <bit>
#include <cstring>

namespace vn {
namespace {

// Eight window bytes as one number that orders like the bytes do.
inline uint64_t Word(const uint8_t* at) {
    uint64_t v;
    std::memcpy(&v, at, 8);
    return __builtin_bswap64(v);
}

}  // namespace

LzssCompressor::LzssCompressor(LzssMode mode) {
    if (mode == LzssMode::HashChain) hashChain_ = std::make_unique<LzssHashChain>();
}

LzssCompressor::~LzssCompressor() = default;

std::optional<std::vector<uint8_t>> LzssCompressor::Compress(std::span<const uint8_t> source) {
    return hashChain_ ? hashChain_->Compress(source) : CompressWithTree(source);
}

void LzssCompressor::ResetTree() {
    for (int i = N + 1; i <= N + 256; ++i) Right(i) = Nil;
    for (int i = 0; i < N; ++i) parent_[i] = Nil;
}

void LzssCompressor::InsertNode(int r) {
    const uint8_t* key = &window_[r];
    // Bytes 1 to 16 of the key; byte 0 chose the tree.
    const uint64_t key1 = Word(key + 1), key9 = Word(key + 9);
    // Inside a repeat the string after the last full match is often in the
    // tree whole. Strings in the tree are all different, so the walk would
    // end at that node: take it without walking.
    const int follow = (lastFull_ + 1) & (N - 1);
    if (lastFull_ != Nil && follow != r && parent_[follow] != Nil && window_[follow] == key[0] &&
        Word(&window_[follow + 1]) == key1 && Word(&window_[follow + 9]) == key9) {
        matchPosition_ = lastFull_ = follow;
        matchLength_ = F;
        return Replace(follow, r);
    }
    lastFull_ = Nil;
    int p = N + 1 + key[0];
    int side = 1;  // the holder's only child is its right one
    Left(r) = Right(r) = Nil;
    int bestLength = 0, bestPosition = 0;
    for (int next = Right(p); next != Nil;) {
        p = next;
        // The first differing byte picks the side, as comparing byte by byte
        // would, and gives the length matched (1 to 17). Both children and
        // the node's bytes are read at once and nothing branches on them, so
        // the walk waits for one read per level.
        const int left = Left(p), right = Right(p);
        const uint64_t node1 = Word(&window_[p + 1]), node9 = Word(&window_[p + 9]);
        const uint64_t second = 0 - static_cast<uint64_t>(key1 == node1);  // all ones: bytes 9 to 16 decide
        const uint64_t k = key1 ^ ((key1 ^ key9) & second), n = node1 ^ ((node1 ^ node9) & second);
        side = k > n;
        const int i = 1 + (std::countl_zero(k ^ n) + static_cast<int>(second & 64)) / 8;
        // Only a strictly longer match wins, so the first met among equals stays.
        const int better = 0 - static_cast<int>(i > bestLength);
        bestPosition ^= (bestPosition ^ p) & better;
        bestLength ^= (bestLength ^ i) & better;
        if (i >= F) {
            matchPosition_ = lastFull_ = p;
            matchLength_ = F;
            return Replace(p, r);
        }
        next = side ? right : left;
    }
    matchPosition_ = bestPosition;
    matchLength_ = bestLength;
    child_[side][p] = r;
    parent_[r] = p;
}

// A full-length match: r takes p's place in the tree.
void LzssCompressor::Replace(int p, int r) {
    parent_[r] = parent_[p];
    Left(r) = Left(p);
    Right(r) = Right(p);
    parent_[Left(p)] = r;
    parent_[Right(p)] = r;
    if (Right(parent_[p]) == p) {
        Right(parent_[p]) = r;
    } else {
        Left(parent_[p]) = r;
    }
    parent_[p] = Nil;
}

void LzssCompressor::DeleteNode(int p) {
    if (parent_[p] == Nil) return;
    int q;
    if (Right(p) == Nil) {
        q = Left(p);
    } else if (Left(p) == Nil) {
        q = Right(p);
    } else {
        q = Left(p);
        if (Right(q) != Nil) {
            do {
                q = Right(q);
            } while (Right(q) != Nil);
            Right(parent_[q]) = Left(q);
            parent_[Left(q)] = parent_[q];
            Left(q) = Left(p);
            parent_[Left(p)] = q;
        }
        Right(q) = Right(p);
        parent_[Right(p)] = q;
    }
    parent_[q] = parent_[p];
    if (Right(parent_[p]) == p) {
        Right(parent_[p]) = q;
    } else {
        Left(parent_[p]) = q;
    }
    parent_[p] = Nil;
}
std::optional<std::vector<uint8_t>> LzssCompressor::CompressWithTree(std::span<const uint8_t> source) {
    if (source.empty()) return std::nullopt;
    window_.fill(0);
    ResetTree();
    lastFull_ = Nil;

    size_t next = 0;  // next source byte to enter the window
    int s = 0;
    int r = N - F;
    int lookAhead = 0;
    while (lookAhead < F && next < source.size()) window_[r + lookAhead++] = source[next++];
    for (int i = 1; i <= F; ++i) InsertNode(r - i);
    InsertNode(r);

    std::vector<uint8_t> out;
    out.reserve(source.size() + source.size() / 8 + 2);
    uint8_t group[1 + 8 * 2];
    int groupLength = 1;
    uint8_t mask = 1;
    group[0] = 0;
    do {
        if (matchLength_ > lookAhead) matchLength_ = lookAhead;
        if (matchLength_ < 2) {
            matchLength_ = 1;
            group[0] |= mask;
            group[groupLength++] = window_[r];
        } else {
            group[groupLength++] = static_cast<uint8_t>(matchPosition_ & 0xFF);
            group[groupLength++] = static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - 2));
        }
        mask = static_cast<uint8_t>(mask << 1);
        if (mask == 0) {
            out.insert(out.end(), group, group + groupLength);
            group[0] = 0;
            groupLength = 1;
            mask = 1;
        }
        const int consumed = matchLength_;
        int i = 0;
        for (; i < consumed && next < source.size(); ++i) {
            DeleteNode(s);
            const uint8_t c = source[next++];
            window_[s] = c;
            if (s < F - 1) window_[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        for (; i < consumed; ++i) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--lookAhead != 0) InsertNode(r);
        }
    } while (lookAhead > 0);
    if (groupLength > 1) out.insert(out.end(), group, group + groupLength);
    return out;
}

}  // namespace vn
