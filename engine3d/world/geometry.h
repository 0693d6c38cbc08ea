#pragma once
// Geometry: the shape atomics draw.
//
// A `Geometry` holds vertices (optional pre-lit colours, up to eight sets of
// texture coordinates), triangles naming materials of its `MaterialList`, and
// one or more morph targets holding positions and normals with a bounding
// sphere each. It is reference counted and shared between atomics and clones.
// The record, its plug-in data and its per-vertex and per-triangle arrays are
// one block; the morph targets and their vertex data are a second block.
//
// Editing: `LockGeometry` with the parts to change (locking the triangles
// discards the mesh), write the arrays directly, `UnlockGeometry` (rebuilds
// the mesh when it was discarded). Rendering thread only.

#include <cstdint>

#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/vector.h"
#include "engine3d/world/material.h"

namespace varnok::engine {

struct EngineStream;
struct EngineResourceEntry;
struct MeshHeader;
struct Geometry;

// The head every world-level object record starts with.
struct WorldObjectHeader {
    std::uint8_t type;  // 8 for geometries
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    void* parent;  // null for geometries
};

inline constexpr std::uint8_t kGeometryObjectType = 8;

// Format flags.
inline constexpr std::uint32_t kGeometryTriStrip = 0x01;
inline constexpr std::uint32_t kGeometryPositions = 0x02;
inline constexpr std::uint32_t kGeometryTextured = 0x04;  // one coordinate set
inline constexpr std::uint32_t kGeometryPrelit = 0x08;
inline constexpr std::uint32_t kGeometryNormals = 0x10;
inline constexpr std::uint32_t kGeometryLight = 0x20;
inline constexpr std::uint32_t kGeometryModulateMaterialColour = 0x40;
inline constexpr std::uint32_t kGeometryTextured2 = 0x80;                // two or more coordinate sets
inline constexpr std::uint32_t kGeometryTexCoordCountMask = 0x00FF0000;  // explicit set count
inline constexpr std::uint32_t kGeometryNative = 0x01000000;
inline constexpr std::uint32_t kGeometryKeptHighBits = 0x0F000000;

// Lock flags.
inline constexpr std::uint16_t kGeometryLockTriangles = 0x001;
inline constexpr std::uint16_t kGeometryLockAll = 0xFFF;

inline constexpr std::int32_t kGeometryMaxVertices = 65535;
inline constexpr std::int32_t kGeometryMaxTexCoordSets = 8;
// The error `CreateGeometry` records for 65,536 vertices or more.
inline constexpr std::int32_t kGeometryErrTooManyVertices = 6;
// A triangle's material index meaning "no material".
inline constexpr std::int16_t kNoMaterialIndex = -1;

struct GeometryTriangle {
    std::uint16_t vertexIndex[3];
    std::int16_t materialIndex;  // into the geometry's material list; -1 none
};

struct TexCoords {
    float u;
    float v;
};

struct MorphTarget {
    Geometry* owner;
    EngineSphere boundingSphere;
    EngineVector* positions;  // one per vertex; null for a native geometry or without vertices
    EngineVector* normals;    // null without the normals flag
};

struct Geometry {
    WorldObjectHeader header;
    std::uint32_t formatFlags;
    std::uint16_t lockFlags;  // data changed since the driver last instanced the geometry
    std::int16_t referenceCount;
    std::int32_t triangleCount;
    std::int32_t vertexCount;  // below 65,536
    std::int32_t morphTargetCount;
    std::int32_t texCoordSetCount;  // 0..8
    MaterialList materialList;
    GeometryTriangle* triangles;                     // null when there are none (or native)
    std::uint8_t* preLitColours;                     // RGBA per vertex with kGeometryPrelit, else null
    TexCoords* texCoords[kGeometryMaxTexCoordSets];  // sets beyond the count are null
    MeshHeader* mesh;                                // null until built
    EngineResourceEntry* instanceData;               // the device's instanced copy, or null
    MorphTarget* morphTargets;                       // morphTargetCount records, then their vertex data
};

extern EnginePluginRegistry g_geometryRegistry;

// The texture-coordinate set count a format asks for: bits 16-23 when not 0,
// else 2 with bit 7, else 1 with bit 2, else 0.
std::int32_t GeometryFormatTexCoordSets(std::uint32_t format);

// A geometry with reference count 1, one morph target and an empty material
// list; every triangle's material index is -1. Null for a negative count, for
// more than 8 coordinate sets, for 65,536 vertices or more (error 6) and when
// memory runs out (0x80000013).
Geometry* CreateGeometry(std::int32_t vertexCount, std::int32_t triangleCount, std::uint32_t format);
Geometry* AddGeometryReference(Geometry* geometry);
// Drops one reference; the last frees the instance data, the mesh, the
// plug-in data, the morph targets, the material list and the geometry. Returns 1.
std::int32_t DestroyGeometry(Geometry* geometry);

// Index of the first of n new morph targets (zero sphere, zeroed vertex
// data), or -1 (0x80000013).
std::int32_t GeometryAddMorphTargets(Geometry* geometry, std::int32_t count);
std::int32_t GeometryAddMorphTarget(Geometry* geometry);
// The centre of the positions' box and the largest distance to it (through
// the table square root) times 1.001; a zero sphere without vertex data.
MorphTarget* ComputeMorphTargetBoundingSphere(MorphTarget* morphTarget, EngineSphere* sphere);

Geometry* SetTriangleVertices(Geometry* geometry, GeometryTriangle* triangle, std::uint16_t v1,
                              std::uint16_t v2, std::uint16_t v3);
// Null material: index -1. Otherwise the material's index in the list,
// appended (one more reference) when absent; null when that fails.
Geometry* SetTriangleMaterial(Geometry* geometry, GeometryTriangle* triangle, Material* material);
using GeometryMaterialCallback = Material* (*)(Material* material, void* data);
// Calls the callback for each list entry in order until it answers null.
Geometry* ForEachGeometryMaterial(Geometry* geometry, GeometryMaterialCallback callback, void* data);

// ORs the flags in; the triangles' flag discards the mesh.
Geometry* LockGeometry(Geometry* geometry, std::uint16_t lockFlags);
// Builds the mesh when there is none (strips with format bit 0); null when
// building fails. The lock flags stay as they are.
Geometry* UnlockGeometry(Geometry* geometry);

std::int32_t GeometryRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                    PluginDestructor destructor, PluginCopy copy);
std::int32_t GeometryRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read,
                                          PluginStreamWrite write, PluginStreamSize size);

