// Geometry creation, editing, morph targets and their bounding spheres.
#include "engine3d/world/geometry.h"

#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/world_object_access.h"

namespace varnok::engine {

// Builds, edits and frees the shapes that atomics draw, each held in two heap blocks: one for the
// record, plug-in data, colours, texture coordinates and triangles, the other for morph targets
// with their vertex data. CreateGeometry sizes the first block from the plug-in registry below and
// gets the second from GeometryAddMorphTargets, which can enlarge it later. Edits run between
// LockGeometry, which drops the mesh when triangles are to change, and UnlockGeometry, which
// builds a new mesh from the triangles and material list. DestroyGeometry undoes all of it once
// the last reference goes.
EnginePluginRegistry g_geometryRegistry = MakePluginRegistry(sizeof(Geometry));
// Stays -1 until GeometryModuleAttach stores the offset of the module's block.
std::int32_t g_geometryModuleOffset = -1;

namespace {

inline constexpr std::uint32_t kHintGeometry = 0x30503;
inline constexpr std::uint32_t kHintMorphTargets = 0x1030503;
inline constexpr std::size_t kBlockAlignment = alignof(void*);

// Rounds up to the next multiple of the pointer alignment; the mask works because that alignment
// is a power of two. With 8-byte pointers, 13 becomes (13 + 7) & ~7 = 16, and 16 stays 16.
std::size_t AlignUp(std::size_t value) {
    return (value + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}

// Bytes of vertex data behind each morph-target record.
std::size_t MorphVertexBytes(const Geometry* geometry) {
    // A native geometry gets bare records with no vertex data behind them, and LayOutMorphTargets
    // must make the same choice or its pointers would run past the block.
    if (geometry->formatFlags & kGeometryNative) {
        return 0;
    }
    const std::size_t perVertex = sizeof(EngineVector) * ((geometry->formatFlags & kGeometryNormals) ? 2 : 1);
    return perVertex * static_cast<std::size_t>(geometry->vertexCount);
}

// Points every morph target's arrays into the data area behind the records.
void LayOutMorphTargets(Geometry* geometry) {
    auto* data = reinterpret_cast<std::uint8_t*>(geometry->morphTargets + geometry->morphTargetCount);
    const bool arrays = !(geometry->formatFlags & kGeometryNative) && geometry->vertexCount > 0;
    const std::size_t arrayBytes = sizeof(EngineVector) * static_cast<std::size_t>(geometry->vertexCount);
    for (std::int32_t i = 0; i < geometry->morphTargetCount; ++i) {
        MorphTarget& target = geometry->morphTargets[i];
        target.positions = nullptr;
        target.normals = nullptr;
        if (!arrays) {
            continue;
        }
        target.positions = reinterpret_cast<EngineVector*>(data);
        data += arrayBytes;
        if (geometry->formatFlags & kGeometryNormals) {
            target.normals = reinterpret_cast<EngineVector*>(data);
            data += arrayBytes;
        }
    }
}

void* GeometryModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    ++static_cast<GeometryModuleBlock*>(PluginData(instance, offset))->openCount;
    return instance;
}

void* GeometryModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    --static_cast<GeometryModuleBlock*>(PluginData(instance, offset))->openCount;
    return instance;
}

}  // namespace

// An explicit count in bits 16-23 wins over the two texture flags: 0x00030004 gives 3, while
// 0x00000004 gives 1. The result can be as high as 255, so the caller has to check it against
// kGeometryMaxTexCoordSets.
std::int32_t GeometryFormatTexCoordSets(std::uint32_t format) {
    const std::uint32_t explicitCount = (format & kGeometryTexCoordCountMask) >> 16;
    if (explicitCount != 0) {
        return static_cast<std::int32_t>(explicitCount);
    }
    if (format & kGeometryTextured2) {
        return 2;
    }
    return (format & kGeometryTextured) ? 1 : 0;
}

