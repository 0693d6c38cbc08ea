// The skinned-atomic node: instancing, layouts, processor skinning and the
// shader and fixed-function renders.
#include "engine3d/core/d3d9_skin_node.h"

#include <cstring>
#include <vector>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_lights.h"
#include "engine3d/core/d3d9_node_vertices.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_buffer.h"
#include "engine3d/core/d3d9_vertex_encode.h"
#include "engine3d/core/d3d9_vertex_shader_cache.h"
#include "engine3d/core/d3d9_vertex_shader_constants.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/processor_maths.h"

namespace varnok::engine {

namespace {

// Blend weights and indices are written with a full rewrite only.
constexpr std::uint16_t kComponentBlend = 0x1000;

const D3D9WorldAccess* Access() {
    return GetD3D9WorldAccess();
}

// Null both when no skin access is installed and when the geometry has no skin; callers treat the
// two alike and draw unskinned.
D3D9Skin* SkinOf(Geometry* geometry) {
    const D3D9SkinAccess* skins = GetD3D9SkinAccess();
    return skins && geometry ? skins->GeometrySkin(geometry) : nullptr;
}

bool UsesVectorUnit() {
    // Read on the first call and kept, so the palette build and the skinning make the same choice
    // without querying the processor on each draw.
    static const bool sse = ReadProcessorFeatures().sse;
    return sse;
}

// ---- The processor palette, built again only when what it is made from changed ----

struct PaletteCache {
    std::vector<EngineMatrix> matrices;
    // This field and the three below are the cache key. The pointers are compared by address only
    // and are not read through, so the cache does not keep their objects alive.
    const D3D9BoneHierarchy* hierarchy = nullptr;
    const D3D9Skin* skin = nullptr;
    EngineFrame* frame = nullptr;
    // New bone matrices under the same addresses show only through this counter, or through a call
    // to ForgetSkinPalette.
    std::uint16_t renderCounter = 0;
    bool valid = false;
};
PaletteCache g_palette;

const EngineMatrix* ProcessorPalette(EngineFrame* frame, const D3D9Skin& skin,
                                     const D3D9BoneHierarchy& hierarchy) {
    const std::uint16_t counter = GetEngineInstance() ? GetEngineInstance()->renderCounter : 0;
    // One palette is kept. Drawing the same atomic again under the same counter reuses it, while
    // two atomics drawn in turn rebuild it each time. The world matrix is not compared; the frame
    // pointer and the counter stand for it.
    if (g_palette.valid && g_palette.hierarchy == &hierarchy && g_palette.skin == &skin &&
        g_palette.frame == frame && g_palette.renderCounter == counter &&
        g_palette.matrices.size() == skin.boneCount) {
        return g_palette.matrices.data();
    }
    // May reallocate, so a pointer returned earlier is good only until a call with a different
    // key.
    g_palette.matrices.assign(skin.boneCount, MatrixIdentity());
    const EngineMatrix* world = frame ? FrameGetWorldMatrix(frame) : nullptr;
    if (UsesVectorUnit()) {
        BuildBonePaletteCpuSse(world, skin, hierarchy, g_palette.matrices.data());
    } else {
        BuildBonePaletteCpu(world, skin, hierarchy, g_palette.matrices.data());
    }
    // The matrices are moved out and back in with the new key, so the storage just filled is kept.
    // `valid` becomes true only here, after the build.
    g_palette = PaletteCache{std::move(g_palette.matrices), &hierarchy, &skin, frame, counter, true};
    return g_palette.matrices.data();
}

// ---- Layout types ----

BYTE BlendWeightType(std::uint32_t weights) {
    const std::uint32_t caps = D3D9DeclTypes();
    // Two weights fit in 4 bytes in each of these formats, where a four-component 16-bit type
    // would take 8 bytes a vertex.
    if (weights == 2) {
        if (caps & D3DDTCAPS_USHORT2N) return D3DDECLTYPE_USHORT2N;
        if (caps & D3DDTCAPS_SHORT2N) return D3DDECLTYPE_SHORT2N;
        if (caps & D3DDTCAPS_DEC3N) return D3DDECLTYPE_DEC3N;
    } else if (weights == 3 && (caps & D3DDTCAPS_DEC3N)) {
        return D3DDECLTYPE_DEC3N;
    }
    // Precision comes before size here: 16 bits a weight in 8 bytes, then 8 bits a weight in 4.
    // D3DCOLOR has no capability bit to test, so it closes the list and the function always has an
    // answer.
    if (caps & D3DDTCAPS_USHORT4N) return D3DDECLTYPE_USHORT4N;
    if (caps & D3DDTCAPS_SHORT4N) return D3DDECLTYPE_SHORT4N;
    if (caps & D3DDTCAPS_UBYTE4N) return D3DDECLTYPE_UBYTE4N;
    return D3DDECLTYPE_D3DCOLOR;
}

BYTE BlendIndexType(std::uint32_t weights) {
    // SHORT2 needs no capability bit and holds the two indices in 4 bytes. For three or four
    // weights UBYTE4 also takes 4 bytes, against 8 for the SHORT4 fallback.
    if (weights <= 2) return D3DDECLTYPE_SHORT2;
    return (D3D9DeclTypes() & D3DDTCAPS_UBYTE4) ? static_cast<BYTE>(D3DDECLTYPE_UBYTE4)
                                                : static_cast<BYTE>(D3DDECLTYPE_SHORT4);
}

// Vertex alpha and every stream's space given back.
void ClearLayout(D3D9InstanceData* data) {
    ReleaseInstanceStreams(data);
    // Pairs with GetCachedVertexDeclaration in the layout build. The pointer is nulled afterwards,
    // so clearing twice does not release it twice.
    if (data->declaration) ReleaseCachedVertexDeclaration(data->declaration);
    data->declaration = nullptr;
}

// Whether the layout has the processor-skinned stream of its own.
bool HasOwnSkinnedStream(const D3D9InstanceData* data) {
    // Judged from the streams themselves, not from a stored mode: stream 0 must be unshared and
    // hold positions and at most normals, and stream 1 neither. A single stream that also carries
    // texture coordinates fails on `~skinned`.
    const D3D9VertexStream& s = data->streams[0];
    constexpr std::uint16_t skinned = kComponentPositions | kComponentNormals;
    return s.buffer && !s.shared && (s.components & kComponentPositions) && !(s.components & ~skinned) &&
           !(data->streams[1].components & skinned);
}

// The components the geometry keeps in a dynamic stream of their own.
std::uint32_t DynamicMask(Geometry* geometry) {
    // The higher flag bits are cut off so that they cannot be taken for components when the mask
    // is tested.
    return GetGeometryInstanceFlags(geometry) & 0xFFFu;
}

// Whether vertex shaders take part in drawing at all: the device has them
// and skinning by shader is enabled.
bool VertexShadersInUse() {
    return GetD3D9SkinSettings().vertexShaderSkinning && GetVertexShaderLevel() > 0;
}

// Whether a processor-skinned atomic gets a stream of its own for its
// skinned positions and normals; otherwise they go to the dynamic ring each
// draw. A geometry with a dynamic mask keeps two streams either way.
bool WantsOwnSkinnedStream(Geometry* geometry) {
    return VertexShadersInUse() || DynamicMask(geometry) != 0;
}

// Locks every stream holding something `rewrite` names; a buffer of its own is
// discarded and all it holds is written again.
bool LockForRewrite(D3D9InstanceData* data, std::uint32_t* rewrite, std::uint8_t* locked[2]) {
    for (std::uint32_t s = 0; s < 2; ++s) {
        D3D9VertexStream& stream = data->streams[s];
        if (!stream.buffer || !(*rewrite == kLockAll || (stream.components & *rewrite))) continue;
        // A shared buffer also holds other geometries' vertices, so it must not be discarded. A
        // buffer of its own can be, which lets the driver hand out new memory instead of waiting
        // for draws still reading the old.
        const DWORD flags = stream.shared ? D3DLOCK_NOSYSLOCK : (D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        if (!LockInstanceStream(stream, data->vertexCount, flags, &locked[s])) {
            // When stream 1 fails, stream 0 may already be locked. It is unlocked and both
            // pointers are cleared, so a false return leaves nothing locked.
            if (s == 1 && locked[0]) data->streams[0].buffer->Unlock();
            locked[0] = locked[1] = nullptr;
            return false;
        }
        // Discarding loses the whole buffer, so a request for one component grows to all that the
        // stream holds. The caller must write by the grown mask, not by the one it passed in.
        if (!stream.shared) *rewrite |= stream.components;
    }
    return true;
}

// The elements of the declaration in use (false when it cannot be read).
bool ReadElements(const D3D9InstanceData* data, D3DVERTEXELEMENT9 elements[16]) {
    // The first call, without an array, only asks for the count. More than 16 entries are refused
    // before the second call could write past `elements`.
    UINT count = 16;
    return data->declaration && data->declaration->GetDeclaration(nullptr, &count) == D3D_OK && count <= 16 &&
           data->declaration->GetDeclaration(elements, &count) == D3D_OK;
}

// Skins morph target 0 into `out`, laid out as the record's stream 0
// (position, then the normal when the stream has one).
void SkinInto(EngineFrame* frame, const D3D9MorphTargetInfo& target, const D3D9Skin& skin,
              const D3D9BoneHierarchy& hierarchy, const D3D9InstanceData& data, std::uint8_t* out) {
    const D3D9VertexStream& stream = data.streams[0];
    const EngineMatrix* palette = ProcessorPalette(frame, skin, hierarchy);
    // Both are needed: without the component the vertex has no room for a normal, and without
    // target normals there is nothing to skin.
    const bool normals = (stream.components & kComponentNormals) && target.normals;
    // The palette has skin.boneCount entries even when the hierarchy has fewer bones, so that is
    // the bound passed on. The normal is written 12 bytes in, which relies on
    // BuildSkinnedVertexLayout placing a FLOAT3 position first and a FLOAT3 normal right behind
    // it.
    const SkinBatch batch{data.vertexCount,
                          skin.weights,
                          skin.boneIndices,
                          palette,
                          skin.boneCount,
                          target.positions,
                          out,
                          normals ? target.normals : nullptr,
                          normals ? out + 12 : nullptr,
                          stream.stride};
    SkinVertices(skin, batch, UsesVectorUnit());
}

// Skins morph target 0 into the processor-skinned stream of the record's own
// (discarded: it holds nothing else).
bool SkinOnProcessor(Atomic* atomic, D3D9InstanceData* data, const D3D9Skin& skin,
                     const D3D9BoneHierarchy& hierarchy) {
    const D3D9WorldAccess* access = Access();
    const D3D9AtomicInfo info = access->GetAtomic(atomic);
    const D3D9MorphTargetInfo target = access->GetMorphTarget(info.geometry, 0);
    D3D9VertexStream& stream = data->streams[0];
    // Having nothing to skin counts as success: the draw goes on with what the stream already
    // holds.
    if (!skin.boneIndices || !skin.weights || !target.positions) return true;
    std::uint8_t* out = nullptr;
    const DWORD flags = stream.shared ? D3DLOCK_NOSYSLOCK : (D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    if (!LockInstanceStream(stream, data->vertexCount, flags, &out)) return false;
    SkinInto(info.frame, target, skin, hierarchy, *data, out);
    stream.buffer->Unlock();
    return true;
}

// The single stream as it stands for one draw: its vertices copied into new
// space of the dynamic ring with the skinned positions and normals written
// over theirs. The record's stream and the meshes' base vertices are saved in
// `saved` and point at the ring until RestoreFromRing.
struct RingDraw {
    D3D9VertexStream stream{};
    std::vector<std::uint32_t> baseVertices;
};

bool SkinIntoRing(Atomic* atomic, D3D9InstanceData* data, const D3D9Skin& skin,
                  const D3D9BoneHierarchy& hierarchy, RingDraw* saved) {
    const D3D9WorldAccess* access = Access();
    const D3D9AtomicInfo info = access->GetAtomic(atomic);
    const D3D9MorphTargetInfo target = access->GetMorphTarget(info.geometry, 0);
    D3D9VertexStream& stream = data->streams[0];
    // Every way to fail comes before the record is changed, so after false the caller must neither
    // draw from the ring nor call RestoreFromRing.
    if (!skin.boneIndices || !skin.weights || !target.positions || !stream.buffer || stream.stride == 0)
        return false;
    std::uint8_t* source = nullptr;
    if (!LockInstanceStream(stream, data->vertexCount, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK, &source))
        return false;
    IDirect3DVertexBuffer9* ring = nullptr;
    void* space = nullptr;
    std::uint32_t first = 0;
    const bool allocated = AllocDynamicVertexSpace(stream.stride, data->vertexCount, &ring, &space, &first);
    // Whole vertices are copied so that colours and texture coordinates come along; SkinInto then
    // overwrites only the positions and normals.
    if (allocated) std::memcpy(space, source, static_cast<std::size_t>(stream.stride) * data->vertexCount);
    // Unlocked before the allocation result is tested, so the source is released on the failing
    // path too.
    stream.buffer->Unlock();
    if (!allocated) return false;
    SkinInto(info.frame, target, skin, hierarchy, *data, static_cast<std::uint8_t*>(space));
    UnlockDeviceVertexBuffer(ring);

    // Saved before the next statement replaces it, since `stream` refers to the record's own
    // stream 0.
    saved->stream = stream;
    stream = D3D9VertexStream{ring, 0, saved->stream.stride, saved->stream.components, 0, 1};
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    saved->baseVertices.resize(data->meshCount);
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        saved->baseVertices[m] = meshes[m].baseVertexIndex;
        // The place in the ring is carried by the base vertex: with `first` 1000, a mesh whose
        // lowest index is 20 gets 1020.
        meshes[m].baseVertexIndex = first + meshes[m].minimumIndex;
    }
    return true;
}

void RestoreFromRing(D3D9InstanceData* data, const RingDraw& saved) {
    // Must follow each successful SkinIntoRing. Otherwise the record would go on naming ring space
    // that later draws fill with other vertices, and its own buffer would be lost to it.
    data->streams[0] = saved.stream;
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < data->meshCount && m < saved.baseVertices.size(); ++m) {
        meshes[m].baseVertexIndex = saved.baseVertices[m];
    }
}

// ---- Node definition ----

void BuildKeyCallback(Atomic* atomic, std::uint8_t, VertexShaderKey* key) {
    const D3D9WorldAccess* access = Access();
    // Without a skin the key is left exactly as the caller passed it.
    D3D9Skin* skin = access ? SkinOf(access->GetAtomic(atomic).geometry) : nullptr;
    if (skin) BuildSkinnedVertexShaderKey(atomic, *skin, key);
}

std::int32_t SkinNodeInit(EnginePipelineNode* node) {
    auto* callbacks = static_cast<D3D9SkinNodeCallbacks*>(node->privateData);
    if (!callbacks) return 0;
    *callbacks = D3D9SkinNodeCallbacks{};
    callbacks->base =
        D3D9NodeCallbacks{nullptr, nullptr, [](void* object) { LightAtomic(static_cast<Atomic*>(object)); },
                          RenderInstancedMeshes};
    // These are filled in once, from the setting as it is when the node is initialised.
    // RenderSkinnedWithVertexShader draws nothing unless the first four are present, so the
    // setting has to be chosen before that.
    if (GetD3D9SkinSettings().vertexShaderSkinning) {
        callbacks->buildKey = BuildKeyCallback;
        callbacks->writeLightConstants = WriteLightConstants;
        callbacks->lookupShader = LookupVertexShaderCallback;
        callbacks->drawMesh = DrawMeshWithVertexShader;
        callbacks->end = [](void*) {};
    }
    return 1;
}

std::int32_t SkinNodeBody(EnginePipelineNode* node, const EnginePipelineExecuteParams* params) {
    // Null params become a null atomic, which the body answers with 0.
    return SkinAtomicAllInOneNodeBody(node, static_cast<Atomic*>(params ? params->data : nullptr));
}

// The private data size asks for room for one D3D9SkinNodeCallbacks in each node, which
// SkinNodeInit fills. The address of this object also serves as the node's type mark in
// GetSkinNodeCallbacks.
EnginePipelineNodeDefinition g_skinNode{"nodeD3D9SkinAtomicAllInOne.csl",
                                        SkinNodeBody,
                                        nullptr,
                                        nullptr,
                                        SkinNodeInit,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        0,
                                        nullptr,
                                        nullptr,
                                        0,
                                        nullptr,
                                        sizeof(D3D9SkinNodeCallbacks),
                                        0,
                                        0};

}  // namespace

EnginePipelineNodeDefinition* GetSkinAtomicAllInOneNode() {
    return &g_skinNode;
}

D3D9SkinNodeCallbacks* GetSkinNodeCallbacks(EnginePipelineNode* node) {
    // The definition's address tells this node type from others, whose private data may be
    // something else; the cast below depends on it.
    if (!node || node->definition != &g_skinNode) return nullptr;
    return static_cast<D3D9SkinNodeCallbacks*>(node->privateData);
}

void ForgetSkinPalette() {
    // The matrices and key pointers stay, but the cache test looks at `valid` first and goes no
    // further. Call this when a skin, hierarchy or frame changes or goes away while the render
    // counter stays the same.
    g_palette.valid = false;
}

void BuildBlendIndexRemap(const D3D9Skin& skin, std::uint8_t remap[256]) {
    for (std::uint32_t b = 0; b < 256; ++b) {
        // Indices are stored in registers, three a bone, so bone 5 becomes 15. Bone 85 gives 255,
        // the last value a byte can hold; bone 86 would need 258 and falls back to slot 0, as do
        // indices past the skin's bone count.
        const std::uint32_t slot = b < skin.boneCount ? 3 * b : 0;
        remap[b] = static_cast<std::uint8_t>(slot < 256 ? slot : 0);
    }
}

std::int32_t BuildSkinnedVertexLayout(Atomic* atomic, D3D9InstanceData* data, bool ownStream) {
    const D3D9WorldAccess* access = Access();
    if (!access || !atomic || !data) return 0;
    Geometry* geometry = access->GetAtomic(atomic).geometry;
    if (!geometry) return 0;
    const D3D9GeometryInfo info = access->GetGeometry(geometry);
    const D3D9Skin* skin = SkinOf(geometry);
    // vertexShaderFlag must be settled before this call. It decides between compact types that
    // only a shader reads and the plain floats that processor skinning and fixed-function drawing
    // use.
    const bool shaderSkinning = skin && skin->vertexShaderFlag;
    const bool processorSkinning = skin && !shaderSkinning && ownStream;
    const std::uint32_t flags = info.formatFlags;
    const std::uint32_t sets = info.texCoordSetCount < 8 ? info.texCoordSetCount : 8;
    const std::uint32_t dynamic = DynamicMask(geometry);
    // The old space goes back first, and a failed allocation below clears again, so no half-made
    // layout is left in the record.
    ClearLayout(data);

    // Processor skinning with a stream of its own: the skinned positions and
    // normals in stream 0, everything else in stream 1. Otherwise the
    // components of the dynamic mask go to stream 0, the rest to stream 1
    // (one stream when the mask is empty).
    const std::uint32_t last = processorSkinning || dynamic != 0 ? 1 : 0;
    auto streamOf = [&](std::uint32_t component) -> std::uint32_t {
        if (processorSkinning) return (component & (kComponentPositions | kComponentNormals)) ? 0u : 1u;
        // With an empty mask `last` is 0 and everything lands in stream 0; otherwise the
        // components in the mask go to 0 and the rest to 1.
        return (dynamic & component) ? 0u : last;
    };
    D3D9VertexLayout layout{};
    // The order of these calls sets the offsets within a stream. Position must come first and the
    // normal second, because SkinInto writes the normal at byte 12.
    AddLayoutElement(layout, streamOf(kComponentPositions), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0,
                     kComponentPositions);
    if (flags & kFormatNormals) {
        // The processor routines write normals as three floats, so a packed normal type is used
        // for shader skinning only.
        AddLayoutElement(layout, streamOf(kComponentNormals),
                         shaderSkinning ? D3D9NormalType() : static_cast<BYTE>(D3DDECLTYPE_FLOAT3),
                         D3DDECLUSAGE_NORMAL, 0, kComponentNormals);
    }
    if (shaderSkinning && (GetGeometryInstanceFlags(geometry) & kInstanceFlagTangents) && sets > 0) {
        // Tangents follow positions, normals and coordinates: dynamic when any of them is.
        AddLayoutElement(layout, (dynamic & 0xFF2u) ? 0u : last, D3D9NormalType(), D3DDECLUSAGE_TANGENT, 0,
                         0);
    }
    if (flags & kFormatPrelit) {
        AddLayoutElement(layout, streamOf(kComponentPrelit), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0,
                         kComponentPrelit);
    }
    for (std::uint32_t set = 0; set < sets; ++set) {
        const auto component = static_cast<std::uint16_t>(kComponentTexCoords0 << set);
        const BYTE type = shaderSkinning ? static_cast<BYTE>(ChooseTexCoordType(
                                               info.texCoords[set], info.vertexCount, D3D9DeclTypes()))
                                         : static_cast<BYTE>(D3DDECLTYPE_FLOAT2);
        AddLayoutElement(layout, streamOf(component), type, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(set),
                         component);
    }
    if (shaderSkinning) {
        // With one weight a vertex there is nothing to blend, so only the index is stored.
        if (skin->maxWeightsPerVertex > 1) {
            AddLayoutElement(layout, last, BlendWeightType(skin->maxWeightsPerVertex),
                             D3DDECLUSAGE_BLENDWEIGHT, 0, kComponentBlend);
        }
        AddLayoutElement(layout, last, BlendIndexType(skin->maxWeightsPerVertex), D3DDECLUSAGE_BLENDINDICES,
                         0, kComponentBlend);
    }
    // Counted from what was really placed: a mask that covers every component leaves stream 1
    // empty, and one stream is then enough.
    const std::uint32_t streamCount = layout.strides[1] > 0 ? 2 : 1;
    CloseLayout(layout);
    if (!GetCachedVertexDeclaration(layout.elements, &data->declaration)) return 0;
    data->vertexCount = info.vertexCount;
    const bool offsets = D3D9HasStreamOffsets();
    bool allShared = true;
    for (std::uint32_t s = 0; s < streamCount; ++s) {
        D3D9VertexStream& stream = data->streams[s];
        stream.stride = layout.strides[s];
        stream.components = layout.components[s];
        const std::uint32_t bytes = stream.stride * info.vertexCount;
        // Stream 0 holds what changes when it is apart (processor-skinned
        // values, or the dynamic mask's components): a buffer of its own,
        // discarded when rewritten. Stream 1 shares the pools where streams
        // bind at offsets.
        const bool own = (s == 0 && (processorSkinning || streamCount == 2)) || (s == 1 && !offsets);
        if (!own) {
            stream.shared = 1;
            if (!AllocSharedVertexBufferSpace(stream.stride, bytes, &stream.buffer, &stream.offset)) {
                ClearLayout(data);
                return 0;
            }
        } else {
            allShared = false;
            if (!GetDynamicVertexBufferFor(bytes, &stream.buffer)) {
                ClearLayout(data);
                return 0;
            }
        }
    }
    // One stream with a buffer of its own is enough to register the geometry; a layout wholly in
    // the shared pools is not registered here.
    if (!allShared) access->TrackGeometryForDeviceRestore(geometry);
    data->streamOffsets = streamCount == 2 && offsets ? 1 : 0;
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    // A single shared stream expresses its place in the pool as a base vertex: offset 6400 with
    // stride 32 adds 200 to each mesh's lowest index. This needs an offset that is a multiple of
    // the stride. Two streams have strides of their own, so one base vertex could not stand for
    // both offsets.
    const bool singleShared = streamCount == 1 && data->streams[0].shared && data->streams[0].stride;
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        meshes[m].baseVertexIndex =
            singleShared ? data->streams[0].offset / data->streams[0].stride + meshes[m].minimumIndex
                         : meshes[m].minimumIndex;
    }
    return 1;
}

