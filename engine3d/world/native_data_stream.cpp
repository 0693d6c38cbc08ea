// The native data chunk (extension 0x510): a native owner's instance data
// written and read field by field, its buffers and declaration rebuilt on
// the running device.
#include "engine3d/world/native_data_stream.h"

#include <cstring>
#include <vector>

#include "base/byte_io.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_buffer.h"
#include "engine3d/core/d3d9_vertex_encode.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Saves the device-ready instance data of native geometries and world sectors, and rebuilds it on
// load. Both kinds of owner are first reduced to one description, so a single reader, writer and
// size function serve them. The writer locks the device buffers and gathers the body in memory
// before the stream is touched; the reader loads the whole body, checks it against the chunk and
// the owner, and creates new buffers and a new declaration. Pointers are written as zero and
// placement is worked out again. Encoder, decoder and byte count must agree field for field.
inline constexpr std::uint32_t kStreamRecordBytes = 16;
// Two 16-bit fields and four single bytes, as the encoder writes them.
inline constexpr std::uint32_t kElementBytes = 8;
// A declaration holds at most this many elements and its end marker.
inline constexpr std::uint32_t kMaxElements = MAXD3DDECLLENGTH + 1;
// Larger than any owner's data can be (65,535 vertices in two streams of at
// most 255-byte vertices, 2^20 indices); a claimed length above it is refused
// before anything is allocated for it.
inline constexpr std::uint32_t kMaxBodyBytes = 64u << 20;

// What the chunk needs of its owner, a geometry or a world sector.
struct NativeOwner {
    void* object = nullptr;
    // Address of the owner's own instance-data pointer, so the reader can both fill and clear it.
    EngineResourceEntry** slot = nullptr;
    // Null for a sector whose world is not found; the decoder then refuses any mesh.
    const MaterialList* materials = nullptr;
    // May be null, in which case the mesh count is not compared and the serial becomes 0.
    const MeshHeader* mesh = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint8_t ownerType = kOwnerGeometry;
    bool native = false;
};

// Everything here is borrowed from the geometry, so the description must not outlive it.
NativeOwner GeometryOwner(Geometry* geometry) {
    NativeOwner owner;
    owner.object = geometry;
    owner.slot = &geometry->instanceData;
    owner.materials = &geometry->materialList;
    owner.mesh = geometry->mesh;
    owner.vertexCount = static_cast<std::uint32_t>(geometry->vertexCount);
    owner.ownerType = kOwnerGeometry;
    owner.native = (geometry->formatFlags & kGeometryNative) != 0;
    return owner;
}

// A sector has no material list or native flag of its own and takes both from its world. Without a
// world it counts as not native: its chunk is skipped on reading and nothing is written.
NativeOwner SectorOwner(WorldSector* sector) {
    NativeOwner owner;
    SceneWorld* world = FindSectorWorld(sector);
    owner.object = sector;
    owner.slot = &sector->instanceData;
    owner.materials = world ? &world->materialList : nullptr;
    owner.mesh = sector->mesh;
    owner.vertexCount = sector->vertexCount;
    owner.ownerType = kOwnerWorldSector;
    owner.native = world && (world->worldFlags & kGeometryNative) != 0;
    return owner;
}

void RaiseRead() {
    EngineRaiseError(kWorldPluginId, kErrRead);
}

// Indices (or, unindexed, vertices) that `count` primitives of `type` use.
std::uint64_t VerticesUsed(D3DPRIMITIVETYPE type, std::uint64_t count) {
    // Without this, strips and fans of zero primitives would seem to need one or two vertices.
    if (count == 0) return 0;
    switch (type) {
        case D3DPT_POINTLIST:
            return count;
        case D3DPT_LINELIST:
            return 2 * count;
        case D3DPT_LINESTRIP:
            return count + 1;
        case D3DPT_TRIANGLELIST:
            return 3 * count;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            // Each triangle after the first adds one vertex: 5 triangles use 7 here, against 15 in
            // a list.
            return count + 2;
        default:
            // Marks an unknown type. The decoder tries one primitive to recognise it, and the
            // value would fail any range test too.
            return ~0ull;
    }
}

