// The world-sector and atomic all-in-one nodes and their instance callbacks:
// vertex layouts, stream space and the writing of every vertex component.
#include "engine3d/core/d3d9_world_nodes.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/stable_sort.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_lights.h"
#include "engine3d/core/d3d9_node_vertices.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_skin_node.h"
#include "engine3d/core/d3d9_vertex_buffer.h"
#include "engine3d/core/d3d9_vertex_encode.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"

namespace varnok::engine {

namespace {

// Turns world sectors and atomics into Direct3D 9 vertex streams and draws them. A node body reads
// the object through the installed interface, keeps or rebuilds its cached instance data, then
// runs the lighting and render callbacks held in the node's private data. The default instance
// callbacks build a vertex layout, obtain and lock stream space, and pass the source arrays to one
// shared writer that follows the vertex declaration. The mesh header's serial decides between
// reuse and a full rebuild, while geometry lock flags tell a rewrite which components changed.
const D3D9WorldAccess* Access() {
    return GetD3D9WorldAccess();
}

SceneWorld* CurrentWorld() {
    return static_cast<SceneWorld*>(GetEngineInstance()->currentWorld);
}

// Sectors carry no format flags of their own here, so the current world's flags decide their
// layout. The result is 0 without a world or an interface, which leaves a sector with positions
// only.
std::uint32_t CurrentWorldFlags() {
    SceneWorld* world = CurrentWorld();
    return world && Access() ? Access()->WorldFormatFlags(world) : 0;
}

// Missing device caps count as no support, so InstanceAtomic then stays with a single stream.
bool HasHardwareTransform() {
    const D3DCAPS9* caps = GetD3D9DeviceCaps();
    return caps && (caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
}
// ---- World sectors ----

std::int32_t SectorNodeInit(EnginePipelineNode* node) {
    auto* callbacks = static_cast<D3D9NodeCallbacks*>(node->privateData);
    // Without private data there is nowhere to keep the callbacks, so the node fails to
    // initialise. The sector set has a null reinstance callback because the sector body either
    // reuses its data or builds it anew.
    if (!callbacks) return 0;
    *callbacks = D3D9NodeCallbacks{InstanceWorldSector, nullptr,
                                   [](void* object) { LightWorldSector(static_cast<WorldSector*>(object)); },
                                   RenderInstancedMeshes};
    return 1;
}

// Null parameters become a null sector, which the body refuses with 0.
std::int32_t SectorNodeBody(EnginePipelineNode* node, const EnginePipelineExecuteParams* params) {
    return WorldSectorAllInOneNodeBody(node, static_cast<WorldSector*>(params ? params->data : nullptr));
}

// The address of this definition is also its identity: GetNodeCallbacks compares against it before
// casting private data. The sizeof entry must match the structure that SectorNodeInit fills.
EnginePipelineNodeDefinition g_sectorNode{"nodeD3D9WorldSectorAllInOne.csl",
                                          SectorNodeBody,
                                          nullptr,
                                          nullptr,
                                          SectorNodeInit,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          0,
                                          nullptr,
                                          nullptr,
                                          0,
                                          nullptr,
                                          sizeof(D3D9NodeCallbacks),
                                          0,
                                          0};

// ---- Atomics ----

std::int32_t AtomicNodeInit(EnginePipelineNode* node) {
    // Unlike the sector set, this one has a reinstance callback, so a changed geometry can be
    // rewritten in its existing buffers.
    auto* callbacks = static_cast<D3D9NodeCallbacks*>(node->privateData);
    if (!callbacks) return 0;
    *callbacks = D3D9NodeCallbacks{InstanceAtomic, ReinstanceAtomic,
                                   [](void* object) { LightAtomic(static_cast<Atomic*>(object)); },
                                   RenderInstancedMeshes};
    return 1;
}

std::int32_t AtomicNodeBody(EnginePipelineNode* node, const EnginePipelineExecuteParams* params) {
    return AtomicAllInOneNodeBody(node, static_cast<Atomic*>(params ? params->data : nullptr));
}

EnginePipelineNodeDefinition g_atomicNode{"nodeD3D9AtomicAllInOne.csl",
                                          AtomicNodeBody,
                                          nullptr,
                                          nullptr,
                                          AtomicNodeInit,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          0,
                                          nullptr,
                                          nullptr,
                                          0,
                                          nullptr,
                                          sizeof(D3D9NodeCallbacks),
                                          0,
                                          0};

}  // namespace

// Returns 0 without device caps, so each optional element type then reads as unsupported.
std::uint32_t D3D9DeclTypes() {
    const D3DCAPS9* caps = GetD3D9DeviceCaps();
    return caps ? caps->DeclTypes : 0;
}

bool D3D9HasStreamOffsets() {
    const D3DCAPS9* caps = GetD3D9DeviceCaps();
    return caps && (caps->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET);
}

// Tells whether the matrix stretches or shrinks its axes enough to spoil the length of lit
// normals. A null matrix, or one flagged as identity or as having unit axes, is answered without
// measuring.
bool WorldScalesNormals(const EngineMatrix* world) {
    auto outsideUnit = [](const EngineVector& v) {
        // Comparing squared lengths avoids a square root. The band of 0.9 to 1.1 accepts axis
        // lengths of about 0.95 to 1.05: a scale of 1.02 squares to 1.04 and passes, a scale of 2
        // squares to 4 and does not.
        const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
        return squared < 0.9f || squared > 1.1f;
    };
    return world && !(world->flags & (kMatrixIdentity | kMatrixUnitAxes)) &&
           (outsideUnit(world->right) || outsideUnit(world->up) || outsideUnit(world->at));
}

// Used for normals and tangents alike. The packed form takes 4 bytes a vertex instead of 12, and
// plain floats are the fallback when the device lacks it.
BYTE D3D9NormalType() {
    return (D3D9DeclTypes() & D3DDTCAPS_DEC3N) ? static_cast<BYTE>(D3DDECLTYPE_DEC3N)
                                               : static_cast<BYTE>(D3DDECLTYPE_FLOAT3);
}

// Places the element at the stream's current stride and then grows that stride, so the order of
// calls fixes the offsets. For example, a float3 position, packed normal, colour and float2
// texture set land at 0, 12, 16 and 20, giving a stride of 28. A component of 0 adds the element
// without marking any change bit for the stream.
void AddLayoutElement(D3D9VertexLayout& layout, std::uint32_t stream, BYTE type, BYTE usage, BYTE usageIndex,
                      std::uint16_t component) {
    const std::uint32_t size = GetDeclTypeSize(type);
    layout.elements[layout.count++] = D3DVERTEXELEMENT9{static_cast<WORD>(stream),
                                                        static_cast<WORD>(layout.strides[stream]),
                                                        type,
                                                        D3DDECLMETHOD_DEFAULT,
                                                        usage,
                                                        usageIndex};
    layout.strides[stream] += size;
    layout.components[stream] = static_cast<std::uint16_t>(layout.components[stream] | component);
}

// Call this once, after the last element. Elements are added by component and may alternate
// between streams, so they are sorted by stream and offset before the end marker is written. The
// marker is not included in count, so the array needs room for one more entry.
void CloseLayout(D3D9VertexLayout& layout) {
    StableSort(layout.elements, layout.count, [](const D3DVERTEXELEMENT9& a, const D3DVERTEXELEMENT9& b) {
        return a.Stream != b.Stream ? a.Stream < b.Stream : a.Offset < b.Offset;
    });
    layout.elements[layout.count] = D3DVERTEXELEMENT9(D3DDECL_END());
}

// Writes the components that the declaration names, from the source arrays into the locked
// streams. The rewrite mask selects components by the same bits as the geometry lock flags, and
// the loop ends at the marker whose stream is 0xFF.
void WriteInstanceVertices(D3D9InstanceData* data, const D3DVERTEXELEMENT9* elements,
                           std::uint8_t* const locked[2], std::uint32_t rewrite, const D3D9VertexSources& in,
                           bool firstBuild) {
    const std::uint32_t n = in.vertexCount;
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    // With a factor of 0 the start target is already the result, so the plain copy is used.
    const bool blend = in.morphEnd && in.t != 0.0f;
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
        std::uint8_t* base = e->Stream < 2 ? locked[e->Stream] : nullptr;
        // A null base means the caller did not lock that stream, so what it holds stays as it is.
        // This is how a rewrite touches one stream and leaves the other alone.
        if (!base) continue;
        std::uint8_t* at = base + e->Offset;
        const std::uint32_t stride = data->streams[e->Stream].stride;
        switch (e->Usage) {
            case D3DDECLUSAGE_POSITION:
                // Blended positions are written whatever the mask says, because a moving blend
                // factor changes them without any edit to the geometry.
                if (blend) {
                    EncodeMorphedVec3Elements(e->Type, at, in.positions, in.morphEnd, in.t, n, stride);
                } else if (rewrite & kComponentPositions) {
                    EncodeVec3Elements(e->Type, at, in.positions, n, stride);
                }
                break;
            case D3DDECLUSAGE_NORMAL:
                if (!(in.formatFlags & kFormatNormals)) break;
                // Blending needs normals in both targets. If the end target has none, the start
                // target's normals are copied instead, subject to the mask.
                if (blend && in.normals && in.normalsEnd) {
                    EncodeMorphedVec3Elements(e->Type, at, in.normals, in.normalsEnd, in.t, n, stride);
                } else if (rewrite & kComponentNormals) {
                    // World sectors supply packed normals and geometries supply vectors, so the
                    // source that is present picks the encoder.
                    if (in.packedNormals)
                        EncodePackedNormalElements(e->Type, at, in.packedNormals, n, stride);
                    else if (in.normals)
                        EncodeVec3Elements(e->Type, at, in.normals, n, stride);
                }
                break;
            case D3DDECLUSAGE_COLOR:
                if (!(rewrite & kComponentPrelit) || !in.prelit) break;
                // Colours are encoded mesh by mesh, not in one pass, so that each mesh gets its
                // own vertexAlpha from the encoder's result.
                for (std::uint32_t m = 0; m < data->meshCount; ++m) {
                    D3D9InstanceMesh& mesh = meshes[m];
                    // Skips a mesh whose vertex range leaves the array. Subtracting instead of
                    // adding keeps the test from overflowing: with 100 vertices, a mesh starting
                    // at 90 may hold at most 10, so one of 20 is skipped.
                    if (mesh.minimumIndex >= n || mesh.vertexCount > n - mesh.minimumIndex) continue;
                    mesh.vertexAlpha =
                        EncodeColourElements(at + static_cast<std::size_t>(mesh.minimumIndex) * stride,
                                             in.prelit + mesh.minimumIndex, mesh.vertexCount, stride)
                            ? 1
                            : 0;
                }
                break;
            case D3DDECLUSAGE_TEXCOORD:
                // Texture set n answers to the first set's bit shifted left by n, so set 1 is
                // selected by 0x20. A set without source coordinates is left unwritten.
                if (e->UsageIndex < 8 && in.texCoords[e->UsageIndex] &&
                    (rewrite & (static_cast<std::uint32_t>(kComponentTexCoords0) << e->UsageIndex))) {
                    EncodeVec2Elements(e->Type, at, in.texCoords[e->UsageIndex], n, stride);
                }
                break;
            case D3DDECLUSAGE_TANGENT:
                // Tangents are derived from positions and texture coordinates, so bit 0x2 or any
                // set bit from 0x10 to 0x800 triggers them, while a change of normals or colours
                // alone does not. They also need the index buffer to find the triangles, so
                // unindexed data gets none.
                if ((rewrite & 0xFF2u) && in.tangentTexCoords && data->indexBuffer) {
                    std::vector<D3D9TangentMesh> ranges(data->meshCount);
                    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
                        ranges[m] = D3D9TangentMesh{meshes[m].startIndex, meshes[m].indexCount,
                                                    meshes[m].minimumIndex};
                    }
                    GenerateTangentElements(e->Type, at, in.positions, in.tangentTexCoords, n, stride,
                                            data->indexBuffer, data->primitiveType, ranges.data(),
                                            data->meshCount);
                }
                break;
            default:
                break;
        }
    }
    // The colour branch is skipped without prelit colours, so new instance data must have its
    // alpha marks set here. Later rewrites leave them alone.
    if (firstBuild && !in.prelit) {
        for (std::uint32_t m = 0; m < data->meshCount; ++m) meshes[m].vertexAlpha = 0;
    }
}

