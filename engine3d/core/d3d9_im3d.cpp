// The immediate-mode 3D submit node: vertices reduced to position and colour
// (and u, v when textured) in the dynamic vertex ring, small indexed batches
// expanded, larger ones through the shared index buffer, and drawing from
// the caller's memory when the buffers fail.
#include "engine3d/core/d3d9_im3d.h"

#include <cstring>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_buffer.h"
#include "engine3d/core/im3d.h"

namespace varnok::engine {

namespace {

// Draws the batch remembered by the immediate-mode module when the pipeline runs the submit node.
// Submit sets the states and picks an expanded, indexed or plain draw, each of which copies
// reduced vertices into the dynamic ring, binds the stream and flushes before drawing. If the
// chosen path fails, or none applies, DrawFromCallerMemory draws the same batch from the caller's
// arrays. They share g_im3d, whose resources OpenIm3D makes and RestoreIm3D rebuilds after a
// device release.
constexpr std::uint32_t kExpandLimit = 8;  // indexed batches up to this many indices are expanded

// Describes the caller's own Im3DVertex, normal included, so it serves only the draws made
// straight from the caller's memory.
constexpr D3DVERTEXELEMENT9 kFullDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};
// Must agree with the bytes WriteReduced writes: position at 0, colour at 12, u at 16 and v at 20,
// 24 bytes in all.
constexpr D3DVERTEXELEMENT9 kTexturedDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};
constexpr D3DVERTEXELEMENT9 kPlainDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

struct Im3DDeviceState {
    // Stays true across a device release, which is how RestoreIm3D knows whether to rebuild.
    bool open;  // the immediate-mode module holds the resources
    IDirect3DIndexBuffer9* indexBuffer;
    std::uint32_t indicesUsed;
    IDirect3DVertexDeclaration9* full;
    IDirect3DVertexDeclaration9* textured;
    IDirect3DVertexDeclaration9* plain;
};

Im3DDeviceState g_im3d{};

IDirect3DDevice9* Device() {
    return d3d9::State().device;
}

// Leaves `open` alone because it also runs when the device client is released. Clearing the
// pointers makes a second call do nothing.
void ReleaseResources() {
    Im3DDeviceState& s = g_im3d;
    if (s.indexBuffer) s.indexBuffer->Release();
    for (IDirect3DVertexDeclaration9* declaration : {s.full, s.textured, s.plain}) {
        if (declaration) ReleaseCachedVertexDeclaration(declaration);
    }
    s.indexBuffer = nullptr;
    s.indicesUsed = 0;
    s.full = s.textured = s.plain = nullptr;
}

// Earlier pointers are overwritten, not released, so ReleaseResources must come first when
// anything is held. A failure partway releases what was made, so afterwards either the index
// buffer and all three declarations exist or none do.
bool CreateResources() {
    Im3DDeviceState& s = g_im3d;
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    const D3DPOOL pool = D3D9HasHardwareTransform() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    if (device->CreateIndexBuffer(kIm3DIndexCapacity * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                  D3DFMT_INDEX16, pool, &s.indexBuffer) != D3D_OK ||
        !s.indexBuffer) {
        s.indexBuffer = nullptr;
        ReleaseResources();
        return false;
    }
    s.indicesUsed = 0;
    if (!GetCachedVertexDeclaration(kFullDeclaration, &s.full) ||
        !GetCachedVertexDeclaration(kTexturedDeclaration, &s.textured) ||
        !GetCachedVertexDeclaration(kPlainDeclaration, &s.plain)) {
        ReleaseResources();
        return false;
    }
    return true;
}

// One vertex reduced to what the declaration reads.
void WriteReduced(std::uint8_t* to, const Im3DVertex& v, bool textured) {
    // One copy takes x, y and z together, relying on them lying side by side in Im3DVertex.
    std::memcpy(to, &v.x, 12);
    std::memcpy(to + 12, &v.colour, 4);
    if (textured) {
        std::memcpy(to + 16, &v.u, 4);
        std::memcpy(to + 20, &v.v, 4);
    }
}

// Room in the dynamic ring for `count` reduced vertices, filled by `write`.
template <typename Write>
bool UploadVertices(std::uint32_t stride, std::uint32_t count, Write write, IDirect3DVertexBuffer9** buffer,
                    std::uint32_t* first) {
    void* data = nullptr;
    if (!AllocDynamicVertexSpace(stride, count, buffer, &data, first) || !data) return false;
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (std::uint32_t k = 0; k < count; ++k) write(bytes + static_cast<std::size_t>(k) * stride, k);
    // The buffer must be unlocked before the device draws from it. A failed unlock counts as a
    // failed upload, which sends Submit to the caller's memory.
    return UnlockDeviceVertexBuffer(*buffer);
}

