#pragma once
// Mesh headers: a geometry's (or world sector's) triangles as one index list
// per material, the form the device driver draws.
//
// The mesh builder gathers an owner's triangles into a `BuildMesh`, sorts them
// so that opaque materials come before transparent ones and render-state
// changes are few, and makes a `MeshHeader` of triangle lists or, when the
// owner asks for strips, of one joined triangle strip per material through the
// replaceable strip builder. Model files may carry a prebuilt mesh header in
// the mesh chunk (extension 0x50e). Rendering thread only.

#include <cstdint>

namespace varnok::engine {

struct EngineStream;
struct EngineFreeList;
struct Material;
struct MaterialList;
struct GeometryTriangle;

// Kind flags of a mesh header.
inline constexpr std::uint32_t kMeshTriList = 0;
inline constexpr std::uint32_t kMeshTriStrip = 1;
inline constexpr std::uint32_t kMeshTriFan = 2;
inline constexpr std::uint32_t kMeshLineList = 4;
inline constexpr std::uint32_t kMeshPolyLine = 8;
inline constexpr std::uint32_t kMeshPointList = 16;

// One material's indices.
struct Mesh {
    std::uint16_t* indices;  // inside the header's block
    std::uint32_t indexCount;
    Material* material;
};

// The header, then `meshCount` meshes, then their indices in mesh order.
struct MeshHeader {
    std::uint32_t kindFlags;
    std::uint16_t meshCount;
    std::uint16_t serial;  // the mesh module's counter when built
    std::uint32_t totalIndices;
    std::uint32_t firstMeshOffset;  // 0
};

inline Mesh* MeshHeaderMeshes(MeshHeader* header) {
    return reinterpret_cast<Mesh*>(header + 1);
}
inline const Mesh* MeshHeaderMeshes(const MeshHeader* header) {
    return reinterpret_cast<const Mesh*>(header + 1);
}

// The all-zero header that stands for a mesh without triangles; never freed.
MeshHeader* SharedEmptyMeshHeader();
// Frees the header unless all its header fields are 0. Returns 1.
std::int32_t DestroyMeshHeader(MeshHeader* header);
// The driver's primitive type for kind flags (3 list, 4 strip, 5 fan, 1 line
// list, 2 polyline, 6 point list; 0 for the rest).
std::int32_t MeshPrimitiveType(std::uint32_t kindFlags);
using MeshCallback = std::int32_t (*)(Mesh* mesh, MeshHeader* header, void* data);
// Calls the callback for each mesh until it answers 0.
MeshHeader* ForEachMesh(MeshHeader* header, MeshCallback callback, void* data);

// The unit of the mesh sort.
struct BuildTriangle {
    std::uint16_t vertexIndex[3];
    Material* material;
    std::uint16_t materialIndex;
    std::uint16_t textureRank;
    std::uint16_t rasterRank;
    std::uint16_t pipelineRank;
};

struct BuildMesh {
    std::uint32_t capacity;
    std::uint32_t count;
    BuildTriangle* triangles;
};

// Room for that many triangles; null (0x80000013) when memory runs out.
BuildMesh* CreateBuildMesh(std::uint32_t triangleCount);
std::int32_t DestroyBuildMesh(BuildMesh* buildMesh);
// Appends one record, growing by one when full; null (0x80000013) on failure.
BuildMesh* AddBuildTriangle(BuildMesh* buildMesh, Material* material, std::uint16_t v1, std::uint16_t v2,
                            std::uint16_t v3, std::uint16_t materialIndex, std::uint16_t textureRank,
                            std::uint16_t rasterRank, std::uint16_t pipelineRank);
// The triangles with their materials and ranks (positions of each material's
// texture, raster and pipeline in lists of first appearance). A material
// repeated in the list is recorded under the first index holding it, so its
// triangles form one mesh. Null when a material index lies outside the list
// (0x80000016) or memory runs out.
BuildMesh* GatherBuildTriangles(const GeometryTriangle* triangles, std::int32_t count,
                                const MaterialList* materials);

// The mesh sort's order: 0 for the same material, else negative when `a`
// draws first (opaque before transparent, then raster, pipeline and texture
// rank, then material index).
std::int32_t CompareBuildTriangles(const BuildTriangle& a, const BuildTriangle& b);
// Sorts the records into that order (the project's stable sort).
void SortBuildTriangles(BuildTriangle* triangles, std::uint32_t count);

using StripBuilder = MeshHeader* (*)(BuildMesh* buildMesh, void* data);
// No triangles: the shared empty header. Otherwise the current strip builder
// (strip flag set) or `ListBuildMesh`. On success the build mesh is destroyed;
// on failure it stays the caller's.
MeshHeader* BuildMeshHeader(BuildMesh* buildMesh, std::int32_t stripFlag);
// Installs a strip builder with its data; null restores the default builder.
std::int32_t SetStripBuilder(StripBuilder builder, void* data);
// One triangle list per material, each reordered so that consecutive
// triangles of a pass share no vertex.
MeshHeader* ListBuildMesh(BuildMesh* buildMesh, void* data);
// One joined strip per material, grown greedily across shared edges.
MeshHeader* DefaultStripBuilder(BuildMesh* buildMesh, void* data);

// Allocates a header block with room for `meshCount` meshes and
// `indexCount` indices, the header set to (kind, count, the next serial or
// 0, 0, 0) and each mesh empty; null (0x80000013) on failure.
MeshHeader* AllocateMeshHeader(std::uint32_t kindFlags, std::uint32_t meshCount, std::uint32_t indexCount,
                               bool takeSerial = true);
// Takes the next serial of the mesh module (1 after opening).
std::uint16_t NextMeshSerial();

// The mesh chunk (extension 0x50e) for an owner with a material list, a
// vertex count and a native flag. The reader checks every count, material
// index and vertex index against the owner and the length, and fails with
// 0x8000001A (nothing kept) when one disagrees.
inline constexpr std::int32_t kMeshExtensionId = 0x50e;
MeshHeader* MeshChunkReadFor(EngineStream* stream, std::int32_t length, const MaterialList* materials,
                             std::int32_t vertexCount, bool native);
EngineStream* MeshChunkWriteFor(EngineStream* stream, const MeshHeader* header, const MaterialList* materials,
                                bool native);
std::int32_t MeshChunkSizeFor(const MeshHeader* header, bool native);
// The extension's stream callbacks on geometries.
EngineStream* MeshChunkRead(EngineStream* stream, std::int32_t length, void* object, std::int32_t offset,
                            std::int32_t size);
EngineStream* MeshChunkWrite(EngineStream* stream, std::int32_t length, const void* object,
                             std::int32_t offset, std::int32_t size);
std::int32_t MeshChunkSize(const void* object, std::int32_t offset, std::int32_t size);
// Registers the 0x50e extension with its stream callbacks on geometries;
// false when a registration fails.
bool AttachGeometryMeshExtension();

// The mesh module (id 0x502).
inline constexpr std::int32_t kMeshModuleId = 0x502;
struct MeshModuleBlock {
    std::uint16_t serial;
    EngineFreeList* buildMeshFreeList;
};
extern std::int32_t g_meshModuleOffset;
std::int32_t MeshModuleAttach();

}  // namespace varnok::engine
