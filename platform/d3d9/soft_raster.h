// The software rasteriser behind the Direct3D 9 stand-in device.
//
// It draws points, lines and triangles into a colour surface and an optional
// depth surface, from plain descriptions: memory surfaces, textures as mip
// chains, a snapshot of the render, texture-stage and sampler states, the
// transforms, the light set and the vertex streams. It knows nothing about
// the device model's objects; the device fills these records and calls in.
//
// Conventions (the ones the engine was written against):
// - Matrices multiply row vectors: v' = v * M; the world-view-projection
//   product is world * view * projection.
// - Pixel (i, j) is sampled at screen point (i, j); pre-transformed (XYZRHW)
//   vertices address that grid directly, and a screen-aligned quad covering
//   texels one to one has its corners at -0.5.
// - Triangles follow the top-left fill rule: a pixel on an edge shared by two
//   triangles is drawn by exactly one of them.
// - Colours are 0xAARRGGBB. Depth is stored in the depth surface's own format
//   (D16 as 16-bit, D15S1 as 15 bits above the stencil bit, D24S8/D24X8/
//   D24X4S4 as 24 bits above the low byte, D32 as 32-bit, D32F_LOCKABLE as
//   float).
// - Output depends only on the inputs: no threads, no timing, no fast-math.
// - Every fetch is checked: a vertex or index outside the memory the
//   description declares is never read; the draw answers kOutOfRange instead.
//   Texels are always addressed inside their level.
// - Colour arithmetic is 8 bits per channel with exact rounding; the
//   specialised fast paths give exactly the pixels of the general ones.
//
// Fog: vertex fog (a per-vertex factor, interpolated) or table fog (a factor
// per pixel from depth z or, with wFog, from w) blends the colour towards
// fogColor; see RasterState.
//
// Not drawn here: point size and sprites, mip-mapped cube and volume textures,
// bump-mapping operations (they pass their first argument), the temporary
// register and per-stage constants (they read 0), indexed vertex blending and
// tweening, sphere-map coordinate generation, depth bias, scissor and
// multisampling. A stage reading a texture when none is bound sees opaque white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9_constants.h"

namespace varnok::pixel_program {
class Program;
}

