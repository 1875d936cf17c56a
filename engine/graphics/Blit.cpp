/*
 * Draws pictures of 4-byte pixels and solid-colour boxes into a buffer of 3-byte pixels, either
 * one to one or through a DrawPlan that maps destination pixels to source positions in 1/1024
 * units. Each mix of source, placement, blend, opacity and tone is its own Blit instantiation,
 * stored in kBlitTable at the index RowIndex gives. The public functions clip, set up a BlitJob
 * through StartJob, pick a row with BlitRowFor and run its loop. Blit builds the per-draw Prepared
 * tables. Rows then go to the platform's pixel kernels for plain one-to-one alpha pictures, and
 * otherwise through OneToOneRow, BoxRun or TransformedRow into Channel.
 */
#include "engine/graphics/Blit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace vn {
namespace {

using S = BlitSource;
using P = BlitPlacement;
using B = BlitBlend;

// The opacity rule keeps only what a 5-6-5 pixel shows: blue, green, red.
constexpr int kMask565[3] = {0xF8, 0xFC, 0xF8};

// One channel: s source (or box colour), a its alpha (255 for a box), d the
// back buffer, o opacity, tone the draw's tone of each value 0..255, c the
// channel index. Every rounding here decides the low bits of the result.
template <S Src, B Blend, bool O, bool T>
inline int Channel(int s, int a, int d, int o, const uint8_t* tone, int c) {
    if constexpr (Blend == B::Additive) {
        int add;
        if constexpr (O) {
            // With a partly transparent source the opacity is scaled by alpha: o 128 and a 128
            // give k 64.
            const int k = a == 255 ? o : (o * a) >> 8;
            add = (k * s) >> 8;
        } else {
            add = a == 255 ? s : (s * a) >> 8;
        }
        // Additive saturates: d 200 plus add 100 gives 255, and the tone, if any, is applied to
        // the sum.
        const int sum = std::min(255, d + add);
        return T ? tone[sum] : sum;
    } else if constexpr (Src == S::Box) {
        if constexpr (!O) return T ? tone[s] : s;
        // Each product is truncated on its own: o 128, s 255, d 0 gives 127.
        if constexpr (O && !T) return ((o * s) >> 8) + (((256 - o) * d) >> 8);
        // The blend may leave 0..255 by one; it is kept to 8 bits before the tone.
        return tone[(((o * s) >> 8) - ((d * (o - 256) + 255) >> 8)) & 0xFF];
    } else if constexpr (!O) {
        // Here the tone applies to the source before the alpha blend, whereas with opacity it
        // applies to the blended result.
        return AlphaChannel(T ? tone[s] : s, a, d);
    } else {
        int blend;
        if (a == 255) {
            // Both forms weight s by o and d by 256 - o. The toned form truncates the two products
            // separately, the plain one truncates their sum, so the low bit can differ.
            blend = T ? ((o * s) >> 8) - ((d * (o - 256) + 255) >> 8) : (o * s - (o - 256) * d) >> 8;
        } else {
            const int k = (o * a) >> 8;
            blend = (d * (256 - k) + k * s) >> 8;
        }
        // Without a tone the result keeps only the bits a 5-6-5 pixel holds: on channel 0 a blend
        // of 0x7F is stored as 0x78.
        return T ? tone[blend & 0xFF] : blend & kMask565[c];
    }
}

// What a draw's loops share, worked out once per draw: the tone of every
// channel value, and for a box, which depends only on the background, the
// result of every background value (or the one pixel a fill writes).
struct Prepared {
    uint8_t tone[256];
    uint8_t boxMap[3][256];
    uint8_t fill[48];  // 16 pixels, stored a block at a time
};

template <S Src, B Blend, bool O, bool T>
constexpr bool kBoxFill = Src == S::Box&& Blend == B::Alpha && !O;

template <S Src, B Blend, bool O, bool T>
void Prepare(const BlitJob& job, Prepared& p) {
    if constexpr (T) {
        for (int v = 0; v < 256; ++v) p.tone[v] = static_cast<uint8_t>(ToneOf(v, job.tone));
    }
    if constexpr (kBoxFill<Src, Blend, O, T>) {
        for (int i = 0; i < 48; ++i) {
            // This Channel form returns s or tone[s], so the background and opacity given do not
            // reach the result. i % 3 repeats the three channel bytes across all 48.
            p.fill[i] = static_cast<uint8_t>(Channel<Src, Blend, O, T>(job.colour[i % 3], 255, 0, 256, p.tone, i % 3));
        }
    } else if constexpr (Src == S::Box) {
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 256; ++d) {
                // One 256-entry table per channel maps each background byte to its blended value,
                // so BoxRun does three lookups per pixel.
                p.boxMap[c][d] =
                    static_cast<uint8_t>(Channel<Src, Blend, O, T>(job.colour[c], 255, d, job.opacity, p.tone, c));
            }
        }
    }
}

