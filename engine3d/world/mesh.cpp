// Mesh headers, build meshes, the triangle order and the list builder.
#include "engine3d/world/mesh.h"

#include <cstring>

#include "base/stable_sort.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"

namespace varnok::engine {

// Turns triangles into mesh headers, single blocks that hold the meshes and their indices. Records
// reach a `BuildMesh` through `GatherBuildTriangles` or `AddBuildTriangle`, and `BuildMeshHeader`
// passes it to the current strip builder or to `ListBuildMesh`, which sorts, groups by material,
// writes the indices and reorders each group. The build mesh free list and the serial counter live
// in the module block, so `MeshModuleAttach` must run and the module must open before build meshes
// can be created. The current strip builder and its data are shared state outside that block.
std::int32_t g_meshModuleOffset = -1;

namespace {

inline constexpr std::uint32_t kHintMeshHeader = 0x30502;
inline constexpr std::uint32_t kHintBuildMesh = 0x40502;
inline constexpr std::uint32_t kHintBuildTriangles = 0x1010502;
inline constexpr std::uint32_t kHintMeshWorking = 0x10502;
inline constexpr std::uint32_t kBuildMeshesPerBlock = 50;

MeshHeader g_emptyMeshHeader{};
// Not null at any time: `SetStripBuilder` swaps null for the default, so `BuildMeshHeader` calls
// it without a check.
StripBuilder g_stripBuilder = DefaultStripBuilder;
void* g_stripBuilderData = nullptr;
// Counts only successful opens; `Block` trusts the module offset while this is above 0.
std::int32_t g_meshModuleOpenCount = 0;

// The driver's primitive types by kind flags.
constexpr std::int32_t kPrimitiveTypes[32] = {3, 4, 5, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                              6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Callers must handle null, the answer while the module is closed: `NextMeshSerial` then gives 0,
// `CreateBuildMesh` fails and `DestroyBuildMesh` skips the free list.
MeshModuleBlock* Block() {
    return g_meshModuleOpenCount > 0 ? static_cast<MeshModuleBlock*>(EngineModuleBlock(g_meshModuleOffset))
                                     : nullptr;
}

void* MeshModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<MeshModuleBlock*>(PluginData(instance, offset));
    block->serial = 1;
    block->buildMeshFreeList =
        FreeListCreate(sizeof(BuildMesh), kBuildMeshesPerBlock, kFreeListDefaultAlignment, kHintBuildMesh);
    if (!block->buildMeshFreeList) {
        return nullptr;
    }
    // Opening resets the strip builder, so a custom one has to be installed after the module
    // opens.
    g_stripBuilder = DefaultStripBuilder;
    g_stripBuilderData = nullptr;
    ++g_meshModuleOpenCount;
    return instance;
}

void* MeshModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<MeshModuleBlock*>(PluginData(instance, offset));
    if (block->buildMeshFreeList) {
        FreeListDestroy(block->buildMeshFreeList);
        block->buildMeshFreeList = nullptr;
    }
    // Once the count is back to 0, `Block` answers null, which keeps a late `DestroyBuildMesh`
    // away from the destroyed free list.
    --g_meshModuleOpenCount;
    return instance;
}

void RaiseOutOfMemory(std::size_t bytes) {
    EngineRaiseError(kWorldPluginId, kErrOutOfMemory, bytes);
}

// Judges by content, not by address. The kind alone can't tell, since a triangle list is kind 0
// too; a header from `ListBuildMesh` differs by its mesh and index counts, which are above 0
// there.
bool IsEmptyHeader(const MeshHeader* header) {
    return header->kindFlags == 0 && header->meshCount == 0 && header->serial == 0 &&
           header->totalIndices == 0 && header->firstMeshOffset == 0;
}

// Position of `value` in a list of distinct values, appended when new.
template <typename T>
std::uint16_t Rank(T** values, std::uint32_t* count, T* value) {
    // A linear search that numbers values by first appearance: A, B, A gives 0, 1, 0. Null is
    // ranked like any other value.
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (values[i] == value) {
            return static_cast<std::uint16_t>(i);
        }
    }
    // There is no bound check here, so the caller must provide a slot for each distinct value.
    values[*count] = value;
    return static_cast<std::uint16_t>((*count)++);
}