// ---- Writing ----

std::uint32_t ElementCount(IDirect3DVertexDeclaration9* declaration) {
    // Called without an array, `GetDeclaration` only reports the count, end marker included. A
    // result of 0 stands for no usable declaration, which makes the callers write nothing.
    UINT count = 0;
    if (!declaration || declaration->GetDeclaration(nullptr, &count) != D3D_OK || count > kMaxElements)
        return 0;
    return count;
}

// Takes 16 bytes whether or not the stream is present. The flag takes the place of the buffer
// pointer, which means nothing in a file.
void WriteStreamRecord(ByteWriter& out, const D3D9VertexStream& stream, bool present) {
    out.u32(present ? 1 : 0);
    out.u32(0);  // offset: rebuilt
    out.u32(stream.stride);
    out.u16(stream.components);
    out.u8(0);  // shared, not owned: rebuilt
    out.u8(0);
}

// The 12 bytes are the platform, the header size and the element count. Going by the fields
// written below, the header takes 68 bytes and a mesh 36, so one mesh, 3 elements, 6 indices and
// one present stream of 4 vertices at stride 24 need 12 + 68 + 36 + 24 + 12 + 32 + 96 = 280.
std::uint64_t BodyBytes(const D3D9InstanceData* data) {
    std::uint64_t bytes =
        12 + kNativeHeaderBytes + static_cast<std::uint64_t>(kNativeMeshBytes) * data->meshCount;
    bytes += static_cast<std::uint64_t>(kElementBytes) * ElementCount(data->declaration);
    bytes += 2ull * data->indexCount;
    for (const D3D9VertexStream& stream : data->streams) {
        bytes += kStreamRecordBytes;
        if (stream.buffer) bytes += static_cast<std::uint64_t>(stream.stride) * data->vertexCount;
    }
    return bytes;
}

// Both the size and the write function ask here, so they agree on when there is nothing to store:
// the owner is not native, has no instance data, or has no readable declaration.
D3D9InstanceData* WrittenData(const NativeOwner& owner) {
    if (!owner.native || !*owner.slot) return nullptr;
    D3D9InstanceData* data = InstanceDataOf(*owner.slot);
    return ElementCount(data->declaration) > 0 ? data : nullptr;
}

std::int32_t NativeSize(const NativeOwner& owner) {
    const D3D9InstanceData* data = WrittenData(owner);
    if (!data) return 0;
    // The writer wraps the body in a chunk header of its own, which belongs to the size as well.
    const std::uint64_t whole = kChunkHeaderBytes + BodyBytes(data);
    return whole > 0x7FFFFFFFu ? 0 : static_cast<std::int32_t>(whole);
}