// count pixels of one row from d; next() gives each pixel's source.
template <S Src, B Blend, bool O, bool T, class Next>
inline void PictureRun(uint8_t* d, int count, Next next, const Prepared& p, int o) {
    for (int i = 0; i < count; ++i, d += 3) {
        const uint8_t* s = next();
        const int a = s[3];
        // A fully transparent source pixel leaves the destination untouched.
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(Channel<Src, Blend, O, T>(s[c], a, d[c], o, p.tone, c));
    }
}

// Four pixels at a time: four transparent ones are skipped, and where the
// rule copies opaque pixels four opaque ones are stored as three words (the
// bytes are the same as pixel by pixel); other groups go pixel by pixel.
template <S Src, B Blend, bool O, bool T>
void OneToOneRow(uint8_t* d, const uint8_t* s, int count, const Prepared& p, int o) {
    // The word packing takes alpha as the high byte of each loaded word, which holds only on
    // little-endian machines.
    constexpr bool copies = Blend == B::Alpha && !O && !T && std::endian::native == std::endian::little;
    auto next = [&s] { return std::exchange(s, s + 4); };
    for (; count >= 4; count -= 4, d += 12) {
        uint32_t q[4];
        std::memcpy(q, s, 16);
        // The OR of the four words: no alpha byte has any bit set.
        if (((q[0] | q[1] | q[2] | q[3]) >> 24) == 0) {
            s += 16;
        } else if (copies && ((q[0] & q[1] & q[2] & q[3]) >> 24) == 0xFF) {
            // Drops each alpha byte and packs the four 3-byte pixels into 12 bytes. Word 0 holds
            // pixel 0 and pixel 1's first byte, word 1 pixel 1's last two and pixel 2's first two,
            // and word 2 pixel 2's last and all of pixel 3.
            const uint32_t w[3] = {(q[0] & 0xFFFFFF) | q[1] << 24, ((q[1] >> 8) & 0xFFFF) | q[2] << 16,
                                   ((q[2] >> 16) & 0xFF) | q[3] << 8};
            std::memcpy(d, w, 12);
            s += 16;
        } else {
            PictureRun<Src, Blend, O, T>(d, 4, next, p, o);
        }
    }
    // The last 0 to 3 pixels, continuing from where s now points.
    PictureRun<Src, Blend, O, T>(d, count, next, p, o);
}

template <S Src, B Blend, bool O, bool T>
inline void BoxRun(uint8_t* d, int count, const Prepared& p) {
    if constexpr (kBoxFill<Src, Blend, O, T>) {
        for (; count >= 16; count -= 16, d += 48) std::memcpy(d, p.fill, 48);
        // The remainder, under 16 pixels, copies only count * 3 bytes of the block.
        std::memcpy(d, p.fill, static_cast<size_t>(count) * 3);
    } else {
        for (int i = 0; i < count; ++i, d += 3) {
            d[0] = p.boxMap[0][d[0]], d[1] = p.boxMap[1][d[1]], d[2] = p.boxMap[2][d[2]];
        }
    }
}