// The states queued here wait for the flush in whichever draw function Submit calls next.
void SetStates(const Im3DBatch& batch) {
    SetVertexAlphaEnabled((batch.flags & kIm3DNoAlpha) == 0);
    SetWorldMatrixCached(batch.matrix);
    QueueDeviceRenderState(D3DRS_LIGHTING, FALSE);
    QueueDeviceRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    QueueDeviceRenderState(D3DRS_CLIPPING, (batch.flags & kIm3DNoClip) ? FALSE : TRUE);
    QueueStageZeroTextureOrDiffuse();
}

// Drawing from the caller's memory with the full declaration.
void DrawFromCallerMemory(const Im3DBatch& batch, D3DPRIMITIVETYPE type, UINT primitives) {
    IDirect3DDevice9* device = Device();
    SetVertexDeclarationCached(g_im3d.full);
    // Draws from user memory leave the device's stream 0 unset, and indexed ones the index binding
    // too. Clearing both through the cached setters first keeps the cached values in step with the
    // device.
    SetStreamSourceCached(0, nullptr, 0, 0);
    SetIndicesCached(nullptr);
    FlushDeviceStateChanges();
    if (!device) return;
    if (batch.indices && batch.indexCount > 0) {
        device->DrawIndexedPrimitiveUP(type, 0, batch.vertexCount, primitives, batch.indices, D3DFMT_INDEX16,
                                       batch.vertices, sizeof(Im3DVertex));
    } else {
        device->DrawPrimitiveUP(type, primitives, batch.vertices, sizeof(Im3DVertex));
    }
}

bool DrawExpanded(const Im3DBatch& batch, std::uint32_t stride, bool textured, D3DPRIMITIVETYPE type,
                  UINT primitives) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    std::uint32_t first = 0;
    // Looks up each index while writing, so the vertices land in drawing order and the draw needs
    // no index buffer.
    auto write = [&](std::uint8_t* to, std::uint32_t k) {
        WriteReduced(to, batch.vertices[batch.indices[k]], textured);
    };
    if (!UploadVertices(stride, batch.indexCount, write, &buffer, &first)) return false;
    SetStreamSourceCached(0, buffer, 0, stride);
    FlushDeviceStateChanges();
    return Device()->DrawPrimitive(type, first, primitives) == D3D_OK;
}

