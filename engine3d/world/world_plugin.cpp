// The world plug-in's attach order.
#include "engine3d/world/world_plugin.h"

#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"

namespace varnok::engine {

std::int32_t AttachWorldPlugin() {
    if (MaterialModuleAttach() < 0 || MeshModuleAttach() < 0 || GeometryModuleAttach() < 0) {
        return 0;
    }
    return AttachGeometryMeshExtension() ? 1 : 0;
}

}  // namespace varnok::engine