// On false `out` holds a partial body, which the caller must drop.
bool EncodeBody(const NativeOwner& owner, D3D9InstanceData* data, ByteWriter& out) {
    out.u32(kNativePlatformD3D9);
    out.u32(kNativeHeaderBytes + kNativeMeshBytes * data->meshCount);
    out.u32(0);  // serial: the reader takes its owner's mesh serial
    out.u32(data->meshCount);
    out.u32(0);  // index buffer
    out.u32(static_cast<std::uint32_t>(data->primitiveType));
    // These copies only fill their place in the header. The records that count come later, each
    // directly before its vertex bytes.
    for (const D3D9VertexStream& stream : data->streams) WriteStreamRecord(out, stream, false);
    out.u32(data->streamOffsets);
    out.u32(0);  // declaration
    out.u32(data->indexCount);
    out.u32(data->vertexCount);
    out.u32(data->ownerType);
    const D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        const D3D9InstanceMesh& mesh = meshes[m];
        // Materials are stored as their index in the owner's list.
        const std::int32_t material = owner.materials ? MaterialListFind(owner.materials, mesh.material) : -1;
        out.u32(mesh.indexCount);
        out.u32(mesh.minimumIndex);
        // The field has no value for a missing material, so index 0 is written and reads back as
        // the first in the list.
        out.u32(material < 0 ? 0 : static_cast<std::uint32_t>(material));
        out.u32(mesh.vertexAlpha);
        out.u32(0);  // vertex shader
        out.u32(0);  // base vertex: rebuilt from where the vertices are placed
        out.u32(mesh.vertexCount);
        out.u32(mesh.startIndex);
        out.u32(mesh.primitiveCount);
    }
    D3DVERTEXELEMENT9 elements[kMaxElements];
    // Any count above the array's size comes back as 0 and is refused on the next line, so the
    // elements fit.
    UINT count = ElementCount(data->declaration);
    if (count == 0 || data->declaration->GetDeclaration(elements, &count) != D3D_OK) return false;
    out.u32(count);
    for (UINT e = 0; e < count; ++e) {
        out.u16(elements[e].Stream);
        out.u16(elements[e].Offset);
        out.u8(elements[e].Type);
        out.u8(elements[e].Method);
        out.u8(elements[e].Usage);
        out.u8(elements[e].UsageIndex);
    }
    if (data->indexCount > 0) {
        void* bits = nullptr;
        // Offset and size 0 lock the whole index buffer.
        if (!data->indexBuffer || data->indexBuffer->Lock(0, 0, &bits, D3DLOCK_READONLY) != D3D_OK || !bits) {
            return false;
        }
        const auto* indices = static_cast<const std::uint16_t*>(bits);
        for (std::uint32_t i = 0; i < data->indexCount; ++i) out.u16(indices[i]);
        data->indexBuffer->Unlock();
    }
    for (const D3D9VertexStream& stream : data->streams) {
        WriteStreamRecord(out, stream, stream.buffer != nullptr);
        if (!stream.buffer) continue;
        const std::uint32_t bytes = stream.stride * data->vertexCount;
        void* bits = nullptr;
        // A size of 0 would ask Direct3D for the whole buffer, so an empty stream skips the lock.
        if (bytes > 0) {
            // The buffer may be shared with other owners, so only this owner's range is locked,
            // starting at its offset.
            if (stream.buffer->Lock(stream.offset, bytes, &bits, D3DLOCK_READONLY) != D3D_OK || !bits)
                return false;
            // Vertex data is the device's own byte layout, kept as it stands.
            out.bytes(bits, bytes);
            stream.buffer->Unlock();
        }
    }
    return true;
}

// Having nothing to write counts as success. The body is finished before the chunk header goes
// out, because the header carries its length and a failed encode then leaves the stream untouched.
EngineStream* NativeWrite(EngineStream* stream, const NativeOwner& owner) {
    D3D9InstanceData* data = WrittenData(owner);
    if (!data) return stream;
    ByteWriter out;
    // The size function reports a size based on `BodyBytes`, so a body of another length must not
    // reach the stream.
    if (!EncodeBody(owner, data, out) || out.size() != BodyBytes(data)) {
        EngineRaiseError(kWorldPluginId, static_cast<std::int32_t>(0x8000001Cu));
        return nullptr;
    }
    if (!StreamWriteChunkHeader(stream, kChunkStruct, static_cast<std::uint32_t>(out.size()), kLibraryVersion,
                                kLibraryBuild)) {
        return nullptr;
    }
    return StreamWrite(stream, out.data().data(), static_cast<std::uint32_t>(out.size()));
}

// ---- Reading ----

struct StoredStream {
    std::uint32_t present;
    std::uint32_t stride;
    std::uint16_t components;
    // Points into the body held by `NativeRead` and is valid only while that buffer lives.
    std::span<const std::uint8_t> bytes;  // vertex count x stride, when present
};