Geometry* CreateGeometry(std::int32_t vertexCount, std::int32_t triangleCount, std::uint32_t format) {
    if (vertexCount < 0 || triangleCount < 0) {
        return nullptr;
    }
    if (vertexCount > kGeometryMaxVertices) {
        EngineRaiseError(kWorldPluginId, kGeometryErrTooManyVertices, vertexCount);
        return nullptr;
    }
    const std::int32_t sets = GeometryFormatTexCoordSets(format);
    if (sets > kGeometryMaxTexCoordSets) {
        // Only eight coordinate-set pointers exist.
        EngineRaiseError(kWorldPluginId, kErrInvalidArgument, sets);
        return nullptr;
    }
    const bool native = (format & kGeometryNative) != 0;
    const std::size_t vertices = static_cast<std::size_t>(vertexCount);
    // The registry's size covers the record plus the plug-in data, so the arrays start after both,
    // on an aligned offset.
    const std::size_t recordBytes = AlignUp(static_cast<std::size_t>(g_geometryRegistry.size));
    std::size_t bytes = recordBytes;
    const bool prelit = !native && (format & kGeometryPrelit) && vertexCount > 0;
    const bool texCoords = !native && vertexCount > 0;
    const bool triangles = !native && triangleCount > 0;
    if (prelit) bytes += 4 * vertices;
    if (texCoords) bytes += sizeof(TexCoords) * vertices * static_cast<std::size_t>(sets);
    if (triangles) bytes += sizeof(GeometryTriangle) * static_cast<std::size_t>(triangleCount);

    auto* block = static_cast<std::uint8_t*>(EngineMalloc(bytes, kHintGeometry));
    if (!block) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, bytes);
        return nullptr;
    }
    // Clears the record and plug-in data but not the arrays behind them. The zeroed morph-target
    // pointer and count are what make the first GeometryAddMorphTargets call allocate a fresh
    // block.
    std::memset(block, 0, recordBytes);
    auto* geometry = reinterpret_cast<Geometry*>(block);
    geometry->header.type = kGeometryObjectType;
    // The explicit set count is not kept in the stored flags. A request for 3 sets is stored as
    // kGeometryTextured2, from which GeometryFormatTexCoordSets would answer 2, so read
    // texCoordSetCount for the true number.
    std::uint32_t stored = format & (kGeometryTriStrip | kGeometryPositions | kGeometryPrelit |
                                     kGeometryNormals | kGeometryLight | kGeometryModulateMaterialColour);
    if (sets == 1) stored |= kGeometryTextured;
    if (sets >= 2) stored |= kGeometryTextured2;
    stored |= format & kGeometryKeptHighBits;
    geometry->formatFlags = stored;
    geometry->referenceCount = 1;
    geometry->triangleCount = triangleCount;
    geometry->vertexCount = vertexCount;
    geometry->texCoordSetCount = sets;
    MaterialListInit(&geometry->materialList);

    // The cursor must hand out the arrays under the same conditions and sizes that were added to
    // the byte total above; change both together.
    std::uint8_t* cursor = block + recordBytes;
    if (prelit) {
        geometry->preLitColours = cursor;
        cursor += 4 * vertices;
    }
    if (texCoords) {
        for (std::int32_t i = 0; i < sets; ++i) {
            geometry->texCoords[i] = reinterpret_cast<TexCoords*>(cursor);
            cursor += sizeof(TexCoords) * vertices;
        }
    }
    if (triangles) {
        geometry->triangles = reinterpret_cast<GeometryTriangle*>(cursor);
        for (std::int32_t i = 0; i < triangleCount; ++i) {
            geometry->triangles[i] = GeometryTriangle{{0, 0, 0}, kNoMaterialIndex};
        }
    }
    // Needs formatFlags and vertexCount already set, since they decide the size of the vertex
    // data. The callee has raised the error for a failed allocation, so only the clean-up is left
    // here.
    if (GeometryAddMorphTargets(geometry, 1) < 0) {
        MaterialListDestroy(&geometry->materialList);
        EngineFree(block);
        return nullptr;
    }
    // Plug-in constructors run last and so see a geometry with its arrays, material list and first
    // morph target in place. A failure frees the parts directly, because DestroyGeometry would
    // also run the plug-in destructors.
    if (!PluginRegistryConstructExtensions(&g_geometryRegistry, geometry)) {
        EngineFree(geometry->morphTargets);
        MaterialListDestroy(&geometry->materialList);
        EngineFree(block);
        return nullptr;
    }
    return geometry;
}

Geometry* AddGeometryReference(Geometry* geometry) {
    ++geometry->referenceCount;
    return geometry;
}

