#include <algorithm>
#include <array>
#include <cstring>

#include "converter/pac/PacDecode.h"
#include "converter/pac/PacLayout.h"

namespace vn {
namespace {

constexpr unsigned kFirstInner = 256;
constexpr unsigned kLastInner = 510;  // 255 inner nodes fit the tables
constexpr unsigned kInvalid = 0xFFFF;

// Reads bits most significant first and never past the stored bytes: a read
// beyond them is recorded and the caller refuses the stream.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    unsigned Bit() {
        if (pos_ >= bytes_.size() * 8) {
            overrun_ = true;
            return 1;  // as the format reads past its end
        }
        const unsigned bit = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1u;
        ++pos_;
        return bit;
    }
    unsigned Bits(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | Bit();
        return v;
    }
    bool Overrun() const { return overrun_; }
    size_t Position() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

class TreeReader {
public:
    explicit TreeReader(BitReader& bits) : bits_(bits) {}

    // Pre-order: each call takes one node. Depth is bounded by the inner-node
    // limit, and an overrun or a full table stops the whole read at once.
    unsigned Read() {
        if (failed_) return kInvalid;
        if (bits_.Bit() == 0) return bits_.Bits(8);
        if (bits_.Overrun()) return Fail();
        if (next_ > kLastInner) return Fail();
        const unsigned node = next_++;
        child_[0][node] = static_cast<uint16_t>(Read());
        child_[1][node] = static_cast<uint16_t>(Read());
        return failed_ ? kInvalid : node;
    }
    bool Failed() const { return failed_ || bits_.Overrun(); }
    unsigned Child(unsigned node, unsigned bit) const { return child_[bit][node]; }

private:
    unsigned Fail() {
        failed_ = true;
        return kInvalid;
    }

    BitReader& bits_;
    unsigned next_ = kFirstInner;
    bool failed_ = false;
    std::array<std::array<uint16_t, kLastInner + 1>, 2> child_{};
};

// Bits most significant first from a 64-bit register, eight bytes at a time;
// past the stored bytes it reads 1 bits as the format does, and Overrun()
// tells whether any of them was taken.
class BitRegister {
public:
    BitRegister(std::span<const uint8_t> bytes, size_t bitPosition) : bytes_(bytes), next_(bitPosition / 8) {
        Refill();
        Skip(static_cast<int>(bitPosition % 8));
    }
    // The next n bits (1 to 32) without taking them.
    unsigned Peek(int n) const { return static_cast<unsigned>(bits_ >> (64 - n)); }
    void Skip(int n) {
        bits_ <<= n;
        count_ -= n;
        if (count_ < 32) Refill();
    }
    bool Overrun() const { return next_ * 8 - static_cast<size_t>(count_) > bytes_.size() * 8; }

private:
    // Loads whole bytes below the valid bits until at least 57 are valid.
    // The fast load leaves the following stream bits below them; the next
    // load puts the same bits there again.
    void Refill() {
        if (bytes_.size() - std::min(next_, bytes_.size()) >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes_.data() + next_, 8);
            bits_ |= __builtin_bswap64(word) >> count_;
            next_ += static_cast<size_t>(63 - count_) / 8;
            count_ |= 56;
            return;
        }
        for (; count_ <= 56; count_ += 8, ++next_) {
            const uint64_t byte = next_ < bytes_.size() ? bytes_[next_] : 0xFF;
            bits_ |= byte << (56 - count_);
        }
    }

    std::span<const uint8_t> bytes_;
    size_t next_;        // the byte loaded next
    uint64_t bits_ = 0;  // valid bits at the top
    int count_ = 0;
};

// The tree as look-up tables. The first kRootBits bits of the codes index
// the root's table, whose entry gives up to three whole codes in them (their
// leaves and the bits they take), or the inner node reached after all of
// them; a code that goes on continues in that node's table of kNodeBits
// bits, made the first time a code needs it, which gives one leaf or the
// next inner node. Node numbers below 256 are leaves.
class HuffmanTables {
public:
    static constexpr int kRootBits = 10;
    static constexpr int kNodeBits = 6;

    HuffmanTables(const TreeReader& tree, unsigned root) : tree_(tree) {
        std::array<uint16_t, size_t{1} << kRootBits> single;
        Fill(single.data(), kRootBits, root, 0, 0);
        for (unsigned i = 0; i < single.size(); ++i) root_[i] = Codes(single, i);
        start_.fill(kNone);
    }

    // Decodes into [at, end) and returns where it stopped: at end, or up to
    // two bytes before it, which the caller decodes one by one.
    uint8_t* DecodeRun(BitRegister& bits, uint8_t* at, uint8_t* end) {
        while (end - at >= 3) {
            const uint32_t entry = root_[bits.Peek(kRootBits)];
            bits.Skip(static_cast<int>(entry >> kRootLengthShift & 15));
            const unsigned codes = entry >> kCountShift & 3;
            if (codes == 0) {
                *at++ = Continue(entry & kNodeMask, bits);
                continue;
            }
            at[0] = static_cast<uint8_t>(entry);
            at[1] = static_cast<uint8_t>(entry >> 16);
            at[2] = static_cast<uint8_t>(entry >> 24);
            at += codes;
        }
        return at;
    }

private:
    static constexpr unsigned kLengthShift = 9;  // in the single-code entries
    static constexpr unsigned kNodeMask = (1u << kLengthShift) - 1;
    static constexpr unsigned kRootLengthShift = 9, kCountShift = 13;
    static constexpr uint32_t kNone = ~uint32_t{0};

