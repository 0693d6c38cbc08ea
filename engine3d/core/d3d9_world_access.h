#pragma once
// What the Direct3D 9 driver's lighting and all-in-one rendering nodes read
// of the scene objects they draw (worlds, world sectors, atomics, geometries,
// mesh headers, materials and lights), as one abstract read interface.
//
// The scene objects belong to the engine's world layer, which stands above
// the core: the core never sees their layout. The world layer implements
// `D3D9WorldAccess` once and installs it with `SetD3D9WorldAccess` when it
// attaches to the engine; the driver's nodes then receive the objects as
// opaque pointers (the handle types below, completed by the world layer)
// and read them only through the interface.
//
// Rendering thread only. Every call takes a non-null object of the kind its
// name says.

#include <cstdint>

#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_encode.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/core/vector.h"

namespace varnok::engine {

// Opaque handles of the world layer's objects.
struct SceneWorld;
struct WorldSector;
struct Atomic;
struct Geometry;
struct MeshHeader;
struct Material;
struct Light;

struct EngineFrame;
struct EngineTexture;
struct EnginePipeline;

// Format flags of worlds and geometries.
inline constexpr std::uint32_t kFormatTextured = 0x04;
inline constexpr std::uint32_t kFormatPrelit = 0x08;
inline constexpr std::uint32_t kFormatNormals = 0x10;
inline constexpr std::uint32_t kFormatLit = 0x20;
inline constexpr std::uint32_t kFormatModulateMaterialColour = 0x40;
inline constexpr std::uint32_t kFormatTwoTextureSets = 0x80;
inline constexpr std::uint32_t kFormatReadyInstanceData = 0x1000000;  // sectors carry their instance data
inline constexpr std::uint32_t kFormatInstanceOnly = 0x2000000;       // instance, draw nothing

// Light kinds and flags.
inline constexpr std::uint8_t kLightDirectional = 1;
inline constexpr std::uint8_t kLightAmbient = 2;
inline constexpr std::uint8_t kLightPoint = 128;
inline constexpr std::uint8_t kLightSpot = 129;
inline constexpr std::uint8_t kLightSoftSpot = 130;
inline constexpr std::uint8_t kLightLightsAtomics = 0x01;
inline constexpr std::uint8_t kLightLightsSectors = 0x02;

// Geometry lock flags: what changed since the driver last instanced it.
inline constexpr std::uint16_t kLockPositions = 0x2;
inline constexpr std::uint16_t kLockNormals = 0x4;
inline constexpr std::uint16_t kLockPrelit = 0x8;
inline constexpr std::uint16_t kLockTexCoords0 = 0x10;  // set n: 0x10 << n
inline constexpr std::uint16_t kLockAll = 0xFFF;

// Mesh header flag: the meshes index nothing and run through the vertices in order.
inline constexpr std::uint32_t kMeshUnindexed = 0x100;

struct D3D9MeshHeaderInfo {
    std::uint32_t flags;  // kMeshUnindexed
    // 1 line list, 2 polyline, 3 triangle list, 4 triangle strip, 5 triangle
    // fan, 6 point list, 0 none (the world layer's kind already translated).
    std::uint32_t primitive;
    std::uint32_t meshCount;
    std::uint16_t serial;  // changes whenever the meshes are rebuilt
    std::uint32_t totalIndexCount;
};

struct D3D9MeshInfo {
    const std::uint16_t* indices;  // null for unindexed meshes
    std::uint32_t indexCount;
    Material* material;
};

struct D3D9MaterialInfo {
    EngineTexture* texture;  // may be null
    std::uint32_t colour;    // red in bits 0-7, green 8-15, blue 16-23, alpha 24-31
    SurfaceProperties surface;
};

struct D3D9LightInfo {
    std::uint8_t kind;   // kLightDirectional ... kLightSoftSpot
    std::uint8_t flags;  // kLightLightsAtomics, kLightLightsSectors
    EngineFrame* frame;  // may be null (then identity)
    float radius;
    float red, green, blue;
};

struct D3D9SectorInfo {
    std::uint32_t vertexCount;
    std::uint32_t triangleCount;
    const EngineVector* positions;
    const std::uint8_t* packedNormals;  // 4 bytes a vertex: x, y, z signed, / 128
    const EngineRgba* prelit;
    const EngineTexCoords* texCoords[2];
    const MeshHeader* mesh;  // null for none
    EngineBoundingBox box;
};

struct D3D9GeometryInfo {
    std::uint32_t formatFlags;
    std::uint32_t triangleCount;
    std::uint32_t vertexCount;
    std::uint32_t morphTargetCount;
    std::uint32_t texCoordSetCount;  // 0 to 8
    const EngineRgba* prelit;
    const EngineTexCoords* texCoords[8];
    const MeshHeader* mesh;  // null for none
};

struct D3D9MorphTargetInfo {
    const EngineVector* positions;
    const EngineVector* normals;  // null without normals
};

struct D3D9AtomicInfo {
    EngineFrame* frame;  // may be null (then identity)
    Geometry* geometry;  // may be null (then nothing is drawn)
    std::uint32_t morphStart;
    std::uint32_t morphEnd;
    float interpolationPosition;
    float interpolationScale;  // the blend factor is position x scale
    EnginePipeline* pipeline;  // null: the default atomic pipeline
};

// Visitors of the list walks: false stops the walk.
using D3D9LightVisitor = bool (*)(Light* light, void* data);
using D3D9SectorVisitor = bool (*)(WorldSector* sector, void* data);

class D3D9WorldAccess {
public:
    // ---- Worlds ----
    virtual std::uint32_t WorldFormatFlags(const SceneWorld* world) const = 0;
    // The directional and ambient lights, in list order.
    virtual void ForEachGlobalLight(SceneWorld* world, D3D9LightVisitor visit, void* data) const = 0;