std::int32_t DestroyGeometry(Geometry* geometry) {
    if (geometry->referenceCount > 1) {
        --geometry->referenceCount;
        return 1;
    }
    if (geometry->instanceData) {
        ResourceArenaFreeEntry(geometry->instanceData);
        geometry->instanceData = nullptr;
    }
    // Freeing the entry untracks through the installed interface; without
    // one the list must still not keep a pointer to a freed geometry.
    UntrackGeometry(geometry);
    // Locking everything includes the triangle flag, which is what destroys the mesh here.
    LockGeometry(geometry, kGeometryLockAll);
    // Plug-in destructors run while the morph targets and material list still exist, but the
    // instance data and mesh are already gone.
    PluginRegistryDestructExtensions(&g_geometryRegistry, geometry);
    if (geometry->morphTargets) {
        EngineFree(geometry->morphTargets);
        geometry->morphTargets = nullptr;
    }
    MaterialListDestroy(&geometry->materialList);
    EngineFree(geometry);
    return 1;
}

// Grows the block that holds all records followed by all vertex data. The block may move, so
// MorphTarget pointers and vertex arrays fetched earlier must be fetched again afterwards. A count
// below 1 gives -1 without raising an error.
std::int32_t GeometryAddMorphTargets(Geometry* geometry, std::int32_t count) {
    if (count < 1) {
        return -1;
    }
    const std::size_t vertexBytes = MorphVertexBytes(geometry);
    const std::size_t oldCount = static_cast<std::size_t>(geometry->morphTargetCount);
    const std::size_t newCount = oldCount + static_cast<std::size_t>(count);
    const std::size_t bytes = newCount * (sizeof(MorphTarget) + vertexBytes);
    void* grown = geometry->morphTargets ? EngineRealloc(geometry->morphTargets, bytes, kHintMorphTargets)
                                         : EngineMalloc(bytes, kHintMorphTargets);
    if (!grown) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, bytes);
        return -1;
    }
    auto* base = static_cast<std::uint8_t*>(grown);
    // The vertex data moves up so the new records fit behind the old ones.
    std::memmove(base + newCount * sizeof(MorphTarget), base + oldCount * sizeof(MorphTarget),
                 oldCount * vertexBytes);
    std::memset(base + newCount * sizeof(MorphTarget) + oldCount * vertexBytes, 0,
                (newCount - oldCount) * vertexBytes);
    geometry->morphTargets = static_cast<MorphTarget*>(grown);
    for (std::size_t i = oldCount; i < newCount; ++i) {
        geometry->morphTargets[i] = MorphTarget{geometry, EngineSphere{0, 0, 0, 0}, nullptr, nullptr};
    }
    // The count has to be updated first, because LayOutMorphTargets uses it to find where the
    // records end.
    geometry->morphTargetCount = static_cast<std::int32_t>(newCount);
    LayOutMorphTargets(geometry);
    return static_cast<std::int32_t>(oldCount);
}

std::int32_t GeometryAddMorphTarget(Geometry* geometry) {
    return GeometryAddMorphTargets(geometry, 1);
}

// Writes only to the given sphere; the target's own boundingSphere changes only if the caller
// passes or stores it there. For points (0,0,0) and (4,0,0) the centre is (2,0,0), the largest
// squared distance 4 and the radius about 2 * 1.001 = 2.002.
MorphTarget* ComputeMorphTargetBoundingSphere(MorphTarget* morphTarget, EngineSphere* sphere) {
    const std::int32_t count = morphTarget->owner->vertexCount;
    const EngineVector* points = morphTarget->positions;
    if (count < 1 || !points) {
        *sphere = EngineSphere{0, 0, 0, 0};
        return morphTarget;
    }
    EngineBoundingBox box{};
    BoundingBoxFromPoints(&box, points, count);
    const EngineVector centre{(box.maximum.x + box.minimum.x) * 0.5f, (box.maximum.y + box.minimum.y) * 0.5f,
                              (box.maximum.z + box.minimum.z) * 0.5f};
    float largest = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        const float dx = points[i].x - centre.x;
        const float dy = points[i].y - centre.y;
        const float dz = points[i].z - centre.z;
        const float squared = dx * dx + dy * dy + dz * dz;
        if (squared > largest) {
            largest = squared;
        }
    }
    // When all points coincide the largest distance is 0 and the table root is skipped.
    const float radius = largest > 0.0f ? ApproxSqrt(largest) : 0.0f;
    *sphere = EngineSphere{centre.x, centre.y, centre.z, radius * 1.001f};
    return morphTarget;
}

