#pragma once
// Immediate-mode 3D: draws an array of 3D vertices given by the caller, with
// an optional modelling matrix, as lines or triangles, without building any
// geometry object.
//
//     Im3DTransformVertices(vertices, count, matrix, flags);
//     Im3DDrawIndexed(kIm3DTriangleList, indices, n);   // any number of draws
//     Im3DDraw(kIm3DLineList);
//     Im3DFinish();
//
// The work is done by two single-node pipelines: a transform pipeline whose
// node ("ImmInstance.csl") remembers the batch, and per primitive type a
// render pipeline whose node comes from the driver (the Direct3D 9 driver's
// "nodeD3D9SubmitNoLight.csl" draws the batch unlit). The caller's vertices
// must stay alive until the batch is finished. Rendering thread only; one
// batch at a time.

#include <cstdint>

#include "engine3d/core/matrix.h"
#include "engine3d/core/pipeline.h"

namespace varnok::engine {

// The caller's vertex (36 bytes); the submit node ignores the normal.
struct Im3DVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;  // packed ARGB
    float u, v;
};
static_assert(sizeof(Im3DVertex) == 36, "an Im3D vertex is 36 bytes");

enum Im3DPrimitive : std::int32_t {
    kIm3DLineList = 1,
    kIm3DPolyline = 2,
    kIm3DTriangleList = 3,
    kIm3DTriangleStrip = 4,
    kIm3DTriangleFan = 5,
};

// Batch flags (the caller's value; 0x18 is always added).
inline constexpr std::uint32_t kIm3DTextured = 0x1;  // u and v are sent
inline constexpr std::uint32_t kIm3DNoAlpha = 0x2;   // opaque: no vertex alpha
inline constexpr std::uint32_t kIm3DNoClip = 0x4;    // no clipping needed
inline constexpr std::uint32_t kIm3DAlwaysSet = 0x18;

inline constexpr std::uint32_t kIm3DMaxVertices = 65536;
inline constexpr std::int32_t kIm3DModuleId = 0x40A;
inline constexpr std::int32_t kIm3DRenderKinds = 7;  // 0 the transform pipeline, 1-5 the types, 6 spare

// The batch being drawn. The count is held in 32 bits so that the largest
// batch (65,536 vertices) is held as it is.
struct Im3DBatch {
    std::uint32_t vertexCount;
    Im3DVertex* vertices;
    std::uint32_t stride;
    std::uint32_t flags;
    const EngineMatrix* matrix;  // null: identity
    EnginePipeline* renderPipeline;
    std::int32_t primitiveType;
    const std::uint16_t* indices;  // null when not indexed
    std::uint32_t indexCount;
};

struct Im3DModuleBlock {
    EnginePipeline* current[kIm3DRenderKinds];
    EnginePipeline* defaults[kIm3DRenderKinds];
    Im3DBatch batch;
};

// Hands over a batch. Null for more than 65,536 vertices (error 50), a null
// array with vertices, or a failed transform pipeline; else `vertices`.
Im3DVertex* Im3DTransformVertices(Im3DVertex* vertices, std::int32_t count, const EngineMatrix* matrix,
                                  std::uint32_t flags);
// Draws the batch through the indices (every index must name one of its
// vertices; line lists round the count down to pairs, triangle lists to
// triples). 0 without a batch (error 35), for a type outside 1-5 (error 37)
// or for bad indices (error 0x80000016).
std::int32_t Im3DDrawIndexed(std::int32_t primitiveType, const std::uint16_t* indices,
                             std::int32_t indexCount);
// Draws all vertices of the batch in order.
std::int32_t Im3DDraw(std::int32_t primitiveType);
// Ends the batch: 1, or 0 when none was open.
std::int32_t Im3DFinish();
// Null restores the default; answers the current transform pipeline.
EnginePipeline* Im3DSetTransformPipeline(EnginePipeline* pipeline);
// Kind 1-6; null restores the default and answers it. Another kind: error 37, null.
EnginePipeline* Im3DSetRenderPipeline(EnginePipeline* pipeline, std::int32_t kind);
EnginePipeline* Im3DGetRenderPipeline(std::int32_t kind);

// The batch the transform node remembered, for the render nodes; null when
// no batch is open.
Im3DBatch* Im3DGetRememberedBatch();

void* Im3DModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* Im3DModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_im3dModuleOffset;
Im3DModuleBlock* Im3DGetModuleBlock();

}  // namespace varnok::engine
