#include "engine/graphics/Screen.h"

#include <algorithm>

namespace vn {

void Screen::Init(int width, int height) {
    logicalWidth = width;
    logicalHeight = height;
    backBuffer.assign(static_cast<size_t>(width) * height * 3, 0);
    glyphSize = (width * 64 / 640) * 4;
    glyphBitmap.assign(static_cast<size_t>(glyphSize) * glyphSize * 3, 0);
}

namespace {

// Where a presented rectangle lies after clipping: the frame buffer byte of
// its top-left pixel, the back-buffer pixel it comes from, its size.
struct PresentArea {
    uint8_t* dest = nullptr;
    const uint8_t* source = nullptr;
    int width = 0, height = 0;
};

// A block of the portrait transpose: 32 rows make each stored run a cache line.
constexpr int kTileRows = 32;
constexpr int kTileColumns = 64;

using Tile = uint8_t[kTileRows][kTileColumns * 2];

// The tile's 16-bit values column by column into dest, a column's values
// side by side, columns destStride bytes apart: 8 × 8 blocks through the
// kernel, the edges that do not fill a block one value at a time.
void TransposeTile(const PixelKernels& kernels, const Tile& tile, int rows, int columns, uint8_t* dest,
                   ptrdiff_t destStride) {
    const int fullRows = rows & ~7, fullColumns = columns & ~7;
    for (int i = 0; i < fullColumns; i += 8) {
        for (int j = 0; j < fullRows; j += 8) {
            kernels.transpose16(&tile[j][2 * i], sizeof tile[0], dest + i * destStride + 2 * j, destStride);
        }
    }
    for (int i = 0; i < columns; ++i) {
        const int from = i < fullColumns ? fullRows : 0;
        uint8_t* d = dest + i * destStride;
        for (int j = from; j < rows; ++j) d[2 * j] = tile[j][2 * i], d[2 * j + 1] = tile[j][2 * i + 1];
    }
}

PresentArea Clip(const Screen& screen, uint8_t* frameBuffer, const Rect* rect, Point source) {
    const int W = screen.logicalWidth, H = screen.logicalHeight;
    Rect r = rect != nullptr ? *rect : Rect{0, 0, W, H};
    Point s = rect != nullptr ? source : Point{};
    // Clip against the screen and the back buffer together.
    if (r.left < 0) s.x -= r.left, r.left = 0;
    if (r.top < 0) s.y -= r.top, r.top = 0;
    if (s.x < 0) r.left -= s.x, s.x = 0;
    if (s.y < 0) r.top -= s.y, s.y = 0;
    const int width = std::min(std::min(r.right, W) - r.left, W - s.x);
    const int height = std::min(std::min(r.bottom, H) - r.top, H - s.y);
    if (frameBuffer == nullptr || width <= 0 || height <= 0 || screen.backBuffer.empty()) return {};
    const int32_t xPitch = screen.properties.xPitch, yPitch = screen.properties.yPitch;
    return {frameBuffer + int64_t{r.top} * xPitch + int64_t{W - 1 - r.left} * yPitch,
            screen.backBuffer.data() + (static_cast<size_t>(s.y) * W + s.x) * 3, width, height};
}

}  // namespace

void Screen::Present(uint8_t* frameBuffer, const Rect* rect, Point source) const {
    Present(frameBuffer, rect, source, PixelBestKernels());
}

void Screen::Present(uint8_t* frameBuffer, const Rect* rect, Point source, const PixelKernels& kernels) const {
    const PresentArea a = Clip(*this, frameBuffer, rect, source);
    if (a.width <= 0) return;
    const int32_t xPitch = properties.xPitch, yPitch = properties.yPitch;
    const size_t sourceRow = static_cast<size_t>(logicalWidth) * 3;
    if (yPitch == -2) {
        // Logical rows lie in frame buffer rows, left to right.
        for (int y = 0; y < a.height; ++y) {
            kernels.pack565Row(a.dest + int64_t{y} * xPitch, a.source + y * sourceRow, a.width);
        }
    } else if (xPitch == 2) {
        // Logical columns lie in frame buffer rows (the portrait buffer): a
        // block of rows is packed, then written out column by column.
        alignas(64) Tile tile;
        for (int y0 = 0; y0 < a.height; y0 += kTileRows) {
            const int rows = std::min(kTileRows, a.height - y0);
            for (int x0 = 0; x0 < a.width; x0 += kTileColumns) {
                const int columns = std::min(kTileColumns, a.width - x0);
                for (int j = 0; j < rows; ++j)
                    kernels.pack565Row(tile[j], a.source + (y0 + j) * sourceRow + x0 * 3, columns);
                uint8_t* d = a.dest + int64_t{y0} * 2 - int64_t{x0} * yPitch;
                TransposeTile(kernels, tile, rows, columns, d, -yPitch);
            }
        }
    } else {
        PresentPlain(frameBuffer, rect, source);
    }
}

void Screen::PresentPlain(uint8_t* frameBuffer, const Rect* rect, Point source) const {
    const PresentArea a = Clip(*this, frameBuffer, rect, source);
    const int32_t xPitch = properties.xPitch, yPitch = properties.yPitch;
    uint8_t* rowDest = a.dest;
    const uint8_t* rowSrc = a.source;
    for (int y = 0; y < a.height; ++y) {
        uint8_t* d = rowDest;
        const uint8_t* p = rowSrc;
        for (int x = 0; x < a.width; ++x) {
            const uint16_t v = To565(p[0], p[1], p[2]);
            d[0] = static_cast<uint8_t>(v);
            d[1] = static_cast<uint8_t>(v >> 8);
            d -= yPitch;
            p += 3;
        }
        rowDest += xPitch;
        rowSrc += static_cast<size_t>(logicalWidth) * 3;
    }
}

void Screen::Defer(const Rect& rect) {
    const auto inside = [](const Rect& a, const Rect& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    };
    // Only exact rectangles: a wider one could overwrite what another
    // writer drew into the frame buffer outside them.
    for (const Rect& w : waiting_) {
        if (inside(rect, w)) return;
    }
    std::erase_if(waiting_, [&](const Rect& w) { return inside(w, rect); });
    waiting_.push_back(rect);
    if (waiting_.size() > kMaxWaiting) Refresh();
}

void Screen::Refresh(uint8_t* frameBuffer) {
    frameBuffer_ = frameBuffer;
    if (holdRefresh) return;
    if (frameBuffer != nullptr) {
        for (const Rect& r : waiting_) Present(frameBuffer, &r, {r.left, r.top});
    }
    waiting_.clear();
}

void PresentFrame(Platform& platform, Screen& screen, const std::vector<Rect>& dirty, Point shake) {
    const bool still = shake == Point{};
    if (still && dirty.empty()) return;
    if (still && screen.onDemand) {
        // The same calls as at once, the conversion left to the next refresh.
        screen.holdRefresh = true;
        screen.SetFrameBuffer(platform.BeginDraw());
        screen.holdRefresh = false;
        for (const Rect& r : dirty) {
            screen.Defer(r);
            platform.PresentRect(r);
        }
        platform.EndDraw();
        return;
    }
    const std::vector<Rect> whole{{0, 0, screen.logicalWidth, screen.logicalHeight}};
    const std::vector<Rect>& rects = still ? dirty : whole;
    uint8_t* frameBuffer = platform.BeginDraw();
    for (Rect dest : rects) {
        Point source{dest.left, dest.top};
        // Strips uncovered by the shift keep the frame buffer's old content.
        if (shake.x > 0) dest.left += shake.x;
        if (shake.x < 0) source.x -= shake.x, dest.right += shake.x;
        if (shake.y > 0) dest.top += shake.y;
        if (shake.y < 0) source.y -= shake.y, dest.bottom += shake.y;
        screen.Present(frameBuffer, &dest, source);
        platform.PresentRect(dest);
    }
    platform.EndDraw();
}

void PresentWhole(Platform& platform, const Screen& screen) {
    uint8_t* frameBuffer = platform.BeginDraw();
    screen.Present(frameBuffer, nullptr, {});
    platform.EndDraw();
}

}  // namespace vn
