/*
 * Chooses and applies the conversion rule for an entry of each picture step. ConvertPictureEntry
 * picks a rule from kConversions by step. Each rule loads the entry's bitmap and may read related
 * entries through the EntryReader: bases named in the stand and visual tables, stand descriptors
 * and masks. It then gives the picture alpha from a mask, from near-black or exact-black keying,
 * or from a colour, composes it onto a base, and scales it. The result is a ConvertedEntry with a
 * kind and placement; problems go to the reader's Note, and Done turns an empty picture into
 * Failed.
 */
#include "converter/picture/PictureConversions.h"

#include <algorithm>
#include <array>

#include "converter/picture/PictureNames.h"
#include "converter/picture/PictureTables.h"

namespace vn {
namespace {

using Kind = ConvertedEntry::Kind;
using Mode = ConvPicture::ScaleMode;

// Standing pictures are placed relative to the bottom centre of the
// 640 × 480 design screen.
constexpr int kDesignCentreX = 320;
constexpr int kDesignBottom = 480;

// Holds references to the caller's name, settings and reader, valid only for one
// ConvertPictureEntry call.
struct Context {
    const std::string& name;
    std::span<const uint8_t> bytes;
    const PictureSettings& settings;
    EntryReader& reader;
};

ConvertedEntry Failed() { return {}; }

// Sums of table and descriptor values, kept inside int: far outside any
// picture, so clipping still drops everything.
int Offset(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -(1 << 30), 1 << 30)); }

ConvertedEntry Done(ConvPicture picture, Kind kind = Kind::Picture, int x = 0, int y = 0) {
    ConvertedEntry out;
    // A rule that ends with an empty picture reports Failed rather than an empty Picture.
    out.kind = picture.Empty() ? Kind::Failed : kind;
    out.picture = std::move(picture);
    out.placementX = x;
    out.placementY = y;
    return out;
}

// Carries a kind but no picture, for Copy and Skip.
ConvertedEntry Simple(Kind kind) {
    ConvertedEntry out;
    out.kind = kind;
    return out;
}

// The entry's own picture; a bad bitmap is noted and yields nothing.
std::optional<ConvPicture> OwnPicture(Context& c) {
    std::string error;
    auto picture = ConvPicture::FromBitmap(c.bytes, &error);
    if (!picture) c.reader.Note(c.name + ": " + error);
    return picture;
}

// Another entry's picture, absent when the archive lacks it or it is bad.
std::optional<ConvPicture> NamedPicture(Context& c, const std::string& name) {
    // An empty name, such as a stand without a base, reads nothing and adds no note.
    if (name.empty()) return std::nullopt;
    const auto bytes = c.reader.ReadNamed(name);
    if (!bytes) return std::nullopt;
    std::string error;
    auto picture = ConvPicture::FromBitmap(*bytes, &error);
    if (!picture) c.reader.Note(name + ": " + error);
    return picture;
}

std::optional<std::vector<uint8_t>> NamedBytes(Context& c, const std::string& name) {
    if (name.empty()) return std::nullopt;
    return c.reader.ReadNamed(name);
}

// Alpha from the mask when there is one that fits, else near-black keying.
void MaskOrKey(Context& c, ConvPicture& p, const std::optional<std::vector<uint8_t>>& mask) {
    // A mask that does not fit is noted, and the picture is keyed instead. With no mask at all,
    // keying follows silently.
    if (mask && p.AlphaFromMask(*mask)) return;
    if (mask) c.reader.Note(c.name + ": its mask does not match the picture's size");
    p.KeyNearBlack();
}

// The rule most pictures follow: a 16-bit picture (already widened) is
// scaled over opaque pixels; any other gets alpha and is scaled over all.
template <class Alpha>
ConvPicture Plain(Context& c, ConvPicture p, Alpha alpha) {
    // Widened 16-bit files never run the alpha callback, so they get no alpha at all.
    if (p.FileBitCount() == 16) {
        p.Scale(c.settings.scalePercent, Mode::OpaquePixels);
        return p;
    }
    alpha(p);
    p.Scale(c.settings.scalePercent, Mode::AllPixels);
    return p;
}

// Used for thumbnails and for system pictures of no special kind.
ConvertedEntry KeyedPlain(Context& c) {
    auto p = OwnPicture(c);
    if (!p) return Failed();
    return Done(Plain(c, std::move(*p), [](ConvPicture& q) { q.KeyNearBlack(); }));
}

ConvertedEntry Background(Context& c) {
    // Only an entry listed as a difference with a loadable base is composed. Anything else, the
    // base bitmaps included, is keyed as a plain picture.
    const auto record = FindVisualByDifference(c.settings.visualTable, c.name);
    auto base = record ? NamedPicture(c, record->baseName) : std::nullopt;
    if (!base) return KeyedPlain(c);
    auto p = OwnPicture(c);
    if (!p) return Failed();
    // The difference's non-black pixels are painted onto the base, and the base is returned, so
    // the result stays opaque and unkeyed.
    base->PasteOnto(*p, record->x, record->y);
    base->Scale(c.settings.scalePercent, Mode::OpaquePixels);
    return Done(std::move(*base));
}

ConvertedEntry Visual(Context& c) {
    auto p = OwnPicture(c);
    if (!p) return Failed();
    const auto record = FindVisualByDifference(c.settings.visualTable, c.name);
    auto base = record ? NamedPicture(c, record->baseName) : std::nullopt;
    if (base) {
        // Exact black marks where the base shows through. After blending the picture has the
        // base's size and is 24-bit, so it is scaled over opaque pixels.
        p->KeyBlack();
        p->BlendOnto(*base, record->x, record->y);
    }
    p->Scale(c.settings.scalePercent, Mode::OpaquePixels);
    return Done(std::move(*p));
}

