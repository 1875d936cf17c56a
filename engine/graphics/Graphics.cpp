#include "engine/graphics/Graphics.h"

#include <nlohmann/json.hpp>

namespace vn {

Graphics::Graphics(Platform& platform, Screen& screen, GameTick& tick)
    : pictures(screen.logicalWidth, screen.logicalHeight), platform_(platform), screen_(screen), tick_(tick) {}

void Graphics::BeginFrame() {}

void Graphics::Update() {}

bool Graphics::Compose() { return true; }

void Graphics::Present() { PresentFrame(platform_, screen_, dirtyList, shakeOffset); }

void Graphics::EndFrame() {
    lastDirty_.swap(dirtyList);
    dirtyList.clear();
}

nlohmann::json Graphics::Dump() const {
    nlohmann::json dirty = nlohmann::json::array();
    for (const Rect& r : lastDirty_) dirty.push_back({r.left, r.top, r.right, r.bottom});
    return {{"level", level},
            {"fillWithLevel", fillWithLevel},
            {"shakeOffset", {shakeOffset.x, shakeOffset.y}},
            {"dirty", dirty},
            {"pictures", pictures.Dump(platform_)}};
}

}  // namespace vn
