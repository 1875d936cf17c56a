#include "packaging/icons/AppIcons.h"

#include <algorithm>

#include "tools/samplegame/FigurePainter.h"
#include "tools/samplegame/Picture.h"
#include "tools/samplegame/SampleCast.h"

namespace vn {
namespace {

constexpr Rgb kInk{60, 50, 90};
constexpr Rgb kInkDark{38, 32, 60};
constexpr Rgb kLilac{170, 150, 210};
constexpr Rgb kPaper{250, 248, 240};
constexpr Rgb kGlow{250, 220, 130};
constexpr int kSupersample = 4;

// Design units: the icon is 256 units square; u is the pixel size of 1000 units.
struct Units {
    int u;
    int operator()(int v) const { return v * u / 1000; }
};

void RoundRect(Picture& pic, const Units& k, int x, int y, int w, int h, int r, Rgb c) {
    pic.FillRect(k(x + r), k(y), k(w - 2 * r), k(h), c);
    pic.FillRect(k(x), k(y + r), k(w), k(h - 2 * r), c);
    for (const int cx : {x + r, x + w - r - 1})
        for (const int cy : {y + r, y + h - r - 1}) pic.Ellipse(k(cx), k(cy), k(r), k(r), c);
}

// The title's night over the grove with a figure of the cast, w x h pixels.
Picture Scene(int w, int h, const CastMember& who) {
    Picture scene(w, h);
    const int horizon = h * 62 / 100;
    scene.VerticalGradient(0, 0, w, horizon, {40, 50, 110}, {150, 190, 230});
    scene.VerticalGradient(0, horizon, w, h - horizon, {120, 180, 130}, {60, 110, 70});
    for (int i = 0; i < 14; ++i) {
        const int r = std::max(1, w / 90);
        scene.Ellipse((i * 233) % w, (i * 131) % std::max(1, horizon * 3 / 4), r, r, {255, 255, 220});
    }
    for (int i = 0; i < 5; ++i) {
        scene.Ellipse(i * w / 4, horizon + h / 10, w / 7, h / 5, {40, 100, 60});
    }
    scene.Ellipse(w * 3 / 4, horizon + h / 8, w / 6, h / 5, {240, 240, 170});  // the grove's light
    // Head and shoulders: the figure's box is 256 x 420 units at scale 1000.
    const int scale = h * 1000 / 300;
    FigurePainter::Draw(scene, w * 2 / 5, h / 8, scale, who, Expression::Smile);
    return scene;
}

void PasteScene(Picture& pic, const Units& k, int x, int y, int w, int h, const CastMember& who) {
    pic.Paste(Scene(std::max(1, k(w)), std::max(1, k(h)), who), k(x), k(y));
}

// A sigmarion3: a clamshell with a landscape screen over its keyboard.
void DrawSigmarion3(Picture& pic, int u) {
    const Units k{u};
    RoundRect(pic, k, 16, 30, 224, 150, 16, kInk);
    PasteScene(pic, k, 30, 44, 196, 122, kCast[0]);
    pic.FillRect(k(28), k(180), k(200), k(8), kInkDark);
    RoundRect(pic, k, 6, 186, 244, 58, 14, kLilac);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 11; ++col) {
            pic.FillRect(k(22 + col * 20), k(196 + row * 14), k(14), k(9), kPaper);
        }
    }
}

// A Pocket PC: a portrait device with its screen above a pad and buttons.
void DrawPocketPc(Picture& pic, int u) {
    const Units k{u};
    RoundRect(pic, k, 50, 6, 156, 244, 24, kInk);
    PasteScene(pic, k, 64, 24, 128, 168, kCast[5]);
    pic.Ellipse(k(128), k(220), k(17), k(17), kLilac);
    pic.Ellipse(k(128), k(220), k(7), k(7), kInk);
    for (const int x : {84, 172}) pic.Ellipse(k(x), k(220), k(10), k(10), kPaper);
}

// The converter: the desktop's screen, an arrow, the handheld.
void DrawConverter(Picture& pic, int u) {
    const Units k{u};
    RoundRect(pic, k, 4, 18, 184, 132, 12, kInk);
    PasteScene(pic, k, 16, 30, 160, 106, kCast[11]);
    pic.FillRect(k(80), k(150), k(32), k(16), kInk);
    RoundRect(pic, k, 52, 164, 88, 14, 6, kInk);
    // The arrow, outlined in ink so it stands out on any background.
    for (int pass = 0; pass < 2; ++pass) {
        const int grow = pass == 0 ? 6 : 0;
        const Rgb c = pass == 0 ? kInk : kGlow;
        pic.FillRect(k(92 - grow), k(198 - grow), k(62 + grow), k(20 + 2 * grow), c);
        for (int y = 0; y <= 30 + grow; ++y) {
            const int half = 30 + grow - y;
            pic.FillRect(k(150 - grow + y), k(208 - half), std::max(1, k(2)), k(2 * half + 1), c);
        }
    }
    RoundRect(pic, k, 182, 96, 70, 152, 12, kInk);
    PasteScene(pic, k, 190, 108, 54, 96, kCast[0]);
    pic.Ellipse(k(217), k(226), k(10), k(10), kLilac);
}

constexpr AppIcon kIcons[] = {
    {"convVarnek", DrawConverter},
    {"player-sigmarion3", DrawSigmarion3},
    {"player-pocketpc", DrawPocketPc},
};

}  // namespace

std::span<const AppIcon> AppIcons() { return kIcons; }

RgbaImage DrawAppIcon(const AppIcon& icon, int size) {
    const int big = size * kSupersample;
    Picture pic(big, big, {0, 0, 0}, 0);
    icon.draw(pic, big * 1000 / 256);
    // Averaged with alpha as weight, so transparent pixels lend no colour.
    RgbaImage out;
    out.width = out.height = size;
    out.rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < kSupersample; ++dy) {
                for (int dx = 0; dx < kSupersample; ++dx) {
                    const uint8_t* p = pic.At(x * kSupersample + dx, y * kSupersample + dy);
                    for (int c = 0; c < 3; ++c) sum[c] += p[2 - c] * p[3];  // BGRA to RGB
                    sum[3] += p[3];
                }
            }
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) o[c] = sum[3] == 0 ? 0 : static_cast<uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
            o[3] = static_cast<uint8_t>((sum[3] + kSupersample * kSupersample / 2) / (kSupersample * kSupersample));
        }
    }
    return out;
}

}  // namespace vn
