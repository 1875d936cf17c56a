#pragma once
// A whole file seen as read-only bytes for as long as the object lives:
// mapped where the platform can map, else read into memory once.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vn {

class MappedFile {
public:
    virtual ~MappedFile() = default;
    virtual std::span<const uint8_t> Bytes() const = 0;

    // Bytes already read, held by the object.
    static std::unique_ptr<MappedFile> FromBytes(std::vector<uint8_t> bytes);
};

}  // namespace vn
