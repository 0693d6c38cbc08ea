// Whether a geometry's materials use separate vertex ranges, and the copy that
// gives every material vertices of its own.
#include <cstring>

#include "base/stable_sort.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/world/geometry.h"

namespace varnok::engine {

namespace {

inline constexpr std::uint32_t kHintSplitWorking = 0x10503;

bool MaterialIndexInList(const Geometry* geometry, std::int16_t index) {
    return index >= 0 && index < geometry->materialList.count;
}

// Asks for at least one element, so a count of zero does not turn into a zero-byte request and a
// null result means only that the memory ran out. The error is raised here, so callers just clean
// up and return; the array is theirs to release with EngineFree.
template <typename T>
T* AllocateArray(std::size_t count) {
    const std::size_t bytes = sizeof(T) * (count ? count : 1);
    auto* array = static_cast<T*>(EngineMalloc(bytes, kHintSplitWorking));
    if (!array) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, bytes);
    }
    return array;
}

// One triangle corner in the split's sort.
struct CornerRecord {
    std::uint32_t triangleAndCorner;  // triangle number, corner in the top 2 bits
    std::int16_t materialIndex;
    std::uint16_t vertexIndex;
};

// The low 30 bits hold the triangle number and the two above them the corner, 0 to 2. Corner 2 of
// triangle 5 packs to 0x80000005. A triangle number of 2^30 or more would run into the corner
// bits.
inline constexpr std::uint32_t kCornerShift = 30;

}  // namespace

// Measures the span from lowest to highest vertex index that each material's triangles touch, adds
// the spans up and compares the sum with the vertex count. A native geometry is answered with 1
// without looking at its triangles. Null means an error was raised, and the flag is then left
// unwritten.
Geometry* TestGeometryVerticesGroupedByMaterial(Geometry* geometry, std::int32_t* flag) {
    if (geometry->formatFlags & kGeometryNative) {
        *flag = 1;
        return geometry;
    }
    struct Span {
        std::uint16_t lowest;
        std::uint16_t highest;
        bool used;
    };
    const std::int32_t materials = geometry->materialList.count;
    Span* spans = AllocateArray<Span>(static_cast<std::size_t>(materials));
    if (!spans) {
        return nullptr;
    }
    for (std::int32_t m = 0; m < materials; ++m) {
        // Starts with lowest above highest, so the first vertex seen sets both ends.
        spans[m] = Span{0xFFFF, 0, false};
    }
    const std::int32_t triangles = geometry->triangles ? geometry->triangleCount : 0;
    for (std::int32_t t = 0; t < triangles; ++t) {
        const GeometryTriangle& triangle = geometry->triangles[t];
        // The index picks an element of spans just below, so one outside the material list has to
        // stop the scan first.
        if (!MaterialIndexInList(geometry, triangle.materialIndex)) {
            EngineFree(spans);
            EngineRaiseError(kWorldPluginId, kErrInvalidArgument, t);
            return nullptr;
        }
        Span& span = spans[triangle.materialIndex];
        span.used = true;
        for (std::uint16_t v : triangle.vertexIndex) {
            if (v < span.lowest) span.lowest = v;
            if (v > span.highest) span.highest = v;
        }
    }
    std::int64_t sum = 0;
    for (std::int32_t m = 0; m < materials; ++m) {
        if (spans[m].used) {
            // Both ends count, hence the + 1. With 8 vertices, spans 0..3 and 4..7 give 4 + 4 = 8
            // and the flag 1, while 0..4 and 3..7 give 5 + 5 = 10 and the flag 0.
            sum += static_cast<std::int64_t>(spans[m].highest) - spans[m].lowest + 1;
        }
    }
    EngineFree(spans);
    *flag = sum <= geometry->vertexCount ? 1 : 0;
    return geometry;
}