// Reads past the rebuilt fields instead of leaving them, so the reader stays in step with the
// 16-byte record.
StoredStream ReadStreamRecord(ByteReader& in) {
    StoredStream record{};
    record.present = in.u32();
    in.u32();  // offset: rebuilt
    record.stride = in.u32();
    record.components = in.u16();
    in.u8();  // shared, not owned: rebuilt
    in.u8();
    return record;
}

// Unknown capabilities count as no support, which leads two-stream data to separate buffers.
bool HasStreamOffsets() {
    const D3DCAPS9* caps = GetD3D9DeviceCaps();
    return caps && (caps->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET);
}

// Every element names a stream that carries data, a known type, and lies
// within its stream's vertex; the list ends with the end marker.
bool ElementsFit(const D3DVERTEXELEMENT9* elements, std::uint32_t count, const StoredStream streams[2]) {
    // The list is later handed over without its count, so the marker is what ends it.
    if (count == 0 || elements[count - 1].Stream != 0xFF) return false;
    for (std::uint32_t e = 0; e + 1 < count; ++e) {
        const D3DVERTEXELEMENT9& element = elements[e];
        const std::uint32_t size = GetDeclTypeSize(element.Type);
        // A three-float element at offset 12 just fits a stride of 24; at offset 16 it would end
        // at 28 and be refused. A marker before the last place fails as well, because its stream
        // number is not below 2.
        if (element.Stream >= 2 || size == 0 || !streams[element.Stream].present ||
            element.Offset + size > streams[element.Stream].stride) {
            return false;
        }
    }
    return true;
}

// Puts the stored vertex bytes on the device: one stream in the shared pools;
// two streams in the shared pools at their byte offsets when the device binds
// streams at offsets, else in buffers of their own.
bool FillStreams(D3D9InstanceData* data, const StoredStream stored[2]) {
    // A draw call has one base vertex for all streams, so two streams cannot each start at a
    // different vertex of a shared buffer. They need byte offsets at binding, or buffers where
    // both start at 0.
    const bool two = stored[0].present && stored[1].present;
    const bool offsets = HasStreamOffsets();
    for (std::uint32_t s = 0; s < 2; ++s) {
        // A stream that is absent or has no bytes gets no buffer.
        if (!stored[s].present || stored[s].bytes.empty()) continue;
        D3D9VertexStream& stream = data->streams[s];
        stream.stride = stored[s].stride;
        stream.components = stored[s].components;
        const auto bytes = static_cast<std::uint32_t>(stored[s].bytes.size());
        if (!two || offsets) {
            stream.shared = 1;
            if (!AllocSharedVertexBufferSpace(stream.stride, bytes, &stream.buffer, &stream.offset)) {
                // Cleared so that the entry freed after this failure does not list space it was
                // never given.
                stream = D3D9VertexStream{};
                return false;
            }
        } else if (!GetDynamicVertexBufferFor(bytes, &stream.buffer)) {
            stream = D3D9VertexStream{};
            return false;
        }
        void* bits = nullptr;
        if (stream.buffer->Lock(stream.offset, bytes, &bits, 0) != D3D_OK || !bits) return false;
        std::memcpy(bits, stored[s].bytes.data(), bytes);
        stream.buffer->Unlock();
    }
    // Records that the streams need their byte offsets when bound; the stored flag is ignored
    // because it depends on the device.
    data->streamOffsets = two && offsets ? 1 : 0;
    return true;
}