    // Every index whose first `depth` bits are `prefix` leads to node.
    void Fill(uint16_t* table, int bits, unsigned node, int depth, unsigned prefix) {
        if (node < kFirstInner || depth == bits) {
            const unsigned first = prefix << (bits - depth);
            std::fill_n(table + first, size_t{1} << (bits - depth),
                        static_cast<uint16_t>(node | depth << kLengthShift));
            return;
        }
        Fill(table, bits, tree_.Child(node, 0), depth + 1, prefix << 1);
        Fill(table, bits, tree_.Child(node, 1), depth + 1, prefix << 1 | 1);
    }

    // The root entry for index: the codes that end within its bits. A code
    // read from the index shifted left ends within the real bits when it is
    // no longer than what is left of them.
    static uint32_t Codes(const std::array<uint16_t, size_t{1} << kRootBits>& single, unsigned index) {
        const unsigned first = single[index];
        if ((first & kNodeMask) >= kFirstInner) return first | 0u << kCountShift;
        unsigned used = first >> kLengthShift, codes = 1;
        uint32_t entry = first & kNodeMask;
        while (codes < 3) {
            const unsigned next = single[(index << used) & ((1u << kRootBits) - 1)];
            const unsigned length = next >> kLengthShift;
            if ((next & kNodeMask) >= kFirstInner || used + length > kRootBits) break;
            entry |= (next & 0xFFu) << (8 + 8 * codes);
            used += length;
            ++codes;
        }
        return entry | used << kRootLengthShift | codes << kCountShift;
    }

    uint8_t Continue(unsigned node, BitRegister& bits) {
        while (node >= kFirstInner) {
            const unsigned entry = NodeTable(node)[bits.Peek(kNodeBits)];
            bits.Skip(static_cast<int>(entry >> kLengthShift));
            node = entry & kNodeMask;
        }
        return static_cast<uint8_t>(node);
    }

    const uint16_t* NodeTable(unsigned node) {
        uint32_t& start = start_[node - kFirstInner];
        if (start == kNone) {
            start = static_cast<uint32_t>(nodes_.size());
            nodes_.resize(nodes_.size() + (size_t{1} << kNodeBits));
            Fill(nodes_.data() + start, kNodeBits, node, 0, 0);
        }
        return nodes_.data() + start;
    }

    const TreeReader& tree_;
    std::array<uint32_t, size_t{1} << kRootBits> root_;
    std::vector<uint16_t> nodes_;  // each inner node's table as made
    std::array<uint32_t, kLastInner + 1 - kFirstInner> start_;
};

std::nullopt_t Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

enum class Decoding { Tables, Walk };

std::optional<std::vector<uint8_t>> Expand(std::span<const uint8_t> source, uint32_t expandedSize, std::string* error,
                                           Decoding decoding) {
    if (expandedSize > kPacMaxExpandedSize) return Refuse(error, "expanded size too large");
    if (expandedSize == 0) return std::vector<uint8_t>{};
    BitReader bits(source);
    TreeReader tree(bits);
    const unsigned root = tree.Read();
    if (tree.Failed()) return Refuse(error, "tree is cut short or has more than 255 inner nodes");
    std::vector<uint8_t> out(expandedSize);
    if (root < kFirstInner) {  // a single leaf: no code bits at all
        std::fill(out.begin(), out.end(), static_cast<uint8_t>(root));
        return out;
    }
    // Every code takes at least one bit; refuse a size the stream cannot hold.
    if (expandedSize > source.size() * 8) return Refuse(error, "stream ends before the expanded size");
    if (decoding == Decoding::Tables) {
        // The size check above bounds what a stream read past its end can
        // make, so the overrun is checked once, at the end.
        HuffmanTables tables(tree, root);
        BitRegister codes(source, bits.Position());
        uint8_t* at = tables.DecodeRun(codes, out.data(), out.data() + out.size());
        for (; at != out.data() + out.size(); ++at) {
            unsigned node = root;
            for (; node >= kFirstInner; codes.Skip(1)) node = tree.Child(node, codes.Peek(1));
            *at = static_cast<uint8_t>(node);
        }
        if (codes.Overrun()) return Refuse(error, "stream ends before the expanded size");
        return out;
    }
    for (uint32_t i = 0; i < expandedSize; ++i) {
        unsigned node = root;
        while (node >= kFirstInner) node = tree.Child(node, bits.Bit());
        if (bits.Overrun()) return Refuse(error, "stream ends before the expanded size");
        out[i] = static_cast<uint8_t>(node);
    }
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> PacHuffmanExpand(std::span<const uint8_t> source, uint32_t expandedSize,
                                                     std::string* error) {
    return Expand(source, expandedSize, error, Decoding::Tables);
}

std::optional<std::vector<uint8_t>> PacHuffmanWalk(std::span<const uint8_t> source, uint32_t expandedSize,
                                                   std::string* error) {
    return Expand(source, expandedSize, error, Decoding::Walk);
}

}  // namespace vn
