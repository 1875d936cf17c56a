/*
 * Decodes RBP files into top-down 32-bit blue-green-red-alpha pixels. RbpDecode checks the
 * header's type, size limits and payload bounds, then moves the caller's pixel buffer in for
 * reuse. The plain 5-6-5 types go through the run-time-chosen kernels; the JBP types decode the
 * colour stream and then add the alpha plane. A non-zero tint is applied last. Each path reports
 * whether every alpha came out 255, and on failure the buffer goes back into out.
 */
#include "formats/rbp/RbpDecoder.h"

#include "formats/rbp/RbpKernels.h"

namespace vn {
namespace {

// Far above any picture of the game; keeps every size computation small.
constexpr uint32_t kMaxSide = 65535;
// With 2^26 pixels at most, the output of width × height × 4 bytes stays within 2^28.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

bool Fail(std::string* error, const char* message) {
    if (error != nullptr) *error = message;
    return false;
}

// The low bits of each expanded component stay zero.
inline void Expand565(uint16_t v, uint8_t* px) {
    px[0] = static_cast<uint8_t>((v << 3) & 0xF8);
    // Green sits in bits 5-10, so shifting right by 3 and masking with 0xFC puts its six bits at
    // the top of the byte.
    px[1] = static_cast<uint8_t>((v >> 3) & 0xFC);
    px[2] = static_cast<uint8_t>((v >> 8) & 0xF8);
}

// A non-zero alpha gets its two low bits set, so 0x80 becomes 0x83 and 0xFC becomes 0xFF, while
// 255 stays 255.
inline uint8_t WidenAlpha(uint8_t a) { return a == 0 ? 0 : static_cast<uint8_t>(a | 3); }

// True when every pixel came out opaque.
bool DecodePlain(const RbpHeader& h, std::span<const uint8_t> payload, uint8_t* out) {
    const size_t pixels = size_t{h.width} * h.height;
    const RbpKernels kernels = RbpBestKernels();
    if (h.type == kRbpTypeRgb565) {
        kernels.expand(payload.data(), pixels, out);
        return true;
    }
    // Version '1' widens type 1 alpha by × 4 + 3; every other version uses | 3.
    return kernels.expandAlpha(payload.data(), pixels, h.version == kRbpVersionWideAlpha, out);
}

// opaque: whether every pixel came out opaque.
bool DecodeJbp(const RbpHeader& h, std::span<const uint8_t> payload, uint8_t* out, JbpDecoder& jbp, bool& opaque,
               std::string* error) {
    // The first colourSize bytes are the JBP stream. For type 31, one alpha byte per pixel follows
    // directly after it, and PayloadSize has already checked that both fit in the file.
    const auto stream = payload.first(h.colourSize);
    const auto jh = JbpDecoder::ReadHeader(stream);
    if (!jh) return Fail(error, "colour stream is not JBP");
    if (jh->width != h.width || jh->height != h.height) return Fail(error, "JBP size differs from the picture's");
    auto rgb = jbp.JbpDecode(stream);
    if (!rgb) {
        if (error != nullptr) *error = jbp.LastError();
        return false;
    }
    // JBP rows are padded: row y starts at y × JbpPadded(width) 16-bit values, while output rows
    // are packed at width × 4 bytes.
    const size_t stride = JbpPadded(jh->width);
    const uint8_t* alpha = payload.data() + h.colourSize;
    const bool hasAlpha = h.type == kRbpTypeJbpAlpha;
    // all is the AND of every alpha written, so it stays 0xFF only if each alpha is 255. Type 30
    // never changes it and always comes out opaque.
    unsigned all = 0xFF;
    for (uint32_t y = 0; y < h.height; ++y) {
        const uint16_t* row = rgb->data() + y * stride;
        if (hasAlpha) {
            for (uint32_t x = 0; x < h.width; ++x, out += 4) {
                Expand565(row[x], out);
                out[3] = WidenAlpha(*alpha++);
                all &= out[3];
            }
        } else {
            for (uint32_t x = 0; x < h.width; ++x, out += 4) {
                Expand565(row[x], out);
                out[3] = 255;
            }
        }
    }
    opaque = all == 0xFF;
    return true;
}

// The payload size the type needs, or 0 for a type the decoder refuses.
uint64_t PayloadSize(const RbpHeader& h) {
    const uint64_t pixels = uint64_t{h.width} * h.height;
    switch (h.type) {
        case kRbpTypeRgb565Alpha: return pixels * 3;
        case kRbpTypeRgb565: return pixels * 2;
        case kRbpTypeJbp: return h.colourSize;
        // This is the JBP stream plus one alpha byte per pixel. The sum is 64-bit, so a colourSize
        // near 4 GB cannot wrap.
        case kRbpTypeJbpAlpha: return uint64_t{h.colourSize} + pixels;
        default: return 0;
    }
}

// The grey level is the mean of blue, green and red, and each channel becomes its tint component ×
// grey / 255. Grey 128 with tint 0x00FF8000 gives red 128, green 64 and blue 0. Alpha is left
// alone.
void ApplyTint(uint32_t t, std::vector<uint8_t>& pixels) {
    const uint32_t tb = t & 0xFF, tg = (t >> 8) & 0xFF, tr = (t >> 16) & 0xFF;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const uint32_t g = (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
        pixels[i] = static_cast<uint8_t>(tb * g / 255);
        pixels[i + 1] = static_cast<uint8_t>(tg * g / 255);
        pixels[i + 2] = static_cast<uint8_t>(tr * g / 255);
    }
}

}  // namespace

std::optional<RbpHeader> ReadRbpHeader(std::span<const uint8_t> rbp) {
    // The length check comes first, so ReadRecord only ever sees at least a header's worth of
    // bytes.
    if (rbp.size() < kRbpHeaderSize) return std::nullopt;
    return ReadRecord<RbpHeader>(rbp);
}

bool RbpDecode(std::span<const uint8_t> rbp, uint32_t tint, RbpPicture& out, JbpDecoder& jbp, std::string* error) {
    const auto header = ReadRbpHeader(rbp);
    if (!header) return Fail(error, "RBP shorter than its header");
    const RbpHeader& h = *header;
    if (h.type == kRbpTypeMask) return Fail(error, "RBP type 9 is a wipe mask, not a picture");
    if (h.type != kRbpTypeRgb565Alpha && h.type != kRbpTypeRgb565 && h.type != kRbpTypeJbp &&
        h.type != kRbpTypeJbpAlpha)
        return Fail(error, "unknown RBP type");
    // These limits are checked before PayloadSize multiplies width and height, which keeps that
    // product small.
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide ||
        uint64_t{h.width} * h.height > kMaxPixels)
        return Fail(error, "RBP picture size is zero or too large");
    // dataOffset ≤ size is tested before the subtraction, so rbp.size() - dataOffset cannot wrap.
    // For example, a 1000-byte type 13 file, 20 × 20 pixels, with offset 36 needs 800 ≤ 964.
    if (h.dataOffset < kRbpHeaderSize || h.dataOffset > rbp.size() || PayloadSize(h) > rbp.size() - h.dataOffset)
        return Fail(error, "RBP payload beyond the data");
    const auto payload = rbp.subspan(h.dataOffset);

