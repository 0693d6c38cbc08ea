/*
 * Destroys clumps and rasters as soon as the UI hands them over. ReleaseEngineClump goes through
 * the live queue when there is one and otherwise calls DestroyEngineClump directly, so a clump
 * ends the same way in both cases.
 */
#include "ui/runtime/release_queue.h"

#include "engine3d/core/raster.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/scene_world.h"

namespace varnok::ui {

namespace {

cUI_ReleaseQueue* g_queue = nullptr;

}  // namespace

cUI_ReleaseQueue::cUI_ReleaseQueue() {
    g_queue = this;
}

cUI_ReleaseQueue::~cUI_ReleaseQueue() {
    // Only the registered queue clears the pointer; destroying an older one leaves a newer one
    // reachable.
    if (g_queue == this) g_queue = nullptr;
}

cUI_ReleaseQueue* cUI_ReleaseQueue::Instance() {
    return g_queue;
}

std::int32_t cUI_ReleaseQueue::ReleaseClump(engine::Clump* clump) {
    DestroyEngineClump(clump);
    return 1;
}

std::int32_t cUI_ReleaseQueue::ReleaseRaster(engine::EngineRaster* raster) {
    if (raster != nullptr) engine::RasterDestroy(raster);
    return 1;
}

std::int32_t DestroyEngineClump(engine::Clump* clump) {
    if (clump == nullptr) return 0;
    // The clump leaves its world first, so the world does not keep a destroyed clump.
    if (engine::SceneWorld* world = engine::GetClumpSceneWorld(clump))
        engine::RemoveClumpFromSceneWorld(world, clump);
    engine::DestroyClump(clump);
    return 1;
}

std::int32_t ReleaseEngineClump(engine::Clump* clump) {
    if (clump == nullptr) return 0;
    if (cUI_ReleaseQueue* queue = cUI_ReleaseQueue::Instance()) return queue->ReleaseClump(clump);
    return DestroyEngineClump(clump);
}

}  // namespace varnok::ui
