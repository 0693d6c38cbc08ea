// Instance data: index buffers and per-mesh draw ranges from mesh headers,
// and the release of everything an entry holds.
#include "engine3d/core/d3d9_instance.h"

#include <cstring>
#include <vector>

#include "base/stable_sort.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_buffer.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

namespace {

// Packs the meshes of an atomic, a geometry or a world sector into one 16-bit index buffer with a
// draw range per mesh. CreateD3D9InstanceData settles the primitive type and buffer size, locks
// the buffer, fills it mesh by mesh and unlocks it before the instance callback runs. Long strips
// are rewritten as triangle lists on the way, so the counting and converting helpers have to agree
// on which triangles exist. DestroyD3D9InstanceData works from the record alone and relies on it
// having been zeroed right after allocation.
constexpr std::uint32_t kHintInstanceData = kHintObjectLifetime | 0x50F;

struct Triangle {
    std::uint16_t index[3];
};

bool IsDegenerate(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    return a == b || b == c || a == c;
}

// Triangles a strip holds once degenerate ones are dropped.
std::uint32_t StripTriangleCount(const std::uint16_t* strip, std::uint32_t count) {
    std::uint32_t triangles = 0;
    // Writing i + 2 < count keeps counts of 0 and 1 from wrapping. The degenerate test must match
    // ConvertStripToList, because this total sizes the buffer that function fills: the strip
    // 0,1,2,2,3 holds one triangle.
    for (std::uint32_t i = 0; i + 2 < count; ++i) {
        if (!IsDegenerate(strip[i], strip[i + 1], strip[i + 2])) ++triangles;
    }
    return triangles;
}

// Takes indices, or vertices when unindexed: 12 give 6 lines, 4 list triangles or 10 strip
// triangles. The guards stop the unsigned subtractions from wrapping on short input.
std::uint32_t PrimitiveCount(D3DPRIMITIVETYPE type, std::uint32_t n) {
    switch (type) {
        case D3DPT_LINELIST:
            return n / 2;
        case D3DPT_LINESTRIP:
            return n > 0 ? n - 1 : 0;
        case D3DPT_TRIANGLELIST:
            return n / 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return n > 1 ? n - 2 : 0;
        default:
            return 0;
    }
}

// Moves whole triangles and leaves the order inside each alone, so the winding survives. One or
// two indices left over after count / 3 stay where they are.
void SortTriangles(std::uint16_t* indices, std::uint32_t count) {
    std::vector<Triangle> triangles(count / 3);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        std::memcpy(triangles[t].index, indices + 3 * t, sizeof(Triangle));
    }
    StableSort(triangles,
               [](const Triangle& a, const Triangle& b) { return CompareTriangles(a.index, b.index) < 0; });
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        std::memcpy(indices + 3 * t, triangles[t].index, sizeof(Triangle));
    }
}

// Triangles of the owner: a sector's own count, an atomic's geometry's; any
// other owner counts so many that its strips are never converted.
std::uint32_t OwnerTriangleCount(void* object, std::uint8_t kind) {
    const D3D9WorldAccess* access = GetD3D9WorldAccess();
    if (access && kind == kInstanceKindWorldSector) {
        return access->GetSector(static_cast<WorldSector*>(object)).triangleCount;
    }
    if (access && kind == kInstanceKindAtomic) {
        const D3D9AtomicInfo atomic = access->GetAtomic(static_cast<Atomic*>(object));
        return atomic.geometry ? access->GetGeometry(atomic.geometry).triangleCount : 0;
    }
    return 0x55555555u;
}

// `size` is the payload alone; for heap entries the room for the entry header is added here. Their
// null links keep them off the arena's list, while both kinds carry the same destroy callback.
EngineResourceEntry* AllocateEntry(void* owner, EngineResourceEntry** slot, std::uint32_t size, bool heap) {
    if (!heap) {
        return ResourceArenaAlloc(owner, slot, size, DestroyD3D9InstanceData);
    }
    auto* entry = static_cast<EngineResourceEntry*>(
        EngineMalloc(sizeof(EngineResourceEntry) + size, kHintInstanceData));
    if (!entry) {
        if (slot) *slot = nullptr;
        return nullptr;
    }
    *entry = EngineResourceEntry{ResourceLink{nullptr, nullptr}, size, owner, slot, DestroyD3D9InstanceData};
    if (slot) *slot = entry;
    return entry;
}

}  // namespace