// Rounds toward negative infinity for positive b: FloorDiv(-3, 2) is -2, where -3 / 2 gives -1.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Narrows [first, last) to the columns i with 0 <= start + i * step < size.
void Keep(int64_t start, int64_t step, int64_t size, int64_t& first, int64_t& last) {
    int64_t lo = first, hi = last;
    if (step > 0) {
        // For a rising position the first column is the ceiling of -start / step and the end is
        // one past floor((size - 1 - start) / step). With start -1500, step 1024 and size 4096, lo
        // is 2 (sample 548) and hi is 6: column 5 samples 3620, column 6 would sample 4644.
        lo = FloorDiv(step - 1 - start, step);
        hi = FloorDiv(size - 1 - start, step) + 1;
    } else if (step < 0) {
        // With |step| = -step, start - i * |step| < size gives i > (start - size) / |step|, and
        // staying at least 0 gives i <= start / |step|.
        lo = FloorDiv(start - size, -step) + 1;
        hi = FloorDiv(start, -step) + 1;
    } else if (start < 0 || start >= size) {
        // A step of 0 keeps every column or none, by whether start lies inside.
        hi = lo;
    }
    first = std::max(first, lo);
    last = std::min(last, hi);
}

// The columns [first, last) of plan row j whose samples lie inside the source
// rectangle, and the sample at first. The position is linear in the column,
// so the bounds are found once per row, not tested per pixel.
struct Span {
    int first = 0, last = 0;
    int64_t u = 0, v = 0;
};

Span SpanOfRow(const BlitJob& job, int j) {
    const DrawPlan& p = *job.plan;
    // The plan's columns and rows are offset by skipX and skipY before the linear map is applied.
    const int64_t x = p.skipX, y = int64_t{p.skipY} + j;
    const int64_t u = p.startU + x * p.uPerX + y * p.uPerY;
    const int64_t v = p.startV + x * p.vPerX + y * p.vPerY;
    int64_t first = 0, last = p.width;
    // Sizes are scaled by 1024 to match the positions' fixed point, so u >> 10 is the source
    // column.
    Keep(u, p.uPerX, int64_t{job.sourceRect.right - job.sourceRect.left} * 1024, first, last);
    Keep(v, p.vPerX, int64_t{job.sourceRect.bottom - job.sourceRect.top} * 1024, first, last);
    if (first >= last) return {};
    return {static_cast<int>(first), static_cast<int>(last), u + first * p.uPerX, v + first * p.vPerX};
}

template <S Src, B Blend, bool O, bool T>
void TransformedRow(const BlitJob& job, int j, const Prepared& p) {
    const Span span = SpanOfRow(job, j);
    if (span.first >= span.last) return;
    // job.dest points at the plan's top-left, so the row and its first kept column are added from
    // there.
    uint8_t* d = job.dest + (static_cast<size_t>(j) * job.destWidth + span.first) * 3;
    if constexpr (Src == S::Box) {
        BoxRun<Src, Blend, O, T>(d, span.last - span.first, p);
    } else {
        const int64_t stride = job.sourceWidth, du = job.plan->uPerX, dv = job.plan->vPerX;
        // Samples are relative to the source rectangle's corner, which is why
        // BlitPictureTransformed passes the surface's start.
        const uint8_t* origin = job.source + (job.sourceRect.top * stride + job.sourceRect.left) * 4;
        int64_t u = span.u, v = span.v;
        auto next = [&] {
            // Keep bounded u and v to the rectangle for every column of the span, so no per-pixel
            // bounds test is needed.
            const uint8_t* s = origin + ((v >> 10) * stride + (u >> 10)) * 4;
            u += du, v += dv;
            return s;
        };
        PictureRun<Src, Blend, O, T>(d, span.last - span.first, next, p, job.opacity);
    }
}