std::int32_t WriteSkinnedVertices(Atomic* atomic, D3D9InstanceData* data, const D3D9BoneHierarchy*,
                                  std::uint32_t rewrite) {
    const D3D9WorldAccess* access = Access();
    // Nothing to rewrite is a success when the arguments are present, and is answered before
    // anything is locked.
    if (!access || !atomic || !data || rewrite == 0) return access && atomic && data ? 1 : 0;
    Geometry* geometry = access->GetAtomic(atomic).geometry;
    if (!geometry) return 0;
    const D3D9GeometryInfo info = access->GetGeometry(geometry);
    D3DVERTEXELEMENT9 elements[16];
    if (!ReadElements(data, elements)) return 0;
    // Taken before the lock, which may add bits to `rewrite` so that it no longer equals kLockAll.
    const bool full = rewrite == kLockAll;
    std::uint8_t* locked[2] = {nullptr, nullptr};
    if (!LockForRewrite(data, &rewrite, locked)) return 0;
    const D3D9MorphTargetInfo target = access->GetMorphTarget(geometry, 0);
    D3D9VertexSources sources{};
    sources.vertexCount = data->vertexCount;
    sources.positions = target.positions;
    sources.normals = target.normals;
    sources.prelit = (info.formatFlags & kFormatPrelit) ? info.prelit : nullptr;
    const std::uint32_t sets = info.texCoordSetCount < 8 ? info.texCoordSetCount : 8;
    for (std::uint32_t set = 0; set < sets; ++set) sources.texCoords[set] = info.texCoords[set];
    // Tangents are worked out from the last set in use: with three sets, texCoords[2].
    sources.tangentTexCoords = sets > 0 ? info.texCoords[sets - 1] : nullptr;
    sources.formatFlags = info.formatFlags;
    WriteInstanceVertices(data, elements, locked, rewrite, sources, full);

    const D3D9Skin* skin = SkinOf(geometry);
    // Blend data is written on a full rewrite, or when LockForRewrite added kComponentBlend
    // because it discarded the buffer that holds it. Skipping it in that case would leave the
    // weights and indices undefined.
    if (skin && skin->weights && skin->boneIndices && (full || (rewrite & kComponentBlend))) {
        std::uint8_t remap[256];
        BuildBlendIndexRemap(*skin, remap);
        // Weights above 1 become (1, 0, 0, 0): the vertex follows its first bone alone.
        std::vector<float> weights(skin->weights,
                                   skin->weights + 4 * static_cast<std::size_t>(data->vertexCount));
        for (std::size_t v = 0; v < data->vertexCount; ++v) {
            // Normalised vertex formats cannot hold more than 1. The processor path likewise lets
            // such a vertex follow its first bone alone, so both paths agree. The skin's own array
            // is not touched, only the copy.
            if (weights[4 * v] > 1.0f) {
                weights[4 * v] = 1.0f;
                weights[4 * v + 1] = weights[4 * v + 2] = weights[4 * v + 3] = 0.0f;
            }
        }
        // Stream 0xFF marks the end of a declaration. A layout made for the processor has no blend
        // elements, so the loop then writes nothing.
        for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
            std::uint8_t* base = e->Stream < 2 ? locked[e->Stream] : nullptr;
            if (!base) continue;
            const std::uint32_t stride = data->streams[e->Stream].stride;
            if (e->Usage == D3DDECLUSAGE_BLENDWEIGHT) {
                EncodeBlendWeightElements(e->Type, base + e->Offset, weights.data(), data->vertexCount,
                                          stride);
            } else if (e->Usage == D3DDECLUSAGE_BLENDINDICES) {
                EncodeBlendIndexElements(e->Type, base + e->Offset, skin->boneIndices, remap,
                                         data->vertexCount, stride);
            }
        }
    }
    for (std::uint32_t s = 0; s < 2; ++s) {
        if (locked[s]) data->streams[s].buffer->Unlock();
    }
    return 1;
}

