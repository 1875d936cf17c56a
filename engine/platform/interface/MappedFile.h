#pragma once
// A whole file seen as read-only bytes for as long as the object lives:
// a view the platform mapped (released with the object), or the bytes read
// into memory where it cannot map.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace vn {

class MappedFile {
public:
    explicit MappedFile(std::vector<uint8_t> bytes) : held_(std::move(bytes)), bytes_(held_) {}
    MappedFile(std::span<const uint8_t> view, std::function<void()> release)
        : bytes_(view), release_(std::move(release)) {}
    ~MappedFile() {
        if (release_) release_();
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> held_;
    std::span<const uint8_t> bytes_;
    std::function<void()> release_;
};

}  // namespace vn
