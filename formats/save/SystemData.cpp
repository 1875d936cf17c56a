/*
 * Turns SystemData into bytes and parses it back. The writer appends to a growing Builder: the
 * four-byte header, the two name lists, the 400-byte flag block and the read-mark records. Each
 * list and the record section are preceded by their count and byte length. The reader drives a
 * Walker through the same sections in the same order. A Walker's first failure sticks and makes
 * every later read return false, so the sections are read one after another without checks between
 * them and only the first reason, with its byte position, is reported.
 */
#include "formats/save/SystemData.h"

#include <algorithm>
#include <cstring>

#include "formats/io/RecordFields.h"

namespace vn {
namespace {

constexpr uint8_t kMagic[4] = {'C', 'K', 'G', '1'};
constexpr uint32_t kFlagVersion = 1;
// The block is 64 mark flags and 36 scene flags stored as four-byte words: 256 + 144 bytes.
constexpr uint32_t kFlagBytes = 4 * (SystemData::kMarkFlags + SystemData::kSceneFlags);  // 400

class Builder {
public:
    // Grows the buffer by four bytes and writes the word in place with PutU32.
    void U32(uint32_t v) {
        const size_t at = out.size();
        out.resize(at + 4);
        PutU32(out.data() + at, v);
    }
    // Stops at the first zero inside s, keeps at most keep bytes of what precedes it, then adds
    // the terminator. For example, a 40-byte name under keep 31 becomes 31 bytes plus the zero, 32
    // bytes in all.
    void Text(const std::string& s, size_t keep) {
        const size_t n = std::min(strnlen(s.c_str(), s.size()), keep);
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        out.push_back(0);
    }
    std::vector<uint8_t> out;
};

// A bounded walk over the file's bytes; the first failure sticks.
class Walker {
public:
    // The span is only viewed, so the bytes must outlive the Walker.
    explicit Walker(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool U32(uint32_t& v, const char* what) {
        if (!Need(4, what)) return false;
        v = GetU32(bytes_.data() + pos_);
        pos_ += 4;
        return true;
    }
    // The zero must lie within the remaining bytes and the text before it may be at most keep
    // bytes. A longer text is refused, unlike Builder::Text, which cuts it. The position moves
    // past the zero.
    bool Text(std::string& s, size_t keep, const char* what) {
        if (!ok()) return false;
        const void* zero = std::memchr(bytes_.data() + pos_, 0, bytes_.size() - pos_);
        if (zero == nullptr) return Fail(std::string(what) + " without its end");
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (bytes_.data() + pos_));
        if (length > keep) return Fail(std::string(what) + " longer than " + std::to_string(keep) + " bytes");
        s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length + 1;
        return true;
    }
    bool Bytes(uint8_t* dest, size_t n, const char* what) {
        if (!Need(n, what)) return false;
        std::memcpy(dest, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // Compares n with the bytes left rather than adding n to the position, so a huge n cannot
    // wrap, and pos_ never passes the size.
    bool Need(size_t n, const char* what) {
        if (!ok()) return false;
        if (bytes_.size() - pos_ < n) return Fail(std::string("cut short in ") + what);
        return true;
    }
    bool Fail(std::string why) {
        // Only the first reason is kept, with the position at which it arose appended.
        if (error.empty()) error = std::move(why) + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }
    bool ok() const { return error.empty(); }
    size_t Pos() const { return pos_; }
    size_t Left() const { return bytes_.size() - pos_; }
    std::string error;

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

void WriteList(Builder& b, const std::vector<std::string>& names) {
    Builder scratch;  // the names first, to learn their length
    for (const std::string& n : names) scratch.Text(n, SystemData::kMaxListName);
    b.U32(static_cast<uint32_t>(names.size()));
    // The length covers every name with its zero, so the reader can check that the names end
    // exactly there.
    b.U32(static_cast<uint32_t>(scratch.out.size()));
    b.out.insert(b.out.end(), scratch.out.begin(), scratch.out.end());
}

bool ReadList(Walker& w, std::vector<std::string>& list, const char* what) {
    uint32_t count = 0, length = 0;
    if (!w.U32(count, what) || !w.U32(length, what)) return false;
    // This is checked before any name is read, so end never lies outside the bytes.
    if (length > w.Left()) return w.Fail(std::string(what) + ": length past the end");
    // Each name takes at least its zero.
    if (count > length) return w.Fail(std::string(what) + ": more names than bytes");
    const size_t end = w.Pos() + length;
    std::string name;
    for (uint32_t i = 0; i < count; ++i) {
        if (!w.Text(name, SystemData::kMaxListName, what)) return false;
        // Text stops only at the file's end, so a name that crosses the list's end is caught
        // afterwards.
        if (w.Pos() > end) return w.Fail(std::string(what) + ": names longer than their length");
        // A name already in the list, whether from this read or an earlier one, is skipped and
        // keeps its first position.
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    // Names that finish early leave bytes inside the length unread, and that is refused too.
    if (w.Pos() != end) return w.Fail(std::string(what) + ": names shorter than their length");
    return true;
}

}  // namespace

std::vector<uint8_t> WriteSystemData(const SystemData& d) {
    Builder b;
    b.out.assign(kMagic, kMagic + 4);
    WriteList(b, d.seenPictures);
    WriteList(b, d.visitedScripts);
    b.U32(kFlagVersion);
    b.U32(kFlagBytes);
    // Signed flags are stored as their 32-bit patterns and cast back when read.
    for (int32_t f : d.markFlags) b.U32(static_cast<uint32_t>(f));
    for (int32_t f : d.sceneFlags) b.U32(static_cast<uint32_t>(f));
    // The records go into a scratch Builder first, as the lists do, so their byte length can be
    // written ahead of them.
    Builder records;
    for (const SystemData::ReadMarks& m : d.readMarks) {
        records.Text(m.file, SystemData::kMaxMarkName);
        // A record with more identities keeps only the first kMaxMarks, which is as many as the
        // reader accepts.
        const size_t k = std::min(m.identities.size(), SystemData::kMaxMarks);
        records.U32(static_cast<uint32_t>(k));
        for (size_t i = 0; i < k; ++i) records.U32(static_cast<uint32_t>(m.identities[i]));
    }
    b.U32(static_cast<uint32_t>(d.readMarks.size()));
    b.U32(static_cast<uint32_t>(records.out.size()));
    b.out.insert(b.out.end(), records.out.begin(), records.out.end());
    return std::move(b.out);
}

std::optional<SystemData> ReadSystemData(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() > SystemData::kMaxFileSize) {
        // Shifting by 20 turns bytes into MiB, so the message reads 256.
        error = "larger than " + std::to_string(SystemData::kMaxFileSize >> 20) + " MiB";
        return std::nullopt;
    }
    Walker w(bytes);
    SystemData d;
    uint8_t magic[4] = {};
    // The memcmp runs only if four bytes were present; otherwise the cut-short reason already
    // stands.
    if (w.Bytes(magic, 4, "the header") && std::memcmp(magic, kMagic, 4) != 0) w.Fail("header is not CKG1");
    // Return values are ignored because after a failure every later Walker call returns false at
    // once.
    ReadList(w, d.seenPictures, "the picture list");
    ReadList(w, d.visitedScripts, "the script list");
    uint32_t version = 0, flagBytes = 0;
    if (w.U32(version, "the flag block") && w.U32(flagBytes, "the flag block") &&
        (version != kFlagVersion || flagBytes != kFlagBytes))
        w.Fail("flag block is not version 1 of 400 bytes");
    // The block is read as raw bytes and decoded afterwards; if it is cut short the flags keep
    // their zero defaults and the stuck error decides the result.
    uint8_t flags[kFlagBytes] = {};
    if (w.Bytes(flags, kFlagBytes, "the flag block")) {
        for (int i = 0; i < SystemData::kMarkFlags; ++i) d.markFlags[i] = static_cast<int32_t>(GetU32(flags + 4 * i));
        for (int i = 0; i < SystemData::kSceneFlags; ++i)
            d.sceneFlags[i] = static_cast<int32_t>(GetU32(flags + 4 * (SystemData::kMarkFlags + i)));
    }
    uint32_t count = 0, length = 0;
    // The records must fill exactly what is left of the file.
    if (w.U32(count, "the read marks") && w.U32(length, "the read marks") && length != w.Left())
        w.Fail("read marks' length is not what is left of the file");
    // The smallest record is five bytes, a lone zero for an empty name plus a four-byte count. For
    // example, a length of 14 allows at most two records.
    if (w.ok() && count > length / 5) w.Fail("more read-mark records than bytes");
    for (uint32_t i = 0; w.ok() && i < count; ++i) {
        std::string name;
        uint32_t k = 0;
        if (!w.Text(name, SystemData::kMaxMarkName, "a read-mark name") || !w.U32(k, "a read-mark count")) break;
        if (k > SystemData::kMaxMarks) {
            w.Fail("a read-mark record of " + std::to_string(k) + " identities");
            break;
        }
        // The identities are bounded before the vector is allocated, so the reads below cannot
        // fail, and since k is at most 8192, k * 4 cannot overflow.
        if (!w.Need(size_t{k} * 4, "read-mark identities")) break;
        std::vector<int32_t> ids(k);
        for (int32_t& id : ids) {
            uint32_t v = 0;
            w.U32(v, "read-mark identities");
            id = static_cast<int32_t>(v);
        }
        auto found = std::find_if(d.readMarks.begin(), d.readMarks.end(),
                                  [&](const SystemData::ReadMarks& m) { return m.file == name; });
        // A file name read twice takes the later identities but keeps the first record's place.
        if (found == d.readMarks.end()) {
            d.readMarks.push_back({name, std::move(ids)});
        } else {
            found->identities = std::move(ids);
        }
    }
    // This is reached when the records end before the declared length does.
    if (w.ok() && w.Left() != 0) w.Fail("bytes after the read marks");
    if (!w.ok()) {
        error = w.error;
        return std::nullopt;
    }
    return d;
}

}  // namespace vn
