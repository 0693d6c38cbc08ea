#include "ui/runtime/release_queue.h"

#include "engine3d/core/raster.h"

namespace varnok::ui {

namespace {

cUI_ReleaseQueue* g_queue = nullptr;
cUI_ReleaseQueue::ClumpDestroyer g_destroy_clump = nullptr;

}  // namespace

cUI_ReleaseQueue::cUI_ReleaseQueue() { g_queue = this; }

cUI_ReleaseQueue::~cUI_ReleaseQueue() {
    if (g_queue == this) g_queue = nullptr;
}

cUI_ReleaseQueue* cUI_ReleaseQueue::Instance() { return g_queue; }

void cUI_ReleaseQueue::SetClumpDestroyer(ClumpDestroyer destroyer) { g_destroy_clump = destroyer; }

std::int32_t cUI_ReleaseQueue::ReleaseClump(engine::Clump* clump) {
    if (clump != nullptr && g_destroy_clump != nullptr) g_destroy_clump(clump);
    return 1;
}

std::int32_t cUI_ReleaseQueue::ReleaseRaster(engine::EngineRaster* raster) {
    if (raster != nullptr) engine::RasterDestroy(raster);
    return 1;
}

}  // namespace varnok::ui