namespace varnok::platform::raster {

enum class RasterResult : std::int32_t {
    kOk = 0,
    kInvalidCall = 1,  // unsupported format, primitive, declaration or missing target
    kOutOfRange = 2,   // a vertex, index or texel lies outside the declared memory
};

// A block of pixels in memory. `pitch` is the byte distance between rows (of
// 4x4 blocks for the DXT formats). The rasteriser does not own `bits`.
struct RasterSurface {
    std::uint8_t* bits = nullptr;
    std::int32_t pitch = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t format = D3DFMT_UNKNOWN;  // D3DFORMAT
};

// A texture: its mip chain, largest level first. P8 textures read their
// colours from `palette` (256 entries, 0xAARRGGBB); the rasteriser does not
// own the levels or the palette.
//
// A cube texture sets `cubeFaces` to its six faces (+X, -X, +Y, -Y, +Z, -Z),
// each a chain of its own, and keeps face +X in `levels`. A stage sampling it
// reads a direction (u, v, w) instead of a coordinate pair: the component of
// largest magnitude picks the face, and the other two, divided by it, address
// the face from its centre (see SampleCubeDirection). Cube faces are sampled
// from their most detailed level allowed, with the magnification filter.
struct RasterTexture {
    static constexpr int kMaxLevels = 16;
    RasterSurface levels[kMaxLevels];
    std::int32_t levelCount = 0;
    std::uint32_t format = D3DFMT_UNKNOWN;
    const D3DCOLOR* palette = nullptr;
    const RasterTexture* cubeFaces = nullptr;
};

struct RasterRect {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x2, y2 exclusive
};

struct RasterViewport {
    std::int32_t x = 0, y = 0;
    std::int32_t width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct RasterMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct RasterColorValue {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct RasterMaterial {
    RasterColorValue diffuse{1, 1, 1, 1};
    RasterColorValue ambient{0, 0, 0, 0};
    RasterColorValue specular{0, 0, 0, 0};
    RasterColorValue emissive{0, 0, 0, 0};
    float power = 0.0f;
};

// A fixed-function light in world space.
struct RasterLight {
    std::uint32_t type = D3DLIGHT_DIRECTIONAL;  // D3DLIGHTTYPE
    RasterColorValue diffuse{1, 1, 1, 0};
    RasterColorValue specular{0, 0, 0, 0};
    RasterColorValue ambient{0, 0, 0, 0};
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0.0f;
    float falloff = 1.0f;
    float attenuation0 = 1.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
    float theta = 0.0f, phi = 0.0f;  // spot inner and outer cone angles, radians
};

// One texture stage with its sampler. The defaults are the device's reset
// values for stage 0; later stages start disabled (see Disabled()).
struct RasterStage {
    const RasterTexture* texture = nullptr;
    std::uint32_t colorOp = D3DTOP_MODULATE;
    std::uint32_t colorArg0 = D3DTA_CURRENT;
    std::uint32_t colorArg1 = D3DTA_TEXTURE;
    std::uint32_t colorArg2 = D3DTA_CURRENT;
    std::uint32_t alphaOp = D3DTOP_SELECTARG1;
    std::uint32_t alphaArg0 = D3DTA_CURRENT;
    std::uint32_t alphaArg1 = D3DTA_TEXTURE;
    std::uint32_t alphaArg2 = D3DTA_CURRENT;
    // Coordinate set in the low 16 bits; a D3DTSS_TCI_ generation mode (camera-
    // space normal, position or reflection vector) in the high bits.
    std::uint32_t texCoordIndex = 0;
    // D3DTTFF_COUNTn applies textureTransform to the coordinate padded as
    // (u, 1, 0, 0), (u, v, 1, 0) or (u, v, w, 1); D3DTTFF_PROJECTED divides by
    // the last counted component.
    std::uint32_t textureTransformFlags = D3DTTFF_DISABLE;
    RasterMatrix textureTransform;
    // Sampler.
    std::uint32_t minFilter = D3DTEXF_POINT;
    std::uint32_t magFilter = D3DTEXF_POINT;
    std::uint32_t mipFilter = D3DTEXF_NONE;
    std::uint32_t addressU = D3DTADDRESS_WRAP;
    std::uint32_t addressV = D3DTADDRESS_WRAP;
    D3DCOLOR borderColor = 0;
    std::uint32_t maxMipLevel = 0;  // most detailed level allowed
    float mipLodBias = 0.0f;

    static RasterStage Disabled() {
        RasterStage s;
        s.colorOp = D3DTOP_DISABLE;
        s.alphaOp = D3DTOP_DISABLE;
        return s;
    }
};

// The states the rasteriser honours. Defaults are the device's reset values.
struct RasterState {
    static constexpr int kStageCount = 4;
    // Lights the default adapter reports; the rasteriser itself takes any number.
    static constexpr int kMaxLights = 8;
    static constexpr int kMaxWorlds = 4;

    // Depth.
    std::uint32_t zEnable = D3DZB_TRUE;  // D3DZBUFFERTYPE (USEW is treated as TRUE)
    bool zWriteEnable = true;
    std::uint32_t zFunc = D3DCMP_LESSEQUAL;
    // Stencil (depth formats with stencil bits only).
    bool stencilEnable = false;
    std::uint32_t stencilFunc = D3DCMP_ALWAYS;
    std::uint32_t stencilRef = 0;
    std::uint32_t stencilMask = 0xFFFFFFFF;
    std::uint32_t stencilWriteMask = 0xFFFFFFFF;
    std::uint32_t stencilFail = D3DSTENCILOP_KEEP;
    std::uint32_t stencilZFail = D3DSTENCILOP_KEEP;
    std::uint32_t stencilPass = D3DSTENCILOP_KEEP;
    // Rasterisation.
    std::uint32_t cullMode = D3DCULL_CCW;
    std::uint32_t fillMode = D3DFILL_SOLID;
    std::uint32_t shadeMode = D3DSHADE_GOURAUD;
    std::uint32_t colorWriteEnable = 0xF;  // D3DCOLORWRITEENABLE_ bits
    bool lastPixel = true;                 // D3DRS_LASTPIXEL: draw the end pixel of each line
    // Alpha test and blend.
    bool alphaTestEnable = false;
    std::uint32_t alphaRef = 0;
    std::uint32_t alphaFunc = D3DCMP_ALWAYS;
    bool alphaBlendEnable = false;
    std::uint32_t srcBlend = D3DBLEND_ONE;
    std::uint32_t destBlend = D3DBLEND_ZERO;
    std::uint32_t blendOp = D3DBLENDOP_ADD;
    D3DCOLOR blendFactor = 0xFFFFFFFF;
    D3DCOLOR textureFactor = 0xFFFFFFFF;
    bool specularEnable = false;
    // A pixel program (null: the stage cascade) and its constants. With a
    // program the stages whose textures it loads are sampled whatever their
    // colour operations say.
    const pixel_program::Program* pixelProgram = nullptr;
    const float* pixelConstants = nullptr;  // pixel_program::kConstants x 4 floats
    // Texture stages; a stage with colourOp DISABLE ends the cascade.
    RasterStage stages[kStageCount] = {RasterStage{}, RasterStage::Disabled(), RasterStage::Disabled(),
                                       RasterStage::Disabled()};
    // Transforms and viewport.
    RasterViewport viewport;
    // A rectangle of the target (x2, y2 exclusive; empty: none) that a caller
    // knows a later opaque draw replaces: primitives that write nothing but
    // colour leave it out of every span they draw. Primitives that write depth
    // or stencil are drawn whole, so those buffers stay as they would be.
    RasterRect exclusion;
    RasterMatrix world[kMaxWorlds];  // world[0] is D3DTS_WORLD; 1-3 serve vertex blending
    RasterMatrix view;
    RasterMatrix projection;
    std::uint32_t vertexBlend = D3DVBF_DISABLE;  // D3DVERTEXBLENDFLAGS
    // Fixed-function lighting (untransformed vertices only).
    bool lighting = true;
    bool colorVertex = true;
    bool normalizeNormals = false;
    bool localViewer = true;
    D3DCOLOR ambient = 0;
    RasterMaterial material;
    std::uint32_t diffuseMaterialSource = D3DMCS_COLOR1;
    std::uint32_t specularMaterialSource = D3DMCS_COLOR2;
    std::uint32_t ambientMaterialSource = D3DMCS_MATERIAL;
    std::uint32_t emissiveMaterialSource = D3DMCS_MATERIAL;
    std::vector<RasterLight> lights;  // the enabled lights
    // Fog. With fogEnable the colour (not the alpha) after the stages and the
    // specular sum moves towards fogColor: c = f * c + (1 - f) * fogColor.
    // fogTableMode other than NONE computes f per pixel from the depth z
    // (0..1, fogStart and fogEnd in the same units) or, when wFog is set and
    // the draw's w is an eye distance (pre-transformed and vertex-program
    // draws, or a projection whose _34 is 1 and _44 is 0), from w. Otherwise
    // f is the vertex's fog value interpolated across the primitive: from
    // fogVertexMode on the camera-space distance (|z|, or the length of the
    // position with rangeFogEnable) for transformed vertices, else the
    // specular alpha (0 when the vertex has none) for fixed-function vertices,
    // or the program's oFog. Linear f = (end - d) / (end - start), exp
    // f = e^(-d * density), exp2 f = e^(-(d * density)^2), clamped to 0..1.
    bool fogEnable = false;
    D3DCOLOR fogColor = 0;
    std::uint32_t fogTableMode = D3DFOG_NONE;   // D3DFOGMODE
    std::uint32_t fogVertexMode = D3DFOG_NONE;  // D3DFOGMODE
    float fogStart = 0.0f, fogEnd = 1.0f, fogDensity = 1.0f;
    bool rangeFogEnable = false;
    bool wFog = false;  // the adapter offers fog on w
};

// Where vertex data comes from. Without a declaration the FVF describes
// stream 0; with one, its elements (ended by D3DDECL_END) name the streams.
struct RasterStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;  // bytes readable from `data`
    std::uint32_t stride = 0;
};

struct RasterVertexInput {
    static constexpr int kMaxStreams = 4;
    std::uint32_t fvf = 0;
    const D3DVERTEXELEMENT9* declaration = nullptr;
    RasterStream streams[kMaxStreams];
};

// One draw. Vertex i of the primitive list is stream vertex
// baseVertex + index[startIndex + i] when indexed, else startVertex + i.
struct RasterDraw {
    std::uint32_t primitiveType = D3DPT_TRIANGLELIST;  // D3DPRIMITIVETYPE
    std::uint32_t primitiveCount = 0;
    std::uint32_t startVertex = 0;
    // Indexed drawing: `indices` points at `indexCount` readable entries.
    const void* indices = nullptr;
    std::uint32_t indexFormat = D3DFMT_INDEX16;
    std::size_t indexCount = 0;
    std::uint32_t startIndex = 0;
    std::int32_t baseVertex = 0;
};

// A vertex after transformation, as a vertex program writes it: clip-space
// position, two colours (0..1 per channel) and four texture-coordinate sets.
struct RasterClipVertex {
    float position[4] = {0, 0, 0, 1};
    float diffuse[4] = {1, 1, 1, 1};   // r, g, b, a
    float specular[4] = {0, 0, 0, 0};  // r, g, b, a
    float texCoord[RasterState::kStageCount][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    float fog = 1.0f;  // vertex fog factor (1: no fog), used without table fog
};

// The surfaces a draw writes. `depth.bits` may be null (no depth buffer).
struct RasterTargets {
    RasterSurface color;
    RasterSurface depth;
};

// Draws into targets. Keeps scratch memory between calls, so one instance per
// device; not thread-safe.
class SoftRasterizer {
public:
    SoftRasterizer();
    ~SoftRasterizer();
    SoftRasterizer(const SoftRasterizer&) = delete;
    SoftRasterizer& operator=(const SoftRasterizer&) = delete;