template <S Src, P Place, B Blend, bool O, bool T>
void Blit(const BlitJob& job) {
    Prepared p;
    Prepare<Src, Blend, O, T>(job, p);
    const PixelKernels kernels = PixelBestKernels();
    const int height = Place == P::Transformed ? job.plan->height : job.height;
    for (int j = 0; j < height; ++j) {
        if constexpr (Place == P::Transformed) {
            TransformedRow<Src, Blend, O, T>(job, j, p);
        } else if constexpr (Src == S::Box) {
            BoxRun<Src, Blend, O, T>(job.dest + static_cast<size_t>(j) * job.destWidth * 3, job.width, p);
        } else if constexpr (Blend == B::Alpha && !O) {
            uint8_t* d = job.dest + static_cast<size_t>(j) * job.destWidth * 3;
            const uint8_t* s = job.source + static_cast<size_t>(j) * job.sourceWidth * 4;
            // A surface marked opaque and drawn without tone copies rows; alphaRow is also passed
            // the tone.
            if (!T && job.opaque) {
                kernels.opaqueRow(d, s, job.width);
            } else {
                (T ? kernels.alphaToneRow : kernels.alphaRow)(d, s, job.width, job.tone);
            }
        } else {
            OneToOneRow<Src, Blend, O, T>(job.dest + static_cast<size_t>(j) * job.destWidth * 3,
                                          job.source + static_cast<size_t>(j) * job.sourceWidth * 4, job.width, p,
                                          job.opacity);
        }
    }
}

template <S Src, P Place, B Blend, bool O, bool T>
constexpr BlitRow kRow{Src, Place, Blend, O, T, &Blit<Src, Place, Blend, O, T>};

constexpr size_t RowIndex(S src, P place, B blend, bool o, bool t) {
    // The table groups rows in order. Picture groups 0 to 3 are one-to-one alpha, one-to-one
    // additive, transformed alpha and transformed additive. Box groups 4, 5 and 6 are alpha,
    // additive and transformed. Example: a one-to-one additive box with opacity and no tone is row
    // 5 * 4 + 1 = 21.
    const size_t group = src == S::Box ? 4 + (place == P::Transformed ? 2 : static_cast<size_t>(blend))
                                       : (place == P::Transformed ? 2 : 0) + static_cast<size_t>(blend);
    return group * 4 + (o ? 1 : 0) + (t ? 2 : 0);
}

constexpr std::array<BlitRow, 28> kBlitTable = {
    kRow<S::Picture, P::OneToOne, B::Alpha, false, false>,
    kRow<S::Picture, P::OneToOne, B::Alpha, true, false>,
    kRow<S::Picture, P::OneToOne, B::Alpha, false, true>,
    kRow<S::Picture, P::OneToOne, B::Alpha, true, true>,
    kRow<S::Picture, P::OneToOne, B::Additive, false, false>,
    kRow<S::Picture, P::OneToOne, B::Additive, true, false>,
    kRow<S::Picture, P::OneToOne, B::Additive, false, true>,
    kRow<S::Picture, P::OneToOne, B::Additive, true, true>,
    kRow<S::Picture, P::Transformed, B::Alpha, false, false>,
    kRow<S::Picture, P::Transformed, B::Alpha, true, false>,
    kRow<S::Picture, P::Transformed, B::Alpha, false, true>,
    kRow<S::Picture, P::Transformed, B::Alpha, true, true>,
    kRow<S::Picture, P::Transformed, B::Additive, false, false>,
    kRow<S::Picture, P::Transformed, B::Additive, true, false>,
    kRow<S::Picture, P::Transformed, B::Additive, false, true>,
    kRow<S::Picture, P::Transformed, B::Additive, true, true>,
    kRow<S::Box, P::OneToOne, B::Alpha, false, false>,
    kRow<S::Box, P::OneToOne, B::Alpha, true, false>,
    kRow<S::Box, P::OneToOne, B::Alpha, false, true>,
    kRow<S::Box, P::OneToOne, B::Alpha, true, true>,
    kRow<S::Box, P::OneToOne, B::Additive, false, false>,
    kRow<S::Box, P::OneToOne, B::Additive, true, false>,
    kRow<S::Box, P::OneToOne, B::Additive, false, true>,
    kRow<S::Box, P::OneToOne, B::Additive, true, true>,
    kRow<S::Box, P::Transformed, B::Alpha, false, false>,
    kRow<S::Box, P::Transformed, B::Alpha, true, false>,
    kRow<S::Box, P::Transformed, B::Alpha, false, true>,
    kRow<S::Box, P::Transformed, B::Alpha, true, true>,
};