EngineResourceEntry* InstanceSkinnedAtomic(Atomic* atomic, void* owner, EngineResourceEntry** slot,
                                           const MeshHeader* header) {
    const D3D9WorldAccess* access = Access();
    if (!access || !atomic || !slot || !header) return nullptr;
    EngineResourceEntry* entry =
        CreateD3D9InstanceData(atomic, owner, kInstanceKindAtomic, slot, header, nullptr, 0, true);
    if (!entry) return nullptr;
    D3D9Skin* skin = SkinOf(access->GetAtomic(atomic).geometry);
    D3D9BoneHierarchy* hierarchy = GetAtomicBoneHierarchy(atomic);
    if (skin) {
        // Decided before the layout is built, because the layout and later draws depend on the
        // flag. With subsets only the bones they use must fit: a skin of 90 bones whose subsets
        // use 40 is tested with 40.
        skin->usedBoneCount = skin->meshSubsets ? skin->subsetBoneCount : skin->boneCount;
        // Without a hierarchy the flag is 0, whatever the device can do. It is stored in the skin,
        // not in the atomic, so atomics sharing the geometry share it.
        skin->vertexShaderFlag = hierarchy && SkinnedShaderPathPossible(skin->usedBoneCount) ? 1 : 0;
    }
    D3D9InstanceData* data = InstanceDataOf(entry);
    Geometry* geometry = access->GetAtomic(atomic).geometry;
    const bool ownStream = skin && hierarchy && !skin->vertexShaderFlag && WantsOwnSkinnedStream(geometry);
    // The vertices are written only once the layout exists. If either step fails the new entry is
    // given up whole, so that no record with unwritten vertices is kept.
    if (!BuildSkinnedVertexLayout(atomic, data, ownStream) ||
        !WriteSkinnedVertices(atomic, data, hierarchy, kLockAll)) {
        ResourceArenaFreeEntry(entry);
        return nullptr;
    }
    return entry;
}

