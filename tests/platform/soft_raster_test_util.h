// Small frame, texture and vertex builders shared by the rasteriser tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/soft_raster.h"

namespace varnok::platform::raster::testing {

// A colour target with an optional depth-stencil buffer, both owned here.
struct Frame {
    int width, height;
    // Each pixel is one 32-bit word and rows have no padding, so pixel (x, y) sits at y * width +
    // x and the row pitch is width * 4 bytes.
    std::vector<std::uint32_t> color;
    std::vector<std::uint32_t> depth;
    std::uint32_t colorFormat, depthFormat;

    Frame(int w, int h, std::uint32_t cfmt = D3DFMT_A8R8G8B8, std::uint32_t dfmt = D3DFMT_D24S8)
        : width(w),
          height(h),
          color(static_cast<std::size_t>(w) * h, 0),
          depth(static_cast<std::size_t>(w) * h, 0),
          colorFormat(cfmt),
          depthFormat(dfmt) {}

    // The result holds raw pointers into color and depth, so the Frame has to outlive the draw.
    // Without depth, t.depth keeps its default value.
    RasterTargets Targets(bool withDepth = true) {
        RasterTargets t;
        t.color = {reinterpret_cast<std::uint8_t*>(color.data()), width * 4, width, height, colorFormat};
        if (withDepth)
            t.depth = {reinterpret_cast<std::uint8_t*>(depth.data()), width * 4, width, height, depthFormat};
        return t;
    }
    std::uint32_t At(int x, int y) const { return color[static_cast<std::size_t>(y) * width + x]; }
    void Fill(std::uint32_t c) { color.assign(color.size(), c); }
};

// A single-level texture over owned texels (32-bit formats).
struct Texture {
    std::vector<std::uint32_t> texels;
    RasterTexture tex;

    Texture(int w, int h, std::vector<std::uint32_t> data, std::uint32_t fmt = D3DFMT_A8R8G8B8)
        : texels(std::move(data)) {
        tex.format = fmt;
        tex.levelCount = 1;
        // The pointer comes from the texels member, since data has already been moved from. A copy
        // of a Texture would still point at the source's texels, so keep the object in place while
        // tex is in use.
        tex.levels[0] = {reinterpret_cast<std::uint8_t*>(texels.data()), w * 4, w, h, fmt};
    }
};

// Pre-transformed vertex: XYZRHW | DIFFUSE | SPECULAR | TEX1.
struct TLVertex {
    // Field order and sizes have to follow the FVF order exactly: 16 + 4 + 4 + 8 = 32 bytes, with
    // no padding.
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};
constexpr std::uint32_t kTLFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Untransformed vertex: XYZ | NORMAL | DIFFUSE | TEX1.
struct LVertex {
    // The same rule gives 12 + 12 + 4 + 8 = 36 bytes here.
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t diffuse;
    float u, v;
};
constexpr std::uint32_t kLFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// States for plain 2D drawing: no depth, no culling, no lighting, stage 0
// selects the diffuse colour.
inline RasterState State2D(int w, int h) {
    RasterState s;
    s.viewport = {0, 0, w, h, 0.0f, 1.0f};
    s.zEnable = D3DZB_FALSE;
    s.cullMode = D3DCULL_NONE;
    s.lighting = false;
    // SELECTARG2 passes the second argument through unchanged, so the first argument and the
    // texture play no part.
    s.stages[0].colorOp = D3DTOP_SELECTARG2;
    s.stages[0].colorArg2 = D3DTA_DIFFUSE;
    s.stages[0].alphaOp = D3DTOP_SELECTARG2;
    s.stages[0].alphaArg2 = D3DTA_DIFFUSE;
    s.stages[1].colorOp = D3DTOP_DISABLE;
    s.stages[1].alphaOp = D3DTOP_DISABLE;
    return s;
}

// Replaces the stage 0 setup of State2D with texel times diffuse. Only the pointer is stored, so
// the texture has to live until the last draw with these states.
inline void UseTextureModulate(RasterState& s, const RasterTexture* tex) {
    RasterStage& st = s.stages[0];
    st.texture = tex;
    st.colorOp = D3DTOP_MODULATE;
    st.colorArg1 = D3DTA_TEXTURE;
    st.colorArg2 = D3DTA_DIFFUSE;
    st.alphaOp = D3DTOP_MODULATE;
    st.alphaArg1 = D3DTA_TEXTURE;
    st.alphaArg2 = D3DTA_DIFFUSE;
}

// Draws non-indexed vertices from stream 0. The stride is sizeof(V), so V has to match the layout
// that fvf describes; primitives counts triangles rather than vertices, for example 2 for a
// four-vertex strip.
template <typename V>
RasterResult DrawVertices(SoftRasterizer& r, Frame& f, const RasterState& s, std::uint32_t fvf,
                          std::uint32_t type, const std::vector<V>& v, std::uint32_t primitives,
                          bool withDepth = true) {
    RasterVertexInput in;
    in.fvf = fvf;
    in.streams[0] = {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(V), sizeof(V)};
    RasterDraw d;
    d.primitiveType = type;
    d.primitiveCount = primitives;
    return r.Draw(f.Targets(withDepth), s, in, d);
}

// Corners run top left, top right, bottom left, bottom right, which is triangle strip order with
// two primitives. An rhw of 1 keeps texture coordinates free of perspective.
inline std::vector<TLVertex> ScreenQuad(float x0, float y0, float x1, float y1, std::uint32_t diffuse,
                                        float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
                                        float z = 0.5f) {
    return {{x0, y0, z, 1, diffuse, 0, u0, v0},
            {x1, y0, z, 1, diffuse, 0, u1, v0},
            {x0, y1, z, 1, diffuse, 0, u0, v1},
            {x1, y1, z, 1, diffuse, 0, u1, v1}};
}

}  // namespace varnok::platform::raster::testing
