#pragma once
// The world layer's side of the Direct3D 9 driver's read interface: the
// geometry, mesh-header and material calls of `D3D9WorldAccess` over the real
// `Geometry`, `MeshHeader` and `Material` records, the geometries' instancing
// flags word and the list of geometries whose vertex data a device reset
// loses. The world, sector, atomic and light calls are left to the class that
// completes this one with the scene's worlds, sectors, atomics and lights.
//
// Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_world_access.h"

namespace varnok::engine {

// The world device module (0x50f: an open count; its last close empties the
// device-restore list) and its 4-byte instancing-flags word on every geometry
// (0 when constructed and destroyed, copied with its geometry).
inline constexpr std::int32_t kWorldDeviceModuleId = 0x50f;
extern std::int32_t g_geometryInstanceFlagsOffset;
extern std::int32_t g_sectorInstanceFlagsOffset;  // the same word on world sectors
// Registers both (between EngineInit and EngineOpen); 1, or 0 when either fails.
std::int32_t AttachWorldDeviceModule();

// The device-restore list: every member gets all its lock flags set when the
// device is restored, so its next draw rewrites the buffers the reset lost.
// Adding twice keeps one entry; removing an absent geometry does nothing.
void TrackGeometry(Geometry* geometry);
void UntrackGeometry(Geometry* geometry);
bool IsGeometryTracked(const Geometry* geometry);
void UntrackAllGeometries();
void SetTrackedGeometriesLockFlags();
// Chains the lock-flag setting after the device-restore callback in place;
// the removal puts the previous callback back.
void InstallGeometryDeviceRestore();

class WorldObjectAccess : public D3D9WorldAccess {
public:
    D3D9GeometryInfo GetGeometry(const Geometry* geometry) const override;
    D3D9MorphTargetInfo GetMorphTarget(const Geometry* geometry, std::uint32_t index) const override;
    std::uint16_t GeometryLockFlags(const Geometry* geometry) const override;
    void SetGeometryLockFlags(Geometry* geometry, std::uint16_t flags) const override;
    EngineResourceEntry** GeometryInstanceSlot(Geometry* geometry) const override;
    // Null when the word is not registered.
    std::uint32_t* GeometryInstanceFlags(Geometry* geometry) const override;
    void TrackGeometryForDeviceRestore(Geometry* geometry) const override;
    void UntrackGeometryForDeviceRestore(Geometry* geometry) const override;

    D3D9MeshHeaderInfo GetMeshHeader(const MeshHeader* header) const override;
    D3D9MeshInfo GetMesh(const MeshHeader* header, std::uint32_t index) const override;
    D3D9MaterialInfo GetMaterial(const Material* material) const override;

protected:
    ~WorldObjectAccess() = default;
};

}  // namespace varnok::engine