// Decodes the body into a new entry of the owner; false (nothing left
// behind) when any field does not fit the chunk or the owner.
bool DecodeBody(const NativeOwner& owner, ByteReader& in) {
    // Up to the allocation a plain false is enough, since nothing has been made yet.
    if (in.u32() != kNativePlatformD3D9) return false;
    const std::uint32_t headerSize = in.u32();
    if (!in.ok() || headerSize < kNativeHeaderBytes || headerSize > in.remaining()) return false;
    // The header gets a reader of its own, so `in` already stands at the element count while the
    // mesh records are still being read.
    ByteReader header(in.view(headerSize));
    header.u32();  // serial: the owner's mesh serial is taken instead
    // The size must match this count exactly: 3 meshes need 68 + 3 * 36 = 176 bytes. The product
    // is taken in 64 bits so a huge count cannot wrap into a match.
    const std::uint32_t meshCount = header.u32();
    if (!header.ok() ||
        headerSize != kNativeHeaderBytes + static_cast<std::uint64_t>(kNativeMeshBytes) * meshCount ||
        (owner.mesh && owner.mesh->meshCount != meshCount)) {
        return false;
    }
    header.u32();  // index buffer
    const auto primitive = static_cast<D3DPRIMITIVETYPE>(header.u32());
    for (int s = 0; s < 2; ++s) ReadStreamRecord(header);  // rebuilt from the stream records below
    header.u32();                                          // base-vertex flag: rebuilt
    header.u32();                                          // declaration
    const std::uint32_t indexCount = header.u32();
    const std::uint32_t vertexCount = header.u32();
    header.u32();  // owner type: the owner's own
    // Compared before the allocation, so a body made for another vertex count leaves the owner
    // unchanged.
    if (!header.ok() || VerticesUsed(primitive, 1) == ~0ull || vertexCount != owner.vertexCount ||
        static_cast<std::uint64_t>(indexCount) * 2 > in.remaining()) {
        return false;
    }
    // Sets the owner's slot, so from here on every failure has to go through `fail`.
    EngineResourceEntry* entry = AllocateD3D9InstanceEntry(owner.object, owner.slot, meshCount);
    if (!entry) return false;
    auto fail = [&] {
        // The slot is cleared along with this, otherwise the owner would look as if its data had
        // been loaded.
        ResourceArenaFreeEntry(entry);
        *owner.slot = nullptr;
        return false;
    };
    D3D9InstanceData* data = InstanceDataOf(entry);
    data->serial = owner.mesh ? owner.mesh->serial : 0;
    data->meshCount = meshCount;
    data->primitiveType = primitive;
    data->indexCount = indexCount;
    data->vertexCount = vertexCount;
    data->ownerType = owner.ownerType;
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < meshCount; ++m) {
        D3D9InstanceMesh& mesh = meshes[m];
        mesh.indexCount = header.u32();
        mesh.minimumIndex = header.u32();
        // Held as a number until the range test below has passed, and only then turned into a
        // pointer.
        const std::uint32_t material = header.u32();
        mesh.vertexAlpha = header.u32() != 0 ? 1 : 0;
        header.u32();  // vertex shader
        header.u32();  // base vertex: rebuilt
        mesh.vertexCount = header.u32();
        mesh.startIndex = header.u32();
        mesh.primitiveCount = header.u32();
        const std::uint64_t used = VerticesUsed(primitive, mesh.primitiveCount);
        // The sums are made in 64 bits so they cannot wrap. With indices, a list of 4 triangles
        // needs 12 of them and a mesh claiming 10 is refused; without indices the primitives draw
        // straight from the mesh's vertices, so those are the limit.
        const bool rangesFit =
            static_cast<std::uint64_t>(mesh.minimumIndex) + mesh.vertexCount <= vertexCount &&
            (indexCount > 0 ? static_cast<std::uint64_t>(mesh.startIndex) + mesh.indexCount <= indexCount &&
                                  used <= mesh.indexCount
                            : used <= mesh.vertexCount);
        if (!header.ok() || !rangesFit || !owner.materials ||
            material >= static_cast<std::uint32_t>(owner.materials->count)) {
            return fail();
        }
        mesh.material = owner.materials->materials[material];
    }

    const std::uint32_t elementCount = in.u32();
    // The upper limit protects the fixed array below, and the byte test keeps the loop from
    // reading beyond the body.
    if (!in.ok() || elementCount == 0 || elementCount > kMaxElements ||
        static_cast<std::uint64_t>(elementCount) * kElementBytes > in.remaining()) {
        return fail();
    }
    D3DVERTEXELEMENT9 elements[kMaxElements];
    for (std::uint32_t e = 0; e < elementCount; ++e) {
        elements[e].Stream = in.u16();
        elements[e].Offset = in.u16();
        elements[e].Type = in.u8();
        elements[e].Method = in.u8();
        elements[e].Usage = in.u8();
        elements[e].UsageIndex = in.u8();
    }
    if (indexCount > 0) {
        void* bits = nullptr;
        // Tested again because the declaration has used up bytes since the first check.
        if (static_cast<std::uint64_t>(indexCount) * 2 > in.remaining() ||
            !CreateDeviceIndexBuffer16(indexCount, &data->indexBuffer) ||
            data->indexBuffer->Lock(0, 0, &bits, 0) != D3D_OK || !bits) {
            return fail();
        }
        auto* indices = static_cast<std::uint16_t*>(bits);
        for (std::uint32_t i = 0; i < indexCount; ++i) indices[i] = in.u16();
        // Every index stays within its mesh's vertices.
        bool inside = true;
        for (std::uint32_t m = 0; m < meshCount && inside; ++m) {
            for (std::uint32_t i = 0; i < meshes[m].indexCount; ++i) {
                // Indices count from the mesh's own first vertex. With a minimum index of 100 and
                // 50 vertices, the stored values run from 0 to 49 and reach vertices 100 to 149
                // once the base vertex is added.
                if (indices[meshes[m].startIndex + i] >= meshes[m].vertexCount) {
                    inside = false;
                    break;
                }
            }
        }
        // Unlocked before the result is looked at, so a failure does not free a locked buffer.
        data->indexBuffer->Unlock();
        if (!inside) return fail();
    }
    StoredStream stored[2];
    for (StoredStream& record : stored) {
        record = ReadStreamRecord(in);
        const std::uint64_t bytes = static_cast<std::uint64_t>(record.stride) * vertexCount;
        // The byte count is formed in 64 bits and compared with what is left before a view is
        // taken. Absent streams carry no bytes, so their product does not matter.
        if (!in.ok() || record.stride > 0xFFFF || (record.present && bytes > in.remaining())) return fail();
        if (record.present) record.bytes = in.view(static_cast<std::size_t>(bytes));
    }
    // The order counts: leftover bytes and unfit elements are refused before a declaration is
    // requested or any vertex space is taken.
    if (!in.ok() || in.remaining() != 0 || !ElementsFit(elements, elementCount, stored) ||
        !GetCachedVertexDeclaration(elements, &data->declaration) || !FillStreams(data, stored)) {
        return fail();
    }
    // Each mesh draws from its first vertex, counted from the start of the
    // buffer when one stream carries everything, else from the bound offset.
    const bool single = !(data->streams[0].buffer && data->streams[1].buffer);
    // With a single stream this picks the one that has a buffer, which may be the second.
    const D3D9VertexStream& first = data->streams[0].buffer ? data->streams[0] : data->streams[1];
    for (std::uint32_t m = 0; m < meshCount; ++m) {
        // A range at byte 4,800 with stride 24 starts at vertex 200, so a minimum index of 100
        // gives 300. This relies on the shared space starting at a multiple of the stride. The
        // stride test avoids dividing by zero when no stream has a buffer.
        meshes[m].baseVertexIndex = single && first.stride
                                        ? first.offset / first.stride + meshes[m].minimumIndex
                                        : meshes[m].minimumIndex;
    }
    return true;
}