bool DrawThroughIndexBuffer(const Im3DBatch& batch, std::uint32_t stride, bool textured,
                            D3DPRIMITIVETYPE type, UINT primitives) {
    Im3DDeviceState& s = g_im3d;
    IDirect3DVertexBuffer9* buffer = nullptr;
    std::uint32_t first = 0;
    auto write = [&](std::uint8_t* to, std::uint32_t k) { WriteReduced(to, batch.vertices[k], textured); };
    if (!UploadVertices(stride, batch.vertexCount, write, &buffer, &first)) return false;
    void* locked = nullptr;
    HRESULT result;
    // Appends behind indices that earlier draws may still be reading, or restarts at 0 in
    // discarded memory when the rest is too short. With 30 used and 6 to add, the lock starts at
    // byte 60 and covers 12 bytes.
    if (s.indicesUsed + batch.indexCount <= kIm3DIndexCapacity) {
        result = s.indexBuffer->Lock(s.indicesUsed * 2, batch.indexCount * 2, &locked,
                                     D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
    } else {
        s.indicesUsed = 0;
        result = s.indexBuffer->Lock(0, batch.indexCount * 2, &locked, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    }
    // The vertices already uploaded stay unused in the ring, and Submit draws the batch from the
    // caller's memory.
    if (result != D3D_OK || !locked) return false;
    std::memcpy(locked, batch.indices, static_cast<std::size_t>(batch.indexCount) * 2);
    s.indexBuffer->Unlock();
    SetStreamSourceCached(0, buffer, 0, stride);
    SetIndicesCached(s.indexBuffer);
    FlushDeviceStateChanges();
    // Passing `first` as the base vertex lets indices that count from 0 reach vertices placed
    // further into the ring.
    const bool drawn = Device()->DrawIndexedPrimitive(type, static_cast<INT>(first), 0, batch.vertexCount,
                                                      s.indicesUsed, primitives) == D3D_OK;
    // Moves on even after a failed draw, so the next no-overwrite lock does not touch these
    // indices.
    s.indicesUsed += batch.indexCount;
    return drawn;
}

bool DrawAll(const Im3DBatch& batch, std::uint32_t stride, bool textured, D3DPRIMITIVETYPE type,
             UINT primitives) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    std::uint32_t first = 0;
    auto write = [&](std::uint8_t* to, std::uint32_t k) { WriteReduced(to, batch.vertices[k], textured); };
    if (!UploadVertices(stride, batch.vertexCount, write, &buffer, &first)) return false;
    SetStreamSourceCached(0, buffer, 0, stride);
    FlushDeviceStateChanges();
    return Device()->DrawPrimitive(type, first, primitives) == D3D_OK;
}

// The submit node's body. Device failures fall back to drawing from the
// caller's memory and are not reported: the body always succeeds.
std::int32_t Submit(EnginePipelineNode*, const EnginePipelineExecuteParams*) {
    const Im3DBatch* remembered = Im3DGetRememberedBatch();
    if (!remembered || !Device() || !g_im3d.open) return 1;
    const Im3DBatch& batch = *remembered;
    const bool textured = (batch.flags & kIm3DTextured) != 0;
    const std::uint32_t stride = textured ? kIm3DTexturedStride : kIm3DPlainStride;
    SetStates(batch);
    SetVertexDeclarationCached(textured ? g_im3d.textured : g_im3d.plain);
    SetVertexShaderCached(nullptr);
    SetPixelShaderCached(nullptr);
    // An empty batch still sets its states and declaration, but draws nothing.
    if (batch.vertexCount == 0) return 1;

    const bool indexed = batch.indices && batch.indexCount > 0;
    D3DPRIMITIVETYPE type{};
    UINT primitives = 0;
    // An indexed batch is counted by its indices: a triangle list of 4 vertices and 6 indices
    // gives 2 triangles, where the vertices alone would give 1.
    if (!EnginePrimitiveToD3D9(batch.primitiveType, indexed ? batch.indexCount : batch.vertexCount, &type,
                               &primitives) ||
        primitives == 0) {
        return 1;
    }
    bool drawn = false;
    if (indexed) {
        // Three indices into 100 vertices expand to 3 uploaded vertices instead of 100. Four
        // vertices with 6 indices fail the first test and 9 indices into 20 vertices fail the
        // limit of 8, so both go to the index buffer. A batch with too many indices for that
        // buffer, or arriving when there is none, takes neither path and leaves `drawn` false.
        if (batch.indexCount <= batch.vertexCount && batch.indexCount <= kExpandLimit) {
            drawn = DrawExpanded(batch, stride, textured, type, primitives);
        } else if (g_im3d.indexBuffer && batch.indexCount <= kIm3DIndexCapacity) {
            drawn = DrawThroughIndexBuffer(batch, stride, textured, type, primitives);
        }
    } else {
        drawn = DrawAll(batch, stride, textured, type, primitives);
    }
    if (!drawn) DrawFromCallerMemory(batch, type, primitives);
    return 1;
}

// Only the name and the body are filled in, so the node's work is all in Submit.
EnginePipelineNodeDefinition g_submitNode{"nodeD3D9SubmitNoLight.csl",
                                          Submit,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          0,
                                          nullptr,
                                          nullptr,
                                          0,
                                          nullptr,
                                          0,
                                          0,
                                          0};

// When the first opening fails, `open` stays false and Submit returns without drawing.
std::int32_t OpenIm3D() {
    if (!CreateResources()) return 0;
    g_im3d.open = true;
    return 1;
}

void CloseIm3D() {
    ReleaseResources();
    g_im3d.open = false;
}

const EngineIm3DDriverSupport kSupport{&g_submitNode, OpenIm3D, CloseIm3D};

// A closed module has nothing to rebuild, and that counts as success.
bool RestoreIm3D() {
    return !g_im3d.open || CreateResources();
}

// The start slot is null because OpenIm3D makes the resources, not the start of the device.
const D3D9DeviceClient kIm3DClient{kD3D9ReleaseIm3D, kD3D9RestoreIm3D, nullptr, ReleaseResources,
                                   ReleaseResources, RestoreIm3D,      nullptr, nullptr};

}  // namespace

const EngineIm3DDriverSupport* GetD3D9Im3DSupport() {
    return &kSupport;
}
std::uint32_t D3D9Im3DIndicesUsed() {
    return g_im3d.indicesUsed;
}
bool D3D9Im3DHasIndexBuffer() {
    return g_im3d.indexBuffer != nullptr;
}

// Adds only the stop, release and restore handling. The submit node and the open and close
// functions are handed out by GetD3D9Im3DSupport.
void InstallD3D9Im3D() {
    AddD3D9DeviceClient(&kIm3DClient);
}

}  // namespace varnok::engine
