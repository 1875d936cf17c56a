/*
 * Tests the RBP writer and decoder against each other. Pictures built in memory are written with
 * RbpFromPicture or RbpMaskFromPicture, their 36-byte headers are read back with ReadRbpHeader,
 * and the bytes are decoded again with RbpDecode. The checks cover which file type a quality index
 * and picture size select, how RGB565 colour, alpha and tint are expanded on decode, reuse of
 * storage the caller hands over, and refusal of bytes whose header disagrees with their length or
 * contents. Header fields are patched in place by offset: type at 4, width at 8, height at 12,
 * data offset at 16 and colour size at 28.
 */
#include <gtest/gtest.h>

#include "formats/picture/SamplePicture.h"
#include "formats/rbp/RbpDecoder.h"
#include "formats/rbp/RbpWriter.h"

namespace vn {
namespace {

// Every pixel gets the first BytesPerPixel bytes of pixel, so a 24-bit picture ignores the fourth
// value. The result of Create is dereferenced directly, so the sizes passed must be ones it
// accepts.
Bitmap Filled(int width, int height, int bitCount, std::array<uint8_t, 4> pixel) {
    Bitmap b = *Bitmap::Create(width, height, bitCount);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::copy_n(pixel.begin(), b.BytesPerPixel(), b.Row(y) + x * b.BytesPerPixel());
    return b;
}

// A failed decode is reported with the decoder's reason, but the picture is still returned, so the
// caller's own checks run as well.
RbpPicture Decode(const std::vector<uint8_t>& rbp, uint32_t tint = 0) {
    RbpPicture p;
    std::string error;
    EXPECT_TRUE(RbpDecode(rbp, tint, p, &error)) << error;
    return p;
}

// Storage handed over in out, larger or smaller than the picture and full
// of other bytes, gives the pixels a fresh decode gives.
TEST(RbpDecoder, StorageHandedOverDecodesTheSame) {
    for (int bitCount : {24, 32}) {
        // 37 × 21 has fewer than 32 rows, so quality 1 still selects the plain form here (type 13
        // or 1).
        Bitmap picture = MakeSamplePicture(37, 21, bitCount, 3);
        const auto rbp = RbpFromPicture(picture, 1, 0, 0);
        ASSERT_TRUE(rbp);
        const RbpPicture fresh = Decode(*rbp);
        // The three sizes are ten bytes, exactly the decoded size, and twice it. Each is
        // pre-filled with 0xC3, so a leftover length or stale bytes would show up as a mismatch.
        for (size_t bytes : {size_t{10}, fresh.pixels.size(), fresh.pixels.size() * 2}) {
            RbpPicture reused;
            reused.pixels.assign(bytes, 0xC3);
            ASSERT_TRUE(RbpDecode(*rbp, 0, reused));
            EXPECT_EQ(reused.pixels, fresh.pixels) << bitCount << " " << bytes;
            EXPECT_EQ(reused.opaque, fresh.opaque);
        }
    }
}

TEST(RbpWriter, ChoosesTheTypeByQualityBitCountAndSize) {
    struct Case {
        int width, height, bitCount, quality;
        uint32_t type;
        uint8_t version;
    };
    // Each row gives width, height, bit count, quality, expected type and expected version.
    // Quality 0, or a side under 32, gives type 13 (24-bit) or 1 (32-bit) with version '5'.
    // Pictures of 32 × 32 or more with quality 1-3 give type 30 or 31 with version '7'.
    const Case cases[] = {
        {31, 200, 24, 1, 13, '5'}, {31, 200, 32, 1, 1, '5'}, {200, 31, 24, 2, 13, '5'}, {64, 32, 24, 0, 13, '5'},
        {64, 32, 32, 0, 1, '5'},   {32, 32, 24, 1, 30, '7'}, {48, 40, 32, 3, 31, '7'},
    };
    for (const Case& c : cases) {
        Bitmap picture = MakeSamplePicture(c.width, c.height, c.bitCount, 1);
        // A source size and a negative placement are set so the test can check that they survive
        // the round trip through the header.
        picture.SetSourceSize(640, 480);
        auto rbp = RbpFromPicture(picture, c.quality, -12, 300);
        ASSERT_TRUE(rbp);
        auto h = ReadRbpHeader(*rbp);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->type, c.type) << c.width << "x" << c.height;
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(h->magic), 3), "RBP");
        EXPECT_EQ(h->dataOffset, 36u);
        const RbpPicture p = Decode(*rbp);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.sourceWidth, 640);
        EXPECT_EQ(p.sourceHeight, 480);
        EXPECT_EQ(p.placementX, -12);
        EXPECT_EQ(p.placementY, 300);
        // The sample pictures' alpha is 255 throughout unless they have none.
        EXPECT_EQ(p.opaque, std::all_of(p.pixels.begin(), p.pixels.end(),
                                        [&, i = size_t{0}](uint8_t v) mutable { return i++ % 4 != 3 || v == 255; }));
        const uint64_t pixels = uint64_t(c.width) * c.height;
        // This is the payload after the 36-byte header. Type 13 stores two bytes per pixel and
        // type 1 three. Type 31 stores the colour stream plus one alpha byte per pixel, and type
        // 30 the colour stream alone. For 31 × 200 at 24 bits that is 2 × 6200 = 12400 bytes.
        const uint64_t payload = c.type == 13   ? 2 * pixels
                                 : c.type == 1  ? 3 * pixels
                                 : c.type == 31 ? h->colourSize + pixels
                                                : h->colourSize;
        EXPECT_EQ(rbp->size(), 36 + payload);
        // Only the JBP types 30 and 31 carry a colour stream size.
        EXPECT_EQ(h->colourSize != 0, c.type >= 30);
    }
}

