// jmv: make movies from PNG frames and describe them.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/jbp/JbpDecoder.h"
#include "formats/jbp/JbpEncoder.h"
#include "formats/jmv/JmvReader.h"
#include "formats/jmv/JmvWriter.h"
#include "formats/picture/Bitmap.h"
#include "host/Arguments.h"
#include "host/Png.h"
#include "tools/common/ByteText.h"

namespace vn {
namespace {

// The system's reason for the file operation that has just failed.
std::string SystemReason() { return std::strerror(errno != 0 ? errno : EIO); }

// Prints the message on standard error with the tool's prefix and returns 1, so a caller can write
// `return Fail(...)` and pass that on as the exit status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "jmv: %s\n", message.c_str());
    return 1;
}

// Quality levels as the converter offers them: 1 -> 100, 2 -> 90, 3 -> 80.
constexpr int kQualities[] = {100, 90, 80};

// Turns straight RGBA into a 24-bit bitmap. Each pixel is stored in blue, green, red order and
// alpha is dropped. An RGBA pixel (10, 20, 30, 255) becomes the bytes 30, 20, 10. The result is
// empty when Bitmap::Create refuses the size.
std::optional<Bitmap> FromPng(const RgbaImage& png) {
    auto bmp = Bitmap::Create(png.width, png.height, 24);
    if (!bmp) return std::nullopt;
    for (int y = 0; y < png.height; ++y) {
        uint8_t* row = bmp->RowFromTop(y);
        for (int x = 0; x < png.width; ++x) {
            const uint8_t* p = &png.rgba[(static_cast<size_t>(y) * png.width + x) * 4];
            row[3 * x] = p[2];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[0];
        }
    }
    return bmp;
}

// Every frame is read and encoded, and the whole movie is built in memory, before OUT is opened.
// Any failing frame therefore leaves an existing OUT untouched. quality is already checked to lie
// in 1-3, so kQualities[quality - 1] stays in range; the default 2 picks index 1, which is 90.
int Make(const std::string& out, int fps, int quality, const std::vector<std::string>& pngs) {
    std::vector<std::vector<uint8_t>> frames;
    int width = 0, height = 0;
    for (const std::string& path : pngs) {
        std::string error;
        const auto png = ReadPngFile(path, &error);
        if (!png) return Fail(path + ": " + error);
        // The first frame sets the size. Every later frame must match it exactly.
        if (frames.empty()) width = png->width, height = png->height;
        if (png->width != width || png->height != height) return Fail(path + ": frames differ in size");
        const auto bmp = FromPng(*png);
        // If the bitmap could not be made, encoding is skipped and the frame is reported as not
        // encodable.
        auto stream = bmp ? JbpEncode(*bmp, kQualities[quality - 1]) : std::nullopt;
        if (!stream) return Fail(path + ": cannot be encoded");
        frames.push_back(std::move(*stream));
    }
    std::string error;
    const auto movie = JmvWriter::Build(width, height, fps, frames, &error);
    if (!movie) return Fail(error);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(movie->data()), static_cast<std::streamsize>(movie->size()));
    file.close();  // a full disk shows only when the buffer goes out
    // The flush at close can fail, for example on a full disk, so the stream is checked only after
    // closing. SystemReason falls back to EIO when errno is 0.
    if (!file) return Fail(out + ": " + SystemReason());
    std::printf("%s: %zu frames of %d x %d at %d fps, %zu bytes\n", out.c_str(), frames.size(), width, height, fps,
                movie->size());
    return 0;
}

// Reads the whole file and parses it. A wrong magic gets its own message, so a file of another
// kind is not reported as a damaged movie. Each frame is then decoded in turn, and the exit status
// is 1 if any frame fails.
int Info(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path + ": " + SystemReason());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto info = JmvReader::Parse(bytes, &error);
    // The player does not read the magic; it only explains a refusal.
    const bool magic = bytes.size() >= 4 && std::memcmp(bytes.data(), "JMV1", 4) == 0;
    // An empty file, or one that starts with "JMV1", goes on to the parse error. A PNG, for
    // instance, is refused with its magic shown as "\x89PNG".
    if (!info && !magic && !bytes.empty()) {
        return Fail(path + ": not a JMV movie: magic is " +
                    QuotedBytes(std::span(bytes).first(std::min<size_t>(4, bytes.size()))) + " (expected \"JMV1\")");
    }
    if (!info) return Fail(path + ": not a whole JMV movie: " + error);
    std::printf("%u frames, %u fps (%.2f s), %u x %u, frame data from byte %u\n", info->frameCount, info->fps,
                double(info->frameCount) / info->fps, info->width, info->height, info->dataStart);
    JbpDecoder decoder;
    int bad = 0;
    for (size_t i = 0; i < info->frames.size(); ++i) {
        const JmvFrame& f = info->frames[i];
        // Frame offsets count from dataStart, not from the start of the file.
        const std::span<const uint8_t> stream(&bytes[info->dataStart + f.offset], f.size);
        const auto header = JbpDecoder::ReadHeader(stream);
        // The decoder is tried only when the header reads. One decoder is reused for all frames,
        // and LastError gives the reason for the failure.
        const bool ok = header && decoder.JbpDecode(stream).has_value();
        bad += !ok;
        std::printf("frame %4zu  offset %9u  %7u bytes  %s\n", i, f.offset, f.size,
                    ok ? "decodes" : ("does not decode: " + decoder.LastError()).c_str());
    }
    return bad ? 1 : 0;
}

}  // namespace
}  // namespace vn

int main(int argc, char** argv) {
    CLI::App app("Make movies from PNG frames and describe them.", "jmv");
    vn::SetUpArguments(app);
    app.require_subcommand(1);
    std::string file;
    // fps stays 0 only if make is not chosen, because --fps is required and checked to be 1-60.
    int fps = 0, quality = 2;
    std::vector<std::string> frames;

    CLI::App* make = app.add_subcommand("make", "make a movie from PNG frames of one size");
    make->add_option("OUT.jmv", file, "movie to write")->required();
    make->add_option("--fps", fps, "frames per second, 1-60")->required()->check(CLI::Range(1, 60));
    make->add_option("--quality", quality, "JBP quality: 1 is 100, 2 is 90, 3 is 80 (default 2)")
        ->check(CLI::Range(1, 3));
    make->add_option("FRAME.png", frames, "frames in playing order")->required();
    CLI::App* info = app.add_subcommand("info", "list a movie's frames, decoding each; exit 1 if one does not decode");
    info->add_option("FILE", file, "movie to read")->required();

    if (const auto status = vn::ParseArguments(app, argc, argv)) return *status;
    // Exactly one subcommand is required, so if make was not parsed, info was.
    if (*make) return vn::Make(file, fps, quality, frames);
    return vn::Info(file);
}