// Runs of equal material pointers in sorted records.
std::uint32_t GroupEnd(const BuildTriangle* triangles, std::uint32_t count, std::uint32_t start) {
    // `start` must be below `count`. The result is at least `start + 1`, so loops stepping by it
    // end. For materials M, M, N, start 0 gives 2 and start 2 gives 3.
    std::uint32_t end = start + 1;
    while (end < count && triangles[end].material == triangles[start].material) {
        ++end;
    }
    return end;
}

// Reorders a list mesh in passes: each pass places, in their current order,
// the triangles none of whose vertices an earlier triangle of the pass used.
bool ReorderListMesh(Mesh* mesh) {
    const std::uint32_t triangles = mesh->indexCount / 3;
    if (triangles < 2) {
        return true;
    }
    // OR-ing the indices gives a value no smaller than the highest one, which is enough to size
    // the bitmap: 5 and 10 give 15, so 15 / 8 + 1 = 2 bytes.
    std::uint32_t highest = 0;
    for (std::uint32_t i = 0; i < mesh->indexCount; ++i) {
        highest |= mesh->indices[i];
    }
    const std::size_t bitmapBytes = highest / 8 + 1;
    const std::size_t indexBytes = sizeof(std::uint16_t) * mesh->indexCount;
    auto* bitmap = static_cast<std::uint8_t*>(EngineMalloc(bitmapBytes, kHintMeshWorking));
    auto* pending = static_cast<std::uint16_t*>(EngineMalloc(indexBytes, kHintMeshWorking));
    // One allocation may have succeeded without the other, so both are released. The mesh's
    // indices are still untouched here.
    if (!bitmap || !pending) {
        EngineFree(bitmap);
        EngineFree(pending);
        RaiseOutOfMemory(bitmapBytes + indexBytes);
        return false;
    }
    // The passes read from this copy because they overwrite the mesh's own indices as they place
    // triangles.
    std::memcpy(pending, mesh->indices, indexBytes);
    std::uint32_t left = triangles;
    std::uint32_t placed = 0;
    // Each pass starts with a clear bitmap, so its first triangle is always placed and the loop
    // ends. With (0,1,2), (2,1,3), (4,5,6), the first pass places the first and third, the second
    // pass places (2,1,3).
    while (left > 0) {
        std::memset(bitmap, 0, bitmapBytes);
        std::uint32_t kept = 0;
        for (std::uint32_t t = 0; t < left; ++t) {
            const std::uint16_t* tri = pending + 3 * t;
            // Vertex 10 is bit 2 of byte 1. All three corners are tested before any is marked, so
            // a triangle that repeats a vertex doesn't block itself.
            const bool free = !(bitmap[tri[0] >> 3] & (1u << (tri[0] & 7))) &&
                              !(bitmap[tri[1] >> 3] & (1u << (tri[1] & 7))) &&
                              !(bitmap[tri[2] >> 3] & (1u << (tri[2] & 7)));
            if (free) {
                for (int c = 0; c < 3; ++c) {
                    bitmap[tri[c] >> 3] =
                        static_cast<std::uint8_t>(bitmap[tri[c] >> 3] | (1u << (tri[c] & 7)));
                    mesh->indices[3 * placed + c] = tri[c];
                }
                ++placed;
            } else {
                // Blocked triangles are packed to the front in order for the next pass. `kept`
                // never exceeds `t`, so no unread triangle is overwritten.
                std::memmove(pending + 3 * kept, tri, 3 * sizeof(std::uint16_t));
                ++kept;
            }
        }
        left = kept;
    }
    EngineFree(bitmap);
    EngineFree(pending);
    return true;
}

}  // namespace

MeshHeader* SharedEmptyMeshHeader() {
    return &g_emptyMeshHeader;
}

std::int32_t DestroyMeshHeader(MeshHeader* header) {
    if (header && !IsEmptyHeader(header)) {
        EngineFree(header);
    }
    return 1;
}

std::int32_t MeshPrimitiveType(std::uint32_t kindFlags) {
    // The flags value is the table index itself: 16 reads 6, while a mix such as 3 reads 0.
    return kindFlags < 32 ? kPrimitiveTypes[kindFlags] : 0;
}