TEST(RbpDecode, ExpandsRgb565WithoutBitReplication) {
    // Top row white, bottom row a mixed colour; rows are stored top first.
    Bitmap b = Filled(1, 2, 24, {255, 255, 255});
    // Row(0) is the bottom row in memory, while the file stores rows top first, so the first
    // stored word is the white top pixel.
    b.Row(0)[0] = 0x18;  // bottom row
    b.Row(0)[1] = 0x84;
    b.Row(0)[2] = 0x42;
    auto rbp = *RbpFromPicture(b, 0, 0, 0);
    EXPECT_EQ(GetU16(&rbp[36]), 0xFFFF);
    // White decodes to 248, 252, 248: the 5- and 6-bit maxima are shifted back up without copying
    // high bits into the low ones. 0x18 and 0x84 return unchanged, while 0x42 keeps only its top
    // five bits and becomes 0x40.
    const RbpPicture p = Decode(rbp);
    EXPECT_EQ(std::vector<uint8_t>(p.pixels.begin(), p.pixels.end()),
              (std::vector<uint8_t>{248, 252, 248, 255, 0x18, 0x84, 0x40, 255}));
}

TEST(RbpDecode, WidensAlphaByVersion) {
    struct Case {
        uint8_t version, stored, decoded;
    };
    // Each row gives version byte, stored alpha and decoded alpha. Under '5' a nonzero alpha comes
    // back with its two low bits set, so 100 gives 103. Under '1' a nonzero alpha matches (stored
    // << 2 | 3) cut to a byte, so 63 gives 255 and 64 gives 3. Zero stays zero under both
    // versions.
    const Case cases[] = {{'5', 0, 0},    {'5', 1, 3}, {'5', 255, 255}, {'5', 100, 103},
                          {'1', 63, 255}, {'1', 1, 7}, {'1', 0, 0},     {'1', 64, 3}};
    for (const Case& c : cases) {
        auto rbp = *RbpFromPicture(Filled(2, 1, 32, {10, 20, 30, c.stored}), 0, 0, 0);
        // Byte 3 is the header's version character. It is patched after writing, so one writer
        // output is decoded under both versions.
        rbp[3] = c.version;
        const RbpPicture p = Decode(rbp);
        EXPECT_EQ(p.pixels[3], c.decoded) << int(c.version) << " " << int(c.stored);
        EXPECT_EQ(p.pixels[7], c.decoded);
    }
}

TEST(RbpDecode, JbpWithAlphaKeepsThePlane) {
    Bitmap b = MakeSamplePicture(40, 36, 32, 2);
    auto rbp = *RbpFromPicture(b, 2, 0, 0);
    const RbpPicture p = Decode(rbp);
    int worst = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint8_t* src = b.RowFromTop(y) + x * 4;
            const uint8_t* out = &p.pixels[(y * 40 + x) * 4];
            const uint8_t a = src[3];
            // Alpha from the separate plane comes back exact apart from its two low bits being
            // set, and zero stays zero.
            ASSERT_EQ(out[3], a == 0 ? 0 : (a | 3));
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(out[c] - src[c]));
        }
    }
    // Colour goes through JPEG at quality 90, so each channel may drift; 48 bounds the largest
    // drift found.
    EXPECT_LT(worst, 48);
}