// Locks just the stream's own range, vertexCount strides from its offset, and sets the output on
// success alone. Callers can therefore start with null pointers and later unlock whichever are
// non-null.
bool LockInstanceStream(D3D9VertexStream& stream, std::uint32_t vertexCount, DWORD flags,
                        std::uint8_t** out) {
    void* bits = nullptr;
    if (!stream.buffer || stream.stride == 0 ||
        stream.buffer->Lock(stream.offset, stream.stride * vertexCount, &bits, flags) != D3D_OK || !bits) {
        return false;
    }
    *out = static_cast<std::uint8_t*>(bits);
    return true;
}

// Private data has a different layout in other node types, so the definition is checked before the
// cast. The skinned atomic node is accepted because it keeps the same callback structure. Any
// other node yields null, which turns the setters below into no-ops.
D3D9NodeCallbacks* GetNodeCallbacks(EnginePipelineNode* node) {
    if (!node || (node->definition != &g_sectorNode && node->definition != &g_atomicNode &&
                  node->definition != GetSkinAtomicAllInOneNode())) {
        return nullptr;
    }
    return static_cast<D3D9NodeCallbacks*>(node->privateData);
}

// Just stores the callback. Instance data already built with the old one stays in use until the
// node next builds or rewrites it.
void SetNodeInstanceCallback(EnginePipelineNode* node, D3D9InstanceCallback callback) {
    if (D3D9NodeCallbacks* callbacks = GetNodeCallbacks(node)) callbacks->instance = callback;
}