// The header must not be null. It is returned even after an early stop, so a caller that needs to
// know must record that through `data`.
MeshHeader* ForEachMesh(MeshHeader* header, MeshCallback callback, void* data) {
    Mesh* meshes = MeshHeaderMeshes(header);
    for (std::uint32_t i = 0; i < header->meshCount; ++i) {
        if (!callback(&meshes[i], header, data)) {
            break;
        }
    }
    return header;
}

std::uint16_t NextMeshSerial() {
    MeshModuleBlock* block = Block();
    if (!block) {
        return 0;
    }
    // The 16-bit counter wraps from 65535 to 0, so serials repeat after 65536 calls.
    return block->serial++;
}

MeshHeader* AllocateMeshHeader(std::uint32_t kindFlags, std::uint32_t meshCount, std::uint32_t indexCount,
                               bool takeSerial) {
    // With 64-bit pointers the header takes 16 bytes and a mesh 24, so 2 meshes and 9 indices need
    // 16 + 48 + 18 = 82 bytes.
    const std::size_t bytes = sizeof(MeshHeader) + sizeof(Mesh) * meshCount +
                              sizeof(std::uint16_t) * static_cast<std::size_t>(indexCount);
    auto* header = static_cast<MeshHeader*>(EngineMalloc(bytes, kHintMeshHeader));
    if (!header) {
        RaiseOutOfMemory(bytes);
        return nullptr;
    }
    header->kindFlags = kindFlags;
    // Stored in 16 bits, so the count must not exceed 65535.
    header->meshCount = static_cast<std::uint16_t>(meshCount);
    header->serial = takeSerial ? NextMeshSerial() : 0;
    // The builder fills in the total, the index pointers and the indices afterwards.
    header->totalIndices = 0;
    header->firstMeshOffset = 0;
    Mesh* meshes = MeshHeaderMeshes(header);
    for (std::uint32_t i = 0; i < meshCount; ++i) {
        meshes[i] = Mesh{nullptr, 0, nullptr};
    }
    return header;
}

BuildMesh* CreateBuildMesh(std::uint32_t triangleCount) {
    MeshModuleBlock* block = Block();
    auto* buildMesh =
        block ? static_cast<BuildMesh*>(FreeListAlloc(block->buildMeshFreeList, kHintBuildMesh)) : nullptr;
    // A closed module ends here as well and is reported as out of memory.
    if (!buildMesh) {
        RaiseOutOfMemory(sizeof(BuildMesh));
        return nullptr;
    }
    *buildMesh = BuildMesh{0, 0, nullptr};
    // With 0 triangles the array stays null, and `AddBuildTriangle` allocates it on the first
    // append.
    if (triangleCount > 0) {
        const std::size_t bytes = sizeof(BuildTriangle) * static_cast<std::size_t>(triangleCount);
        buildMesh->triangles = static_cast<BuildTriangle*>(EngineMalloc(bytes, kHintBuildTriangles));
        if (!buildMesh->triangles) {
            FreeListFree(block->buildMeshFreeList, buildMesh);
            RaiseOutOfMemory(bytes);
            return nullptr;
        }
        buildMesh->capacity = triangleCount;
    }
    return buildMesh;
}

std::int32_t DestroyBuildMesh(BuildMesh* buildMesh) {
    // The array goes first, because its pointer is stored in the record that is returned next.
    EngineFree(buildMesh->triangles);
    if (MeshModuleBlock* block = Block()) {
        FreeListFree(block->buildMeshFreeList, buildMesh);
    }
    return 1;
}

BuildMesh* AddBuildTriangle(BuildMesh* buildMesh, Material* material, std::uint16_t v1, std::uint16_t v2,
                            std::uint16_t v3, std::uint16_t materialIndex, std::uint16_t textureRank,
                            std::uint16_t rasterRank, std::uint16_t pipelineRank) {
    if (buildMesh->count >= buildMesh->capacity) {
        // Each append beyond the capacity reallocates for a single record, so passing the expected
        // count to `CreateBuildMesh` avoids repeated growth.
        const std::size_t bytes = sizeof(BuildTriangle) * (static_cast<std::size_t>(buildMesh->capacity) + 1);
        void* grown = buildMesh->triangles ? EngineRealloc(buildMesh->triangles, bytes, kHintBuildTriangles)
                                           : EngineMalloc(bytes, kHintBuildTriangles);
        if (!grown) {
            RaiseOutOfMemory(bytes);
            return nullptr;
        }
        // Pointer and capacity change only after the allocation succeeded.
        buildMesh->triangles = static_cast<BuildTriangle*>(grown);
        ++buildMesh->capacity;
    }
    buildMesh->triangles[buildMesh->count++] =
        BuildTriangle{{v1, v2, v3}, material, materialIndex, textureRank, rasterRank, pipelineRank};
    return buildMesh;
}

