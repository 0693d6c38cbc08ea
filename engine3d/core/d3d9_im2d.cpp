// Im2D drawing through the device: room in the own buffer or the dynamic
// ring, copying with the target's raster offset, the Im2D states and the draw.
#include "engine3d/core/d3d9_im2d.h"

#include <cstring>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_buffer.h"

namespace varnok::engine {

namespace {

// Draws screen-space vertices by copying them into a locked vertex buffer, setting the Im2D states
// and issuing one device draw. GetRoom picks the place to write and records its buffer in g_im2d,
// which SetIm2DDeviceState then binds, so room has to be taken before the states are set. After
// the draw, the cursors in g_im2d move past the space used. Creation and release run as device
// client callbacks, since default-pool buffers must be gone before a device reset.
constexpr UINT kStride = sizeof(Im2DVertex);
constexpr UINT kTextureMemoryForOwnBuffer = 0x800000;
// The discard and no-overwrite locks below need a dynamic buffer, and write-only means the copying
// code must not read locked memory back.
constexpr DWORD kBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP;

// POSITIONT marks the position as already transformed, so the device skips its own transform. The
// offsets follow Im2DVertex: four floats fill bytes 0 to 15, the colour 16 to 19, and u and v 20
// to 27.
constexpr D3DVERTEXELEMENT9 kDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

struct Im2DState {
    bool ownVertexBuffer;
    // Owned only while ownVertexBuffer is true. Otherwise it is the ring buffer from the latest
    // GetRoom and is not released here.
    IDirect3DVertexBuffer9* vertexBuffer;
    // With the own buffer, the next lock starts here. With the ring it only records a position,
    // because AllocDynamicVertexSpace supplies each start.
    std::uint32_t nextVertex;
    IDirect3DIndexBuffer9* indexBuffer;
    std::uint32_t nextIndex;
    IDirect3DVertexDeclaration9* declaration;
};

Im2DState g_im2d{};
Im2DTargetOffsetFunction g_targetOffset = nullptr;

IDirect3DDevice9* Device() {
    return d3d9::State().device;
}

// Locked room for n vertices; the first vertex to draw from.
struct Room {
    Im2DVertex* data;
    std::uint32_t first;
};

bool GetRoom(std::uint32_t n, Room* room) {
    Im2DState& s = g_im2d;
    void* locked = nullptr;
    if (s.ownVertexBuffer) {
        if (n > kIm2DOwnVertexCapacity || !s.vertexBuffer) {
            return false;  // more than the whole buffer holds
        }
        HRESULT result;
        // No-overwrite promises to leave vertices already handed to the device alone, so it can go
        // on reading them while new ones are appended. When the rest is too short, discard asks
        // for fresh memory and writing restarts at 0. With a capacity of 9,362, 4 vertices at
        // 9,358 end exactly at the limit and fit, while 4 at 9,360 would reach 9,364 and wrap.
        if (s.nextVertex + n <= kIm2DOwnVertexCapacity) {
            result = s.vertexBuffer->Lock(s.nextVertex * kStride, n * kStride, &locked,
                                          D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
        } else {
            s.nextVertex = 0;
            result = s.vertexBuffer->Lock(0, n * kStride, &locked, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        }
        if (result != D3D_OK || !locked) {
            return false;
        }
        *room = Room{static_cast<Im2DVertex*>(locked), s.nextVertex};
        return true;
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    std::uint32_t first = 0;
    if (!AllocDynamicVertexSpace(kStride, n, &buffer, &locked, &first) || !locked) {
        return false;
    }
    // Remembered so that Unlock and SetIm2DDeviceState work on the buffer the vertices went into.
    s.vertexBuffer = buffer;
    s.nextVertex = first;
    *room = Room{static_cast<Im2DVertex*>(locked), first};
    return true;
}

bool Unlock() {
    return g_im2d.vertexBuffer && g_im2d.vertexBuffer->Unlock() == D3D_OK;
}

void TargetOffset(bool rasterContextAllowed, float* x, float* y) {
    *x = 0.0f;
    *y = 0.0f;
    // A function that answers false may already have written to x or y, so both go back to zero.
    if (g_targetOffset && !g_targetOffset(rasterContextAllowed, x, y)) {
        *x = 0.0f;
        *y = 0.0f;
    }
}

void CopyVertex(Im2DVertex* to, const Im2DVertex& from, float x, float y) {
    // The sum is made in a local copy because `to` points into write-only memory, and adding in
    // place would read it.
    Im2DVertex moved = from;
    moved.x += x;
    moved.y += y;
    std::memcpy(to, &moved, sizeof(moved));
}

// Copies `n` vertices, moved by the target's offset (one block copy without one).
void CopyVertices(Im2DVertex* to, const Im2DVertex* from, std::uint32_t n, bool rasterContextAllowed) {
    float x = 0.0f;
    float y = 0.0f;
    TargetOffset(rasterContextAllowed, &x, &y);
    if (x == 0.0f && y == 0.0f) {
        std::memcpy(to, from, static_cast<std::size_t>(n) * kStride);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        CopyVertex(to + i, from[i], x, y);
    }
}

bool Draw(D3DPRIMITIVETYPE primitive, std::uint32_t first, UINT count) {
    IDirect3DDevice9* device = Device();
    return device && device->DrawPrimitive(primitive, first, count) == D3D_OK;
}

// Draws the n given vertices (already gathered) as one primitive.
std::int32_t DrawGathered(D3DPRIMITIVETYPE primitive, UINT count, const Im2DVertex* const* picks,
                          std::uint32_t n, bool rasterContextAllowed) {
    Room room{};
    if (!GetRoom(n, &room)) {
        return 0;
    }
    float x = 0.0f;
    float y = 0.0f;
    TargetOffset(rasterContextAllowed, &x, &y);
    for (std::uint32_t i = 0; i < n; ++i) {
        CopyVertex(room.data + i, *picks[i], x, y);
    }
    Unlock();
    SetIm2DDeviceState();
    const bool drawn = Draw(primitive, room.first, count);
    // Advanced even when the draw failed, so the next lock in the own buffer starts behind these
    // vertices.
    g_im2d.nextVertex = room.first + n;
    return drawn ? 1 : 0;
}

bool InRange(std::int32_t index, std::int32_t count) {
    return index >= 0 && index < count;
}

}  // namespace

void QueueStageZeroTextureOrDiffuse() {
    // SELECTARG2 ignores the first argument, so the branch without a raster leaves COLORARG1 and
    // ALPHAARG1 as they are. Both branches take diffuse alpha as the second argument, so it is
    // queued once after them.
    if (GetStageRaster(0)) {
        QueueDeviceTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        QueueDeviceTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        QueueDeviceTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        QueueDeviceTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        QueueDeviceTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
        QueueDeviceTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        QueueDeviceTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        QueueDeviceTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    }
    QueueDeviceTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Neighbouring triangles in strips and fans share two vertices, so 5 vertices give 3 triangles,
// while a list of 7 gives 2. The lower limits keep the unsigned subtractions from wrapping for
// tiny n. A count of 0 still returns true, so callers test for it themselves.
bool EnginePrimitiveToD3D9(std::int32_t type, std::uint32_t n, D3DPRIMITIVETYPE* primitive, UINT* count) {
    switch (type) {
        case kIm2DLineList:
            *primitive = D3DPT_LINELIST;
            *count = n / 2;
            return true;
        case kIm2DPolyline:
            *primitive = D3DPT_LINESTRIP;
            *count = n >= 1 ? n - 1 : 0;
            return true;
        case kIm2DTriangleList:
            *primitive = D3DPT_TRIANGLELIST;
            *count = n / 3;
            return true;
        case kIm2DTriangleStrip:
            *primitive = D3DPT_TRIANGLESTRIP;
            *count = n >= 2 ? n - 2 : 0;
            return true;
        case kIm2DTriangleFan:
            *primitive = D3DPT_TRIANGLEFAN;
            *count = n >= 2 ? n - 2 : 0;
            return true;
        case kIm2DPointList:
            *primitive = D3DPT_POINTLIST;
            *count = n;
            return true;
        default:
            return false;
    }
}

void SetIm2DTargetOffsetFunction(Im2DTargetOffsetFunction function) {
    g_targetOffset = function;
}

bool CreateIm2DBuffers() {
    Im2DState& s = g_im2d;
    IDirect3DDevice9* device = Device();
    // Drops the old pointers without releasing them, so ReleaseIm2DBuffers must have run first if
    // anything was held.
    s = Im2DState{};
    if (!device) {
        return false;
    }
    // Failing this test, creation included, is not an error: ownVertexBuffer stays false and
    // GetRoom takes ring space instead.
    if (!D3D9HasHardwareTransform() && device->GetAvailableTextureMem() > kTextureMemoryForOwnBuffer &&
        device->CreateVertexBuffer(kIm2DOwnVertexBytes, kBufferUsage, 0, D3DPOOL_DEFAULT, &s.vertexBuffer) ==
            D3D_OK &&
        s.vertexBuffer) {
        s.ownVertexBuffer = true;
        s.nextVertex = 0;
    } else {
        s.vertexBuffer = nullptr;
    }
    s.nextIndex = 0;
    if (device->CreateIndexBuffer(kIm2DIndexCapacity * 2, kBufferUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                  &s.indexBuffer) != D3D_OK ||
        !s.indexBuffer) {
        s.indexBuffer = nullptr;
        // Also gives back an own vertex buffer made just above, so a failure leaves g_im2d empty.
        ReleaseIm2DBuffers();
        return false;
    }
    GetCachedVertexDeclaration(kDeclaration, &s.declaration);
    return true;
}

void ReleaseIm2DBuffers() {
    Im2DState& s = g_im2d;
    if (s.declaration) {
        ReleaseCachedVertexDeclaration(s.declaration);
    }
    if (s.ownVertexBuffer && s.vertexBuffer) {
        s.vertexBuffer->Release();
    }
    if (s.indexBuffer) {
        s.indexBuffer->Release();
    }
    s = Im2DState{};
}

void SetIm2DDeviceState() {
    const Im2DState& s = g_im2d;
    SetVertexDeclarationCached(s.declaration);
    SetVertexShaderCached(nullptr);
    SetPixelShaderCached(nullptr);
    QueueDeviceRenderState(D3DRS_CLIPPING, 0);
    QueueDeviceRenderState(D3DRS_LIGHTING, 0);
    QueueStageZeroTextureOrDiffuse();
    SetStreamSourceCached(0, s.vertexBuffer, 0, kStride);
    // Comes after the queue calls above and before the draw, so that the draw uses the states
    // queued here.
    FlushDeviceStateChanges();
}

std::int32_t Im2DDrawLine(Im2DVertex* vertices, std::int32_t vertexCount, std::int32_t a, std::int32_t b) {
    if (!vertices || !InRange(a, vertexCount) || !InRange(b, vertexCount)) {
        return 0;
    }
    const Im2DVertex* picks[2] = {&vertices[a], &vertices[b]};
    return DrawGathered(D3DPT_LINELIST, 1, picks, 2, false);
}

std::int32_t Im2DDrawTriangle(Im2DVertex* vertices, std::int32_t vertexCount, std::int32_t a, std::int32_t b,
                              std::int32_t c) {
    if (!vertices || !InRange(a, vertexCount) || !InRange(b, vertexCount) || !InRange(c, vertexCount)) {
        return 0;
    }
    const Im2DVertex* picks[3] = {&vertices[a], &vertices[b], &vertices[c]};
    return DrawGathered(D3DPT_TRIANGLELIST, 1, picks, 3, false);
}

std::int32_t Im2DDrawPrimitive(std::int32_t primitiveType, Im2DVertex* vertices, std::int32_t count) {
    D3DPRIMITIVETYPE primitive{};
    UINT primitives = 0;
    // Two vertices of a triangle list convert to 0 triangles and are refused here, before any
    // buffer space is taken.
    if (!vertices || count <= 0 ||
        !EnginePrimitiveToD3D9(primitiveType, static_cast<std::uint32_t>(count), &primitive, &primitives) ||
        primitives == 0) {
        return 0;
    }
    const auto n = static_cast<std::uint32_t>(count);
    Room room{};
    if (!GetRoom(n, &room)) {
        return 0;
    }
    CopyVertices(room.data, vertices, n, true);
    Unlock();
    SetIm2DDeviceState();
    const bool drawn = Draw(primitive, room.first, primitives);
    g_im2d.nextVertex = room.first + n;
    return drawn ? 1 : 0;
}

std::int32_t Im2DDrawIndexedPrimitive(std::int32_t primitiveType, Im2DVertex* vertices,
                                      std::int32_t vertexCount, std::uint16_t* indices,
                                      std::int32_t indexCount) {
    D3DPRIMITIVETYPE primitive{};
    UINT primitives = 0;
    if (!vertices || !indices || vertexCount <= 0 || indexCount <= 0 ||
        !EnginePrimitiveToD3D9(primitiveType, static_cast<std::uint32_t>(indexCount), &primitive,
                               &primitives) ||
        primitives == 0) {
        return 0;
    }
    // Checked in full before room is taken, since both paths depend on it: expansion reads
    // vertices[indices[k]] directly, and the indexed draw tells the device that only v vertices
    // are used.
    for (std::int32_t k = 0; k < indexCount; ++k) {
        if (indices[k] >= vertexCount) {
            return 0;  // an index past the given vertices
        }
    }
    Im2DState& s = g_im2d;
    const auto v = static_cast<std::uint32_t>(vertexCount);
    const auto i = static_cast<std::uint32_t>(indexCount);
    // Six vertices with six indices expand to six written vertices, no more than a plain copy, and
    // need no index space. A quad of four vertices and six indices goes through the index buffer
    // below.
    if (v >= i) {
        // Expanded: the indexed vertices in order, drawn without indices.
        Room room{};
        if (!GetRoom(i, &room)) {
            return 0;
        }
        float x = 0.0f;
        float y = 0.0f;
        TargetOffset(false, &x, &y);
        for (std::uint32_t k = 0; k < i; ++k) {
            CopyVertex(room.data + k, vertices[indices[k]], x, y);
        }
        Unlock();
        SetIm2DDeviceState();
        const bool drawn = Draw(primitive, room.first, primitives);
        s.nextVertex = room.first + i;
        return drawn ? 1 : 0;
    }
    if (i > kIm2DIndexCapacity || !s.indexBuffer) {
        return 0;
    }
    Room room{};
    if (!GetRoom(v, &room)) {
        return 0;
    }
    CopyVertices(room.data, vertices, v, false);
    Unlock();
    void* locked = nullptr;
    HRESULT result;
    // The index cursor wraps like the vertex cursor: at 9,996, 6 more would reach 10,002, past the
    // 10,000 limit, so writing restarts at 0. Byte offsets are doubled because an index is 16
    // bits.
    if (s.nextIndex + i <= kIm2DIndexCapacity) {
        result =
            s.indexBuffer->Lock(s.nextIndex * 2, i * 2, &locked, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
    } else {
        s.nextIndex = 0;
        result = s.indexBuffer->Lock(0, i * 2, &locked, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    }
    if (result != D3D_OK || !locked) {
        return 0;
    }
    std::memcpy(locked, indices, static_cast<std::size_t>(i) * 2);
    s.indexBuffer->Unlock();
    SetIm2DDeviceState();
    SetIndicesCached(s.indexBuffer);
    IDirect3DDevice9* device = Device();
    // The device adds room.first to each index, so the caller's indices, which count from 0, can
    // be copied unchanged.
    const bool drawn = device && device->DrawIndexedPrimitive(primitive, static_cast<INT>(room.first), 0, v,
                                                              s.nextIndex, primitives) == D3D_OK;
    s.nextIndex += i;
    s.nextVertex = room.first + v;
    return drawn ? 1 : 0;
}

bool Im2DHasOwnVertexBuffer() {
    return g_im2d.ownVertexBuffer;
}
std::uint32_t Im2DNextVertex() {
    return g_im2d.nextVertex;
}
std::uint32_t Im2DNextIndex() {
    return g_im2d.nextIndex;
}

namespace {

void StartIm2D() {
    CreateIm2DBuffers();
}
bool RestoreIm2D() {
    return CreateIm2DBuffers();
}

// One release function fills two slots because it gives up everything in either case, and
// RestoreIm2D then rebuilds from nothing.
const D3D9DeviceClient kIm2DClient{kD3D9ReleaseIm2D,   kD3D9RestoreIm2D, StartIm2D, ReleaseIm2DBuffers,
                                   ReleaseIm2DBuffers, RestoreIm2D,      nullptr,   nullptr};

}  // namespace

void InstallD3D9Im2D() {
    AddD3D9DeviceClient(&kIm2DClient);
    SetD3D9Im2DFunctions(Im2DDrawLine, Im2DDrawTriangle, Im2DDrawPrimitive, Im2DDrawIndexedPrimitive);
}

}  // namespace varnok::engine
