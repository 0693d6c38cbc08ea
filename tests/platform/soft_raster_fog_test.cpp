// Fog in the software rasteriser: table fog on z and w, vertex fog from the
// camera-space distance, from the specular alpha and from program output,
// against hand-worked colours; fog off leaves every pixel alone.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/soft_raster_test_util.h"

namespace varnok::platform::raster::testing {
namespace {

// The object is (200, 100, 0), the fog (0, 0, 200): a factor f gives
// (200 f, 100 f, 200 (1 - f)) with the alpha untouched.
constexpr std::uint32_t kObject = 0xFFC86400u;
constexpr D3DCOLOR kFogColor = 0x000000C8u;

RasterState FogState(int w, int h, std::uint32_t tableMode, std::uint32_t vertexMode, float start, float end,
                     float density) {
    RasterState s = State2D(w, h);
    s.fogEnable = true;
    s.fogColor = kFogColor;
    s.fogTableMode = tableMode;
    s.fogVertexMode = vertexMode;
    s.fogStart = start;
    s.fogEnd = end;
    s.fogDensity = density;
    return s;
}

// A pre-transformed quad over the whole 4 x 4 frame at one depth and rhw.
std::vector<TLVertex> Quad(float z, float rhw, std::uint32_t specular = 0xFF000000u) {
    std::vector<TLVertex> q = ScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, kObject, 0, 0, 1, 1, z);
    for (TLVertex& v : q) {
        v.rhw = rhw;
        v.specular = specular;
    }
    return q;
}

TEST(SoftRasterFog, TableFogOnDepthAndOnW) {
    const struct {
        const char* name;
        std::uint32_t mode;
        bool wFog;
        float z, rhw, start, end, density;
        std::uint32_t expected;
    } cases[] = {
        // Linear on z from 0.2 to 0.6: f = (0.6 - z) / 0.4.
        {"linear_at_start", D3DFOG_LINEAR, false, 0.2f, 1, 0.2f, 0.6f, 1, 0xFFC86400u},
        {"linear_middle", D3DFOG_LINEAR, false, 0.4f, 1, 0.2f, 0.6f, 1, 0xFF643264u},
        {"linear_at_end", D3DFOG_LINEAR, false, 0.6f, 1, 0.2f, 0.6f, 1, 0xFF0000C8u},
        {"linear_before_start_clamps", D3DFOG_LINEAR, false, 0.1f, 1, 0.2f, 0.6f, 1, 0xFFC86400u},
        {"linear_past_end_clamps", D3DFOG_LINEAR, false, 0.9f, 1, 0.2f, 0.6f, 1, 0xFF0000C8u},
        // f = e^-0.5 = 0.606531: (121.3, 60.7, 78.7).
        {"exp_density_1_z_half", D3DFOG_EXP, false, 0.5f, 1, 0, 1, 1.0f, 0xFF793D4Fu},
        // f = e^-0.25 = 0.778801: (155.8, 77.9, 44.2).
        {"exp2_density_1_z_half", D3DFOG_EXP2, false, 0.5f, 1, 0, 1, 1.0f, 0xFF9C4E2Cu},
        // f = e^-1 = 0.367879: (73.6, 36.8, 126.4).
        {"exp_density_2_z_half", D3DFOG_EXP, false, 0.5f, 1, 0, 1, 2.0f, 0xFF4A257Eu},
        // rhw 0.1 is w 10; linear 0 to 25: on w f = 0.6, on z (0.5) f = 0.98.
        {"linear_on_w", D3DFOG_LINEAR, true, 0.5f, 0.1f, 0, 25, 1, 0xFF783C50u},
        {"linear_on_z_without_w_fog", D3DFOG_LINEAR, false, 0.5f, 0.1f, 0, 25, 1, 0xFFC46204u},
        // w 10 at density 0.1: e^-1; at density 0.05 squared: e^-0.25.
        {"exp_on_w", D3DFOG_EXP, true, 0.5f, 0.1f, 0, 1, 0.1f, 0xFF4A257Eu},
        {"exp2_on_w", D3DFOG_EXP2, true, 0.5f, 0.1f, 0, 1, 0.05f, 0xFF9C4E2Cu},
    };
    SoftRasterizer r;
    for (const auto& c : cases) {
        RasterState s = FogState(4, 4, c.mode, D3DFOG_NONE, c.start, c.end, c.density);
        s.wFog = c.wFog;
        Frame f(4, 4);
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, Quad(c.z, c.rhw), 2, false),
                  RasterResult::kOk)
            << c.name;
        EXPECT_EQ(f.At(1, 2), c.expected) << c.name;
    }
}

