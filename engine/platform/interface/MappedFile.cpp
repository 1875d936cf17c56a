/*
 * FromBytes moves a byte vector into a HeldBytes object, which owns it and reports it as its bytes
 * for as long as the object lives.
 */
#include "engine/platform/interface/MappedFile.h"

namespace vn {

namespace {

class HeldBytes : public MappedFile {
public:
    explicit HeldBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::span<const uint8_t> Bytes() const override { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<MappedFile> MappedFile::FromBytes(std::vector<uint8_t> bytes) {
    return std::make_unique<HeldBytes>(std::move(bytes));
}

}  // namespace vn
