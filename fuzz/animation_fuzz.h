#pragma once
// What the animation fuzz targets share: one engine on the null driver with
// the world, keyframe-animation and bone-hierarchy plug-ins for the whole run.

#include "engine3d/core/engine.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/keyframe_animation.h"
#include "engine3d/world/world_plugin.h"

namespace varnok::engine::fuzz {

// False when the engine could not start.
inline bool AnimationEngineStarted() {
    static void* window = &window;
    static const bool started = EngineInit(nullptr, 0, 0x10000) && AttachWorldPlugin() &&
                                AttachKeyframeAnimationPlugin() && AttachBoneHierarchyPlugin() &&
                                EngineOpen(&window) && EngineStart();
    return started;
}

}  // namespace varnok::engine::fuzz