    // Clears the rectangles (all of the viewport when `rectCount` is 0), each
    // cut to the viewport and the surfaces: colour with D3DCLEAR_TARGET, depth
    // to `z` (0..1) with D3DCLEAR_ZBUFFER, stencil with D3DCLEAR_STENCIL.
    RasterResult Clear(const RasterTargets& targets, const RasterViewport& viewport, std::uint32_t flags,
                       D3DCOLOR color, float z, std::uint32_t stencil, const RasterRect* rects,
                       std::uint32_t rectCount);

    // Fixed-function draw: fetches vertices through the FVF or declaration,
    // transforms and lights untransformed ones, clips and rasterises.
    RasterResult Draw(const RasterTargets& targets, const RasterState& state, const RasterVertexInput& input,
                      const RasterDraw& draw);

    // Draws vertices that a vertex program already transformed to clip space.
    // `draw.startVertex`, `baseVertex` and the indices address `vertices`. Each
    // stage reads the coordinate set its texCoordIndex names (0 or 1, else the
    // stage's own number); no texture transform is applied, but
    // D3DTTFF_PROJECTED still divides by the last counted component.
    RasterResult DrawClipVertices(const RasterTargets& targets, const RasterState& state,
                                  const RasterClipVertex* vertices, std::size_t vertexCount,
                                  const RasterDraw& draw);

