#pragma once
// Im2D: already-transformed, screen-space lines, triangles, strips and fans
// with a colour and one texture coordinate per vertex, drawn through the
// Direct3D 9 driver (slots 6 to 9 of the device block).
//
// Vertices go into an Im2D vertex buffer of its own (made only for devices
// without hardware vertex processing and with more than 8 MB of texture
// memory) or into the dynamic vertex ring; indices into a 10,000-entry
// index buffer. Texture, blending and the other states are whatever the
// engine render states hold; Im2D sets only what it needs. Every count is
// held in 32 bits. Drawing happens inside an open scene.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

// The layout callers fill (28 bytes).
struct Im2DVertex {
    float x;    // pixels
    float y;    // pixels
    float z;    // 0 near .. 1 far
    float rhw;  // reciprocal of w
    D3DCOLOR colour;
    float u;
    float v;
};
static_assert(sizeof(Im2DVertex) == 28, "an Im2D vertex is 28 bytes");

// Engine primitive types.
enum Im2DPrimitive : std::int32_t {
    kIm2DLineList = 1,
    kIm2DPolyline = 2,
    kIm2DTriangleList = 3,
    kIm2DTriangleStrip = 4,
    kIm2DTriangleFan = 5,
    kIm2DPointList = 6,
};

// Queues stage 0 to modulate the bound raster's texture by the vertex colour,
// or, with no raster bound, to pass the vertex colour and alpha.
void QueueStageZeroTextureOrDiffuse();

// Engine primitive type (1-6, the same for Im2D and Im3D) -> device primitive
// and the primitive count for n vertices or indices (remainders dropped);
// false for an unknown type.
bool EnginePrimitiveToD3D9(std::int32_t type, std::uint32_t n, D3DPRIMITIVETYPE* primitive, UINT* count);

inline constexpr std::uint32_t kIm2DOwnVertexBytes = 262144;
inline constexpr std::uint32_t kIm2DOwnVertexCapacity = kIm2DOwnVertexBytes / sizeof(Im2DVertex);  // 9,362
inline constexpr std::uint32_t kIm2DIndexCapacity = 10000;

bool CreateIm2DBuffers();
void ReleaseIm2DBuffers();

// Each answers 1 when the draw succeeded. Vertex indices outside the given
// vertices are refused before anything is drawn.
std::int32_t Im2DDrawLine(Im2DVertex* vertices, std::int32_t vertexCount, std::int32_t a, std::int32_t b);
std::int32_t Im2DDrawTriangle(Im2DVertex* vertices, std::int32_t vertexCount, std::int32_t a, std::int32_t b,
                              std::int32_t c);
std::int32_t Im2DDrawPrimitive(std::int32_t primitiveType, Im2DVertex* vertices, std::int32_t count);
std::int32_t Im2DDrawIndexedPrimitive(std::int32_t primitiveType, Im2DVertex* vertices,
                                      std::int32_t vertexCount, std::uint16_t* indices,
                                      std::int32_t indexCount);
// The states every Im2D draw sets (declaration, no shaders, no clipping or
// lighting, stage 0 modulating a bound raster or passing the colour, stream 0).
void SetIm2DDeviceState();

// The pixel offset of the raster Im2D draws into (a sub-raster's position in
// its parent): for the current camera's frame buffer, or, when
// `rasterContextAllowed` and no camera is current, the current raster
// context. Installed by the camera and raster layer; without it the offset is 0.
using Im2DTargetOffsetFunction = bool (*)(bool rasterContextAllowed, float* x, float* y);
void SetIm2DTargetOffsetFunction(Im2DTargetOffsetFunction function);

// Whether this device got the own vertex buffer, and the next free vertex
// and index (for tests and diagnostics).
bool Im2DHasOwnVertexBuffer();
std::uint32_t Im2DNextVertex();
std::uint32_t Im2DNextIndex();

// The driver component (start, stop, release, restore) and device-block slots.
void InstallD3D9Im2D();

}  // namespace varnok::engine