struct StandPlacement {
    int x = 0;
    int y = kDesignBottom;  // placement 0, 0 without a descriptor
    int variantX = 0;
    int variantY = 0;
    std::string baseName;  // empty for a picture that is its own base
};

StandPlacement FindStandPlacement(Context& c) {
    StandPlacement s;
    // An entry found as a variant takes the variant offsets and the base name. One found as a base
    // bitmap takes only the descriptor's position.
    auto record = FindStandByVariant(c.settings.standTable, c.name);
    const bool variant = record.has_value();
    if (!variant) record = FindStandByBaseBitmap(c.settings.standTable, c.name);
    if (!record) return s;
    // The descriptor is read from the entry named by the record's standName.
    const auto bytes = NamedBytes(c, record->standName);
    const auto descriptor = bytes ? ReadStandDescriptor(*bytes) : std::nullopt;
    if (!descriptor) return s;
    s.x = descriptor->x;
    s.y = descriptor->y;
    if (variant) {
        s.variantX = record->variantX;
        s.variantY = record->variantY;
        s.baseName = descriptor->baseName;
    }
    return s;
}

ConvertedEntry Stand(Context& c) {
    // Descriptors, masks and other non-bitmaps are copied unchanged.
    if (!IsBitmapName(c.name)) return Simple(Kind::Copy);
    const StandPlacement s = FindStandPlacement(c);
    auto base = NamedPicture(c, s.baseName);
    // A variant blended onto its base has the base's size, so it uses the base's mask; otherwise
    // the entry's own mask applies.
    const std::string maskSource = base ? s.baseName : c.name;
    const auto mask = NamedBytes(c, StandMaskName(maskSource));
    auto p = OwnPicture(c);
    if (!p) return Failed();
    // Placement Y counts up from the design bottom: Y 479 gives 480 − 479 = 1.
    const int px = s.x, py = Offset(int64_t{kDesignBottom} - s.y);
    if (base) {
        p->KeyBlack();
        // The variant offset is added to the descriptor position relative to the bottom centre. X
        // 321, Y 479 and variant (0, 1) give (1, 0).
        p->BlendOnto(*base, Offset(int64_t{s.variantX} + s.x - kDesignCentreX),
                     Offset(int64_t{s.variantY} + s.y - kDesignBottom));
        MaskOrKey(c, *p, mask);
        p->Scale(c.settings.scalePercent, Mode::AllPixels);
        return Done(std::move(*p), Kind::Picture, px, py);
    }
    auto alpha = [&](ConvPicture& q) { MaskOrKey(c, q, mask); };
    return Done(Plain(c, std::move(*p), alpha), Kind::Picture, px, py);
}

ConvertedEntry Face(Context& c) {
    if (!IsBitmapName(c.name)) return Simple(Kind::Skip);
    const auto mask = NamedBytes(c, FaceMaskName(c.name));
    auto p = OwnPicture(c);
    if (!p) return Failed();
    auto alpha = [&](ConvPicture& q) { MaskOrKey(c, q, mask); };
    return Done(Plain(c, std::move(*p), alpha));
}

ConvertedEntry FramesStrip(Context& c, bool pad) {
    auto p = OwnPicture(c);
    if (!p) return Failed();
    // A 16-bit strip is only scaled over opaque pixels; it gets no keying, padding or alpha
    // sharing.
    if (p->FileBitCount() == 16) return Done(Plain(c, std::move(*p), [](ConvPicture&) {}));
    p->KeyNearBlack();
    if (pad) p->PadFrames();
    p->Scale(c.settings.scalePercent, Mode::AllPixels);
    // Runs after scaling, so every frame takes frame 0's scaled alpha.
    p->ShareFrameAlpha();
    return Done(std::move(*p));
}

ConvertedEntry SystemPicture(Context& c) {
    if (!IsBitmapName(c.name)) return Simple(Kind::Copy);
    switch (SystemPictureKindOf(c.name)) {
        case SystemPictureKind::Filter: {
            auto p = OwnPicture(c);
            if (!p) return Failed();
            // Filters get no alpha and become a mask of one value per pixel.
            p->Scale(c.settings.scalePercent, Mode::OpaquePixels);
            return Done(std::move(*p), Kind::Mask);
        }
        case SystemPictureKind::MascotPadded: return FramesStrip(c, true);
        case SystemPictureKind::Mascot: return FramesStrip(c, false);
        case SystemPictureKind::MessageWindow: {
            auto p = OwnPicture(c);
            if (!p) return Failed();
            return Done(Plain(c, std::move(*p), [](ConvPicture& q) {
                // Keying first makes the picture 32-bit, which ColorToAlpha requires.
                q.KeyNearBlack();
                q.ColorToAlpha({255, 0, 255}, 128, {255, 0, 0});  // magenta: half-transparent blue
            }));
        }
        case SystemPictureKind::Other: break;
    }
    return KeyedPlain(c);
}

using StepConversion = ConvertedEntry (*)(Context&);

// The array is indexed by the step's value, so its order must follow PictureStep.
constexpr std::array<StepConversion, 6> kConversions = {
    Background, Stand, Visual, Face, KeyedPlain, SystemPicture,
};

}  // namespace

ConvertedEntry ConvertPictureEntry(PictureStep step, const std::string& name, std::span<const uint8_t> bytes,
                                   const PictureSettings& settings, EntryReader& reader) {
    Context c{name, bytes, settings, reader};
    // at throws for a step outside the six rules.
    return kConversions.at(static_cast<size_t>(step))(c);
}

}  // namespace vn