    RbpPicture picture;
    // The moved-in vector keeps its capacity, so the resize below reuses that memory when it is
    // large enough.
    picture.pixels = std::move(out.pixels);  // its storage, when it has room
    picture.width = static_cast<int>(h.width);
    picture.height = static_cast<int>(h.height);
    picture.sourceWidth = static_cast<int16_t>(h.sourceWidth);
    picture.sourceHeight = static_cast<int16_t>(h.sourceHeight);
    picture.placementX = static_cast<int16_t>(h.placementX);
    picture.placementY = static_cast<int16_t>(h.placementY);
    picture.pixels.resize(size_t{h.width} * h.height * 4);
    if (h.type == kRbpTypeJbp || h.type == kRbpTypeJbpAlpha) {
        if (!DecodeJbp(h, payload, picture.pixels.data(), jbp, picture.opaque, error)) {
            // Only the pixel buffer is handed back; out's other fields were never touched.
            out.pixels = std::move(picture.pixels);
            return false;
        }
    } else {
        picture.opaque = DecodePlain(h, payload, picture.pixels.data());
    }
    // The tint runs after opaque is set and changes only blue, green and red, so opaque stays
    // correct.
    if (tint != 0) ApplyTint(tint, picture.pixels);
    out = std::move(picture);
    return true;
}

bool RbpDecode(std::span<const uint8_t> rbp, uint32_t tint, RbpPicture& out, std::string* error) {
    // This overload makes a fresh JbpDecoder on each call; the other overload lets a caller reuse
    // one.
    JbpDecoder jbp;
    return RbpDecode(rbp, tint, out, jbp, error);
}

}  // namespace vn