std::int32_t SkinAtomicAllInOneNodeBody(EnginePipelineNode* node, Atomic* atomic) {
    const D3D9WorldAccess* access = Access();
    D3D9SkinNodeCallbacks* callbacks = GetSkinNodeCallbacks(node);
    if (!access || !atomic || !callbacks) return 0;
    const D3D9AtomicInfo atomicInfo = access->GetAtomic(atomic);
    Geometry* geometry = atomicInfo.geometry;
    // A geometry with nothing to draw answers 1, as a finished node does; 0 is kept for failures.
    if (!geometry) return 1;
    const D3D9GeometryInfo info = access->GetGeometry(geometry);
    if (info.vertexCount == 0 || !info.mesh) return 1;
    const D3D9MeshHeaderInfo header = access->GetMeshHeader(info.mesh);
    if (header.meshCount == 0) return 1;
    // With at most one morph target the instanced data hangs on the geometry and serves all its
    // atomics; with more, each atomic has its own. The owner chosen further down must match the
    // slot chosen here.
    const bool sharedData = info.morphTargetCount <= 1;
    EngineResourceEntry** slot =
        sharedData ? access->GeometryInstanceSlot(geometry) : access->AtomicInstanceSlot(atomic);
    EngineResourceEntry* entry = *slot;
    // A different serial means the record was built from other meshes, so it is dropped and
    // instanced anew instead of being updated.
    if (entry && InstanceDataOf(entry)->serial != header.serial) {
        ResourceArenaFreeEntry(entry);
        entry = nullptr;
    }
    if (entry) {
        if (entry->link.next) ResourceArenaUseEntry(entry);
    } else {
        void* owner = sharedData ? static_cast<void*>(geometry) : static_cast<void*>(atomic);
        entry = InstanceSkinnedAtomic(atomic, owner, slot, info.mesh);
        if (!entry) return 0;
        // Instancing has just written every component. Clearing the flags here keeps the update
        // below from writing them all a second time.
        access->SetGeometryLockFlags(geometry, 0);
    }
    D3D9InstanceData* data = InstanceDataOf(entry);
    D3D9Skin* skin = SkinOf(geometry);
    D3D9BoneHierarchy* hierarchy = GetAtomicBoneHierarchy(atomic);
    std::uint32_t lock = access->GeometryLockFlags(geometry);
    bool fromRing = false;
    if (skin && hierarchy && !skin->vertexShaderFlag) {
        const bool own = WantsOwnSkinnedStream(geometry);
        if (HasOwnSkinnedStream(data) != own) {
            // The hierarchy came after the atomic was instanced, or the use of
            // vertex shaders changed: the layout is built for the mode and
            // everything is written again.
            if (!BuildSkinnedVertexLayout(atomic, data, own)) return 0;
            lock = kLockAll;
        }
        // Positions and normals come from the skinning below.
        const std::uint32_t rest =
            lock == kLockAll ? lock : lock & ~static_cast<std::uint32_t>(kLockPositions | kLockNormals);
        if (rest != 0 && !WriteSkinnedVertices(atomic, data, hierarchy, rest)) return 0;
        if (own) {
            // Runs on each draw, even with no lock flags, because the pose can change while the
            // geometry stays the same.
            if (!SkinOnProcessor(atomic, data, *skin, *hierarchy)) return 0;
        } else {
            fromRing = true;
        }
    } else if (lock != 0 && !WriteSkinnedVertices(atomic, data, hierarchy, lock)) {
        return 0;
    }
    // Cleared only after every write has succeeded. The failing returns above leave the flags set,
    // so the next draw tries again.
    if (lock != 0) access->SetGeometryLockFlags(geometry, 0);
    access->ClearAtomicInterpolationChanged(atomic);
    if (skin && hierarchy && skin->vertexShaderFlag) {
        RenderSkinnedWithVertexShader(*callbacks, data, atomic, *skin, *hierarchy);
    } else if (fromRing) {
        // New ring space each draw; the record keeps its own unskinned copy.
        RingDraw saved;
        // On failure the record still has its own stream, so there is nothing to restore before
        // returning.
        if (!SkinIntoRing(atomic, data, *skin, *hierarchy, &saved)) return 0;
        RenderSkinnedFixedFunction(*callbacks, entry, atomic, info.formatFlags);
        RestoreFromRing(data, saved);
    } else {
        RenderSkinnedFixedFunction(*callbacks, entry, atomic, info.formatFlags);
    }
    return 1;
}

