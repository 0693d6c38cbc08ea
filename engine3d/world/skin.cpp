// The skin extensions of geometries and atomics and the skin interface over them.
#include "engine3d/world/skin.h"

#include <new>
#include <vector>

#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"

namespace varnok::engine {

namespace {

// The skin a geometry owns: the driver's record and the arrays it points into.
struct GeometrySkinData {
    // Its pointers refer to the vectors below, so a member-wise copy of this struct still points
    // into the source's arrays until `Link` runs on the copy.
    D3D9Skin skin;
    std::vector<EngineMatrix> inverseBind;
    std::vector<std::uint8_t> indices;
    std::vector<float> weights;

    // Points the record at this copy's own arrays.
    void Link() {
        // `SetGeometrySkin` requires at least one bone, so this array has entries; the other two
        // are empty for a geometry without vertices and are then given as null.
        skin.inverseBindMatrices = inverseBind.data();
        skin.boneIndices = indices.empty() ? nullptr : indices.data();
        skin.weights = weights.empty() ? nullptr : weights.data();
    }
};

// Both offsets stay negative until `AttachSkinPlugin` registers the extensions, and lookups answer
// null while they are.
std::int32_t g_geometryOffset = -1;
std::int32_t g_atomicOffset = -1;

GeometrySkinData** SkinSlot(const Geometry* geometry) {
    if (!geometry || g_geometryOffset < 0) return nullptr;
    return static_cast<GeometrySkinData**>(PluginData(const_cast<Geometry*>(geometry), g_geometryOffset));
}

// The slot has to start as null because `SetGeometrySkin` and `CopySkin` delete whatever pointer
// they find in it.
void* ConstructSkin(void* object, std::int32_t offset, std::int32_t) {
    *static_cast<GeometrySkinData**>(PluginData(object, offset)) = nullptr;
    return object;
}

void* DestroySkin(void* object, std::int32_t offset, std::int32_t) {
    auto** slot = static_cast<GeometrySkinData**>(PluginData(object, offset));
    delete *slot;
    *slot = nullptr;
    return object;
}

void* CopySkin(void* destination, const void* source, std::int32_t offset, std::int32_t) {
    auto* const* from = static_cast<GeometrySkinData* const*>(PluginData(const_cast<void*>(source), offset));
    auto** to = static_cast<GeometrySkinData**>(PluginData(destination, offset));
    // The destination's earlier skin goes first, so copying from a geometry without a skin leaves
    // the destination without one too.
    delete *to;
    *to = nullptr;
    if (*from) {
        *to = new (std::nothrow) GeometrySkinData(**from);
        // The slot is already null here, so a failed copy leaves nothing dangling for
        // `DestroySkin`.
        if (!*to) return nullptr;
        (*to)->Link();
    }
    return destination;
}

// Serves as constructor and destructor: the atomic doesn't own its hierarchy, so clearing the
// pointer is all the teardown there is.
void* ConstructHierarchySlot(void* object, std::int32_t offset, std::int32_t) {
    *static_cast<D3D9BoneHierarchy**>(PluginData(object, offset)) = nullptr;
    return object;
}

// Copies only the pointer, so both atomics are posed by the same hierarchy until one slot is
// changed.
void* CopyHierarchySlot(void* destination, const void* source, std::int32_t offset, std::int32_t) {
    *static_cast<D3D9BoneHierarchy**>(PluginData(destination, offset)) =
        *static_cast<D3D9BoneHierarchy* const*>(PluginData(const_cast<void*>(source), offset));
    return destination;
}

class WorldSkinAccess final : public D3D9SkinAccess {
public:
    D3D9Skin* GeometrySkin(const Geometry* geometry) const override { return GetGeometrySkin(geometry); }
    D3D9BoneHierarchy** AtomicHierarchySlot(Atomic* atomic) const override {
        if (!atomic || g_atomicOffset < 0) return nullptr;
        return static_cast<D3D9BoneHierarchy**>(PluginData(atomic, g_atomicOffset));
    }
};

const WorldSkinAccess g_access;

}  // namespace

std::int32_t AttachSkinPlugin() {
    g_geometryOffset = GeometryRegisterPlugin(sizeof(GeometrySkinData*), kSkinPluginId, ConstructSkin,
                                              DestroySkin, CopySkin);
    g_atomicOffset = AtomicRegisterPlugin(sizeof(D3D9BoneHierarchy*), kSkinPluginId, ConstructHierarchySlot,
                                          ConstructHierarchySlot, CopyHierarchySlot);
    // The interface is installed only once both offsets are valid.
    if (g_geometryOffset < 0 || g_atomicOffset < 0) return 0;
    SetD3D9SkinAccess(&g_access);
    return 1;
}

// Each null return comes before the slot is touched, which is what keeps the old skin in place on
// a rejected definition.
Geometry* SetGeometrySkin(Geometry* geometry, const SkinDefinition& definition) {
    GeometrySkinData** slot = SkinSlot(geometry);
    if (!slot || definition.boneCount < 1 || definition.boneCount > 256 ||
        definition.maxWeightsPerVertex < 1 || definition.maxWeightsPerVertex > 4) {
        return nullptr;
    }
    // A negative vertex count is treated as zero, giving a skin with matrices but no indices or
    // weights.
    const auto vertices = static_cast<std::size_t>(geometry->vertexCount > 0 ? geometry->vertexCount : 0);
    if (vertices > 0 && (!definition.boneIndices || !definition.weights)) return nullptr;
    auto* data = new (std::nothrow) GeometrySkinData;
    if (!data) return nullptr;
    data->inverseBind.assign(definition.boneCount, MatrixIdentity());
    if (definition.inverseBindMatrices) {
        data->inverseBind.assign(definition.inverseBindMatrices,
                                 definition.inverseBindMatrices + definition.boneCount);
    }
    if (vertices > 0) {
        // The stride is four per vertex whatever `maxWeightsPerVertex` says: 100 vertices read 400
        // indices and 400 weights even when the maximum is 1.
        data->indices.assign(definition.boneIndices, definition.boneIndices + 4 * vertices);
        data->weights.assign(definition.weights, definition.weights + 4 * vertices);
    }
    data->skin.boneCount = definition.boneCount;
    data->skin.singleBone = 0;
    data->skin.maxWeightsPerVertex = definition.maxWeightsPerVertex;
    // Must follow the last `assign`, since that can reallocate a vector and move its data.
    data->Link();
    // Pointers obtained earlier from `GetGeometrySkin` end here, as the record lives inside the
    // deleted object.
    delete *slot;
    *slot = data;
    // The driver instances skinned geometry its own way: what it holds is made again.
    if (geometry->instanceData) ResourceArenaFreeEntry(geometry->instanceData);
    return geometry;
}

// The result points into the geometry's own data, so it lasts only until the skin is replaced or
// the geometry destroyed.
D3D9Skin* GetGeometrySkin(const Geometry* geometry) {
    GeometrySkinData** slot = SkinSlot(geometry);
    return slot && *slot ? &(*slot)->skin : nullptr;
}

}  // namespace varnok::engine