// The indices are stored unchecked, so the caller keeps them below vertexCount. An existing mesh
// is not touched: without a triangle lock, UnlockGeometry would keep the mesh built from the old
// indices.
Geometry* SetTriangleVertices(Geometry* geometry, GeometryTriangle* triangle, std::uint16_t v1,
                              std::uint16_t v2, std::uint16_t v3) {
    triangle->vertexIndex[0] = v1;
    triangle->vertexIndex[1] = v2;
    triangle->vertexIndex[2] = v3;
    return geometry;
}

Geometry* SetTriangleMaterial(Geometry* geometry, GeometryTriangle* triangle, Material* material) {
    if (!material) {
        triangle->materialIndex = kNoMaterialIndex;
        return geometry;
    }
    // Searching first lets triangles with the same material share one index. With two entries in
    // the list, a material not yet there is appended and gets index 2. If appending fails, the
    // triangle keeps its former index.
    std::int32_t index = MaterialListFind(&geometry->materialList, material);
    if (index < 0) {
        index = MaterialListAppend(&geometry->materialList, material);
        if (index < 0) {
            return nullptr;
        }
    }
    triangle->materialIndex = static_cast<std::int16_t>(index);
    return geometry;
}

Geometry* ForEachGeometryMaterial(Geometry* geometry, GeometryMaterialCallback callback, void* data) {
    for (std::int32_t i = 0; i < geometry->materialList.count; ++i) {
        // The answer is only tested for null and does not replace the list entry. Stopping early
        // still returns the geometry, so the caller cannot tell the two endings apart from the
        // result.
        if (!callback(geometry->materialList.materials[i], data)) {
            break;
        }
    }
    return geometry;
}

Geometry* LockGeometry(Geometry* geometry, std::uint16_t lockFlags) {
    geometry->lockFlags = static_cast<std::uint16_t>(geometry->lockFlags | lockFlags);
    // Tests the flags of this call, not the accumulated ones, so a later lock for other parts
    // leaves a rebuilt mesh alone.
    if ((lockFlags & kGeometryLockTriangles) && geometry->mesh) {
        DestroyMeshHeader(geometry->mesh);
        geometry->mesh = nullptr;
    }
    return geometry;
}

Geometry* UnlockGeometry(Geometry* geometry) {
    // A mesh that is still there means the triangles were not locked, so there is nothing to
    // rebuild.
    if (geometry->mesh) {
        return geometry;
    }
    // A native geometry keeps no triangle array: its mesh comes with its data.
    const std::int32_t count = geometry->triangles ? geometry->triangleCount : 0;
    BuildMesh* buildMesh = GatherBuildTriangles(geometry->triangles, count, &geometry->materialList);
    if (!buildMesh) {
        return nullptr;
    }
    MeshHeader* header = BuildMeshHeader(buildMesh, (geometry->formatFlags & kGeometryTriStrip) ? 1 : 0);
    if (!header) {
        // The build mesh is destroyed here only when no header came of it. The geometry's mesh
        // stays null on either failure, so UnlockGeometry can be called again.
        DestroyBuildMesh(buildMesh);
        return nullptr;
    }
    geometry->mesh = header;
    return geometry;
}

// Adds to the size CreateGeometry allocates for each record. Geometries that already exist have no
// room for the new data, so plug-ins must be registered before the first geometry is created.
std::int32_t GeometryRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                    PluginDestructor destructor, PluginCopy copy) {
    return PluginRegistryAdd(&g_geometryRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t GeometryRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read,
                                          PluginStreamWrite write, PluginStreamSize size) {
    return PluginRegistryAddStream(&g_geometryRegistry, pluginId, read, write, size);
}

std::int32_t GeometryModuleAttach() {
    g_geometryModuleOffset = EngineRegisterPlugin(sizeof(GeometryModuleBlock), kGeometryModuleId,
                                                  GeometryModuleOpen, GeometryModuleClose);
    return g_geometryModuleOffset;
}

}  // namespace varnok::engine
