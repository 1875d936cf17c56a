// rbp: inspect, decode and make RBP pictures (rbp --help lists the commands).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/jbp/JbpDecoder.h"
#include "formats/rbp/RbpWriter.h"
#include "host/Arguments.h"
#include "tools/common/ByteText.h"
#include "tools/rbp/PictureFiles.h"

namespace vn {
namespace {

// Prints to stderr after an "rbp: " prefix and returns 1 for use as the exit status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "rbp: %s\n", message.c_str());
    return 1;
}

// The system's reason for the write that has just failed.
std::string WriteReason() { return std::strerror(errno != 0 ? errno : ENOSPC); }

// Base 0 accepts "0x1F" (31) and leading-zero octal. The whole string must be consumed and lie
// within lo..hi, and an empty string fails. out may be set even when the result is false.
bool ParseInt(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 0);
    return !s.empty() && *end == '\0' && out >= lo && out <= hi;
}

// Splits at the first comma, so "3,4" gives 3 and 4, while "3,4,5" fails because ",5" is left
// unparsed in the second half.
bool ParsePair(const std::string& s, long lo, long hi, long& a, long& b) {
    const size_t comma = s.find(',');
    return comma != std::string::npos && ParseInt(s.substr(0, comma), lo, hi, a) &&
           ParseInt(s.substr(comma + 1), lo, hi, b);
}

// Maps the header's type numbers to labels; any other value reads "unknown".
const char* TypeName(uint32_t type) {
    switch (type) {
        case 1: return "RGB565 with alpha";
        case 9: return "mask";
        case 13: return "RGB565";
        case 30: return "JBP";
        case 31: return "JBP with alpha";
        default: return "unknown";
    }
}

// Reads only the JBP header from the stream and prints its fields, or a single line when the
// header does not read.
void PrintJbp(std::span<const uint8_t> stream) {
    const auto h = JbpDecoder::ReadHeader(stream);
    if (!h) {
        std::printf("jbp:          not a JBP stream\n");
        return;
    }
    std::printf("jbp quality:  %u\njbp flags:    0x%08X\njbp size:     %u x %u\n", h->quality, h->flags, h->width,
                h->height);
    std::printf("jbp bits:     %u\njbp streams:  DC %u bytes, AC %u bytes\n", h->bitsPerPixel, h->dcLength,
                h->acLength);
}

// A single struct serves all subcommands. sourceWidth stays -1 unless --source is given, and an
// empty keepJpeg means no JPEG is written.
struct Arguments {
    std::string in, out;  // SOURCE or IN, and OUT
    long tint = 0, quality = 0, x = 0, y = 0, sourceWidth = -1, sourceHeight = -1;
    bool mask = false;
    std::string keepJpeg;
};

// Checks run in order (length, magic, parsed header, data offset), so each failure message names
// the first problem found.
int Info(const Arguments& a) {
    std::string error;
    const auto bytes = ReadSource(a.in, error);
    if (!bytes) return Fail(error);
    const std::string size = std::to_string(bytes->size());
    if (bytes->size() < kRbpHeaderSize) {
        return Fail(a.in + ": not an RBP picture: file of " + size + " bytes is shorter than the " +
                    std::to_string(kRbpHeaderSize) + "-byte header");
    }
    if (std::memcmp(bytes->data(), "RBP", 3) != 0) {
        return Fail(a.in + ": not an RBP picture: magic is " + QuotedBytes(std::span(*bytes).first(3)) +
                    " (expected \"RBP\")");
    }
    const auto h = ReadRbpHeader(*bytes);
    if (!h) return Fail(a.in + ": not an RBP picture: the header does not read");
    if (h->dataOffset > bytes->size()) {
        return Fail(a.in + ": picture data at " + std::to_string(h->dataOffset) + " lie past the end of a file of " +
                    size + " bytes");
    }
    std::printf("type:         %u (%s)\nversion:      %c\nsize:         %u x %u\n", h->type, TypeName(h->type),
                h->version, h->width, h->height);
    // These header fields are shown as signed 16-bit values, so a stored 0xFFFF prints as -1.
    std::printf("source size:  %d x %d\nplacement:    %d, %d\ndata offset:  %u\n", int16_t(h->sourceWidth),
                int16_t(h->sourceHeight), int16_t(h->placementX), int16_t(h->placementY), h->dataOffset);
    std::printf("colour size:  %u\nfile size:    %zu\n", h->colourSize, bytes->size());
    // Only types 30 and 31 carry a JBP stream. It is cut to colourSize bytes or to the end of the
    // file, whichever is shorter, and a data offset equal to the file size shows nothing.
    if ((h->type == 30 || h->type == 31) && h->dataOffset < bytes->size()) {
        auto rest = std::span(*bytes).subspan(h->dataOffset);
        PrintJbp(rest.first(std::min<size_t>(rest.size(), h->colourSize)));
    }
    return 0;
}

int Decode(const Arguments& a) {
    std::string error;
    const auto bytes = ReadSource(a.in, error);
    if (!bytes) return Fail(error);
    RbpPicture picture;
    // tint is range-checked to 0..0xFFFFFF at parsing, so the narrowing cast keeps its value.
    if (!RbpDecode(*bytes, static_cast<uint32_t>(a.tint), picture, &error)) return Fail(error);
    const auto png = EncodePng(ToRgba(picture));
    if (!png) return Fail(a.out + ": the picture does not encode as PNG");
    errno = 0;  // written as every other output, so a full disk shows
    if (!WriteHostFile(a.out, *png)) return Fail(a.out + ": " + WriteReason());
    return 0;
}