D3D9InstanceCallback GetNodeInstanceCallback(EnginePipelineNode* node) {
    D3D9NodeCallbacks* callbacks = GetNodeCallbacks(node);
    return callbacks ? callbacks->instance : nullptr;
}

// A null callback is allowed: the sector and atomic bodies then do everything except the drawing.
void SetNodeRenderCallback(EnginePipelineNode* node, D3D9RenderCallback callback) {
    if (D3D9NodeCallbacks* callbacks = GetNodeCallbacks(node)) callbacks->render = callback;
}

EnginePipelineNodeDefinition* GetWorldSectorAllInOneNode() {
    return &g_sectorNode;
}

// Brings the sector's instance data up to date, then lights and draws it. Returns 0 when something
// needed is missing or the build fails, and 1 when the work is done or there is nothing to draw.
std::int32_t WorldSectorAllInOneNodeBody(EnginePipelineNode* node, WorldSector* sector) {
    const D3D9WorldAccess* access = Access();
    D3D9NodeCallbacks* callbacks = GetNodeCallbacks(node);
    if (!access || !sector || !callbacks) return 0;
    const D3D9SectorInfo info = access->GetSector(sector);
    if (info.vertexCount == 0 || !info.mesh || access->GetMeshHeader(info.mesh).meshCount == 0) return 1;
    const std::uint32_t flags = CurrentWorldFlags();
    EngineResourceEntry** slot = access->SectorInstanceSlot(sector);
    // With ready instance data the entry in the slot is used as it stands, with no serial
    // comparison and no rebuild.
    if (!(flags & kFormatReadyInstanceData)) {
        EngineResourceEntry* entry = *slot;
        // The serial changes when the meshes are rebuilt, so an equal serial means the stored
        // index ranges still match the mesh header.
        if (entry && InstanceDataOf(entry)->serial == access->GetMeshHeader(info.mesh).serial) {
            // An entry without a next link is in no arena list, so there is no use to report for
            // it.
            if (entry->link.next) ResourceArenaUseEntry(entry);
        } else {
            // The stale entry is freed first because the new one is created against the same slot.
            if (entry) ResourceArenaFreeEntry(entry);
            if (!CreateD3D9InstanceData(sector, sector, kInstanceKindWorldSector, slot, info.mesh,
                                        callbacks->instance, flags & kFormatInstanceOnly)) {
                return 0;
            }
        }
    }
    if (flags & kFormatInstanceOnly) return 1;
    // The slot is read again because a rebuild replaces the entry seen above.
    EngineResourceEntry* entry = *slot;
    if (!entry) return 0;
    if (callbacks->lighting) callbacks->lighting(sector);
    // Sector vertices are drawn without a transform, null standing for the identity. Nothing can
    // then scale the normals, so renormalising is switched off, which also undoes what an earlier
    // atomic may have queued.
    SetWorldMatrixCached(nullptr);
    QueueDeviceRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    if (callbacks->render) callbacks->render(entry, sector, kInstanceKindWorldSector, flags);
    return 1;
}