// The length covers an inner chunk header and the body. Success returns the stream, with the new
// data reachable through the owner's slot.
EngineStream* NativeRead(EngineStream* stream, std::int32_t length, const NativeOwner& owner) {
    if (length < static_cast<std::int32_t>(kChunkHeaderBytes)) {
        RaiseRead();
        return nullptr;
    }
    if (!owner.native) {
        // Only native owners keep their instance data in the file; others
        // build it from their vertex arrays.
        return StreamSkip(stream, static_cast<std::uint32_t>(length));
    }
    if (*owner.slot) {
        // A second native chunk for one owner.
        RaiseRead();
        return nullptr;
    }
    std::uint32_t type = 0;
    std::uint32_t bodyLength = 0;
    std::uint32_t version = 0;
    if (!StreamReadChunkHeader(stream, &type, &bodyLength, &version, nullptr)) return nullptr;
    // The inner length must fill the outer one exactly. The cap and the stream's remainder are
    // tested here because the next step allocates that many bytes.
    if (type != kChunkStruct || !IsReadableLibraryVersion(version) ||
        bodyLength != static_cast<std::uint32_t>(length) - kChunkHeaderBytes || bodyLength > kMaxBodyBytes ||
        bodyLength > StreamBytesLeft(stream)) {
        RaiseRead();
        return nullptr;
    }
    std::vector<std::uint8_t> body(bodyLength);
    if (StreamRead(stream, body.data(), bodyLength) != bodyLength) return nullptr;
    ByteReader in(body.data(), body.size());
    // The error is raised once here, so the decoder's many exits only need to return false.
    if (!DecodeBody(owner, in)) {
        RaiseRead();
        return nullptr;
    }
    return stream;
}

}  // namespace

