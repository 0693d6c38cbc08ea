// The geometry, mesh-header and material share of the driver's world interface.
#include "engine3d/world/world_object_access.h"

#include <algorithm>
#include <vector>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/engine.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

// Gives the driver flat, read-only descriptions of geometries, meshes and materials, and keeps a
// list of geometries to be rewritten after a device reset. AttachWorldDeviceModule comes first: it
// reserves the flags word whose place in each geometry this offset records, and the accessors
// reach the word through it. The driver then adds and removes geometries through
// WorldObjectAccess. When the device is restored, the installed callback walks the list and sets
// each member's lock flags. The list and offsets are plain globals without locking. An offset of
// -1 means the word is not registered.
std::int32_t g_geometryInstanceFlagsOffset = -1;
std::int32_t g_sectorInstanceFlagsOffset = -1;

namespace {

// Geometries whose vertices sit in buffers a device reset loses, newest first.
std::vector<Geometry*>& TrackedGeometries() {
    // Built on the first call, so code running during static initialisation can already use the
    // list. It holds borrowed pointers: a geometry must be untracked before it is freed, or the
    // next restore writes through a dangling pointer.
    static std::vector<Geometry*> tracked;
    return tracked;
}

// The callback that was in place at installation; null when there was none.
DeviceCallback g_previousRestore = nullptr;

// The earlier callback runs first, then the geometries are marked. The list is not emptied, so its
// members are marked again at the next restore.
void OnDeviceRestored() {
    if (g_previousRestore) g_previousRestore();
    SetTrackedGeometriesLockFlags();
}

// Serves as both constructor and destructor of the word, for geometries and sectors alike.
void* ClearWord(void* object, std::int32_t offset, std::int32_t) {
    *static_cast<std::uint32_t*>(PluginData(object, offset)) = 0;
    return object;
}

// The cast only satisfies PluginData's signature; the source word is read, never written.
void* CopyWord(void* destination, const void* source, std::int32_t offset, std::int32_t) {
    *static_cast<std::uint32_t*>(PluginData(destination, offset)) =
        *static_cast<const std::uint32_t*>(PluginData(const_cast<void*>(source), offset));
    return destination;
}

void* DeviceModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    ++*static_cast<std::int32_t*>(PluginData(instance, offset));
    return instance;
}

void* DeviceModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    // With two opens, the first close takes the count from 2 to 1 and keeps the list; the second
    // reaches 0 and empties it.
    if (--*static_cast<std::int32_t*>(PluginData(instance, offset)) == 0) TrackedGeometries().clear();
    return instance;
}

}  // namespace

std::int32_t AttachWorldDeviceModule() {
    if (EngineRegisterPlugin(sizeof(std::int32_t), kWorldDeviceModuleId, DeviceModuleOpen,
                             DeviceModuleClose) < 0) {
        return 0;
    }
    g_geometryInstanceFlagsOffset =
        GeometryRegisterPlugin(sizeof(std::uint32_t), kWorldDeviceModuleId, ClearWord, ClearWord, CopyWord);
    g_sectorInstanceFlagsOffset =
        SectorRegisterPlugin(sizeof(std::uint32_t), kWorldDeviceModuleId, ClearWord, ClearWord, CopyWord);
    // The two offsets are judged together, but one that succeeded keeps its value even when the
    // result is 0.
    return g_geometryInstanceFlagsOffset < 0 || g_sectorInstanceFlagsOffset < 0 ? 0 : 1;
}

void TrackGeometry(Geometry* geometry) {
    std::vector<Geometry*>& tracked = TrackedGeometries();
    if (std::find(tracked.begin(), tracked.end(), geometry) == tracked.end()) {
        // Inserting at the front keeps the newest first, at the cost of shifting the others.
        tracked.insert(tracked.begin(), geometry);
    }
}

void UntrackGeometry(Geometry* geometry) {
    std::vector<Geometry*>& tracked = TrackedGeometries();
    tracked.erase(std::remove(tracked.begin(), tracked.end(), geometry), tracked.end());
}

bool IsGeometryTracked(const Geometry* geometry) {
    const std::vector<Geometry*>& tracked = TrackedGeometries();
    return std::find(tracked.begin(), tracked.end(), geometry) != tracked.end();
}

void UntrackAllGeometries() {
    TrackedGeometries().clear();
}

void SetTrackedGeometriesLockFlags() {
    for (Geometry* geometry : TrackedGeometries()) geometry->lockFlags = kGeometryLockAll;
}

void InstallGeometryDeviceRestore() {
    // Installing twice must not make the callback call itself.
    if (GetDeviceRestoreCallback() == OnDeviceRestored) return;
    // Saved before the new callback is set; afterwards the getter would return OnDeviceRestored
    // itself.
    g_previousRestore = GetDeviceRestoreCallback();
    SetDeviceRestoreCallback(OnDeviceRestored);
}