    // Runs every draw through the general per-pixel paths instead of the
    // specialised ones (which must give identical pixels); off by default.
    void SetForceGenericPaths(bool on);

    // Pixels the draws so far covered (each pixel of each primitive inside
    // the viewport, before the depth, stencil and alpha tests): what a
    // frame's overdraw is counted in.
    std::uint64_t PixelsShaded() const;

private:
    struct Scratch;
    Scratch* scratch_;
};

// ---- Format helpers (also used by the device for locks and copies) ----

// Decodes one vertex element of a declaration type into four floats, as the
// fixed-function fetch reads it: D3DCOLOR as red, green, blue, alpha; the
// components a type lacks are (0, 0, 0, 1). `p` must hold DeclTypeSize bytes.
void DecodeVertexElement(std::uint32_t type, const std::uint8_t* p, float out[4]);

// Bytes per pixel of an uncompressed format, 0 for block and unknown formats.
std::uint32_t FormatBytesPerPixel(std::uint32_t format);
bool IsDepthFormat(std::uint32_t format);
bool IsBlockFormat(std::uint32_t format);  // DXT1 to DXT5
// True for the formats the rasteriser can sample from.
bool IsTextureFormatSupported(std::uint32_t format);
// True for the formats it can draw into.
bool IsColorTargetFormatSupported(std::uint32_t format);
// Bytes of one row (of blocks for DXT) and of a whole level; 0 when unknown.
std::uint32_t SurfaceRowBytes(std::uint32_t format, std::int32_t width);
std::size_t SurfaceByteSize(std::uint32_t format, std::int32_t width, std::int32_t height);
// Minimum pitch check plus non-null bits and positive size.
bool IsSurfaceUsable(const RasterSurface& surface);

// The cube face (D3DCUBEMAP_FACES order) a direction points at and the face
// coordinates s, t in 0..1: major axis +X (s, t) from (-z, -y), -X from
// (z, -y), +Y from (x, z), -Y from (x, -z), +Z from (x, -y), -Z from (-x, -y),
// each divided by the major component's magnitude and mapped from -1..1 to
// 0..1. Ties go to x before y before z. A zero direction reads face +X at its
// centre.
std::uint32_t SampleCubeDirection(float x, float y, float z, float* s, float* t);

// Reads one texel as 0xAARRGGBB (formats without alpha read alpha 0xFF; L8
// replicates luminance; A8 reads black with alpha). `palette` serves P8.
// Coordinates must lie inside the surface; answers 0 otherwise.
D3DCOLOR ReadPixel(const RasterSurface& surface, std::int32_t x, std::int32_t y,
                   const D3DCOLOR* palette = nullptr);
// Writes one pixel of a colour format from 0xAARRGGBB, rounding to the
// format's precision; does nothing outside the surface or for P8 and DXT.
void WritePixel(const RasterSurface& surface, std::int32_t x, std::int32_t y, D3DCOLOR color);

// Depth helpers: the stored value for a 0..1 depth and back.
std::uint32_t EncodeDepth(std::uint32_t format, float z);
float DecodeDepth(std::uint32_t format, std::uint32_t stored);
// Reads the stored depth of a pixel (0 outside the surface).
std::uint32_t ReadDepth(const RasterSurface& surface, std::int32_t x, std::int32_t y);

}  // namespace varnok::platform::raster