EngineStream* GeometryNativeDataRead(EngineStream* stream, std::int32_t length, void* object, std::int32_t,
                                     std::int32_t) {
    return NativeRead(stream, length, GeometryOwner(static_cast<Geometry*>(object)));
}

// The const is cast away because reader and writer share one owner description; the write path
// assigns nothing through it.
EngineStream* GeometryNativeDataWrite(EngineStream* stream, std::int32_t, const void* object, std::int32_t,
                                      std::int32_t) {
    return NativeWrite(stream, GeometryOwner(const_cast<Geometry*>(static_cast<const Geometry*>(object))));
}

std::int32_t GeometryNativeDataSize(const void* object, std::int32_t, std::int32_t) {
    return NativeSize(GeometryOwner(const_cast<Geometry*>(static_cast<const Geometry*>(object))));
}

// The sector must already be findable in its world, which supplies the native flag and the
// materials.
EngineStream* SectorNativeDataRead(EngineStream* stream, std::int32_t length, void* object, std::int32_t,
                                   std::int32_t) {
    return NativeRead(stream, length, SectorOwner(static_cast<WorldSector*>(object)));
}

EngineStream* SectorNativeDataWrite(EngineStream* stream, std::int32_t, const void* object, std::int32_t,
                                    std::int32_t) {
    return NativeWrite(stream,
                       SectorOwner(const_cast<WorldSector*>(static_cast<const WorldSector*>(object))));
}

std::int32_t SectorNativeDataSize(const void* object, std::int32_t, std::int32_t) {
    return NativeSize(SectorOwner(const_cast<WorldSector*>(static_cast<const WorldSector*>(object))));
}

// Reserves no data in either owner and registers the chunk's functions for both. The chain stops
// at the first failure, and registrations already made are not undone here.
bool AttachNativeDataExtension() {
    return GeometryRegisterPlugin(0, kNativeDataExtensionId, nullptr, nullptr, nullptr) >= 0 &&
           GeometryRegisterPluginStream(kNativeDataExtensionId, GeometryNativeDataRead,
                                        GeometryNativeDataWrite, GeometryNativeDataSize) >= 0 &&
           SectorRegisterPlugin(0, kNativeDataExtensionId, nullptr, nullptr, nullptr) >= 0 &&
           SectorRegisterPluginStream(kNativeDataExtensionId, SectorNativeDataRead, SectorNativeDataWrite,
                                      SectorNativeDataSize) >= 0;
}

}  // namespace varnok::engine