    // ---- World sectors ----
    virtual D3D9SectorInfo GetSector(const WorldSector* sector) const = 0;
    // Where the sector keeps its instance-data entry.
    virtual EngineResourceEntry** SectorInstanceSlot(WorldSector* sector) const = 0;
    // The sector's instancing-flags word.
    virtual std::uint32_t* SectorInstanceFlags(WorldSector* sector) const = 0;
    // The local lights tied to the sector.
    virtual void ForEachSectorLight(WorldSector* sector, D3D9LightVisitor visit, void* data) const = 0;

    // ---- Atomics ----
    virtual D3D9AtomicInfo GetAtomic(const Atomic* atomic) const = 0;
    virtual EngineResourceEntry** AtomicInstanceSlot(Atomic* atomic) const = 0;
    // Flag 0x1 of the atomic's interpolator: the interpolation changed.
    virtual bool AtomicInterpolationChanged(const Atomic* atomic) const = 0;
    virtual void ClearAtomicInterpolationChanged(Atomic* atomic) const = 0;
    // The world sectors the atomic is tied to.
    virtual void ForEachAtomicSector(Atomic* atomic, D3D9SectorVisitor visit, void* data) const = 0;
    // World-space bounding sphere, recomputed when the frame or sphere is dirty.
    virtual EngineSphere AtomicWorldBoundingSphere(Atomic* atomic) const = 0;

    // ---- Geometries ----
    virtual D3D9GeometryInfo GetGeometry(const Geometry* geometry) const = 0;
    // Target `index` (below the morph-target count).
    virtual D3D9MorphTargetInfo GetMorphTarget(const Geometry* geometry, std::uint32_t index) const = 0;
    virtual std::uint16_t GeometryLockFlags(const Geometry* geometry) const = 0;
    virtual void SetGeometryLockFlags(Geometry* geometry, std::uint16_t flags) const = 0;
    virtual EngineResourceEntry** GeometryInstanceSlot(Geometry* geometry) const = 0;
    virtual std::uint32_t* GeometryInstanceFlags(Geometry* geometry) const = 0;
    // The list of geometries whose lock flags become all set when the device
    // is restored (their data lives in buffers a reset loses). Adding twice
    // keeps one; removing an absent one does nothing.
    virtual void TrackGeometryForDeviceRestore(Geometry* geometry) const = 0;
    virtual void UntrackGeometryForDeviceRestore(Geometry* geometry) const = 0;

    // ---- Mesh headers and materials ----
    virtual D3D9MeshHeaderInfo GetMeshHeader(const MeshHeader* header) const = 0;
    // Mesh `index` (below the mesh count).
    virtual D3D9MeshInfo GetMesh(const MeshHeader* header, std::uint32_t index) const = 0;
    virtual D3D9MaterialInfo GetMaterial(const Material* material) const = 0;

    // ---- Lights ----
    virtual D3D9LightInfo GetLight(const Light* light) const = 0;
    // A spot light's cone angle in radians.
    virtual float LightConeAngle(const Light* light) const = 0;
    // The 16-bit pass number the lighting overwrites to visit a light once.
    virtual std::uint16_t LightPassNumber(const Light* light) const = 0;
    virtual void SetLightPassNumber(Light* light, std::uint16_t pass) const = 0;
    // Adds an extension of `size` bytes to every light: its offset in each
    // light (the data is at PluginData(light, offset)), or -1.
    virtual std::int32_t RegisterLightPlugin(std::int32_t size, std::int32_t pluginId,
                                             PluginConstructor constructor, PluginDestructor destructor,
                                             PluginCopy copy) const = 0;

protected:
    ~D3D9WorldAccess() = default;
};

// The interface in use (null until installed; the nodes then draw nothing).
// The caller keeps the object alive while installed.
void SetD3D9WorldAccess(const D3D9WorldAccess* access);
const D3D9WorldAccess* GetD3D9WorldAccess();

// The instancing flags of geometries and world sectors: bits 0-11 the
// components an atomic keeps in its dynamic stream (0x2 positions, 0x4
// normals, 0x8 prelit colours, 0x10 << n texture set n), bit 0x10000 add a
// tangent element. 0 without an installed interface.
inline constexpr std::uint32_t kInstanceFlagTangents = 0x10000;
void SetGeometryInstanceFlags(Geometry* geometry, std::uint32_t flags);
std::uint32_t GetGeometryInstanceFlags(Geometry* geometry);
void SetWorldSectorInstanceFlags(WorldSector* sector, std::uint32_t flags);
std::uint32_t GetWorldSectorInstanceFlags(WorldSector* sector);

}  // namespace varnok::engine