// A cast would not do: kinds 1 to 5 are one below Direct3D's own values, and kind 6 is the point
// list, which Direct3D numbers 1.
D3DPRIMITIVETYPE D3D9PrimitiveType(std::uint32_t kind) {
    switch (kind) {
        case 1:
            return D3DPT_LINELIST;
        case 2:
            return D3DPT_LINESTRIP;
        case 3:
            return D3DPT_TRIANGLELIST;
        case 4:
            return D3DPT_TRIANGLESTRIP;
        case 5:
            return D3DPT_TRIANGLEFAN;
        case 6:
            return D3DPT_POINTLIST;
        default:
            return static_cast<D3DPRIMITIVETYPE>(0);
    }
}

// `destination` needs room for three times StripTriangleCount(strip, count) indices, and `base`
// must not exceed an index that is kept, or the 16-bit subtraction wraps.
std::uint32_t ConvertStripToList(std::uint16_t* destination, const std::uint16_t* strip, std::uint32_t count,
                                 std::uint16_t base) {
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i + 2 < count; ++i) {
        std::uint16_t a = strip[i];
        const std::uint16_t b = strip[i + 1];
        std::uint16_t c = strip[i + 2];
        if (IsDegenerate(a, b, c)) continue;
        // Strips alternate their winding, so odd positions swap their ends: 0,1,2,3 becomes 0,1,2
        // and 3,2,1. The parity follows the strip position, not the triangles written, because
        // skipped degenerate ones still flip the winding.
        if (i & 1u) std::swap(a, c);
        destination[written++] = static_cast<std::uint16_t>(a - base);
        destination[written++] = static_cast<std::uint16_t>(b - base);
        destination[written++] = static_cast<std::uint16_t>(c - base);
    }
    return written;
}