// `flag` receives 1 when the vertices each material uses form ranges that do
// not overlap (always for a native geometry), else 0. Null when a triangle's
// material index lies outside the list or memory runs out.
Geometry* TestGeometryVerticesGroupedByMaterial(Geometry* geometry, std::int32_t* flag);
// Called by the split with the old and new geometry and the new-to-old vertex table.
using GeometrySplitCallback = void (*)(const Geometry* oldGeometry, Geometry* newGeometry,
                                       const std::uint16_t* newToOld, std::int32_t newVertexCount);
// A copy in which no vertex is shared by triangles of different materials,
// with its mesh built; the old geometry is left to the caller. Null on failure.
Geometry* SplitGeometryVerticesByMaterial(const Geometry* geometry, GeometrySplitCallback callback);

// Chunk types.
inline constexpr std::uint32_t kChunkGeometry = 0x0f;
inline constexpr std::uint32_t kGeometryStructBytes = 16;
inline constexpr std::uint32_t kMorphTargetRecordBytes = 24;

// At a geometry chunk's body: the geometry with its mesh, or null (error
// 0x80000004 for a bad version, 0x8000001A for short or inconsistent data).
Geometry* GeometryStreamRead(EngineStream* stream);
// Bytes of the geometry chunk after its header, and the writer of the whole
// chunk (header included).
std::int32_t GeometryStreamGetSize(const Geometry* geometry);
const Geometry* GeometryStreamWrite(const Geometry* geometry, EngineStream* stream);

// The geometry module (id 0x503): an open count only.
inline constexpr std::int32_t kGeometryModuleId = 0x503;
struct GeometryModuleBlock {
    std::int32_t openCount;
};
extern std::int32_t g_geometryModuleOffset;
std::int32_t GeometryModuleAttach();

}  // namespace varnok::engine
