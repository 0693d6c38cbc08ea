// The world plug-in's attach order.
#include "engine3d/world/world_plugin.h"

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_lights.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/keyframe_animation.h"
#include "engine3d/world/light.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/scene_object_access.h"
#include "engine3d/world/scene_world.h"
#include "engine3d/world/skin.h"
#include "engine3d/world/spline.h"
#include "engine3d/world/toolkit_2d.h"
#include "engine3d/world/world_object_access.h"

namespace varnok::engine {

// Attaches the world layer to the engine and runs the engine's start and stop around it. The
// attach steps are chained so that the first failure ends the sequence and later ones do not run.
// AttachWorldPlugin undoes nothing itself: StartWorldEngine calls it between EngineInit and
// EngineOpen and takes a partial start down again. StopWorldEngine is for an engine that started
// fully.
std::int32_t AttachWorldPlugin() {
    // The module attach calls report failure with a negative number, while the extension calls
    // below report it with zero or false.
    if (MaterialModuleAttach() < 0 || MeshModuleAttach() < 0 || GeometryModuleAttach() < 0 ||
        ClumpModuleAttach() < 0 || LightModuleAttach() < 0 || SectorModulesAttach() < 0 ||
        WorldModuleAttach() < 0 || WorldExtraModuleAttach() < 0) {
        return 0;
    }
    if (!AttachWorldObjectExtensions()) return 0;
    if (!AttachClumpLinkExtensions() || !AttachSkinPlugin()) return 0;
    // The driver reads the scene's objects through the world layer's interface.
    SetD3D9WorldAccess(GetSceneObjectAccess());
    if (!RegisterD3D9LightPlugin() || !AttachWorldDeviceModule()) return 0;
    InstallGeometryDeviceRestore();
    return 1;
}

bool StartWorldEngine(void* deviceParameters, std::uint32_t arenaSize) {
    if (!EngineSetDriver(D3D9Driver()) || !EngineInit(nullptr, 0, arenaSize)) return false;
    // Material effects follow the world plug-in; keyframe animation attaches
    // before the bone hierarchy that registers a scheme with it; splines come last.
    if (AttachWorldPlugin() && AttachMaterialEffectsPlugin() && AttachKeyframeAnimationPlugin() &&
        AttachBoneHierarchyPlugin() && AttachSplinePlugin() && EngineOpen(deviceParameters) &&
        EngineStart()) {
        return true;
    }
    // The open count tells how far the start got. After a failed attach the engine was not opened
    // and needs only the shutdown, but if EngineStart fails after a successful open, it must be
    // closed first.
    if (EngineGetOpenCount() > 0) EngineClose();
    EngineShutdown();
    EngineSetDriver(nullptr);
    return false;
}

void StopWorldEngine() {
    Close2DToolkit();
    EngineStop();
    EngineClose();
    EngineShutdown();
    EngineSetDriver(nullptr);
    EngineError discard;
    ErrorGet(&discard);
}

}  // namespace varnok::engine
