#pragma once
// Instance data: the device-ready form of one geometry's or world sector's
// meshes (an index buffer, up to two vertex streams, a declaration and one
// draw range per mesh), built once and reused while the mesh data keeps its
// serial number, and the callback record the all-in-one rendering nodes keep.
//
// An entry lives in the resource arena (least recently used entries are
// evicted: the owner's pointer is cleared and the next draw rebuilds it) or,
// for worlds that only instance, in engine memory outside the arena.
// Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/resource_arena.h"
#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

// Components a vertex stream carries.
inline constexpr std::uint16_t kComponentPositions = 0x2;
inline constexpr std::uint16_t kComponentNormals = 0x4;
inline constexpr std::uint16_t kComponentPrelit = 0x8;
inline constexpr std::uint16_t kComponentTexCoords0 = 0x10;  // set n: 0x10 << n

struct D3D9VertexStream {
    IDirect3DVertexBuffer9* buffer;
    std::uint32_t offset;  // bytes of this object's vertices in the buffer
    std::uint32_t stride;
    std::uint16_t components;  // kComponent...
    std::uint8_t shared;       // 1: space from the shared vertex-buffer pools
    std::uint8_t notOwned;     // 1: the buffer is not given back by this record
};

struct D3D9InstanceMesh {
    std::uint32_t indexCount;    // 0 when unindexed
    std::uint32_t minimumIndex;  // smallest vertex the mesh uses
    Material* material;
    std::uint32_t vertexAlpha;             // 1 when a prelit colour of the mesh has alpha below 255
    IDirect3DVertexShader9* vertexShader;  // null for fixed function
    std::uint32_t baseVertexIndex;
    std::uint32_t vertexCount;
    std::uint32_t startIndex;
    std::uint32_t primitiveCount;
};

// Owner object types of an entry.
inline constexpr std::uint8_t kOwnerAtomic = 1;
inline constexpr std::uint8_t kOwnerGeometry = 8;
inline constexpr std::uint8_t kOwnerWorldSector = 255;

struct D3D9InstanceData {
    std::uint32_t serial;  // the mesh header's serial when instanced
    std::uint32_t meshCount;
    IDirect3DIndexBuffer9* indexBuffer;  // null for unindexed meshes
    D3DPRIMITIVETYPE primitiveType;
    D3D9VertexStream streams[2];
    std::uint32_t streamOffsets;  // 1: streams bound at their byte offsets
    IDirect3DVertexDeclaration9* declaration;
    std::uint32_t indexCount;
    std::uint32_t vertexCount;
    std::uint8_t ownerType;  // kOwnerAtomic, kOwnerGeometry, kOwnerWorldSector
    // D3D9InstanceMesh records follow, one per mesh.
};
static_assert(sizeof(D3D9InstanceData) % alignof(D3D9InstanceMesh) == 0, "meshes follow the record aligned");

inline D3D9InstanceMesh* InstanceMeshes(D3D9InstanceData* data) {
    return reinterpret_cast<D3D9InstanceMesh*>(data + 1);
}
inline D3D9InstanceData* InstanceDataOf(EngineResourceEntry* entry) {
    return static_cast<D3D9InstanceData*>(ResourceEntryData(entry));
}

// Owner kinds passed to the creation and the render callback.
inline constexpr std::uint8_t kInstanceKindAtomic = 1;
inline constexpr std::uint8_t kInstanceKindWorldSector = 255;

// (object, payload, reinstance) -> 1, or 0 to give the entry up.
using D3D9InstanceCallback = std::int32_t (*)(void* object, D3D9InstanceData* data, std::int32_t reinstance);
using D3D9ReinstanceCallback = std::int32_t (*)(void* object, EngineResourceEntry* entry,
                                                D3D9InstanceCallback instance);
using D3D9LightingCallback = void (*)(void* object);
// (entry, object, object kind, format flags)
using D3D9RenderCallback = void (*)(EngineResourceEntry* entry, void* object, std::uint8_t kind,
                                    std::uint32_t flags);

// The private record of an all-in-one node.
struct D3D9NodeCallbacks {
    D3D9InstanceCallback instance;
    D3D9ReinstanceCallback reinstance;
    D3D9LightingCallback lighting;
    D3D9RenderCallback render;
};

// Builds the entry for `object`'s meshes: the index buffer (strips holding
// more than three indices per triangle become a sorted triangle list), the
// draw ranges, then `instance` fills the streams. `owner` keeps the entry in
// `slot`; kind 1 (atomic; owner the atomic or its geometry) or 255 (sector).
// With `heap` non-zero the entry is made with the memory functions outside
// the arena. Null when the arena, the index buffer, its lock or the instance
// callback fails (nothing is left behind; *slot is null). With `keepStrips`
// strips stay strips whatever their length.
EngineResourceEntry* CreateD3D9InstanceData(void* object, void* owner, std::uint8_t ownerKind,
                                            EngineResourceEntry** slot, const MeshHeader* header,
                                            D3D9InstanceCallback instance, std::uint32_t heap,
                                            bool keepStrips = false);
// A zeroed entry with room for `meshCount` meshes, made with the memory
// functions outside the arena (never evicted: its owner cannot rebuild it),
// kept by `owner` in `slot`. Null (and *slot null) when memory runs out.
EngineResourceEntry* AllocateD3D9InstanceEntry(void* owner, EngineResourceEntry** slot,
                                               std::uint32_t meshCount);
// The destroy callback of every entry: buffers, declaration and vertex space given back.
void DestroyD3D9InstanceData(EngineResourceEntry* entry);
// Gives back the vertex space of both streams (shared space to its pool, a
// dynamic buffer of the record's own to the driver) and clears them.
void ReleaseInstanceStreams(D3D9InstanceData* data);
// Writes the strip's triangles as a list, dropping those with two equal
// indices and keeping one winding; each index minus `base`. Indices written.
std::uint32_t ConvertStripToList(std::uint16_t* destination, const std::uint16_t* strip, std::uint32_t count,
                                 std::uint16_t base);
// Order of list triangles: by smallest index, then middle, then largest.
int CompareTriangles(const std::uint16_t* a, const std::uint16_t* b);

// The Direct3D primitive of a mesh header's primitive kind (0 for none).
D3DPRIMITIVETYPE D3D9PrimitiveType(std::uint32_t kind);

}  // namespace varnok::engine
