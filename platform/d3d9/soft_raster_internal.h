// Internal pieces of the software rasteriser shared by its source files.
#pragma once

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/soft_raster.h"

namespace varnok::platform::raster::detail {

constexpr int kStages = RasterState::kStageCount;
constexpr int kSpan = 128;  // pixels processed per batch

// Exact round(a * b / 255) for a, b in 0..255.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

#if defined(__SSE2__)
// Mul255 on eight 16-bit lanes holding values 0..255. With t = a * b + 128
// (below 65536), (t * 257) >> 16 equals (t + (t >> 8)) >> 8: t * 257 / 65536
// is (t + t / 256) / 256, and dropping the fraction of t / 256 inside cannot
// cross a multiple of 256. So one high multiply replaces two shifts and an add.
inline __m128i Mul255x8(__m128i a, __m128i b) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}
// The even bytes (blue and red of 0xAARRGGBB pixels) and the odd ones (green
// and alpha) of four pixels, each byte in a 16-bit lane: a mask and a shift,
// where unpacking to two pixels a register takes the shuffle unit.
inline __m128i EvenBytes(__m128i px) {
    return _mm_and_si128(px, _mm_set1_epi16(0xFF));
}
inline __m128i OddBytes(__m128i px) {
    return _mm_srli_epi16(px, 8);
}
inline __m128i AlphaOf2(__m128i px) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
}
#endif

// ---- Interpolated attributes ----
// Attribute slots of a screen vertex: diffuse and specular in 0..255, then
// per stage u, v and q (q divides u and v for projected coordinates), then
// the vertex fog factor (0..1), then per stage the third coordinate w.
enum Attr : int {
    kDiffuseR = 0,
    kDiffuseG,
    kDiffuseB,
    kDiffuseA,
    kSpecularR,
    kSpecularG,
    kSpecularB,
    kSpecularA,
    kTex0U,
    kTex0V,
    kTex0Q,
    kFog = kTex0U + 3 * kStages,
    kTex0W,  // per stage: the third component, read by cube-map stages
    kAttrCount = kTex0W + kStages
};

struct ScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    float attr[kAttrCount] = {};
};

// ---- Per-draw pixel pipeline ----
struct PixelPipeline;
struct SpanBuffers;

using SampleFn = void (*)(const PixelPipeline&, int stage, SpanBuffers&, int n);
using CombineFn = void (*)(const PixelPipeline&, SpanBuffers&, int n);
using WriteFn = void (*)(const PixelPipeline&, SpanBuffers&, int n);
// Shades and writes a span without the separate passes (see ChooseFusedSpan).
using FusedSpanFn = void (*)(const PixelPipeline&, SpanBuffers&, int n);

struct StageSetup {
    bool enabled = false;    // colour op is not DISABLE
    bool sampled = false;    // the stage reads its texture
    bool projected = false;  // coordinates divide by q
    bool needsLod = false;   // minification and magnification or mip levels differ
    bool cube = false;       // the texture is a cube map: u, v and w are a direction
    const RasterTexture* texture = nullptr;
    SampleFn sample = nullptr;
    bool takesRamps = false;  // SamplerTakesRamps(sample), decided once a draw
    const RasterStage* state = nullptr;
};

struct DepthSetup {
    bool test = false;  // depth (or stencil) buffer takes part
    bool zTest = false;
    bool zWrite = false;
    std::uint32_t zFunc = D3DCMP_ALWAYS;
    int bytes = 0;        // 2 or 4
    int shift = 0;        // depth bits start here
    int stencilBits = 0;  // low bits holding stencil
    std::uint32_t format = 0;
    bool stencil = false;
};

struct PixelPipeline {
    RasterSurface color;
    RasterSurface depth;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // scissor, x1/y1 exclusive
    // The state's exclusion within the scissor (x1/y1 exclusive); `exclude`
    // is false when it is empty or the draw writes depth or stencil.
    bool exclude = false;
    int exclX0 = 0, exclY0 = 0, exclX1 = 0, exclY1 = 0;
    float zScale = 0, zOffset = 0;  // viewport depth range
    const RasterState* state = nullptr;
    DepthSetup depthSetup;
    StageSetup stages[kStages];
    bool needDiffuse = true;
    bool needSpecular = false;
    bool specularAdd = false;
    bool flat = false;
    CombineFn combine = nullptr;
    WriteFn write = nullptr;
    // Fog: off costs one test per span. fogTableMode NONE reads the kFog
    // attribute; otherwise the factor comes from z, or from w with fogOnW.
    bool fog = false;
    std::uint32_t fogTableMode = D3DFOG_NONE;
    bool fogOnW = false;
    bool alphaTest = false;
    std::uint32_t alphaRef = 0;
    std::uint32_t alphaFunc = D3DCMP_ALWAYS;
    bool forceGeneric = false;
    // Fused span loop for affine triangles of a common state, or null. It
    // passes a pixel whose alpha a satisfies (a > alphaLo && a < alphaHi) !=
    // alphaInvert, which is the alpha test's comparison for alphas and
    // references of 0..255.
    FusedSpanFn fused = nullptr;
    std::int32_t alphaLo = -1, alphaHi = 256;
    bool alphaInvert = false;
    // Attributes the pixels read (bit per Attr); triangle setup may skip the others.
    std::uint32_t usedAttrs = ~0u;
};