// Sorts all triangle corners by material and old vertex, numbers the distinct pairs as new
// vertices, then fills a new geometry through that mapping. The source is only read. The caller
// owns the result; on failure everything allocated so far is released and null comes back.
Geometry* SplitGeometryVerticesByMaterial(const Geometry* geometry, GeometrySplitCallback callback) {
    const std::int32_t triangleCount = geometry->triangles ? geometry->triangleCount : 0;
    const std::size_t corners = 3 * static_cast<std::size_t>(triangleCount);
    CornerRecord* records = AllocateArray<CornerRecord>(corners);
    if (!records) {
        return nullptr;
    }
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            records[3 * t + c] =
                CornerRecord{static_cast<std::uint32_t>(t) | (c << kCornerShift),
                             geometry->triangles[t].materialIndex, geometry->triangles[t].vertexIndex[c]};
        }
    }
    // Puts equal (material, vertex) pairs next to each other, so the loop that numbers them need
    // only compare neighbours, and each material's new vertices come out as one consecutive run.
    StableSort(records, corners, [](const CornerRecord& a, const CornerRecord& b) {
        if (a.materialIndex != b.materialIndex) return a.materialIndex < b.materialIndex;
        return a.vertexIndex < b.vertexIndex;
    });
    // Every distinct (material, vertex) pair becomes a new vertex.
    std::uint16_t* newToOld = AllocateArray<std::uint16_t>(corners);
    // Runs parallel to the sorted records, not to the triangles: entry i is the new vertex of
    // records[i].
    std::uint16_t* cornerVertex = AllocateArray<std::uint16_t>(corners);
    if (!newToOld || !cornerVertex) {
        EngineFree(newToOld);
        EngineFree(cornerVertex);
        EngineFree(records);
        return nullptr;
    }
    std::int32_t newCount = 0;
    for (std::size_t i = 0; i < corners; ++i) {
        // Triangles (0,1,2) of material 0 and (2,1,3) of material 1 sort to six distinct pairs, so
        // newToOld becomes 0,1,2,1,2,3. With one material for both, the shared vertices 1 and 2
        // merge and only four new vertices remain.
        if (i == 0 || records[i].materialIndex != records[i - 1].materialIndex ||
            records[i].vertexIndex != records[i - 1].vertexIndex) {
            newToOld[newCount++] = records[i].vertexIndex;
        }
        cornerVertex[i] = static_cast<std::uint16_t>(newCount - 1);
    }
    // The count field is cleared and rebuilt from the real number of coordinate sets, so the new
    // geometry gets as many as the source; two sets put 0x20000 in the format.
    const std::uint32_t format = (geometry->formatFlags & ~kGeometryTexCoordCountMask) |
                                 (static_cast<std::uint32_t>(geometry->texCoordSetCount) << 16);
    Geometry* split = CreateGeometry(newCount, triangleCount, format);
    auto fail = [&]() -> Geometry* {
        if (split) DestroyGeometry(split);
        EngineFree(newToOld);
        EngineFree(cornerVertex);
        EngineFree(records);
        return nullptr;
    };
    if (!split) {
        return fail();
    }
    LockGeometry(split, kGeometryLockAll);
    for (std::size_t i = 0; i < corners; ++i) {
        // Undoes the packing, which leads each sorted record back to its own triangle and corner,
        // so triangle order and winding stay as they were.
        const std::uint32_t t = records[i].triangleAndCorner & ((1u << kCornerShift) - 1);
        const std::uint32_t c = records[i].triangleAndCorner >> kCornerShift;
        split->triangles[t].vertexIndex[c] = cornerVertex[i];
        split->triangles[t].materialIndex = records[i].materialIndex;
    }
    // The new geometry may come with morph targets already, so only the missing ones are added.
    // The copy loop below indexes both arrays with the source's count.
    if (split->morphTargetCount < geometry->morphTargetCount &&
        GeometryAddMorphTargets(split, geometry->morphTargetCount - split->morphTargetCount) < 0) {
        return fail();
    }
    for (std::int32_t v = 0; v < newCount; ++v) {
        const std::uint16_t old = newToOld[v];
        if (split->preLitColours && geometry->preLitColours) {
            std::memcpy(split->preLitColours + 4 * v, geometry->preLitColours + 4 * old, 4);
        }
        for (std::int32_t m = 0; m < geometry->morphTargetCount; ++m) {
            const MorphTarget& from = geometry->morphTargets[m];
            MorphTarget& to = split->morphTargets[m];
            if (from.positions && to.positions) to.positions[v] = from.positions[old];
            if (from.normals && to.normals) to.normals[v] = from.normals[old];
        }
        for (std::int32_t s = 0; s < geometry->texCoordSetCount; ++s) {
            if (geometry->texCoords[s] && split->texCoords[s]) {
                split->texCoords[s][v] = geometry->texCoords[s][old];
            }
        }
    }
    for (std::int32_t m = 0; m < split->morphTargetCount; ++m) {
        ComputeMorphTargetBoundingSphere(&split->morphTargets[m], &split->morphTargets[m].boundingSphere);
    }
    // The new geometry's own list is torn down before the copy takes its place. The triangles kept
    // their material indices, so they need the source's list.
    MaterialListDestroy(&split->materialList);
    if (!MaterialListCopy(&split->materialList, &geometry->materialList)) {
        return fail();
    }
    // The plug-ins' bytes are copied as they are, without callbacks.
    for (const EnginePluginEntry* entry = g_geometryRegistry.firstEntry; entry; entry = entry->next) {
        if (entry->dataSize > 0) {
            std::memcpy(PluginData(split, entry->offset),
                        PluginData(const_cast<Geometry*>(geometry), entry->offset),
                        static_cast<std::size_t>(entry->dataSize));
        }
    }
    // Runs while the new geometry is still locked and after its data is filled in. newToOld[v]
    // names the source vertex behind new vertex v; the array is freed below, so the callback must
    // not keep the pointer.
    if (callback) {
        callback(geometry, split, newToOld, newCount);
    }
    if (!UnlockGeometry(split)) {
        return fail();
    }
    EngineFree(newToOld);
    EngineFree(cornerVertex);
    EngineFree(records);
    return split;
}

}  // namespace varnok::engine