int Encode(const Arguments& o) {
    std::string error;
    const auto bytes = ReadSource(o.in, error);
    if (!bytes) return Fail(error);
    auto picture = PictureFromFile(*bytes, error);
    if (!picture) return Fail(o.in + ": " + error);
    // The source size is set only when --source was given; its default of -1 leaves the picture's
    // own size.
    if (o.sourceWidth > 0) picture->SetSourceSize(o.sourceWidth, o.sourceHeight);
    std::vector<uint8_t> jpeg;
    std::optional<std::vector<uint8_t>> rbp;
    // A mask ignores quality and placement. The JPEG buffer is passed to the encoder only when
    // --keep-jpeg asks for it.
    if (o.mask) {
        rbp = RbpMaskFromPicture(*picture);
    } else {
        rbp = RbpFromPicture(*picture, static_cast<int>(o.quality), static_cast<int>(o.x), static_cast<int>(o.y),
                             o.keepJpeg.empty() ? nullptr : &jpeg);
    }
    if (!rbp) return Fail("the JBP encoder failed");
    errno = 0;
    if (!WriteHostFile(o.out, *rbp)) return Fail(o.out + ": " + WriteReason());
    // The RBP file is written first. If the encoder chose the plain form (quality 0, or a small
    // picture), jpeg stays empty and the command fails after OUT.rbp already exists.
    if (!o.keepJpeg.empty()) {
        if (jpeg.empty()) return Fail("no JPEG to keep: the picture was written in the plain form");
        errno = 0;
        if (!WriteHostFile(o.keepJpeg, jpeg)) return Fail(o.keepJpeg + ": " + WriteReason());
    }
    return 0;
}

// An option taking "A,B", both within lo..hi; the message keeps to one line.
void AddPair(CLI::App& command, const char* name, const char* shown, long lo, long hi, long& a, long& b,
             const std::string& description) {
    // For --source this reads "takes W,H from 1 to 32767".
    const std::string message =
        std::string("takes ") + shown + " from " + std::to_string(lo) + " to " + std::to_string(hi);
    command
        .add_option_function<std::string>(
            name, [lo, hi, &a, &b](const std::string& v) { ParsePair(v, lo, hi, a, b); }, description)
        ->check(CLI::Validator(
            [lo, hi, message](std::string& v) {
                long x = 0, y = 0;
                return ParsePair(v, lo, hi, x, y) ? std::string() : message;
            },
            ""))
        ->option_text(shown);
}

CLI::App* AddEncode(CLI::App& app, Arguments& a) {
    CLI::App* encode = app.add_subcommand("encode", "make an RBP picture from a PNG or BMP");
    encode->add_option("IN", a.in, "a PNG or BMP (file or ARCHIVE.mlz:ENTRY); 32-bit when it has alpha")->required();
    encode->add_option("OUT.rbp", a.out)->required();
    encode
        ->add_option("--quality", a.quality,
                     "0 plain 16-bit, 1-3 JBP at 100, 90, 80 (default 0; small pictures stay plain)")
        ->check(CLI::Range(0L, 3L))
        ->option_text("0-3");
    // The placement range is that of a signed 16-bit header field.
    AddPair(*encode, "--placement", "X,Y", -32768, 32767, a.x, a.y, "placement written into the header (default 0,0)");
    AddPair(*encode, "--source", "W,H", 1, 32767, a.sourceWidth, a.sourceHeight,
            "source size written into the header (default: the picture's)");
    encode->add_flag("--mask", a.mask, "write a wipe mask from the blue channel");
    encode->add_option("--keep-jpeg", a.keepJpeg, "also write the JPEG the JBP stream was made from (JBP form only)")
        ->option_text("FILE.jpg");
    return encode;
}

}  // namespace
}  // namespace vn

int main(int argc, char** argv) {
    CLI::App app("inspect, decode and make RBP pictures", "rbp");
    vn::SetUpArguments(app);
    app.require_subcommand(1);
    vn::Arguments a;
    // One help text serves the SOURCE argument of both info and decode.
    const char* source = "a file, or ARCHIVE.mlz:ENTRY";
    CLI::App* info = app.add_subcommand("info", "show the RBP header, and the JBP header of its stream");
    info->add_option("SOURCE", a.in, source)->required();
    CLI::App* decode = app.add_subcommand("decode", "decode to an RGBA PNG");
    decode->add_option("SOURCE", a.in, source)->required();
    decode->add_option("OUT.png", a.out)->required();
    decode->add_option("--tint", a.tint, "0xRRGGBB: grey levels scaled by each component (default 0, none)")
        ->check(CLI::Range(0L, 0xFFFFFFL))
        ->option_text("VALUE");
    vn::AddEncode(app, a);
    if (auto status = vn::ParseArguments(app, argc, argv)) return *status;
    if (info->parsed()) return vn::Info(a);
    if (decode->parsed()) return vn::Decode(a);
    // Encode is the remaining subcommand once info and decode are ruled out.
    return vn::Encode(a);
}