// Builds a sector's data from scratch in one stream of a shared vertex buffer. The reinstance
// argument is ignored because the sector node has no rewrite path.
std::int32_t InstanceWorldSector(void* object, D3D9InstanceData* data, std::int32_t) {
    const D3D9WorldAccess* access = Access();
    auto* sector = static_cast<WorldSector*>(object);
    if (!access || !sector || !data) return 0;
    const D3D9SectorInfo info = access->GetSector(sector);
    const std::uint32_t flags = CurrentWorldFlags();
    const std::uint32_t n = info.vertexCount;
    D3D9VertexLayout layout{};
    AddLayoutElement(layout, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, kComponentPositions);
    if (flags & kFormatNormals)
        AddLayoutElement(layout, 0, D3D9NormalType(), D3DDECLUSAGE_NORMAL, 0, kComponentNormals);
    if (flags & kFormatPrelit)
        AddLayoutElement(layout, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, kComponentPrelit);
    // The flag for two texture sets implies the first set even when the textured flag is absent,
    // so 0x80 alone yields sets 0 and 1.
    if (flags & (kFormatTextured | kFormatTwoTextureSets)) {
        AddLayoutElement(layout, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0, kComponentTexCoords0);
    }
    if (flags & kFormatTwoTextureSets)
        AddLayoutElement(layout, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1, 0x20);
    // The tangent element carries component 0 because no change bit belongs to it; its rewrite
    // depends on positions and texture coordinates.
    if (GetWorldSectorInstanceFlags(sector) & kInstanceFlagTangents) {
        AddLayoutElement(layout, 0, D3D9NormalType(), D3DDECLUSAGE_TANGENT, 0, 0);
    }
    CloseLayout(layout);
    if (!GetCachedVertexDeclaration(layout.elements, &data->declaration)) return 0;
    D3D9VertexStream& stream = data->streams[0];
    stream.stride = layout.strides[0];
    stream.components = layout.components[0];
    stream.shared = 1;
    data->vertexCount = n;
    if (!AllocSharedVertexBufferSpace(stream.stride, stream.stride * n, &stream.buffer, &stream.offset)) {
        // Clearing the record keeps a stride and shared mark from surviving without a buffer
        // behind them.
        stream = D3D9VertexStream{};
        return 0;
    }
    D3D9InstanceMesh* meshes = InstanceMeshes(data);
    for (std::uint32_t m = 0; m < data->meshCount; ++m) {
        // A shared buffer holds other objects' vertices in front, so the base skips them. With a
        // stride of 28, an offset of 2800 and a minimum index of 10, the base is 100 + 10 = 110.
        // The division relies on the offset being a whole multiple of the stride.
        meshes[m].baseVertexIndex = stream.offset / stream.stride + meshes[m].minimumIndex;
    }
    std::uint8_t* locked[2] = {nullptr, nullptr};
    if (!LockInstanceStream(stream, n, 0, &locked[0])) return 0;
    D3D9VertexSources sources{};
    sources.vertexCount = n;
    sources.positions = info.positions;
    sources.packedNormals = info.packedNormals;
    // Passing null when the world is not prelit matches the layout, which then has no colour
    // element, and makes the writer clear the alpha marks.
    sources.prelit = (flags & kFormatPrelit) ? info.prelit : nullptr;
    sources.texCoords[0] = info.texCoords[0];
    sources.texCoords[1] = info.texCoords[1];
    // Tangents follow the last texture set in use, as they do for atomics.
    sources.tangentTexCoords = (flags & kFormatTwoTextureSets) ? info.texCoords[1] : info.texCoords[0];
    sources.formatFlags = flags;
    WriteInstanceVertices(data, layout.elements, locked, 0xFFF, sources, true);
    stream.buffer->Unlock();
    return 1;
}