TEST(RbpDecode, TintMakesAScaledGrey) {
    // 200, 100 and 40 are all exact in RGB565, so the decoded colour equals the source before any
    // tint is applied.
    auto rbp = *RbpFromPicture(Filled(1, 1, 24, {200, 100, 40}), 0, 0, 0);
    // Decoded 200, 100, 40; grey (200 + 100 + 40) / 3 = 113.
    RbpPicture p = Decode(rbp, 255);
    EXPECT_EQ(std::vector<uint8_t>(p.pixels.begin(), p.pixels.end()), (std::vector<uint8_t>{113, 0, 0, 255}));
    // Tint 255 puts the grey into the first channel alone. 0x008040FF scales it by 255, 64 and 128
    // of 255, giving 113, 28 and 56.
    p = Decode(rbp, 0x008040FF);
    EXPECT_EQ(std::vector<uint8_t>(p.pixels.begin(), p.pixels.end()),
              (std::vector<uint8_t>{113, 113 * 64 / 255, 113 * 128 / 255, 255}));
}

TEST(RbpMask, IsTheBlueByteFromTheTopRowDown) {
    Bitmap b = Filled(3, 2, 24, {7, 1, 2});
    // Row(1) is the top row of two, and byte 3 is the blue byte of its second pixel.
    b.Row(1)[3] = 99;  // top row, second pixel
    const auto rbp = RbpMaskFromPicture(b);
    const auto h = *ReadRbpHeader(rbp);
    EXPECT_EQ(h.type, 9u);
    EXPECT_EQ(h.version, '5');
    // The six mask bytes follow the 36-byte header, top row first.
    EXPECT_EQ(std::vector<uint8_t>(rbp.begin() + 36, rbp.end()), (std::vector<uint8_t>{7, 99, 7, 7, 7, 7}));
    RbpPicture p;
    std::string error;
    // The decoder refuses type 9 and names the mask in its reason.
    EXPECT_FALSE(RbpDecode(rbp, 0, p, &error));
    EXPECT_NE(error.find("mask"), std::string::npos);
}

TEST(RbpDecode, RefusesHeadersThatDoNotFitTheBytes) {
    const auto plain = *RbpFromPicture(Filled(4, 4, 32, {1, 2, 3, 4}), 0, 0, 0);
    const auto jbp = *RbpFromPicture(MakeSamplePicture(32, 32, 32, 3), 1, 0, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, const std::vector<uint8_t>& base, auto change) {
        auto b = base;
        change(b);
        cases.push_back({what, b});
    };
    // Each case changes one thing in a valid file: a cut header or payload, a width or height the
    // payload cannot hold, a data offset past the end or inside the header, an unknown type, or a
    // JBP whose colour size, alpha plane, colour stream or width no longer fits.
    with("short header", plain, [](auto& b) { b.resize(35); });
    with("pixels cut", plain, [](auto& b) { b.pop_back(); });
    with("lying height", plain, [](auto& b) { PutU32(&b[12], 5); });
    with("huge size", plain, [](auto& b) { PutU32(&b[8], 0x10000); });
    with("zero width", plain, [](auto& b) { PutU32(&b[8], 0); });
    with("data offset beyond", plain, [](auto& b) { PutU32(&b[16], 0xFFFFFFF0u); });
    with("data offset inside the header", plain, [](auto& b) { PutU32(&b[16], 4); });
    with("unknown type", plain, [](auto& b) { PutU32(&b[4], 2); });
    with("colour size beyond", jbp, [](auto& b) { PutU32(&b[28], GetU32(&b[28]) + 1024); });
    with("alpha plane cut", jbp, [](auto& b) { b.pop_back(); });
    // This is byte 44 of the colour stream, counted from the data offset 36.
    with("colour stream damaged", jbp, [](auto& b) { b[36 + 44] ^= 0xFF; });
    // Width 16 no longer matches the 32-pixel JPEG inside.
    with("JBP of another size", jbp, [](auto& b) { PutU32(&b[8], 16); });
    for (const Case& c : cases) {
        RbpPicture p;
        std::string error;
        // Each refusal must also come with a reason.
        EXPECT_FALSE(RbpDecode(c.bytes, 0, p, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
}  // namespace vn