constexpr bool TableIsInOrder() {
    for (size_t i = 0; i < kBlitTable.size(); ++i) {
        const BlitRow& r = kBlitTable[i];
        if (RowIndex(r.source, r.placement, r.blend, r.opacity, r.tone) != i) return false;
    }
    return true;
}
// Fails the build if a table entry sits anywhere but the index RowIndex computes for it.
static_assert(TableIsInOrder(), "each row sits at the index its keys give");

void SetColour(BlitJob& job, uint32_t colour) {
    // The colour's low byte goes to channel 0 and its third byte to channel 2; the top byte is
    // dropped.
    job.colour[0] = colour & 0xFF;
    job.colour[1] = (colour >> 8) & 0xFF;
    job.colour[2] = (colour >> 16) & 0xFF;
}

bool FitsSurface(const Surface& surface, const Rect& r) {
    // Requires a non-empty surface and a rectangle of positive width and height wholly inside it.
    return !surface.Empty() && r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= surface.width && r.bottom <= surface.height;
}

// Out-of-range values would overflow the 8-bit results.
BlitJob StartJob(const PixelBuffer& buffer, int opacity, int tone) {
    BlitJob job;
    job.destWidth = buffer.width;
    // 256 means no change for both, which is why callers choose the opacity and tone forms only
    // when the value differs from 256.
    job.opacity = std::clamp(opacity, 0, 256);
    job.tone = std::clamp(tone, 0, 512);
    return job;
}

uint8_t* At(const PixelBuffer& buffer, int x, int y) {
    return buffer.pixels + (static_cast<size_t>(y) * buffer.width + x) * 3;
}

int RunTransformed(BlitJob& job, const PixelBuffer& buffer, const DrawItem& item, Rect clip, BlitSource source,
                   BlitBlend blend) {
    Rect bounds = buffer.Bounds();
    clip = {std::max(clip.left, bounds.left), std::max(clip.top, bounds.top), std::min(clip.right, bounds.right),
            std::min(clip.bottom, bounds.bottom)};
    // Clipped to the buffer first; an empty clip or a missing buffer draws nothing and returns 0.
    if (buffer.pixels == nullptr || clip.left >= clip.right || clip.top >= clip.bottom) return 0;
    const DrawPlan plan = PlanTransform(item, clip);
    if (plan.Empty()) return 0;
    // job keeps a pointer to this local plan, which lives only until this function returns.
    job.plan = &plan;
    job.sourceRect = {item.srcLeft, item.srcTop, item.srcRight, item.srcBottom};
    job.dest = At(buffer, plan.left, plan.top);
    BlitRowFor(source, BlitPlacement::Transformed, blend, job.opacity != 256, job.tone != 256).loop(job);
    return 1;
}

}  // namespace

std::span<const BlitRow> BlitTable() { return kBlitTable; }

const BlitRow& BlitRowFor(BlitSource source, BlitPlacement placement, BlitBlend blend, bool opacity, bool tone) {
    // Boxes have no transformed additive loop; they draw alpha.
    if (source == S::Box && placement == P::Transformed) blend = B::Alpha;
    return kBlitTable[RowIndex(source, placement, blend, opacity, tone)];
}