BuildMesh* GatherBuildTriangles(const GeometryTriangle* triangles, std::int32_t count,
                                const MaterialList* materials) {
    // All indices are checked before anything is allocated, so this failure has nothing to
    // release. The error carries the position of the offending triangle.
    for (std::int32_t t = 0; t < count; ++t) {
        if (triangles[t].materialIndex < 0 || triangles[t].materialIndex >= materials->count) {
            EngineRaiseError(kWorldPluginId, kErrInvalidArgument, t);
            return nullptr;
        }
    }
    BuildMesh* buildMesh = CreateBuildMesh(static_cast<std::uint32_t>(count));
    // For 0 triangles the empty build mesh is a valid result, which `BuildMeshHeader` turns into
    // the shared empty header.
    if (!buildMesh || count == 0) {
        return buildMesh;
    }
    // At most one distinct texture, raster and pipeline per list entry.
    const std::size_t entries = static_cast<std::size_t>(materials->count);
    // One block serves as three arrays: with 4 entries, textures start at slot 0, rasters at 4 and
    // pipelines at 8.
    const std::size_t bytes = sizeof(void*) * 3 * entries;
    auto** ranks = static_cast<void**>(EngineMalloc(bytes, kHintMeshWorking));
    if (!ranks) {
        DestroyBuildMesh(buildMesh);
        RaiseOutOfMemory(bytes);
        return nullptr;
    }
    auto** textures = reinterpret_cast<EngineTexture**>(ranks);
    auto** rasters = reinterpret_cast<EngineRaster**>(ranks + entries);
    auto** pipelines = reinterpret_cast<EnginePipeline**>(ranks + 2 * entries);
    std::uint32_t textureCount = 0;
    std::uint32_t rasterCount = 0;
    std::uint32_t pipelineCount = 0;
    for (std::int32_t t = 0; t < count; ++t) {
        const GeometryTriangle& triangle = triangles[t];
        Material* material = materials->materials[triangle.materialIndex];
        EngineTexture* texture = material->texture;
        const std::uint16_t textureRank = Rank(textures, &textureCount, texture);
        // Rasters are ranked apart from textures since two textures may hold the same raster. A
        // material without a texture ranks under the null raster.
        const std::uint16_t rasterRank = Rank(rasters, &rasterCount, texture ? texture->raster : nullptr);
        const std::uint16_t pipelineRank = Rank(pipelines, &pipelineCount, material->pipeline);
        // The first entry holding the material names it, so that a material
        // the list holds twice still forms one group.
        std::uint16_t index = static_cast<std::uint16_t>(triangle.materialIndex);
        // Only earlier entries are searched, so the index stays as it is when none matches. In a
        // list A, B, A, index 2 becomes 0.
        for (std::int32_t i = 0; i < triangle.materialIndex; ++i) {
            if (materials->materials[i] == material) {
                index = static_cast<std::uint16_t>(i);
                break;
            }
        }
        // No growth check is needed, as the build mesh was created with room for `count` records.
        buildMesh->triangles[buildMesh->count++] =
            BuildTriangle{{triangle.vertexIndex[0], triangle.vertexIndex[1], triangle.vertexIndex[2]},
                          material,
                          index,
                          textureRank,
                          rasterRank,
                          pipelineRank};
    }
    EngineFree(ranks);
    return buildMesh;
}