// Plane of one interpolated value: v(x, y) = base + dx * (x - ox) + dy * (y - oy).
struct Plane {
    float base = 0, dx = 0, dy = 0;
};

// What a triangle (or line step) hands to the span stage.
struct Interpolants {
    float ox = 0, oy = 0;
    Plane z;
    Plane w;             // rhw; constant 1 for affine triangles
    float flatW = 1.0f;  // w of an affine triangle or a point (1 when rhw is unusable)
    bool perspective = false;
    Plane attr[kAttrCount];
    std::uint32_t constantAttrs = 0;  // bit per attribute equal at every corner (not divided by w)
    float lod[kStages] = {};          // per-triangle level of detail when not per pixel
};

struct SpanBuffers {
    int x = 0, y = 0;
    alignas(16) std::uint8_t mask[kSpan];     // depth and stencil passed
    alignas(16) std::uint8_t alphaOk[kSpan];  // alpha test passed
    alignas(16) std::uint32_t zq[kSpan];
    alignas(16) std::uint32_t stencilPass[kSpan];  // 1 when the stencil test passed
    alignas(16) std::uint32_t depthPass[kSpan];    // 1 when the depth test passed
    alignas(16) float invw[kSpan];
    alignas(16) std::uint32_t diffuse[kSpan];
    alignas(16) std::uint32_t specular[kSpan];
    alignas(16) float u[kStages][kSpan];
    alignas(16) float v[kStages][kSpan];
    alignas(16) float w[kStages][kSpan];  // cube-map stages only
    alignas(16) float lod[kStages][kSpan];
    alignas(16) std::uint32_t texel[kStages][kSpan];
    alignas(16) std::uint32_t out[kSpan];
    // Affine coordinates of a stage handed over as start and step instead of
    // filled into u and v (only to samplers that take them, see
    // SamplerTakesRamps): u[k] = uStart + uStep * k, likewise v.
    struct CoordRamps {
        bool active = false;
        float uStart = 0, uStep = 0, vStart = 0, vStep = 0;
    };
    CoordRamps ramps[kStages];
    const Interpolants* in = nullptr;
    // A triangle's planes of the fused span loop, four lanes each: the
    // diffuse colour as blue, green, red, alpha, and the first stage's u, v.
    struct FusedPlanes {
        alignas(16) float colorBase[4], colorDx[4], colorDy[4];
        alignas(16) float coordBase[4], coordDx[4], coordDy[4];
    };
    FusedPlanes fused;
    // Pixels handed to the span stage (covered by a primitive inside the
    // clip, whatever the tests then let through), over the rasteriser's life.
    std::uint64_t pixelsShaded = 0;
};

// ---- Formats (soft_raster_formats.cpp) ----
struct DepthLayout {
    bool valid = false;
    int bytes = 0;
    int shift = 0;
    int stencilBits = 0;
    int depthBits = 0;
    bool isFloat = false;
};
DepthLayout GetDepthLayout(std::uint32_t format);
// Encodes a 0..1 depth for the depth part of the layout (not shifted).
std::uint32_t EncodeDepthBits(const DepthLayout& layout, float z);
// Texel of an uncompressed or block format at (x, y), inside the surface.
D3DCOLOR FetchTexel(const RasterSurface& s, int x, int y, const D3DCOLOR* palette);

// ---- Vertex processing (soft_raster_vertex.cpp) ----
struct VertexLayout {
    bool valid = false;
    bool pretransformed = false;
    // Each element: stream, offset, declaration type; stream < 0 when absent.
    struct Element {
        int stream = -1;
        std::uint32_t offset = 0;
        std::uint32_t type = D3DDECLTYPE_UNUSED;
    };
    Element position, normal, diffuse, specular, blendWeight;
    Element texCoord[8];
    std::uint32_t streamExtent[RasterVertexInput::kMaxStreams] = {};  // bytes a vertex reads per stream
};
VertexLayout BuildVertexLayout(const RasterVertexInput& input);

// Reads and transforms `count` vertices starting at stream vertex `first`
// into clip space (or, for pre-transformed input, into screen vertices).
// Answers false when a vertex lies outside its stream.
struct ProcessedVertices {
    bool pretransformed = false;
    std::vector<RasterClipVertex> clip;
    std::vector<ScreenVertex> screen;
};
bool ProcessVertices(const RasterState& state, const RasterVertexInput& input, const VertexLayout& layout,
                     std::int64_t first, std::uint32_t count, ProcessedVertices& out);

// Applies a stage's texture transform (when `transform` is set) to a
// coordinate of `inCount` components and reduces it to u, v and, in out[3],
// the projective divisor (1 unless the stage asks for projected coordinates).
void ResolveStageCoordinates(const RasterStage& stage, const float in[4], std::uint32_t inCount,
                             bool transform, float out[4]);