// Compares ordered copies, so the same corners in another order count as equal. For 5,2,9 against
// 6,3,2 the keys are 2,5,9 and 2,3,6; the middle values decide and the result is 1.
int CompareTriangles(const std::uint16_t* a, const std::uint16_t* b) {
    auto ordered = [](const std::uint16_t* t, std::uint16_t out[3]) {
        out[0] = t[0];
        out[1] = t[1];
        out[2] = t[2];
        if (out[0] > out[1]) std::swap(out[0], out[1]);
        if (out[1] > out[2]) std::swap(out[1], out[2]);
        if (out[0] > out[1]) std::swap(out[0], out[1]);
    };
    std::uint16_t x[3];
    std::uint16_t y[3];
    ordered(a, x);
    ordered(b, y);
    for (int i = 0; i < 3; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

EngineResourceEntry* CreateD3D9InstanceData(void* object, void* owner, std::uint8_t ownerKind,
                                            EngineResourceEntry** slot, const MeshHeader* header,
                                            D3D9InstanceCallback instance, std::uint32_t heap,
                                            bool keepStrips) {
    const D3D9WorldAccess* access = GetD3D9WorldAccess();
    if (!access || !header) return nullptr;
    const D3D9MeshHeaderInfo info = access->GetMeshHeader(header);
    const std::uint64_t payload =
        sizeof(D3D9InstanceData) + static_cast<std::uint64_t>(sizeof(D3D9InstanceMesh)) * info.meshCount;
    if (payload > 0x7FFFFFFFu) return nullptr;
    EngineResourceEntry* entry = AllocateEntry(owner, slot, static_cast<std::uint32_t>(payload), heap != 0);
    if (!entry) return nullptr;
    D3D9InstanceData* data = InstanceDataOf(entry);
    // Must come before anything that can fail: the destroy callback decides what to release by
    // testing pointers in this record.
    std::memset(static_cast<void*>(data), 0, static_cast<std::size_t>(payload));
    data->serial = info.serial;
    data->meshCount = info.meshCount;
    // DestroyD3D9InstanceData casts the owner by this tag. Outside sectors, an owner equal to the
    // object is the atomic itself; otherwise it is taken to be a geometry.
    data->ownerType = ownerKind == kInstanceKindWorldSector ? kOwnerWorldSector
                      : owner == object                     ? kOwnerAtomic
                                                            : kOwnerGeometry;
    D3D9InstanceMesh* meshes = InstanceMeshes(data);

    const bool unindexed = (info.flags & kMeshUnindexed) != 0;
    bool convert = false;
    std::uint16_t* locked = nullptr;
    data->primitiveType = D3D9PrimitiveType(info.primitive);
    if (!unindexed) {
        std::uint64_t sum = 0;
        for (std::uint32_t m = 0; m < info.meshCount; ++m) sum += access->GetMesh(header, m).indexCount;
        std::uint64_t bufferIndices = sum;
        // A list costs three indices per triangle, so a strip is converted only beyond that: for
        // 100 triangles, 300 strip indices stay a strip and 302 become a list.
        if (!keepStrips && info.primitive == 4 && sum > 3ull * OwnerTriangleCount(object, ownerKind)) {
            // Sized by the triangles the strips really hold, so that
            // inconsistent counts can never write past the buffer.
            convert = true;
            std::uint64_t triangles = 0;
            for (std::uint32_t m = 0; m < info.meshCount; ++m) {
                const D3D9MeshInfo mesh = access->GetMesh(header, m);
                triangles += StripTriangleCount(mesh.indices, mesh.indexCount);
            }
            bufferIndices = 3 * triangles;
            data->primitiveType = D3DPT_TRIANGLELIST;
        }
        // The cast may cut a very large sum, but the check below refuses anything above 0x7FFFFFFF
        // before the count is used.
        data->indexCount = static_cast<std::uint32_t>(bufferIndices);
        if (bufferIndices > 0) {
            void* bits = nullptr;
            // Indexed meshes without their index buffer cannot be drawn right:
            // instancing fails instead of drawing them unindexed.
            if (bufferIndices > 0x7FFFFFFFu ||
                !CreateDeviceIndexBuffer16(static_cast<std::uint32_t>(bufferIndices), &data->indexBuffer) ||
                data->indexBuffer->Lock(0, 0, &bits, 0) != D3D_OK || !bits) {
                // If only the lock failed, the buffer pointer is already in the record, where the
                // destroy callback looks for it.
                ResourceArenaFreeEntry(entry);
                return nullptr;
            }
            locked = static_cast<std::uint16_t*>(bits);
        }
    }

    // `start` counts indices written to the shared buffer. `firstVertex` serves unindexed meshes,
    // whose vertices lie one after another: meshes of 30 and 12 vertices begin at 0 and 30.
    std::uint32_t start = 0;
    std::uint32_t firstVertex = 0;
    for (std::uint32_t m = 0; m < info.meshCount; ++m) {
        const D3D9MeshInfo source = access->GetMesh(header, m);
        D3D9InstanceMesh& mesh = meshes[m];
        const std::uint32_t n = source.indexCount;
        mesh.material = source.material;
        std::uint32_t counted = n;
        if (unindexed) {
            mesh.minimumIndex = firstVertex;
            mesh.vertexCount = n;
            firstVertex += n;
        } else if (n > 0 && source.indices) {
            // The range runs from the lowest to the highest index, gaps included: 10,12,15 give
            // minimumIndex 10, vertexCount 6 and stored indices 0,2,5. Those are relative, so a
            // draw reaches the right vertices only with minimumIndex added back.
            std::uint16_t low = source.indices[0];
            std::uint16_t high = source.indices[0];
            for (std::uint32_t i = 1; i < n; ++i) {
                low = source.indices[i] < low ? source.indices[i] : low;
                high = source.indices[i] > high ? source.indices[i] : high;
            }
            mesh.minimumIndex = low;
            mesh.vertexCount = static_cast<std::uint32_t>(high - low) + 1;
        }
        if (locked) {
            mesh.startIndex = start;
            std::uint16_t* out = locked + start;
            // An empty mesh takes no room, so the next one starts at the same index.
            if (!source.indices || n == 0) {
                counted = 0;
            } else if (convert) {
                counted =
                    ConvertStripToList(out, source.indices, n, static_cast<std::uint16_t>(mesh.minimumIndex));
            } else {
                for (std::uint32_t i = 0; i < n; ++i) {
                    out[i] = static_cast<std::uint16_t>(source.indices[i] - mesh.minimumIndex);
                }
            }
            mesh.indexCount = counted;
            // Sorting stays inside this mesh's slice, since triangles moved across slices would be
            // drawn with another mesh's material. Meshes that arrived as lists are sorted too, not
            // just converted strips.
            if (data->primitiveType == D3DPT_TRIANGLELIST) SortTriangles(out, counted);
            start += counted;
        }
        // Uses the count after conversion, which matches the primitive type stored in the record.
        mesh.primitiveCount = PrimitiveCount(data->primitiveType, counted);
    }
    if (locked) data->indexBuffer->Unlock();
    if (instance && !instance(object, data, 0)) {
        ResourceArenaFreeEntry(entry);
        return nullptr;
    }
    return entry;
}

// The record comes back with even meshCount at zero, so the caller fills it in. Null pointers let
// the destroy callback run on it before that is finished.
EngineResourceEntry* AllocateD3D9InstanceEntry(void* owner, EngineResourceEntry** slot,
                                               std::uint32_t meshCount) {
    const std::uint64_t payload =
        sizeof(D3D9InstanceData) + static_cast<std::uint64_t>(sizeof(D3D9InstanceMesh)) * meshCount;
    if (payload > 0x7FFFFFFFu) {
        if (slot) *slot = nullptr;
        return nullptr;
    }
    EngineResourceEntry* entry = AllocateEntry(owner, slot, static_cast<std::uint32_t>(payload), true);
    if (entry) std::memset(static_cast<void*>(InstanceDataOf(entry)), 0, static_cast<std::size_t>(payload));
    return entry;
}

void ReleaseInstanceStreams(D3D9InstanceData* data) {
    for (D3D9VertexStream& stream : data->streams) {
        if (stream.buffer) {
            if (stream.shared) {
                // Shared space is given back by size, so vertexCount must still be the one the
                // space was taken for: 100 vertices of 24 bytes return 2400 bytes.
                FreeSharedVertexBufferSpace(stream.stride, stream.stride * data->vertexCount, stream.buffer,
                                            stream.offset);
            } else if (stream.offset == 0 && !stream.notOwned) {
                ReleaseDynamicVertexBufferUse(stream.buffer);
            }
        }
        // A buffer of its own that a device reset took away is still held for the stream.
        if (!stream.shared && !stream.notOwned) ReleaseDynamicVertexBufferOwner(&stream.buffer);
        // Clearing the stream keeps a second call from returning the same shared space twice.
        stream = D3D9VertexStream{};
    }
}

void DestroyD3D9InstanceData(EngineResourceEntry* entry) {
    if (!entry) return;
    D3D9InstanceData* data = InstanceDataOf(entry);
    const D3D9WorldAccess* access = GetD3D9WorldAccess();
    // Geometry tracking ends here unless both streams came from the shared pools. The test reads
    // the shared flags, so it has to run before ReleaseInstanceStreams clears them.
    if (access && entry->owner && (data->ownerType == kOwnerGeometry || data->ownerType == kOwnerAtomic) &&
        !(data->streams[0].shared && data->streams[1].shared)) {
        Geometry* geometry = data->ownerType == kOwnerGeometry
                                 ? static_cast<Geometry*>(entry->owner)
                                 : access->GetAtomic(static_cast<Atomic*>(entry->owner)).geometry;
        if (geometry) access->UntrackGeometryForDeviceRestore(geometry);
    }
    if (data->indexBuffer) data->indexBuffer->Release();
    data->indexBuffer = nullptr;
    if (data->declaration) ReleaseCachedVertexDeclaration(data->declaration);
    data->declaration = nullptr;
    ReleaseInstanceStreams(data);
}

}  // namespace varnok::engine