std::int32_t CompareBuildTriangles(const BuildTriangle& a, const BuildTriangle& b) {
    if (a.material == b.material) {
        return 0;
    }
    const bool aTransparent = MaterialIsTransparent(a.material);
    const bool bTransparent = MaterialIsTransparent(b.material);
    if (aTransparent != bTransparent) {
        return aTransparent ? 1 : -1;
    }
    if (a.rasterRank != b.rasterRank) return a.rasterRank < b.rasterRank ? -1 : 1;
    if (a.pipelineRank != b.pipelineRank) return a.pipelineRank < b.pipelineRank ? -1 : 1;
    if (a.textureRank != b.textureRank) return a.textureRank < b.textureRank ? -1 : 1;
    // Separates different materials that tie on everything above. If they compared equal, the
    // stable sort could leave them interleaved as A, B, A, B, and grouping would find four meshes
    // instead of two.
    if (a.materialIndex != b.materialIndex) return a.materialIndex < b.materialIndex ? -1 : 1;
    return 0;
}

void SortBuildTriangles(BuildTriangle* triangles, std::uint32_t count) {
    // Stability keeps the triangles of one material in the order they were added.
    StableSort(triangles, count, [](const BuildTriangle& a, const BuildTriangle& b) {
        return CompareBuildTriangles(a, b) < 0;
    });
}

MeshHeader* BuildMeshHeader(BuildMesh* buildMesh, std::int32_t stripFlag) {
    // An empty build mesh is consumed too, so the caller must not use it afterwards.
    if (buildMesh->count == 0) {
        DestroyBuildMesh(buildMesh);
        return SharedEmptyMeshHeader();
    }
    // A strip builder must leave the build mesh alive, because it is destroyed below once a header
    // comes back. After a failure its triangles may already be in sorted order.
    MeshHeader* header =
        stripFlag ? g_stripBuilder(buildMesh, g_stripBuilderData) : ListBuildMesh(buildMesh, nullptr);
    if (header) {
        DestroyBuildMesh(buildMesh);
    }
    return header;
}

std::int32_t SetStripBuilder(StripBuilder builder, void* data) {
    g_stripBuilder = builder ? builder : DefaultStripBuilder;
    // Data is dropped along with a null builder, so the default builder doesn't receive data meant
    // for another one.
    g_stripBuilderData = builder ? data : nullptr;
    return 1;
}

MeshHeader* ListBuildMesh(BuildMesh* buildMesh, void*) {
    BuildTriangle* triangles = buildMesh->triangles;
    const std::uint32_t count = buildMesh->count;
    // Sorts the caller's records in place. Grouping depends on it, since `GroupEnd` sees only
    // neighbouring records.
    SortBuildTriangles(triangles, count);
    std::uint32_t groups = 0;
    // The groups are counted first because the block's size depends on them. Materials M, M, N, N,
    // N give 2 groups and 15 indices.
    for (std::uint32_t start = 0; start < count; start = GroupEnd(triangles, count, start)) {
        ++groups;
    }
    MeshHeader* header = AllocateMeshHeader(kMeshTriList, groups, 3 * count);
    if (!header) {
        return nullptr;
    }
    Mesh* meshes = MeshHeaderMeshes(header);
    // The index area begins right behind the last mesh.
    auto* indices = reinterpret_cast<std::uint16_t*>(meshes + groups);
    std::uint32_t mesh = 0;
    for (std::uint32_t start = 0; start < count; ++mesh) {
        const std::uint32_t end = GroupEnd(triangles, count, start);
        // Records where the group's indices start before the loop below advances the pointer, so
        // the next mesh begins where this one ends. Groups of 2 and 3 triangles get 6 and 9
        // indices.
        meshes[mesh] = Mesh{indices, 3 * (end - start), triangles[start].material};
        for (std::uint32_t t = start; t < end; ++t) {
            for (int c = 0; c < 3; ++c) {
                *indices++ = triangles[t].vertexIndex[c];
            }
        }
        start = end;
    }
    header->totalIndices = 3 * count;
    // Each call permutes indices only within its own mesh, so the counts and pointers set above
    // stay valid.
    for (std::uint32_t m = 0; m < groups; ++m) {
        if (!ReorderListMesh(&meshes[m])) {
            // The error was already raised in `ReorderListMesh`; freeing the one block releases
            // meshes and indices together.
            EngineFree(header);
            return nullptr;
        }
    }
    return header;
}

std::int32_t MeshModuleAttach() {
    // `Block` uses this offset to find the module's block.
    g_meshModuleOffset =
        EngineRegisterPlugin(sizeof(MeshModuleBlock), kMeshModuleId, MeshModuleOpen, MeshModuleClose);
    return g_meshModuleOffset;
}

}  // namespace varnok::engine
