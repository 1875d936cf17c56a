/*
 * Builds three small valid picture files once, on first use, and keeps them for the process: a JBP
 * stream, an RBP file that wraps that stream, and an 8-bit palettised BMP. FuzzInput turns each
 * fuzz input either into its own bytes or into one of these bases with some bytes flipped, so a
 * target reaches both raw garbage and nearly valid files.
 */
#include "fuzz/pictures/FuzzBase.h"

#include <random>

#include "formats/bmp/BmpLayout.h"
#include "formats/jbp/JbpWriter.h"
#include "formats/rbp/RbpLayout.h"

namespace vn {

const std::vector<uint8_t>& ValidJbpStream() {
    static const std::vector<uint8_t> stream = [] {
        JbpCoefficients c;
        c.width = 40;
        c.height = 24;
        for (auto& t : c.quant) t.fill(4);
        c.blocks.resize(JbpBlockCount(40, 24) * 64);
        std::mt19937 random(1);
        // About one coefficient in four is non-zero, with values from -20 to 20 (random() % 41
        // gives 0..40). The fixed seed 1 makes the stream the same in every run.
        for (auto& v : c.blocks) v = random() % 4 == 0 ? static_cast<int16_t>(random() % 41) - 20 : 0;
        return *WriteJbpStream(c);
    }();
    return stream;
}

const std::vector<uint8_t>& ValidRbpFile() {
    static const std::vector<uint8_t> file = [] {
        const auto& jbp = ValidJbpStream();
        RbpHeader h;
        h.version = kRbpVersionJbp;
        h.type = kRbpTypeJbpAlpha;
        h.width = 40;
        h.height = 24;
        h.colourSize = static_cast<uint32_t>(jbp.size());
        std::vector<uint8_t> out(kRbpHeaderSize, 0);
        WriteRecord(std::span(out), h);
        out.insert(out.end(), jbp.begin(), jbp.end());
        // One byte per pixel (40 x 24 = 960) of 0x80 follows the colour stream, after the header
        // and the JBP bytes.
        out.resize(out.size() + 40 * 24, 0x80);
        return out;
    }();
    return file;
}

const std::vector<uint8_t>& ValidBmpFile() {
    static const std::vector<uint8_t> file = [] {
        // 16 palette entries of 4 bytes each make 64 bytes, so the pixel data starts right after
        // the headers and the palette.
        const uint32_t palette = 16 * 4, stride = BmpStride(5, 8);
        BmpFileHeader f;
        f.pixelOffset = kBmpHeadersSize + palette;
        BmpInfoHeader info;
        info.width = 5;
        info.height = 3;
        info.bitCount = 8;
        info.coloursUsed = 16;
        std::vector<uint8_t> out(f.pixelOffset + stride * 3, 0);
        WriteRecord(std::span(out).first(kBmpFileHeaderSize), f);
        WriteRecord(std::span(out).subspan(kBmpFileHeaderSize), info);
        for (uint32_t i = 0; i < palette; ++i) out[kBmpHeadersSize + i] = static_cast<uint8_t>(i * 3);
        // Pixel values i % 16 stay within the 16 colours the palette declares.
        for (uint32_t i = f.pixelOffset; i < out.size(); ++i) out[i] = i % 16;
        return out;
    }();
    return file;
}

std::vector<uint8_t> FuzzInput(const uint8_t* data, size_t size, const std::vector<uint8_t>& base) {
    // An empty input, or one whose first byte is even, is used as it stands.
    if (size == 0 || data[0] % 2 == 0) return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> out = base;
    if (size < 3) return out;
    // Bytes 1 and 2 give a little-endian offset into the base, for example 0x10, 0x01 give 272,
    // which on a 100-byte base becomes 72. Bytes from 3 on are XORed in from there and stop at the
    // base's end, so the result always keeps the base's length.
    size_t at = (data[1] | data[2] << 8) % out.size();
    for (size_t i = 3; i < size && at < out.size(); ++i, ++at) out[at] ^= data[i];
    return out;
}

}  // namespace vn