EnginePipelineNodeDefinition* GetAtomicAllInOneNode() {
    return &g_atomicNode;
}

// Brings the atomic's instance data up to date, then lights and draws it. A missing geometry,
// vertices or meshes count as success with nothing drawn; 0 reports a failed build, a failed
// rewrite or a missing entry.
std::int32_t AtomicAllInOneNodeBody(EnginePipelineNode* node, Atomic* atomic) {
    const D3D9WorldAccess* access = Access();
    D3D9NodeCallbacks* callbacks = GetNodeCallbacks(node);
    if (!access || !atomic || !callbacks) return 0;
    const D3D9AtomicInfo atomicInfo = access->GetAtomic(atomic);
    Geometry* geometry = atomicInfo.geometry;
    if (!geometry) return 1;
    const D3D9GeometryInfo info = access->GetGeometry(geometry);
    if (info.vertexCount == 0 || !info.mesh) return 1;
    const D3D9MeshHeaderInfo header = access->GetMeshHeader(info.mesh);
    if (header.meshCount == 0) return 1;
    const std::uint32_t flags = info.formatFlags;
    // With at most one morph target the vertices are the same for each atomic using the geometry,
    // so one entry in the geometry's slot serves them all. With more targets, atomics can be at
    // different blends, so each keeps its own entry.
    const bool sharedData = info.morphTargetCount <= 1;
    EngineResourceEntry** slot =
        sharedData ? access->GeometryInstanceSlot(geometry) : access->AtomicInstanceSlot(atomic);
    if (flags & kFormatReadyInstanceData) {
        // Ready data is taken from the geometry even when it has several morph targets.
        slot = access->GeometryInstanceSlot(geometry);
    } else {
        EngineResourceEntry* entry = *slot;
        if (entry && InstanceDataOf(entry)->serial == header.serial) {
            // Morphing atomics are offered to the reinstance callback on each draw, because their
            // blend can move while the lock flags stay 0. The callback then decides whether there
            // is work to do.
            if (access->GeometryLockFlags(geometry) != 0 || !sharedData) {
                if (callbacks->reinstance && !callbacks->reinstance(atomic, entry, callbacks->instance)) {
                    // A failed rewrite may leave the streams partly updated, so the entry is
                    // dropped instead of drawn.
                    ResourceArenaFreeEntry(entry);
                    return 0;
                }
                // The change marks are cleared after the rewrite succeeds, so a failure leaves
                // them pending.
                access->ClearAtomicInterpolationChanged(atomic);
                access->SetGeometryLockFlags(geometry, 0);
            }
            if (entry->link.next) ResourceArenaUseEntry(entry);
        } else {
            if (entry) ResourceArenaFreeEntry(entry);
            // The owner matches the slot chosen above, while the callback still receives the
            // atomic, from which it reaches the geometry.
            void* owner = sharedData ? static_cast<void*>(geometry) : static_cast<void*>(atomic);
            if (!CreateD3D9InstanceData(atomic, owner, kInstanceKindAtomic, slot, info.mesh,
                                        callbacks->instance, flags & kFormatInstanceOnly)) {
                return 0;
            }
            // A fresh build writes all components, so earlier edits are already included.
            access->SetGeometryLockFlags(geometry, 0);
        }
    }
    if (flags & kFormatInstanceOnly) return 1;
    EngineResourceEntry* entry = *slot;
    if (!entry) return 0;
    if (callbacks->lighting) callbacks->lighting(atomic);
    const EngineMatrix* world = atomicInfo.frame ? FrameGetWorldMatrix(atomicInfo.frame) : nullptr;
    SetWorldMatrixCached(world);
    DWORD lighting = FALSE;
    // Read after the lighting callback, so a lighting state set there is the one that counts. If
    // the lookup leaves the variable untouched, lighting counts as off.
    GetCachedDeviceRenderState(D3DRS_LIGHTING, &lighting);
    // Unlit vertices do not use their normals for lighting, so the axis lengths matter for lit
    // atomics alone.
    const bool normalise = lighting && WorldScalesNormals(world);
    QueueDeviceRenderState(D3DRS_NORMALIZENORMALS, normalise ? TRUE : FALSE);
    if (callbacks->render) callbacks->render(entry, atomic, kInstanceKindAtomic, flags);
    return 1;
}

