// The mesh chunk (extension 0x50e): a prebuilt mesh header in a model file.
//
// Layout (32-bit little-endian): kind flags, mesh count, total indices; per
// mesh its index count, its material's index in the owner's list and, unless
// the owner is native, its indices as 32-bit values.
#include <cstdint>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/mesh.h"

namespace varnok::engine {

namespace {

// Reads, writes and measures the chunk that stores a geometry's mesh header. The reader checks the
// counts against the chunk's length before it allocates, then fills one block in which the 16-bit
// indices of all the meshes follow the mesh array. The writer emits the same layout, and the size
// function shares its arithmetic with the reader's length check, so the three must change
// together. For a native owner only counts and materials travel, and the meshes keep no index
// pointers.
inline constexpr std::uint32_t kIndexBatch = 256;
inline constexpr std::uint32_t kMeshChunkHeaderBytes = 12;

// Raised where the data itself is refused. When a stream or allocation call fails, the functions
// below return null without raising anything themselves.
void RaiseRead() {
    EngineRaiseError(kWorldPluginId, kErrRead);
}

bool KnownKind(std::uint32_t kind) {
    return kind == kMeshTriList || kind == kMeshTriStrip || kind == kMeshTriFan || kind == kMeshLineList ||
           kind == kMeshPolyLine || kind == kMeshPointList;
}

// With 2 meshes and 10 indices this gives 12 + 4 * (10 + 4) = 68 bytes, or 12 + 8 * 2 = 28 for a
// native owner. The 64-bit parameters keep a huge count from wrapping round to a plausible length.
std::uint64_t ChunkBytes(std::uint64_t meshes, std::uint64_t total, bool native) {
    return kMeshChunkHeaderBytes + (native ? 8 * meshes : 4 * (total + 2 * meshes));
}

MeshHeader* Fail(MeshHeader* header) {
    if (header) DestroyMeshHeader(header);
    return nullptr;
}

}  // namespace

// The caller owns the header returned; a partly filled one is destroyed before null is returned.
// The material list and vertex count must already be final, since entries are checked against
// them.
MeshHeader* MeshChunkReadFor(EngineStream* stream, std::int32_t length, const MaterialList* materials,
                             std::int32_t vertexCount, bool native) {
    std::uint32_t head[3] = {};
    // The signed comparison also refuses negative lengths, so the later unsigned conversion and
    // subtraction cannot wrap.
    if (length < static_cast<std::int32_t>(kMeshChunkHeaderBytes)) {
        RaiseRead();
        return nullptr;
    }
    if (!StreamReadWords(stream, head, sizeof head)) {
        return nullptr;
    }
    // The three words are consumed by now, which is why the stream's remainder is compared with
    // the length less 12. For a native owner the total does not affect the length and is only
    // tested against the sum of the mesh counts.
    const std::uint32_t kind = head[0];
    const std::uint32_t meshCount = head[1];
    const std::uint32_t total = head[2];
    // The counts must describe exactly the chunk's bytes, which the stream must hold.
    if (!KnownKind(kind) || meshCount > 0xFFFF ||
        ChunkBytes(meshCount, total, native) != static_cast<std::uint64_t>(length) ||
        static_cast<std::uint64_t>(length) - kMeshChunkHeaderBytes > StreamBytesLeft(stream)) {
        RaiseRead();
        return nullptr;
    }
    if (meshCount == 0) {
        if (total != 0) {
            RaiseRead();
            return nullptr;
        }
        return SharedEmptyMeshHeader();
    }
    MeshHeader* header = AllocateMeshHeader(kind, meshCount, native ? 0 : total);
    if (!header) {
        return nullptr;
    }
    Mesh* meshes = MeshHeaderMeshes(header);
    // Indices start right behind the last mesh, and this pointer runs on from one mesh to the next
    // without being reset.
    auto* next = reinterpret_cast<std::uint16_t*>(meshes + meshCount);
    std::uint64_t seen = 0;
    for (std::uint32_t m = 0; m < meshCount; ++m) {
        std::int32_t entry[2] = {};
        if (!StreamReadWords(stream, entry, sizeof entry)) {
            return Fail(header);
        }
        const std::uint32_t count = static_cast<std::uint32_t>(entry[0]);
        const std::int32_t materialIndex = entry[1];
        seen += count;
        // Tested before the mesh's indices are read, so the writes through `next` stay inside the
        // room allocated for `total`. With a total of 10, counts of 6 and 5 fail at the second
        // mesh.
        if (seen > total || materialIndex < 0 || materialIndex >= materials->count) {
            RaiseRead();
            return Fail(header);
        }
        meshes[m] = Mesh{native ? nullptr : next, count, materials->materials[materialIndex]};
        if (native) {
            continue;
        }
        // Indices pass through a fixed buffer: 600 of them are read as 256, 256 and 88.
        std::uint32_t batch[kIndexBatch];
        for (std::uint32_t done = 0; done < count;) {
            const std::uint32_t take = count - done < kIndexBatch ? count - done : kIndexBatch;
            if (!StreamReadWords(stream, batch, take * 4)) {
                return Fail(header);
            }
            for (std::uint32_t i = 0; i < take; ++i) {
                // The range is tested on the full 32-bit value, before it is narrowed to 16 bits.
                if (batch[i] >= static_cast<std::uint32_t>(vertexCount)) {
                    RaiseRead();
                    return Fail(header);
                }
                *next++ = static_cast<std::uint16_t>(batch[i]);
            }
            done += take;
        }
    }
    // The loop only catches a sum that is too large; this catches one that is too small.
    if (seen != total) {
        RaiseRead();
        return Fail(header);
    }
    // A native header was allocated for 0 indices, so the real total has to be set here.
    header->totalIndices = total;
    return header;
}

EngineStream* MeshChunkWriteFor(EngineStream* stream, const MeshHeader* header, const MaterialList* materials,
                                bool native) {
    const std::uint32_t head[3] = {header->kindFlags, header->meshCount, header->totalIndices};
    if (!StreamWriteInt32s(stream, head, sizeof head)) {
        return nullptr;
    }
    const Mesh* meshes = MeshHeaderMeshes(header);
    for (std::uint32_t m = 0; m < header->meshCount; ++m) {
        // A material missing from the list is written as index 0, which reads back as the list's
        // first material.
        const std::int32_t found = MaterialListFind(materials, meshes[m].material);
        const std::int32_t entry[2] = {static_cast<std::int32_t>(meshes[m].indexCount),
                                       found < 0 ? 0 : found};
        if (!StreamWriteInt32s(stream, entry, sizeof entry)) {
            return nullptr;
        }
        if (native) {
            continue;
        }
        std::uint32_t batch[kIndexBatch];
        for (std::uint32_t done = 0; done < meshes[m].indexCount;) {
            const std::uint32_t left = meshes[m].indexCount - done;
            const std::uint32_t take = left < kIndexBatch ? left : kIndexBatch;
            for (std::uint32_t i = 0; i < take; ++i) {
                batch[i] = meshes[m].indices[done + i];
            }
            if (!StreamWriteInt32s(stream, batch, take * 4)) {
                return nullptr;
            }
            done += take;
        }
    }
    return stream;
}

std::int32_t MeshChunkSizeFor(const MeshHeader* header, bool native) {
    if (!header) {
        return 0;
    }
    return static_cast<std::int32_t>(ChunkBytes(header->meshCount, header->totalIndices, native));
}

// The geometry is changed only on success. Its flags, vertex count and materials must have been
// read before this chunk.
EngineStream* MeshChunkRead(EngineStream* stream, std::int32_t length, void* object, std::int32_t,
                            std::int32_t) {
    auto* geometry = static_cast<Geometry*>(object);
    if (geometry->mesh) {
        // A second mesh chunk for one geometry.
        RaiseRead();
        return nullptr;
    }
    MeshHeader* header = MeshChunkReadFor(stream, length, &geometry->materialList, geometry->vertexCount,
                                          (geometry->formatFlags & kGeometryNative) != 0);
    if (!header) {
        return nullptr;
    }
    geometry->mesh = header;
    return stream;
}

EngineStream* MeshChunkWrite(EngineStream* stream, std::int32_t, const void* object, std::int32_t,
                             std::int32_t) {
    const auto* geometry = static_cast<const Geometry*>(object);
    return MeshChunkWriteFor(stream, geometry->mesh, &geometry->materialList,
                             (geometry->formatFlags & kGeometryNative) != 0);
}

std::int32_t MeshChunkSize(const void* object, std::int32_t, std::int32_t) {
    const auto* geometry = static_cast<const Geometry*>(object);
    return MeshChunkSizeFor(geometry->mesh, (geometry->formatFlags & kGeometryNative) != 0);
}

// Registers no per-geometry data (size 0), only the chunk's three functions; a negative result
// means failure.
bool AttachGeometryMeshExtension() {
    return GeometryRegisterPlugin(0, kMeshExtensionId, nullptr, nullptr, nullptr) >= 0 &&
           GeometryRegisterPluginStream(kMeshExtensionId, MeshChunkRead, MeshChunkWrite, MeshChunkSize) >= 0;
}

}  // namespace varnok::engine