D3D9GeometryInfo WorldObjectAccess::GetGeometry(const Geometry* geometry) const {
    D3D9GeometryInfo info{};
    info.formatFlags = geometry->formatFlags;
    info.triangleCount = static_cast<std::uint32_t>(geometry->triangleCount);
    info.vertexCount = static_cast<std::uint32_t>(geometry->vertexCount);
    info.morphTargetCount = static_cast<std::uint32_t>(geometry->morphTargetCount);
    info.texCoordSetCount = static_cast<std::uint32_t>(geometry->texCoordSetCount);
    // Pre-lit colours are stored as red, green, blue, alpha bytes: the driver's layout.
    static_assert(sizeof(EngineRgba) == 4 && alignof(EngineRgba) == 1, "colours are four bytes");
    info.prelit = reinterpret_cast<const EngineRgba*>(geometry->preLitColours);
    static_assert(sizeof(TexCoords) == sizeof(EngineTexCoords), "texture coordinates are two floats");
    // Bounded by the array's capacity as well as by the geometry's count; slots past the count
    // keep their zeroed value. The arrays are passed as pointers, not copied, so they must outlive
    // the returned record.
    for (std::int32_t i = 0; i < kGeometryMaxTexCoordSets && i < geometry->texCoordSetCount; ++i) {
        info.texCoords[i] = reinterpret_cast<const EngineTexCoords*>(geometry->texCoords[i]);
    }
    info.mesh = geometry->mesh;
    return info;
}

D3D9MorphTargetInfo WorldObjectAccess::GetMorphTarget(const Geometry* geometry, std::uint32_t index) const {
    // The index is not checked: it must be below the geometry's morphTargetCount.
    const MorphTarget& target = geometry->morphTargets[index];
    return D3D9MorphTargetInfo{target.positions, target.normals};
}

std::uint16_t WorldObjectAccess::GeometryLockFlags(const Geometry* geometry) const {
    return geometry->lockFlags;
}

void WorldObjectAccess::SetGeometryLockFlags(Geometry* geometry, std::uint16_t flags) const {
    geometry->lockFlags = flags;
}

EngineResourceEntry** WorldObjectAccess::GeometryInstanceSlot(Geometry* geometry) const {
    // Hands out the field's address, so the caller can replace the entry as well as read it.
    return &geometry->instanceData;
}

std::uint32_t* WorldObjectAccess::GeometryInstanceFlags(Geometry* geometry) const {
    if (g_geometryInstanceFlagsOffset < 0) return nullptr;
    return static_cast<std::uint32_t*>(PluginData(geometry, g_geometryInstanceFlagsOffset));
}

void WorldObjectAccess::TrackGeometryForDeviceRestore(Geometry* geometry) const {
    TrackGeometry(geometry);
}

void WorldObjectAccess::UntrackGeometryForDeviceRestore(Geometry* geometry) const {
    UntrackGeometry(geometry);
}

D3D9MeshHeaderInfo WorldObjectAccess::GetMeshHeader(const MeshHeader* header) const {
    // The header's kind is a list or a strip of indexed triangles; the meshes
    // always carry their indices.
    return D3D9MeshHeaderInfo{0, static_cast<std::uint32_t>(MeshPrimitiveType(header->kindFlags)),
                              header->meshCount, header->serial, header->totalIndices};
}

D3D9MeshInfo WorldObjectAccess::GetMesh(const MeshHeader* header, std::uint32_t index) const {
    // The index must be below the header's meshCount; nothing checks it here.
    const Mesh& mesh = MeshHeaderMeshes(header)[index];
    return D3D9MeshInfo{mesh.indices, mesh.indexCount, mesh.material};
}

D3D9MaterialInfo WorldObjectAccess::GetMaterial(const Material* material) const {
    // Packs component 0 into the lowest byte: 0x11, 0x22, 0x33, 0x44 give 0x44332211. Widening to
    // unsigned first keeps a last component of 128 or more out of a signed int's sign bit.
    const std::uint32_t colour = static_cast<std::uint32_t>(material->colour[0]) |
                                 static_cast<std::uint32_t>(material->colour[1]) << 8 |
                                 static_cast<std::uint32_t>(material->colour[2]) << 16 |
                                 static_cast<std::uint32_t>(material->colour[3]) << 24;
    // The surface values are matched by position: ambient, specular, then diffuse.
    return D3D9MaterialInfo{material->texture, colour,
                            SurfaceProperties{material->ambient, material->specular, material->diffuse}};
}

}  // namespace varnok::engine