void RenderSkinnedFixedFunction(const D3D9SkinNodeCallbacks& callbacks, EngineResourceEntry* entry,
                                Atomic* atomic, std::uint32_t flags) {
    const D3D9WorldAccess* access = Access();
    if (!access || !entry || !atomic) return;
    // Comes first because lighting the atomic may change D3DRS_LIGHTING, which is read back below
    // to choose normalisation.
    if (callbacks.base.lighting) callbacks.base.lighting(atomic);
    const D3D9AtomicInfo info = access->GetAtomic(atomic);
    const EngineMatrix* world = info.frame ? FrameGetWorldMatrix(info.frame) : nullptr;
    SetWorldMatrixCached(world);
    DWORD lighting = FALSE;
    GetCachedDeviceRenderState(D3DRS_LIGHTING, &lighting);
    // Blending shortens normals and the skinning does not restore their length: two unit normals
    // at right angles, at half weight each, give about 0.71. Lit draws are normalised whenever
    // shader skinning is enabled, and otherwise only when the world matrix scales.
    const bool normalise =
        lighting && (GetD3D9SkinSettings().vertexShaderSkinning || WorldScalesNormals(world));
    QueueDeviceRenderState(D3DRS_NORMALIZENORMALS, normalise ? TRUE : FALSE);
    if (callbacks.base.render) callbacks.base.render(entry, atomic, kInstanceKindAtomic, flags);
}

