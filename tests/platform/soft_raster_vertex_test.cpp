// Vertex input of the software rasteriser: declaration and FVF layouts,
// element decoding, texture-coordinate generation and transforms, vertex
// blending, programs' clip-space output, and the shading and fill modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/soft_raster.h"
#include "platform/d3d9/soft_raster_internal.h"
#include "tests/platform/soft_raster_test_util.h"

namespace varnok::platform::raster {
namespace {

using namespace testing;

// Each case stores its element as coordinate set 0 behind a float3 position, then reads the
// decoded values back from the processed vertex.
TEST(SoftRasterVertex, DeclarationElementDecoding) {
    struct Case {
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        float u, v;
    };
    // Bytes are little-endian. UDEC3 packs ten bits per component: 0x0403 has 3 in the low ten
    // bits and 1 in the next ten. DEC3N is the signed form: 0x05FF gives 511 / 511 and 1 / 511.
    // SHORT2N has to clamp, because -32768 / 32767 lies slightly below -1 by more than the
    // tolerance. The half floats 0x3C00 and 0xB800 are 1 and -0.5.
    const Case cases[] = {
        {D3DDECLTYPE_FLOAT2, {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}, 1.0f, -2.0f},
        {D3DDECLTYPE_FLOAT1, {0, 0, 0x40, 0x40}, 3.0f, 0.0f},
        {D3DDECLTYPE_D3DCOLOR, {0x00, 0x33, 0xFF, 0x80}, 1.0f, 0.2f},  // u = red, v = green
        {D3DDECLTYPE_UBYTE4, {7, 9, 0, 0}, 7.0f, 9.0f},
        {D3DDECLTYPE_UBYTE4N, {255, 51, 0, 0}, 1.0f, 0.2f},
        {D3DDECLTYPE_SHORT2, {0xFE, 0xFF, 0x05, 0x00}, -2.0f, 5.0f},
        {D3DDECLTYPE_SHORT2N, {0xFF, 0x7F, 0x00, 0x80}, 1.0f, -1.0f},
        {D3DDECLTYPE_SHORT4N,
         {0x00, 0x40, 0x00, 0xC0, 0, 0, 0, 0},
         16384.0f / 32767.0f,
         -16384.0f / 32767.0f},
        {D3DDECLTYPE_USHORT2N, {0xFF, 0xFF, 0x00, 0x80}, 1.0f, 32768.0f / 65535.0f},
        {D3DDECLTYPE_UDEC3, {0x03, 0x04, 0x00, 0x00}, 3.0f, 1.0f},
        {D3DDECLTYPE_DEC3N, {0xFF, 0x05, 0x00, 0x00}, 1.0f, 1.0f / 511.0f},
        {D3DDECLTYPE_FLOAT16_2, {0x00, 0x3C, 0x00, 0xB8}, 1.0f, -0.5f},
    };
    for (const Case& c : cases) {
        // The vertex ends exactly where the tested element ends, so taking one byte off the stream
        // cuts into that element.
        std::vector<std::uint8_t> vertex(12 + c.bytes.size());
        const float pos[3] = {0.25f, -0.5f, 0.5f};
        std::memcpy(vertex.data(), pos, 12);
        std::memcpy(vertex.data() + 12, c.bytes.data(), c.bytes.size());
        const D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, c.type, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
        RasterVertexInput in;
        in.declaration = decl;
        // The stream holds a single vertex, so its size and its stride are the same number.
        in.streams[0] = {vertex.data(), vertex.size(), static_cast<std::uint32_t>(vertex.size())};
        detail::VertexLayout layout = detail::BuildVertexLayout(in);
        ASSERT_TRUE(layout.valid);
        RasterState s;
        s.lighting = false;
        detail::ProcessedVertices out;
        ASSERT_TRUE(detail::ProcessVertices(s, in, layout, 0, 1, out));
        const RasterClipVertex& v = out.clip[0];
        EXPECT_FLOAT_EQ(v.position[0], 0.25f);
        EXPECT_FLOAT_EQ(v.position[1], -0.5f);
        EXPECT_NEAR(v.texCoord[0][0], c.u, 1e-6f) << "type " << int(c.type);
        EXPECT_NEAR(v.texCoord[0][1], c.v, 1e-6f) << "type " << int(c.type);
        // One byte short of the element: refused, never read.
        in.streams[0].size = vertex.size() - 1;
        // The layout is reused and only the stream size has changed, so the bounds check has to
        // take place in ProcessVertices on each call and cannot rest on the layout alone.
        EXPECT_FALSE(detail::ProcessVertices(s, in, layout, 0, 1, out));
    }
}

TEST(SoftRasterVertex, FvfLayoutOffsets) {
    // Offsets add up in FVF order: position 12, two weights 8 (20), normal 12 (32), diffuse 4
    // (36), specular 4 (40), a three-float set 12 (52), a one-float set 4 (56).
    const std::uint32_t fvf = D3DFVF_XYZB2 | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 |
                              D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1);
    RasterVertexInput in;
    in.fvf = fvf;
    detail::VertexLayout l = detail::BuildVertexLayout(in);
    ASSERT_TRUE(l.valid);
    EXPECT_EQ(l.blendWeight.offset, 12u);
    EXPECT_EQ(l.blendWeight.type, D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(l.normal.offset, 20u);
    EXPECT_EQ(l.diffuse.offset, 32u);
    EXPECT_EQ(l.specular.offset, 36u);
    EXPECT_EQ(l.texCoord[0].offset, 40u);
    EXPECT_EQ(l.texCoord[0].type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(l.texCoord[1].offset, 52u);
    EXPECT_EQ(l.texCoord[1].type, D3DDECLTYPE_FLOAT1);
    EXPECT_EQ(l.streamExtent[0], 56u);
    // The last beta as indices is not a weight.
    in.fvf = D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4;
    // Three betas still take 12 bytes after the position, hence the extent of 24, but the last one
    // holds four packed indices and only two floats remain as weights.
    l = detail::BuildVertexLayout(in);
    EXPECT_EQ(l.blendWeight.type, D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(l.streamExtent[0], 24u);
    // Declarations without an end element within the limit are refused.
    std::vector<D3DVERTEXELEMENT9> endless(MAXD3DDECLLENGTH + 1,
                                           {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0});
    // The FVF is still set from the step above, so the refusal also shows that a declaration takes
    // precedence over it. The array is one element longer than the limit, which keeps a scan
    // bounded by that limit inside it.
    in.declaration = endless.data();
    EXPECT_FALSE(detail::BuildVertexLayout(in).valid);
}

// Draws one quad twice, first through an FVF and then through an equivalent declaration, and
// compares the whole frames.
TEST(SoftRasterVertex, ScreenDeclarationDrawsLikeTheFvf) {
    // The 2D layer's layout: position-T float4, colour, one coordinate set.
    struct V {
        // There is no specular field, so the coordinates start at byte 20, as the declaration
        // below says.
        float x, y, z, rhw;
        std::uint32_t color;
        float u, v;
    };
    // Pixel centres lie on whole numbers, so edges at -0.5 and 3.5 cover the 4x4 frame exactly.
    // Pixel x then samples u = (x + 0.5) / 4.
    std::vector<V> quad = {{-0.5f, -0.5f, 0.5f, 1, 0xFF336699u, 0, 0},
                           {3.5f, -0.5f, 0.5f, 1, 0xFF336699u, 1, 0},
                           {-0.5f, 3.5f, 0.5f, 1, 0xFF336699u, 0, 1},
                           {3.5f, 3.5f, 0.5f, 1, 0xFF336699u, 1, 1}};
    const D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                      {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                      {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                      D3DDECL_END()};
    Texture tex(2, 2, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu});
    RasterState s = State2D(4, 4);
    UseTextureModulate(s, &tex.tex);
    SoftRasterizer r;
    Frame a(4, 4), b(4, 4);
    ASSERT_EQ(DrawVertices(r, a, s, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, quad,
                           2, false),
              RasterResult::kOk);
    RasterVertexInput in;
    in.declaration = decl;
    in.streams[0] = {reinterpret_cast<const std::uint8_t*>(quad.data()), quad.size() * sizeof(V), sizeof(V)};
    RasterDraw d;
    d.primitiveType = D3DPT_TRIANGLESTRIP;
    d.primitiveCount = 2;
    ASSERT_EQ(r.Draw(b.Targets(false), s, in, d), RasterResult::kOk);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.At(0, 0), 0xFF336699u);
    // Pixel 3 has u = 0.875 and falls on the black right texel, while pixel 0 has u = 0.125 and
    // falls on the white one, which leaves the diffuse colour unchanged.
    EXPECT_EQ(a.At(3, 0), 0xFF000000u);
}

// Hands finished clip-space vertices to DrawClipVertices, so no vertex layout or transform is
// involved.
TEST(SoftRasterVertex, ProgramOutputReadsTheNamedCoordinateSet) {
    Texture tex(2, 1, {0xFFFF0000u, 0xFF0000FFu});
    RasterState s = State2D(4, 4);
    UseTextureModulate(s, &tex.tex);
    RasterClipVertex v[3];
    // One oversized triangle covers the whole viewport: its long edge passes through the corner
    // (1, -1).
    const float pos[3][2] = {{-1, 1}, {3, 1}, {-1, -3}};
    for (int i = 0; i < 3; ++i) {
        v[i].position[0] = pos[i][0];
        v[i].position[1] = pos[i][1];
        v[i].position[2] = 0.5f;
        // All three vertices carry the same coordinates, so interpolation changes nothing and only
        // the chosen set decides the texel. The diffuse colour is left at its default, which has
        // to act as white for the raw texel colours to come out.
        v[i].texCoord[0][0] = 0.25f;  // set 0: left texel
        v[i].texCoord[1][0] = 0.75f;  // set 1: right texel
    }
    RasterDraw d;
    d.primitiveType = D3DPT_TRIANGLELIST;
    d.primitiveCount = 1;
    SoftRasterizer r;
    for (std::uint32_t set : {0u, 1u}) {
        Frame f(4, 4);
        s.stages[0].texCoordIndex = set;
        ASSERT_EQ(r.DrawClipVertices(f.Targets(false), s, v, 3, d), RasterResult::kOk);
        EXPECT_EQ(f.At(1, 1), set == 0 ? 0xFFFF0000u : 0xFF0000FFu);
    }
    // Three vertices allow indices 0 to 2, so the 3 has to be refused.
    std::uint16_t bad[3] = {0, 1, 3};
    RasterDraw indexed = d;
    indexed.indices = bad;
    indexed.indexCount = 3;
    Frame f(4, 4);
    EXPECT_EQ(r.DrawClipVertices(f.Targets(false), s, v, 3, indexed), RasterResult::kOutOfRange);
}

TEST(SoftRasterVertex, TextureTransformAndGeneratedCoordinates) {
    // Four texel columns; the texture matrix moves 2D coordinates through its third row.
    Texture tex(4, 1, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
    // Every vertex has u = 0.1 and a white diffuse, so the colour read back names the texel
    // column, floor(u * 4): 0.1 gives column 0, 0.6 column 2 and 0.4 column 1.
    std::vector<LVertex> tri = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0.1f, 0},
                                {3, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0.1f, 0},
                                {-1, -3, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0.1f, 0}};
    RasterState s = State2D(4, 4);
    UseTextureModulate(s, &tex.tex);
    SoftRasterizer r;
    Frame plain(4, 4);
    ASSERT_EQ(DrawVertices(r, plain, s, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    EXPECT_EQ(plain.At(1, 1), 0xFF000001u);  // u 0.1

    // With two input coordinates the vector is extended to (u, v, 1), which is why the third row
    // acts as the translation.
    s.stages[0].textureTransformFlags = D3DTTFF_COUNT2;
    s.stages[0].textureTransform.m[2][0] = 0.5f;  // u' = u + 0.5
    Frame moved(4, 4);
    ASSERT_EQ(DrawVertices(r, moved, s, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    EXPECT_EQ(moved.At(1, 1), 0xFF000003u);  // u 0.6

    // Camera-space normal (0, 0, -1) through the matrix u' = 0.5 x + 0.5 z + 0.9 -> 0.4.
    RasterState g = s;
    g.stages[0].texCoordIndex = D3DTSS_TCI_CAMERASPACENORMAL;
    // Resetting the matrix removes the 0.5 offset left by the previous step. A generated normal
    // has three components, so the constant term now belongs in the fourth row, m[3], instead of
    // the third.
    g.stages[0].textureTransform = RasterMatrix{};
    g.stages[0].textureTransform.m[0][0] = 0.5f;
    g.stages[0].textureTransform.m[2][0] = 0.5f;
    g.stages[0].textureTransform.m[3][0] = 0.9f;
    Frame generated(4, 4);
    ASSERT_EQ(DrawVertices(r, generated, g, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    EXPECT_EQ(generated.At(1, 1), 0xFF000002u);

    // Projected: u' = u / q with q = 0.25 taken from the second output component.
    RasterState p = s;
    // A default matrix is the identity, so u passes through unchanged. Clearing m[1][1] keeps v
    // out of the divisor, which then comes from the third row alone.
    p.stages[0].textureTransform = RasterMatrix{};
    p.stages[0].textureTransform.m[1][1] = 0.0f;
    p.stages[0].textureTransform.m[2][1] = 0.25f;  // v' (the divisor) = 0.25
    // With a count of 2 the projection divides by the last counted component, here the second.
    p.stages[0].textureTransformFlags = D3DTTFF_COUNT2 | D3DTTFF_PROJECTED;
    Frame projected(4, 4);
    ASSERT_EQ(DrawVertices(r, projected, p, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    EXPECT_EQ(projected.At(1, 1), 0xFF000002u);  // 0.1 / 0.25 = 0.4
}

TEST(SoftRasterVertex, VertexBlendingMixesWorldMatrices) {
    // XYZB1: one weight; world 0 moves right by 1, world 1 left by 1.
    struct V {
        float x, y, z, weight;
        std::uint32_t color;
    };
    RasterState s = State2D(8, 8);
    // One stored weight serves two matrices: the second gets the remainder, 1 - weight. At 0.5 the
    // shift is 0.5 * 1 + 0.5 * -1 = 0.
    s.vertexBlend = D3DVBF_1WEIGHTS;
    // Row vectors are used, so the translation sits in the fourth row. One clip unit is half of
    // the viewport, or 4 pixels, and moves column 2 to column 6.
    s.world[0].m[3][0] = 1.0f;
    s.world[1].m[3][0] = -1.0f;
    SoftRasterizer r;
    for (float weight : {1.0f, 0.5f}) {
        // A small triangle at x in [-0.5, -0.25] (pixels 2..3 of 8) before blending.
        std::vector<V> tri = {{-0.5f, 0.25f, 0.5f, weight, 0xFFFFFFFFu},
                              {-0.25f, 0.25f, 0.5f, weight, 0xFFFFFFFFu},
                              {-0.5f, -0.25f, 0.5f, weight, 0xFFFFFFFFu}};
        Frame f(8, 8);
        ASSERT_EQ(DrawVertices(r, f, s, D3DFVF_XYZB1 | D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, tri, 1, false),
                  RasterResult::kOk);
        // Weight 1: moved by +1 (pixels 6..7); weight 0.5: the moves cancel (pixels 2..3).
        int x = weight == 1.0f ? 6 : 2;
        // The y range 0.25 to -0.25 maps to rows 3 to 5, so row 4 crosses the middle of the
        // triangle.
        EXPECT_NE(f.At(x, 4), 0u) << weight;
        // Checks the place used by the other weight, so a triangle drawn at both positions or at
        // the wrong one fails.
        EXPECT_EQ(f.At(weight == 1.0f ? 2 : 6, 4), 0u) << weight;
    }
}

TEST(SoftRasterVertex, FlatShadingWireframeAndSixteenBitTargets) {
    // The three corners differ in colour, so any interpolation would show up in the flat-shaded
    // pixels.
    std::vector<TLVertex> tri = {{0.5f, 0.5f, 0.5f, 1, 0xFFFF0000u, 0, 0, 0},
                                 {7.5f, 0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0, 0},
                                 {0.5f, 7.5f, 0.5f, 1, 0xFF0000FFu, 0, 0, 0}};
    SoftRasterizer r;
    RasterState s = State2D(8, 8);
    s.shadeMode = D3DSHADE_FLAT;
    Frame flat(8, 8);
    ASSERT_EQ(DrawVertices(r, flat, s, kTLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    EXPECT_EQ(flat.At(1, 1), 0xFFFF0000u);  // first vertex's colour everywhere
    EXPECT_EQ(flat.At(5, 1), 0xFFFF0000u);
    EXPECT_EQ(flat.At(1, 5), 0xFFFF0000u);

    s.fillMode = D3DFILL_WIREFRAME;
    Frame wire(8, 8);
    ASSERT_EQ(DrawVertices(r, wire, s, kTLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    // The edges lie at 0.5, halfway between pixel centres 0 and 1, and are expected to land on row
    // 1 and column 1.
    EXPECT_NE(wire.At(3, 1), 0u);  // top edge
    EXPECT_NE(wire.At(1, 4), 0u);  // left edge
    EXPECT_EQ(wire.At(2, 2), 0u);  // interior

    // A 16-bit target: colours rounded to 5-6-5 and blended through the general path.
    RasterState b = State2D(8, 8);
    b.alphaBlendEnable = true;
    b.srcBlend = D3DBLEND_SRCALPHA;
    b.destBlend = D3DBLEND_INVSRCALPHA;
    // Frame stores 32-bit pixels, so this target is built by hand: 8 x 8 = 64 words with a pitch
    // of 8 * 2 = 16 bytes.
    std::vector<std::uint16_t> pixels(64, 0x001F);  // blue
    RasterTargets t;
    t.color = {reinterpret_cast<std::uint8_t*>(pixels.data()), 16, 8, 8, D3DFMT_R5G6B5};
    // The alpha of 0x80 gives the source a weight of 128 / 255 and the blue destination 127 / 255.
    auto quad = ScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0x80FF0000u);
    RasterVertexInput in;
    in.fvf = kTLFvf;
    in.streams[0] = {reinterpret_cast<const std::uint8_t*>(quad.data()), quad.size() * sizeof(TLVertex),
                     sizeof(TLVertex)};
    RasterDraw d;
    d.primitiveType = D3DPT_TRIANGLESTRIP;
    d.primitiveCount = 2;
    ASSERT_EQ(r.Draw(t, b, in, d), RasterResult::kOk);
    // Red 128 over blue 127: r5 = round(128 x 31 / 255) = 16, b5 = round(127 x 31 / 255) = 15.
    EXPECT_EQ(pixels[9], 0x800Fu);
}

}  // namespace
}  // namespace varnok::platform::raster