// Untransformed points with identity transforms: camera space is the input,
// w is 1. The point (0.6, 0, 0.8) is 0.8 from the camera plane and 1.0 away.
TEST(SoftRasterFog, FixedFunctionVertexFogFromTheDistance) {
    struct Point {
        float x, y, z;
        std::uint32_t diffuse;
    };
    const std::vector<Point> point = {{0.6f, 0.0f, 0.8f, kObject}};
    const struct {
        const char* name;
        std::uint32_t mode;
        bool range;
        float start, end, density;
        std::uint32_t expected;
    } cases[] = {
        // Linear 0 to 2: plane f = 0.6 (120, 60, 80), range f = 0.5 (100, 50, 100).
        {"linear_plane", D3DFOG_LINEAR, false, 0, 2, 1, 0xFF783C50u},
        {"linear_range", D3DFOG_LINEAR, true, 0, 2, 1, 0xFF643264u},
        // 0.8 * 1.25 = 1: e^-1 both ways.
        {"exp_plane", D3DFOG_EXP, false, 0, 1, 1.25f, 0xFF4A257Eu},
        {"exp2_plane", D3DFOG_EXP2, false, 0, 1, 1.25f, 0xFF4A257Eu},
        // Range 1 at density 0.5 squared: e^-0.25.
        {"exp2_range", D3DFOG_EXP2, true, 0, 1, 0.5f, 0xFF9C4E2Cu},
    };
    SoftRasterizer r;
    for (const auto& c : cases) {
        RasterState s = FogState(10, 10, D3DFOG_NONE, c.mode, c.start, c.end, c.density);
        s.rangeFogEnable = c.range;
        Frame f(10, 10);
        ASSERT_EQ(DrawVertices(r, f, s, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_POINTLIST, point, 1, false),
                  RasterResult::kOk)
            << c.name;
        // Screen x = (1 + 0.6) * 5 = 8, y = 5.
        EXPECT_EQ(f.At(8, 5), c.expected) << c.name;
    }
}

// Without a vertex fog mode the factor is the vertex's specular alpha; the
// specular colour is added only with specular enabled.
TEST(SoftRasterFog, SpecularAlphaCarriesTheFactor) {
    SoftRasterizer r;
    for (bool specular : {false, true}) {
        RasterState s = FogState(4, 4, D3DFOG_NONE, D3DFOG_NONE, 0, 1, 1);
        s.specularEnable = specular;
        Frame f(4, 4);
        // Alpha 0x80: f = 128 / 255 = 0.50196 -> (100.4, 50.2, 99.6); the
        // specular green 0x20 is added before fog: (100.4, 66.3, 99.6).
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, Quad(0.5f, 1, 0x80002000u), 2, false),
                  RasterResult::kOk);
        EXPECT_EQ(f.At(2, 1), specular ? 0xFF644264u : 0xFF643264u) << specular;
    }
}

