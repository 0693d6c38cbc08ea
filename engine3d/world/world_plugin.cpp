// The world plug-in's attach order.
#include "engine3d/world/world_plugin.h"

#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/world_object_access.h"

namespace varnok::engine {

std::int32_t AttachWorldPlugin() {
    if (MaterialModuleAttach() < 0 || MeshModuleAttach() < 0 || GeometryModuleAttach() < 0) {
        return 0;
    }
    if (!AttachGeometryMeshExtension() || !AttachWorldDeviceModule()) return 0;
    InstallGeometryDeviceRestore();
    return 1;
}

}  // namespace varnok::engine
