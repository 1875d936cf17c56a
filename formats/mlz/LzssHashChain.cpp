#include "formats/mlz/LzssHashChain.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vn {
namespace {

constexpr uint32_t kWindow = 2048;
constexpr uint32_t kLongest = 17;
// The input starts at the window position of its first byte; the zeros
// before it are the window's start, as the expander sees it.
constexpr uint32_t kLead = kWindow - kLongest;
// Strings looked at per position at most (most are passed over by one byte
// compare): the converted sample game's archives stay within 0.2% of the
// tree's size, which looks at all of them.
constexpr int kChain = 512;
constexpr uint32_t kPadding = 16;  // eight-byte reads past the end
// Positions this far apart are never in one window; tables start at 0.
constexpr uint32_t kFar = 2 * kWindow;

inline uint64_t Load64(const uint8_t* at) {
    uint64_t v;
    std::memcpy(&v, at, 8);
    return v;
}

}  // namespace

LzssHashChain::LzssHashChain() : base_(kFar), head_(size_t{1} << kHashBits, 0), pair_(size_t{1} << 16, 0) {}

uint32_t LzssHashChain::MatchLength(uint32_t candidate, uint32_t at, uint32_t most) const {
    const uint8_t* a = buffer_.data() + candidate;
    const uint8_t* b = buffer_.data() + at;
    for (uint32_t n = 0; n < most; n += 8) {
        const uint64_t x = Load64(a + n) ^ Load64(b + n);
        if (x != 0) return std::min(most, n + static_cast<uint32_t>(std::countr_zero(x)) / 8);
    }
    return most;
}

void LzssHashChain::Insert(uint32_t at) {
    const uint8_t* p = buffer_.data() + at;
    const uint32_t g = base_ + at;
    const uint32_t three = p[0] << 16 | p[1] << 8 | p[2];
    const uint32_t h = (three * 2654435761u) >> (32 - kHashBits);
    previous_[g & (kWindow - 1)] = head_[h];
    head_[h] = g;
    pair_[three >> 8] = g;
}

std::optional<std::vector<uint8_t>> LzssHashChain::Compress(std::span<const uint8_t> source) {
    if (source.empty()) return std::nullopt;
    // Positions are 32-bit; long before they run out the tables start over.
    if (base_ > (1u << 30) || source.size() > (1u << 29)) {
        std::fill(head_.begin(), head_.end(), 0);
        std::fill(pair_.begin(), pair_.end(), 0);
        previous_.fill(0);
        base_ = kFar;
    }
    const auto n = static_cast<uint32_t>(source.size());
    buffer_.assign(kLead + n + kPadding, 0);
    std::memcpy(buffer_.data() + kLead, source.data(), n);
    const uint32_t end = kLead + n;

    std::vector<uint8_t> out;
    out.reserve(n + n / 8 + 2);
    uint8_t group[1 + 8 * 2];
    int groupLength = 1;
    uint8_t mask = 1;
    group[0] = 0;
    // The last 17 zero strings before the input, as the tree starts with.
    for (uint32_t at = kLead - kLongest; at < kLead; ++at) Insert(at);
    for (uint32_t at = kLead; at < end;) {
        const uint32_t most = std::min(kLongest, end - at);
        const uint32_t g = base_ + at;
        uint32_t best = 0, from = 0;
        if (most >= 3) {
            const uint8_t* p = buffer_.data() + at;
            const uint32_t h = ((p[0] << 16 | p[1] << 8 | p[2]) * 2654435761u) >> (32 - kHashBits);
            uint32_t candidate = head_[h];
            for (int chain = kChain; chain > 0 && g - candidate <= kWindow; --chain) {
                // Only a longer match counts: one that differs at the best
                // length so far is passed over at once.
                if (best > 0 && buffer_[candidate - base_ + best] != p[best]) {
                    candidate = previous_[candidate & (kWindow - 1)];
                    continue;
                }
                const uint32_t length = MatchLength(candidate - base_, at, most);
                if (length > best) {
                    best = length;
                    from = candidate - base_;
                    if (length == most) break;
                }
                candidate = previous_[candidate & (kWindow - 1)];
            }
        }
        if (best < 2 && most >= 2) {
            const uint32_t candidate = pair_[buffer_[at] << 8 | buffer_[at + 1]];
            if (g - candidate <= kWindow) {
                best = 2;
                from = candidate - base_;
            }
        }
        if (best < 2) {
            best = 1;
            group[0] |= mask;
            group[groupLength++] = buffer_[at];
        } else {
            // A window position: where that byte was written.
            const uint32_t position = from & (kWindow - 1);
            group[groupLength++] = static_cast<uint8_t>(position & 0xFF);
            group[groupLength++] = static_cast<uint8_t>(((position >> 4) & 0xF0) | (best - 2));
        }
        mask = static_cast<uint8_t>(mask << 1);
        if (mask == 0) {
            out.insert(out.end(), group, group + groupLength);
            group[0] = 0;
            groupLength = 1;
            mask = 1;
        }
        for (uint32_t k = 0; k < best; ++k) Insert(at + k);
        at += best;
    }
    if (groupLength > 1) out.insert(out.end(), group, group + groupLength);
    base_ += end + kFar;
    return out;
}

}  // namespace vn