void FillRect(const PixelBuffer& buffer, Rect r, uint32_t colour, int bytesPerPixel) {
    Rect unused = r;
    if (buffer.pixels == nullptr || !ClipOneToOne(r, unused, buffer.Bounds())) return;
    // The top five bits of byte 0 make bits 0-4, the top six of byte 1 bits 5-10, and the top five
    // of byte 2 bits 11-15: 0x00FF8040 gives 0xFC08.
    const uint16_t v565 =
        static_cast<uint16_t>((((colour >> 10) << 5) & 0x07E0) | ((colour >> 3) & 0x1F) | ((colour >> 19) << 11));
    // Two-byte pixels get the 5-6-5 value low byte first; three-byte pixels get the colour's three
    // low bytes.
    const uint8_t pixel[3] = {static_cast<uint8_t>(bytesPerPixel == 2 ? v565 & 0xFF : colour & 0xFF),
                              static_cast<uint8_t>(bytesPerPixel == 2 ? v565 >> 8 : (colour >> 8) & 0xFF),
                              static_cast<uint8_t>((colour >> 16) & 0xFF)};
    // The first row pixel by pixel, the others copied from it.
    const size_t rowBytes = static_cast<size_t>(r.right - r.left) * bytesPerPixel;
    uint8_t* first = buffer.pixels + (static_cast<size_t>(r.top) * buffer.width + r.left) * bytesPerPixel;
    for (size_t i = 0; i < rowBytes; i += bytesPerPixel) std::memcpy(first + i, pixel, bytesPerPixel);
    for (int y = r.top + 1; y < r.bottom; ++y) {
        std::memcpy(buffer.pixels + (static_cast<size_t>(y) * buffer.width + r.left) * bytesPerPixel, first, rowBytes);
    }
}

int BlitPicture(const Surface& surface, const PixelBuffer& buffer, int destX, int destY, Rect source, int opacity,
                int tone, int blend) {
    // The destination starts as large as the source rectangle, and ClipOneToOne is given both.
    Rect dest{destX, destY, destX + source.right - source.left, destY + source.bottom - source.top};
    // The source rectangle must lie wholly inside the surface before clipping, or nothing is
    // drawn.
    if (buffer.pixels == nullptr || !FitsSurface(surface, source) || !ClipOneToOne(dest, source, buffer.Bounds())) {
        return 0;
    }
    BlitJob job = StartJob(buffer, opacity, tone);
    // Taken from source as ClipOneToOne left it, at that rectangle's top-left.
    job.source = surface.pixels.data() + (static_cast<size_t>(source.top) * surface.width + source.left) * 4;
    job.sourceWidth = surface.width;
    job.opaque = surface.opaque;
    job.dest = At(buffer, dest.left, dest.top);
    job.width = dest.right - dest.left;
    job.height = dest.bottom - dest.top;
    // Blend 1 selects additive; every other value draws alpha.
    BlitRowFor(S::Picture, P::OneToOne, blend == 1 ? B::Additive : B::Alpha, job.opacity != 256, job.tone != 256)
        .loop(job);
    return 1;
}

int BlitPictureTransformed(const Surface& surface, const PixelBuffer& buffer, const DrawItem& item, Rect clip,
                           int opacity, int tone, int blend) {
    if (!FitsSurface(surface, {item.srcLeft, item.srcTop, item.srcRight, item.srcBottom})) return 0;
    BlitJob job = StartJob(buffer, opacity, tone);
    // Starts at the surface's first pixel; TransformedRow adds the source rectangle's corner
    // itself.
    job.source = surface.pixels.data();
    job.sourceWidth = surface.width;
    return RunTransformed(job, buffer, item, clip, S::Picture, blend == 1 ? B::Additive : B::Alpha);
}

int FillBox(uint32_t colour, const PixelBuffer& buffer, Rect dest, int opacity, int tone, int blend) {
    Rect unused = dest;
    if (buffer.pixels == nullptr || !ClipOneToOne(dest, unused, buffer.Bounds())) return 0;
    BlitJob job = StartJob(buffer, opacity, tone);
    SetColour(job, colour);
    job.dest = At(buffer, dest.left, dest.top);
    job.width = dest.right - dest.left;
    job.height = dest.bottom - dest.top;
    BlitRowFor(S::Box, P::OneToOne, blend == 1 ? B::Additive : B::Alpha, job.opacity != 256, job.tone != 256).loop(job);
    return 1;
}

int FillBoxTransformed(uint32_t colour, const PixelBuffer& buffer, const DrawItem& item, Rect clip, int opacity,
                       int tone) {
    // A box has no surface, so only a positive source extent is required.
    if (item.srcLeft >= item.srcRight || item.srcTop >= item.srcBottom) return 0;
    BlitJob job = StartJob(buffer, opacity, tone);
    SetColour(job, colour);
    return RunTransformed(job, buffer, item, clip, S::Box, B::Alpha);
}

}  // namespace vn