void RenderSkinnedWithVertexShader(const D3D9SkinNodeCallbacks& callbacks, D3D9InstanceData* data,
                                   Atomic* atomic, const D3D9Skin& skin, const D3D9BoneHierarchy& hierarchy) {
    const D3D9WorldAccess* access = Access();
    IDirect3DDevice9* device = d3d9::State().device;
    // All four callbacks and the device are needed; without any one of them the atomic is not
    // drawn and no state has been changed.
    if (!access || !device || !data || !callbacks.buildKey || !callbacks.writeLightConstants ||
        !callbacks.lookupShader || !callbacks.drawMesh) {
        return;
    }
    VertexShaderKey key;
    callbacks.buildKey(atomic, kInstanceKindAtomic, &key);
    // Set again after the callback, so that a replacement buildKey that leaves the weights out
    // still yields a skinning shader.
    key.SetSkinning(static_cast<int>(skin.maxWeightsPerVertex < 4 ? skin.maxWeightsPerVertex : 4));

    QueueDeviceRenderState(D3DRS_CLIPPING, TRUE);
    const D3D9AtomicInfo info = access->GetAtomic(atomic);
    const EngineMatrix* world = info.frame ? FrameGetWorldMatrix(info.frame) : nullptr;
    // Must precede the next call, which combines the current world matrix with view and
    // projection.
    SetCurrentWorldMatrix(world);
    D3DMATRIX wvp;
    GetWorldViewProjectionTransposed(&wvp);
    std::vector<float> lights(4 * static_cast<std::size_t>(kLightConstantRegisters), 0.0f);
    // The callback also receives the key and may change it, so it has to run before the meshes
    // take their copies. It answers the end of what it wrote.
    float* end = callbacks.writeLightConstants(atomic, kInstanceKindAtomic, lights.data(), &key);
    // The difference is in floats, four to a register: 48 floats are 12 registers. They start at
    // register 4, right behind the four of the transform.
    const auto lightRegisters = static_cast<UINT>((end - lights.data()) / 4);
    device->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
    if (lightRegisters > 0) device->SetVertexShaderConstantF(4, lights.data(), lightRegisters);
    // Kept because scaling overwrites `lights` in place.
    const std::vector<float> unscaledLights = lights;
    // Built once for the atomic with all of the skin's bones, 12 floats each; the meshes then
    // upload all of it or a selection.
    std::vector<float> palette(12 * static_cast<std::size_t>(skin.boneCount), 0.0f);
    BuildBonePaletteShader(world, skin, hierarchy, palette.data());

    BindInstanceStreams(data);

    // The lights were uploaded unscaled, which equals coefficients of 1, so a first mesh with
    // ambient and diffuse 1 uploads nothing again.
    float lastAmbient = 1.0f, lastDiffuse = 1.0f;
    std::uint32_t lastColour = 0;
    // 0xFF means both that a shader does not use the register and that nothing has been uploaded
    // yet, so the first real register always differs.
    std::uint8_t lastColourRegister = 0xFF, lastFogRegister = 0xFF, lastPaletteRegister = 0xFF;
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    const int maxConstants = GetMaxVertexShaderConstants();
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        D3D9InstanceMesh& mesh = meshes[m];
        // A mesh without a material draws as opaque white with surface coefficients of 1.
        const D3D9MaterialInfo material = mesh.material ? access->GetMaterial(mesh.material)
                                                        : D3D9MaterialInfo{nullptr, 0xFFFFFFFFu, {1, 1, 1}};
        SetVertexAlphaEnabled((material.colour >> 24) != 0xFFu || mesh.vertexAlpha != 0);
        // A copy, so lights or fog dropped to make room do not disappear from the key the later
        // meshes start from.
        VertexShaderKey meshKey = key;
        // A mesh whose key cannot be made to fit is skipped, and the others still draw. The count
        // is that of the used bones, not of the whole skin.
        if (!FitKeyToConstants(&meshKey, skin.usedBoneCount, maxConstants)) continue;
        VertexShaderRegisters registers;
        mesh.vertexShader = callbacks.lookupShader(nullptr, meshKey, &registers);
        if (!mesh.vertexShader) continue;
        // The light constants are scaled from their unscaled values by the
        // material's coefficients, not by new / last: a coefficient of 0
        // would leave nothing to scale back up for the meshes after it.
        if (material.surface.ambient != lastAmbient || material.surface.diffuse != lastDiffuse) {
            lights = unscaledLights;
            ScaleAndUploadLightConstants(lights.data(), meshKey, material.surface.ambient,
                                         material.surface.diffuse);
            lastAmbient = material.surface.ambient;
            lastDiffuse = material.surface.diffuse;
        }
        // Sent again when the colour changes, but also when the register does, since shaders for
        // different keys may keep it in different places.
        if (registers.materialColour != 0xFF &&
            (registers.materialColour != lastColourRegister || material.colour != lastColour)) {
            UploadMaterialColour(material.colour, registers);
            lastColourRegister = registers.materialColour;
            lastColour = material.colour;
        }
        // The fog values are the same for the whole atomic, so only a change of register calls for
        // another upload.
        if (registers.fog != 0xFF && registers.fog != lastFogRegister) {
            UploadFogConstants(meshKey, registers);
            lastFogRegister = registers.fog;
        }
        if (registers.palette != 0xFF) {
            const std::uint32_t bones = skin.boneCount;
            // Palette slot j gets bone boneRemap[first + j]: a subset with first 10 and count 3
            // loads remap entries 10 to 12 at registers palette + 0, + 3 and + 6. This is repeated
            // for each such mesh, since the slots mean other bones in the next one.
            if (skin.meshSubsets && skin.boneRemap && m < skin.meshSubsetCount) {
                const D3D9SkinSubset subset = skin.meshSubsets[m];
                for (std::uint32_t j = 0; j < subset.count; ++j) {
                    const std::uint32_t bone = skin.boneRemap[subset.first + j];
                    // `palette` holds only the skin's bones, so a larger remap entry would read
                    // past its end. Its slot is left as it was.
                    if (bone < bones) {
                        device->SetVertexShaderConstantF(registers.palette + 3 * j, &palette[12 * bone], 3);
                    }
                }
            } else if (registers.palette != lastPaletteRegister) {
                device->SetVertexShaderConstantF(registers.palette, palette.data(), 3 * bones);
                lastPaletteRegister = registers.palette;
            }
        }
        callbacks.drawMesh(data, &mesh);
        // The shader is lent to the mesh just for drawMesh. The record outlives this draw and must
        // not keep a pointer to a shader it does not hold.
        mesh.vertexShader = nullptr;
    }
    if (callbacks.end) callbacks.end(atomic);
    // Unbinds the last mesh's shader, so that fixed-function draws after this one are not run
    // through it.
    SetVertexShaderCached(nullptr);
}

}  // namespace varnok::engine