// ---- Setup (soft_raster_setup.cpp) ----
// Projects a clip vertex to the screen.
ScreenVertex ToScreen(const PixelPipeline& pipe, const RasterClipVertex& v);
void DrawTriangle(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c);
void DrawLine(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a, const ScreenVertex& b,
              bool lastPixel);
void DrawPoint(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a);
// Clips a clip-space triangle or line and draws the pieces.
void ClipAndDrawTriangle(const PixelPipeline& pipe, SpanBuffers& buf, const RasterClipVertex& a,
                         const RasterClipVertex& b, const RasterClipVertex& c);
void ClipAndDrawLine(const PixelPipeline& pipe, SpanBuffers& buf, const RasterClipVertex& a,
                     const RasterClipVertex& b, bool lastPixel);
void ClipAndDrawScreenTriangle(const PixelPipeline& pipe, SpanBuffers& buf, const ScreenVertex& a,
                               const ScreenVertex& b, const ScreenVertex& c);

// ---- Fog (soft_raster_fog.cpp) ----
inline bool IsFogMode(std::uint32_t mode) {
    return mode == D3DFOG_EXP || mode == D3DFOG_EXP2 || mode == D3DFOG_LINEAR;
}
// Fog factor of `mode` (D3DFOGMODE) at distance d, clamped to 0..1; 1 for
// D3DFOG_NONE. A linear range with end == start fogs fully from end onwards.
float FogFactor(std::uint32_t mode, float d, float start, float end, float density);
// Chooses the pipeline's fog source for a draw. `eyeW` says w is an eye
// distance whatever the projection (pre-transformed and program draws).
void SetupFog(PixelPipeline& pipe, bool eyeW);
// Blends the combined colours of a span towards the fog colour by the
// factors (0..1, 1 leaves the colour) of its pixels.
void BlendFogSpan(const PixelPipeline& pipe, SpanBuffers& buf, const float* factor, int n);

// ---- Span stage (soft_raster_span.cpp) ----
// Shades and writes `n` pixels starting at (buf.x, buf.y) of the current primitive.
void ShadeSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n);

// ---- Fused span loops (soft_raster_fused.cpp) ----
// Picks the pipeline's fused span loop: no stencil, fog, specular or
// program; no depth, or a depth test (and write) of 24 bits above the low
// byte; one stage combining the diffuse colour with a specialised 32-bit
// sampler's texel (or either alone), or the diffuse colour by the texture
// factor; any alpha test; a specialised writer.
// Sets pipe.fused (null when the state has none) and what it reads; it gives
// exactly the pixels of ShadeSpan. Call once the pipeline and its fog are set.
void ChooseFusedSpan(PixelPipeline& pipe);
// Lays out a triangle's planes for the loop (affine triangles only).
void PrepareFusedTriangle(const Interpolants& in, SpanBuffers::FusedPlanes& out);

// ---- Sampling (soft_raster_sample.cpp) ----
SampleFn ChooseSampler(const PixelPipeline& pipe, int stage);
// True for samplers that read affine coordinates from SpanBuffers::ramps when
// those are active, so the span stage need not fill u and v for them.
bool SamplerTakesRamps(SampleFn fn);
void SampleGeneric(const PixelPipeline& pipe, int stage, SpanBuffers& buf, int n);
// Samples a cube-map stage from the directions in u, v and w.
void SampleCube(const PixelPipeline& pipe, int stage, SpanBuffers& buf, int n);
// Level of detail for a texture from screen derivatives of normalised u, v.
float ComputeLod(const RasterTexture& tex, float dudx, float dvdx, float dudy, float dvdy);

// ---- Combining (soft_raster_combine.cpp) ----
CombineFn ChooseCombiner(const PixelPipeline& pipe);
// The specialised single-stage combiners: out = diffuse, texel or their
// product, or the diffuse colour times the texture factor.
enum class FastCombine { kNone, kDiffuse, kTexture, kModulate, kModulateFactor };
FastCombine CombinerKind(CombineFn fn);
void CombineGeneric(const PixelPipeline& pipe, SpanBuffers& buf, int n);
// Runs the state's pixel program on every pixel of the span (soft_raster_pixel_program.cpp).
void CombinePixelProgram(const PixelPipeline& pipe, SpanBuffers& buf, int n);
std::uint32_t PixelProgramTextureMask(const pixel_program::Program& program);

// ---- Depth, alpha test and output (soft_raster_blend.cpp) ----
WriteFn ChooseWriter(const PixelPipeline& pipe);
// The specialised 32-bit writers (all four channels written).
enum class FastWrite { kNone, kOpaque, kAlphaBlend, kAdd, kSrcAlphaAdd };
FastWrite WriterKind(WriteFn fn);
void WriteGeneric(const PixelPipeline& pipe, SpanBuffers& buf, int n);
// Depth and stencil test of a span: fills depthPass/stencilPass and mask.
void DepthTestSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n);
// Fills alphaOk from the combined colours.
void AlphaTestSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n);
// Updates depth and stencil of the pixels that passed the alpha test.
void DepthWriteSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n);
bool Compare(std::uint32_t func, std::uint32_t a, std::uint32_t b);

}  // namespace varnok::platform::raster::detail