// Program output: the fog value of each clip vertex, interpolated. Left
// corners 1, right corners 0 over an 8-pixel row: pixel i has 1 - i / 8.
TEST(SoftRasterFog, ProgramFogIsInterpolated) {
    RasterState s = FogState(8, 2, D3DFOG_NONE, D3DFOG_NONE, 0, 1, 1);
    RasterClipVertex v[4];
    const float corner[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        v[i].position[0] = corner[i][0];
        v[i].position[1] = corner[i][1];
        v[i].position[2] = 0.5f;
        v[i].diffuse[0] = 200.0f / 255.0f;
        v[i].diffuse[1] = 100.0f / 255.0f;
        v[i].diffuse[2] = 0.0f;
        v[i].fog = corner[i][0] < 0 ? 1.0f : 0.0f;
    }
    RasterDraw d;
    d.primitiveType = D3DPT_TRIANGLESTRIP;
    d.primitiveCount = 2;
    SoftRasterizer r;
    Frame f(8, 2);
    ASSERT_EQ(r.DrawClipVertices(f.Targets(false), s, v, 4, d), RasterResult::kOk);
    EXPECT_EQ(f.At(0, 0), 0xFFC86400u);  // f 1
    EXPECT_EQ(f.At(2, 0), 0xFF964B32u);  // f 0.75: (150, 75, 50)
    EXPECT_EQ(f.At(4, 1), 0xFF643264u);  // f 0.5
    EXPECT_EQ(f.At(6, 1), 0xFF321996u);  // f 0.25: (50, 25, 150)
    // Table fog wins over the program's value: linear on z 0.5 from 0 to 1.
    s.fogTableMode = D3DFOG_LINEAR;
    ASSERT_EQ(r.DrawClipVertices(f.Targets(false), s, v, 4, d), RasterResult::kOk);
    EXPECT_EQ(f.At(0, 0), 0xFF643264u);
    EXPECT_EQ(f.At(6, 1), 0xFF643264u);
}

// A textured, blended, depth-tested scene: fog states set but fog disabled
// give the frame of the default states, pixel for pixel; with fog on the
// specialised paths give the general paths' pixels.
TEST(SoftRasterFog, FogOffLeavesTheFrameAndFastPathsMatch) {
    Texture tex(2, 2, {0xFF102030u, 0x80FFFFFFu, 0xC0406080u, 0xFF00FF00u});
    auto draw = [&](const RasterState& s, bool generic) {
        SoftRasterizer r;
        r.SetForceGenericPaths(generic);
        Frame f(16, 16);
        f.Fill(0xFF203040u);
        EXPECT_EQ(r.Clear(f.Targets(), s.viewport, D3DCLEAR_ZBUFFER, 0, 1.0f, 0, nullptr, 0),
                  RasterResult::kOk);
        std::vector<TLVertex> back = ScreenQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu, 0, 0, 1, 1, 0.7f);
        std::vector<TLVertex> front = ScreenQuad(2.0f, 3.0f, 12.5f, 11.0f, 0xC0FF8040u, 0, 0, 2, 2, 0.3f);
        for (std::size_t i = 0; i < front.size(); ++i) {
            front[i].rhw = 0.25f + 0.5f * static_cast<float>(i);
            front[i].specular = 0x40000000u | (0x1Fu * static_cast<std::uint32_t>(i));
        }
        RasterState blended = s;
        blended.alphaBlendEnable = true;
        blended.srcBlend = D3DBLEND_SRCALPHA;
        blended.destBlend = D3DBLEND_INVSRCALPHA;
        EXPECT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, back, 2), RasterResult::kOk);
        EXPECT_EQ(DrawVertices(r, f, blended, kTLFvf, D3DPT_TRIANGLESTRIP, front, 2), RasterResult::kOk);
        return f.color;
    };
    RasterState plain = State2D(16, 16);
    plain.zEnable = D3DZB_TRUE;
    UseTextureModulate(plain, &tex.tex);
    RasterState off = plain;
    off.fogColor = 0xFF00FF00u;
    off.fogTableMode = D3DFOG_EXP;
    off.fogVertexMode = D3DFOG_LINEAR;
    off.fogDensity = 3.0f;
    off.wFog = true;
    EXPECT_EQ(draw(off, false), draw(plain, false));
    EXPECT_EQ(draw(off, true), draw(plain, false));
    for (std::uint32_t table : {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP2}) {
        RasterState on = off;
        on.fogEnable = true;
        on.fogTableMode = table;
        std::vector<std::uint32_t> fast = draw(on, false);
        EXPECT_EQ(fast, draw(on, true)) << table;
        EXPECT_NE(fast, draw(plain, false)) << table;
    }
}

}  // namespace
}  // namespace varnok::platform::raster::testing
