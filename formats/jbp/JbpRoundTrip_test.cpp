// The whole JBP path: picture -> JPEG -> JBP -> RGB565, against the source
// picture and against libjpeg-turbo's own decoding of the same JPEG.

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

// After <cstdio>: jpeglib.h needs FILE.
#include <jpeglib.h>

#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpEncoder.h"
#include "formats/jbp/JpegCoefficients.h"
#include "formats/picture/SamplePicture.h"
#include "formats/rbp/RbpLayout.h"

namespace vn {
namespace {

// libjpeg-turbo's decoding with the integer transform and no fancy
// upsampling, as blue, green, red rows from the top.
std::vector<uint8_t> LibjpegDecode(const std::vector<uint8_t>& jpeg, int& width, int& height) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    d.dct_method = JDCT_ISLOW;
    d.do_fancy_upsampling = FALSE;
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    width = static_cast<int>(d.output_width);
    height = static_cast<int>(d.output_height);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &out[static_cast<size_t>(d.output_scanline) * width * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// PSNR over the three channels of two RGB565 pictures, each channel at its
// own bit depth scaled to 0..255.
double Psnr565(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int dr = ((a[i] >> 11) - (b[i] >> 11)) * 8;
        const int dg = (((a[i] >> 5) & 63) - ((b[i] >> 5) & 63)) * 4;
        const int db = ((a[i] & 31) - (b[i] & 31)) * 8;
        sum += dr * dr + dg * dg + db * db;
    }
    const double mse = sum / (3.0 * a.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct RoundTrip {
    double vsLibjpeg;
    double vsSource;
};

RoundTrip Measure(const Bitmap& picture, int quality) {
    std::vector<uint8_t> jpeg;
    auto stream = JbpEncode(picture, quality, &jpeg);
    EXPECT_TRUE(stream);
    JbpDecoder decoder;
    auto padded = decoder.JbpDecode(*stream);
    EXPECT_TRUE(padded) << decoder.LastError();
    int w = 0, h = 0;
    const auto reference = LibjpegDecode(jpeg, w, h);
    EXPECT_EQ(w, picture.Width());
    const int stride = JbpPadded(w);
    std::vector<uint16_t> ours, theirs, source;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ours.push_back((*padded)[y * stride + x]);
            const uint8_t* r = &reference[(static_cast<size_t>(y) * w + x) * 3];
            theirs.push_back(PackRgb565(r[0], r[1], r[2]));
            const uint8_t* s = picture.RowFromTop(y) + x * picture.BytesPerPixel();
            source.push_back(PackRgb565(s[0], s[1], s[2]));
        }
    }
    return {Psnr565(ours, theirs), Psnr565(ours, source)};
}

TEST(JbpRoundTrip, MatchesLibjpegAndTheSource) {
    const Bitmap picture = MakeSamplePicture(120, 88, 24, 5);
    for (int quality : {100, 90, 80}) {
        const RoundTrip r = Measure(picture, quality);
        std::printf("quality %d: PSNR against libjpeg-turbo %.2f dB, against the source %.2f dB\n", quality,
                    r.vsLibjpeg, r.vsSource);
        // The truncating arithmetic leaves red and blue about a fifth of a
        // step low and green high against libjpeg's rounding (measured
        // 37.7-38.3 dB).
        EXPECT_GT(r.vsLibjpeg, 36.5) << quality;
        EXPECT_GT(r.vsSource, 32.0) << quality;
    }
}

TEST(JbpRoundTrip, CarriesTheJpegCoefficientsExactly) {
    const Bitmap picture = MakeSamplePicture(33, 33, 32, 9);  // alpha is dropped
    std::vector<uint8_t> jpeg;
    auto stream = JbpEncode(picture, 90, &jpeg);
    ASSERT_TRUE(stream);
    auto fromJpeg = ReadJpegCoefficients(jpeg);
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(fromJpeg->blocks.size(), 3u * 3u * 6u * 64u);
    JbpDecoder decoder;
    auto fromJbp = decoder.DecodeCoefficients(*stream);
    ASSERT_TRUE(fromJbp) << decoder.LastError();
    EXPECT_EQ(fromJbp->blocks, fromJpeg->blocks);
    EXPECT_EQ(fromJbp->quant, fromJpeg->quant);
    EXPECT_EQ(decoder.Header().quality, 90u);
    EXPECT_EQ(decoder.Header().width, 33);
}

// A red, a blue and a green area come out in their own colours: the decoder
// pairs C1 with blue and C2 with red as JFIF does.
TEST(JbpRoundTrip, KeepsTrueColours) {
    Bitmap picture = *Bitmap::Create(48, 16, 24);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 48; ++x) {
            uint8_t* px = picture.RowFromTop(y) + x * 3;
            px[x / 16 == 0 ? 2 : x / 16 == 1 ? 0 : 1] = 220;
        }
    }
    auto stream = JbpEncode(picture, 100);
    ASSERT_TRUE(stream);
    JbpDecoder decoder;
    auto pixels = decoder.JbpDecode(*stream);
    ASSERT_TRUE(pixels);
    const uint16_t red = (*pixels)[8 * 48 + 8], blue = (*pixels)[8 * 48 + 24], green = (*pixels)[8 * 48 + 40];
    EXPECT_GT(red >> 11, 24);
    EXPECT_LT(red & 31, 4);
    EXPECT_GT(blue & 31, 24);
    EXPECT_LT(blue >> 11, 4);
    EXPECT_GT((green >> 5) & 63, 48);
    EXPECT_LT(green >> 11, 4);
}

}  // namespace
}  // namespace vn