// Works in two modes. With reinstance at 0 it drops the old streams, builds a layout, obtains
// buffers and writes everything. Otherwise it keeps the buffers and declaration, and locks just
// the streams that the geometry's lock flags touch. Both modes then share the morph set-up and the
// writer at the end.
std::int32_t InstanceAtomic(void* object, D3D9InstanceData* data, std::int32_t reinstance) {
    const D3D9WorldAccess* access = Access();
    auto* atomic = static_cast<Atomic*>(object);
    if (!access || !atomic || !data) return 0;
    const D3D9AtomicInfo atomicInfo = access->GetAtomic(atomic);
    Geometry* geometry = atomicInfo.geometry;
    if (!geometry) return 0;
    const D3D9GeometryInfo info = access->GetGeometry(geometry);
    const std::uint32_t n = info.vertexCount;
    const std::uint32_t flags = info.formatFlags;
    const std::uint32_t instanceFlags = GetGeometryInstanceFlags(geometry);
    // Collects the components expected to change often. Several morph targets add 0x6, positions
    // and normals, to the caller's choice: instancing flags of 0x10 then give 0x16, and bit
    // 0x10000 is masked out because it is no component.
    const std::uint32_t dynamic = (instanceFlags & 0xFFFu) | (info.morphTargetCount > 1 ? 0x6u : 0u);
    const std::uint32_t sets = info.texCoordSetCount < 8 ? info.texCoordSetCount : 8;

    // Room for the longest declaration: position, normal, colour, eight texture sets, tangent and
    // the end marker make 13.
    D3DVERTEXELEMENT9 elements[13];
    std::uint8_t* locked[2] = {nullptr, nullptr};
    std::uint32_t rewrite = 0xFFF;
    if (!reinstance) {
        // Instance data may already hold streams and a declaration, so they are released before
        // being replaced.
        ReleaseInstanceStreams(data);
        if (data->declaration) ReleaseCachedVertexDeclaration(data->declaration);
        data->declaration = nullptr;
        // Splitting pays when something is dynamic. It also needs hardware transform and a
        // pipeline whose owner does not ask for a single stream.
        const bool twoStreams =
            !(info.morphTargetCount <= 1 && dynamic == 0) && HasHardwareTransform() &&
            !(atomicInfo.pipeline && atomicInfo.pipeline->owner == kSingleStreamPipelineOwner);
        if (twoStreams) access->TrackGeometryForDeviceRestore(geometry);
        const std::uint32_t last = twoStreams ? 1 : 0;
        // Dynamic components go to stream 0 and the others to the last stream. With a dynamic mask
        // of 0x6, positions and normals go to stream 0, colours and texture sets to stream 1; in a
        // single-stream build both answers are 0.
        auto streamOf = [&](std::uint32_t component) { return (dynamic & component) ? 0u : last; };
        D3D9VertexLayout layout{};
        AddLayoutElement(layout, streamOf(kComponentPositions), D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0,
                         kComponentPositions);
        if (flags & kFormatNormals) {
            AddLayoutElement(layout, streamOf(kComponentNormals), D3D9NormalType(), D3DDECLUSAGE_NORMAL, 0,
                             kComponentNormals);
        }
        if (flags & kFormatPrelit) {
            AddLayoutElement(layout, streamOf(kComponentPrelit), D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0,
                             kComponentPrelit);
        }
        for (std::uint32_t set = 0; set < sets; ++set) {
            const auto component = static_cast<std::uint16_t>(kComponentTexCoords0 << set);
            AddLayoutElement(layout, streamOf(component), D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD,
                             static_cast<BYTE>(set), component);
        }
        if ((instanceFlags & kInstanceFlagTangents) && sets > 0) {
            // Tangents are recomputed when positions or texture coordinates change, so they join
            // stream 0 if any of those is dynamic.
            AddLayoutElement(layout, (dynamic & 0xFF2u) ? 0u : last, D3D9NormalType(), D3DDECLUSAGE_TANGENT,
                             0, 0);
        }
        // If all components are dynamic, stream 1 stays empty and the build falls back to one
        // stream.
        const std::uint32_t streamCount = twoStreams && layout.strides[1] > 0 ? 2 : 1;
        CloseLayout(layout);
        if (!GetCachedVertexDeclaration(layout.elements, &data->declaration)) return 0;
        std::memcpy(elements, layout.elements, sizeof(elements));
        data->vertexCount = n;
        const bool offsets = D3D9HasStreamOffsets();
        for (std::uint32_t s = 0; s < streamCount; ++s) {
            D3D9VertexStream& stream = data->streams[s];
            stream.stride = layout.strides[s];
            stream.components = layout.components[s];
            if (stream.stride == 0) continue;
            const std::uint32_t bytes = stream.stride * n;
            // A lone stream can sit anywhere in a shared buffer, because the base vertex index
            // reaches it. With two streams that index would shift both, so stream 1 may share a
            // buffer only where the device supports stream offsets. Otherwise each stream gets a
            // buffer from the dynamic allocator.
            if (streamCount == 1 || (s == 1 && offsets)) {
                stream.shared = 1;
                if (!AllocSharedVertexBufferSpace(stream.stride, bytes, &stream.buffer, &stream.offset)) {
                    stream = D3D9VertexStream{};
                    return 0;
                }
            } else if (!GetDynamicVertexBufferFor(bytes, &stream.buffer)) {
                stream = D3D9VertexStream{};
                return 0;
            }
        }
        D3D9InstanceMesh* meshes = InstanceMeshes(data);
        data->streamOffsets = streamCount == 2 && offsets ? 1 : 0;
        for (std::uint32_t m = 0; m < data->meshCount; ++m) {
            // Two-stream data leaves the buffer position out of the base, since the base applies
            // to both streams at once.
            meshes[m].baseVertexIndex =
                streamCount == 1 && data->streams[0].stride
                    ? data->streams[0].offset / data->streams[0].stride + meshes[m].minimumIndex
                    : meshes[m].minimumIndex;
        }
        for (std::uint32_t s = 0; s < streamCount; ++s) {
            if (data->streams[s].stride &&
                !LockInstanceStream(data->streams[s], n, D3DLOCK_NOSYSLOCK, &locked[s])) {
                // Stream 0 is already locked when stream 1 fails, so it must be unlocked before
                // leaving.
                if (s == 1 && locked[0]) data->streams[0].buffer->Unlock();
                return 0;
            }
        }
    } else {
        UINT count = 13;
        // The first call asks just for the element count, so a declaration longer than the local
        // array is refused before anything is copied.
        if (!data->declaration || data->declaration->GetDeclaration(nullptr, &count) != D3D_OK ||
            count > 13 || data->declaration->GetDeclaration(elements, &count) != D3D_OK) {
            return 0;
        }
        rewrite = access->GeometryLockFlags(geometry);
        // Keeps the original request apart from the mask that grows below. Otherwise components
        // added for stream 0 could be taken for changes when stream 1 is tested.
        const std::uint32_t wanted = rewrite;
        for (std::uint32_t s = 0; s < 2; ++s) {
            D3D9VertexStream& stream = data->streams[s];
            // Leaves a stream unlocked when none of its components changed. With lock flags 0x2, a
            // stream holding 0x6 is locked and one holding 0x18 is not; 0xFFF locks both.
            if (!stream.buffer || !(wanted == 0xFFF || (stream.components & wanted))) continue;
            // A shared buffer also holds other objects' vertices, so it must not be discarded.
            const DWORD lockFlags = stream.shared ? D3DLOCK_NOSYSLOCK : (D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
            if (!LockInstanceStream(stream, n, lockFlags, &locked[s])) {
                if (s == 1 && locked[0]) data->streams[0].buffer->Unlock();
                return 0;
            }
            // A discarded buffer keeps nothing: all of its components are written again.
            if (!stream.shared) rewrite |= stream.components;
        }
    }

    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (info.morphTargetCount > 1) {
        start = atomicInfo.morphStart;
        end = atomicInfo.morphEnd;
        // If either target is out of range, both fall back to target 0, which gives an unblended
        // shape.
        if (start >= info.morphTargetCount || end >= info.morphTargetCount) start = end = 0;
    }
    const float t = atomicInfo.interpolationPosition * atomicInfo.interpolationScale;
    const D3D9MorphTargetInfo from = access->GetMorphTarget(geometry, start);
    D3D9VertexSources sources{};
    sources.vertexCount = n;
    sources.positions = from.positions;
    sources.normals = from.normals;
    // The end target is left null when it would not alter the result. The writer then copies the
    // start target, and does so only if the mask includes positions and normals.
    if (start != end && t != 0.0f) {
        const D3D9MorphTargetInfo to = access->GetMorphTarget(geometry, end);
        sources.morphEnd = to.positions;
        sources.normalsEnd = to.normals;
        sources.t = t;
    }
    sources.prelit = (flags & kFormatPrelit) ? info.prelit : nullptr;
    for (std::uint32_t set = 0; set < sets; ++set) sources.texCoords[set] = info.texCoords[set];
    // The highest texture set supplies the tangents, so sets 0 and 1 give set 1.
    sources.tangentTexCoords = sets > 0 ? info.texCoords[sets - 1] : nullptr;
    sources.formatFlags = flags;
    WriteInstanceVertices(data, elements, locked, rewrite, sources, reinstance == 0);
    for (std::uint32_t s = 0; s < 2; ++s) {
        if (locked[s]) data->streams[s].buffer->Unlock();
    }
    return 1;
}

// Decides whether an existing entry needs new vertices. An unmorphed geometry is handed straight
// to the node's instance callback, and a null callback counts as success. A morphing atomic is
// rewritten by InstanceAtomic itself, and only when its interpolation or its geometry changed.
std::int32_t ReinstanceAtomic(void* object, EngineResourceEntry* entry, D3D9InstanceCallback instance) {
    const D3D9WorldAccess* access = Access();
    auto* atomic = static_cast<Atomic*>(object);
    if (!access || !atomic || !entry) return 0;
    Geometry* geometry = access->GetAtomic(atomic).geometry;
    if (!geometry) return 0;
    if (access->GetGeometry(geometry).morphTargetCount <= 1) {
        return instance ? instance(atomic, InstanceDataOf(entry), 1) : 1;
    }
    const std::uint16_t lock = access->GeometryLockFlags(geometry);
    if (access->AtomicInterpolationChanged(atomic) || lock != 0) {
        // InstanceAtomic picks the streams to lock from these flags, so a change of interpolation
        // alone, with flags of 0, would lock nothing. Adding positions and normals makes that 0x6.
        access->SetGeometryLockFlags(geometry,
                                     static_cast<std::uint16_t>(lock | kLockPositions | kLockNormals));
        InstanceAtomic(atomic, InstanceDataOf(entry), 1);
        // The added bits describe the blend, not an edit, so the geometry gets its own flags back.
        // Clearing them is left to the node body.
        access->SetGeometryLockFlags(geometry, lock);
    }
    return 1;
}

}  // namespace varnok::engine
