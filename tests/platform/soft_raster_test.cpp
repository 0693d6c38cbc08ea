// Drawing tests of the software rasteriser: coverage, depth, culling, fill
// rule, transforms and clipping, lines, mip selection, lighting, alpha and
// stencil tests, clearing, bad input, and agreement of the specialised paths
// with the general ones.
#include "platform/d3d9/soft_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/platform/soft_raster_test_util.h"

namespace varnok::platform::raster {
namespace {

using namespace testing;

TEST(SoftRaster, TexturedAlphaBlendedTriangle) {
    Frame f(8, 8);
    f.Fill(0xFF204060u);
    // 2 x 2 texture: red, green / blue, white; point sampled, 4 x 4 pixels per texel.
    Texture tex(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    RasterState s = State2D(8, 8);
    UseTextureModulate(s, &tex.tex);
    s.alphaBlendEnable = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    // Upper-left half of the 8 x 8 square: pixels with x + y < 7.
    std::vector<TLVertex> tri = {{-0.5f, -0.5f, 0.5f, 1, 0x80FFFFFFu, 0, 0, 0},
                                 {7.5f, -0.5f, 0.5f, 1, 0x80FFFFFFu, 0, 1, 0},
                                 {-0.5f, 7.5f, 0.5f, 1, 0x80FFFFFFu, 0, 0, 1}};
    SoftRasterizer r;
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    // Source alpha 128 (texel 255 x diffuse 128): half of the texel over 0x204060.
    EXPECT_EQ(f.At(1, 1), 0xBF902030u);  // red: r 128 + 16, g 0 + 32, b 0 + 48, a 64 + 127
    EXPECT_EQ(f.At(5, 1), 0xBF10A030u);  // green
    EXPECT_EQ(f.At(1, 5), 0xBF1020B0u);  // blue
    EXPECT_EQ(f.At(3, 3), 0xBF902030u);
    EXPECT_EQ(f.At(6, 6), 0xFF204060u);  // outside
    EXPECT_EQ(f.At(7, 0), 0xFF204060u);  // on the right-hand (not top-left) edge
}

TEST(SoftRaster, DepthTestedPairKeepsTheNearerTriangle) {
    for (bool nearFirst : {true, false}) {
        Frame f(16, 16);
        SoftRasterizer r;
        RasterState s = State2D(16, 16);
        s.zEnable = D3DZB_TRUE;
        s.zFunc = D3DCMP_LESSEQUAL;
        ASSERT_EQ(r.Clear(f.Targets(), s.viewport, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0,
                          nullptr, 0),
                  RasterResult::kOk);
        // Near red triangle over the left part, far green one over the top part.
        std::vector<TLVertex> nearTri = {{0, 0, 0.25f, 1, 0xFFFF0000u, 0, 0, 0},
                                         {10, 0, 0.25f, 1, 0xFFFF0000u, 0, 0, 0},
                                         {0, 16, 0.25f, 1, 0xFFFF0000u, 0, 0, 0}};
        std::vector<TLVertex> farTri = {{0, 0, 0.75f, 1, 0xFF00FF00u, 0, 0, 0},
                                        {16, 0, 0.75f, 1, 0xFF00FF00u, 0, 0, 0},
                                        {16, 10, 0.75f, 1, 0xFF00FF00u, 0, 0, 0}};
        const auto& first = nearFirst ? nearTri : farTri;
        const auto& second = nearFirst ? farTri : nearTri;
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, first, 1), RasterResult::kOk);
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, second, 1), RasterResult::kOk);
        EXPECT_EQ(f.At(2, 1), 0xFFFF0000u) << "overlap, near first " << nearFirst;
        EXPECT_EQ(f.At(13, 2), 0xFF00FF00u);
        EXPECT_EQ(f.At(2, 12), 0xFFFF0000u);
        EXPECT_EQ(f.At(14, 14), 0xFF000000u);
        RasterSurface depth = f.Targets().depth;
        EXPECT_EQ(ReadDepth(depth, 2, 1), EncodeDepth(D3DFMT_D24S8, 0.25f));
        EXPECT_EQ(ReadDepth(depth, 13, 2), EncodeDepth(D3DFMT_D24S8, 0.75f));
        EXPECT_EQ(ReadDepth(depth, 14, 14), EncodeDepth(D3DFMT_D24S8, 1.0f));
    }
}

TEST(SoftRaster, DepthWriteOffAndReversedFunction) {
    Frame f(4, 4);
    SoftRasterizer r;
    RasterState s = State2D(4, 4);
    s.zEnable = D3DZB_TRUE;
    r.Clear(f.Targets(), s.viewport, D3DCLEAR_ZBUFFER, 0, 0.5f, 0, nullptr, 0);
    s.zWriteEnable = false;
    s.zFunc = D3DCMP_GREATER;
    auto quad = ScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF0000FFu, 0, 0, 1, 1, 0.75f);
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, quad, 2), RasterResult::kOk);
    EXPECT_EQ(f.At(1, 1), 0xFF0000FFu);                                              // 0.75 > 0.5 passes
    EXPECT_EQ(ReadDepth(f.Targets().depth, 1, 1), EncodeDepth(D3DFMT_D24S8, 0.5f));  // not written
    auto nearQuad = ScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFF0000u, 0, 0, 1, 1, 0.25f);
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, nearQuad, 2), RasterResult::kOk);
    EXPECT_EQ(f.At(1, 1), 0xFF0000FFu);  // 0.25 > 0.5 fails
}

TEST(SoftRaster, CullingByWindingOnBothPaths) {
    struct Case {
        bool clockwise;
        std::uint32_t cull;
        bool drawn;
    };
    const Case cases[] = {{true, D3DCULL_NONE, true}, {true, D3DCULL_CW, false},
                          {true, D3DCULL_CCW, true},  {false, D3DCULL_NONE, true},
                          {false, D3DCULL_CW, true},  {false, D3DCULL_CCW, false}};
    for (const Case& c : cases) {
        // Screen-space: (0,0) -> (8,0) -> (0,8) turns clockwise with y down.
        Frame f(8, 8);
        SoftRasterizer r;
        RasterState s = State2D(8, 8);
        s.cullMode = c.cull;
        std::vector<TLVertex> tri = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                     {8, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                     {0, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
        if (!c.clockwise) std::swap(tri[1], tri[2]);
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
        EXPECT_EQ(f.At(1, 1) != 0, c.drawn) << "screen cw " << c.clockwise << " cull " << c.cull;

        // Through the transform: clip (-1,1), (1,1), (-1,-1) lands on the same screen corners.
        Frame g(8, 8);
        std::vector<LVertex> model = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                      {1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                      {-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0}};
        if (!c.clockwise) std::swap(model[1], model[2]);
        ASSERT_EQ(DrawVertices(r, g, s, kLFvf, D3DPT_TRIANGLELIST, model, 1, false), RasterResult::kOk);
        EXPECT_EQ(g.At(1, 1) != 0, c.drawn) << "model cw " << c.clockwise << " cull " << c.cull;
    }
}

TEST(SoftRaster, FillRuleTouchesEveryPixelOfAMeshOnce) {
    // A 5 x 4 grid of cells over [2.3, 37.7] x [1.6, 30.2] with inner vertices
    // both jittered and exactly on pixel centres; additive blending counts hits.
    const float xs[6] = {2.3f, 9.0f, 16.5f, 22.25f, 30.0f, 37.7f};
    const float ys[5] = {1.6f, 8.0f, 15.5f, 22.0f, 30.2f};
    auto jitter = [&](int i, int j, float& x, float& y) {
        x = xs[i];
        y = ys[j];
        if (i > 0 && i < 5 && j > 0 && j < 4 && (i + j) % 2 == 1) {
            x += 0.37f * static_cast<float>(j) - 0.5f;
            y += 0.29f * static_cast<float>(i) - 0.6f;
        }
    };
    std::vector<TLVertex> tris;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i) {
            float x[4], y[4];
            jitter(i, j, x[0], y[0]);
            jitter(i + 1, j, x[1], y[1]);
            jitter(i, j + 1, x[2], y[2]);
            jitter(i + 1, j + 1, x[3], y[3]);
            auto v = [&](int k) { return TLVertex{x[k], y[k], 0.5f, 1, 0x01010101u, 0, 0, 0}; };
            // Alternate the diagonal and the winding.
            if ((i + j) % 2) {
                tris.insert(tris.end(), {v(0), v(1), v(3), v(0), v(3), v(2)});
            } else {
                tris.insert(tris.end(), {v(0), v(2), v(1), v(1), v(2), v(3)});
            }
        }
    Frame f(40, 32);
    SoftRasterizer r;
    RasterState s = State2D(40, 32);
    s.alphaBlendEnable = true;
    s.srcBlend = D3DBLEND_ONE;
    s.destBlend = D3DBLEND_ONE;
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, tris,
                           static_cast<std::uint32_t>(tris.size() / 3), false),
              RasterResult::kOk);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 3 && x <= 37 && y >= 2 && y <= 30;
            ASSERT_EQ(f.At(x, y), inside ? 0x01010101u : 0u) << "pixel " << x << "," << y;
        }
}

TEST(SoftRaster, ClippedSharedEdgeLeavesNoCrackAndNoOverlap) {
    // A quad on the plane y = 2z - 1 that fills the whole view, split along
    // the diagonal from corner 0 to corner 2. The diagonal runs from behind
    // the camera to far in front, so both triangles clip it at the near
    // plane, walking it in opposite directions. Additive blending counts how
    // often each pixel is drawn: exactly once everywhere. The corners come
    // from a search over random quads; with the clip point depending on the
    // walking direction, the first case missed pixel (223, 23) and the
    // second drew pixel (114, 247) twice.
    struct Case {
        float x[4], z[4];
    };
    const Case cases[] = {
        {{-5.35096407f, 4.27962208f, 5.63537216f, -5.20149183f},
         {-2.49103212f, -2.41101789f, 3.64267993f, 3.87944603f}},
        {{-4.59535789f, 4.86816406f, 4.31828785f, -4.1189599f},
         {-3.56907201f, -3.59087992f, 4.0780921f, 3.35523796f}},
    };
    constexpr int kSize = 256;
    SoftRasterizer r;
    RasterState s = State2D(kSize, kSize);
    s.alphaBlendEnable = true;
    s.srcBlend = D3DBLEND_ONE;
    s.destBlend = D3DBLEND_ONE;
    // 90-degree view, near 0.1, far 100.
    RasterMatrix& p = s.projection;
    p.m[2][2] = 100.0f / 99.9f;
    p.m[2][3] = 1.0f;
    p.m[3][2] = -0.1f * 100.0f / 99.9f;
    p.m[3][3] = 0.0f;
    for (const Case& c : cases) {
        auto v = [&](int k) { return LVertex{c.x[k], 2 * c.z[k] - 1, c.z[k], 0, 0, -1, 0x01010101u, 0, 0}; };
        const std::vector<LVertex> tris = {v(0), v(1), v(2), v(0), v(2), v(3)};
        Frame f(kSize, kSize);
        ASSERT_EQ(DrawVertices(r, f, s, kLFvf, D3DPT_TRIANGLELIST, tris, 2, false), RasterResult::kOk);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (f.At(x, y) != 0x01010101u) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " = " << std::hex << f.At(x, y) << std::dec
                                  << " (case x0 " << c.x[0] << ")";
                    if (++wrong > 4) return;
                }
    }
}

TEST(SoftRaster, PerspectiveCorrectTexturing) {
    Frame f(64, 64);
    // Four texel columns: red, green, blue, white.
    Texture tex(4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    RasterState s = State2D(64, 64);
    UseTextureModulate(s, &tex.tex);
    s.stages[0].addressU = D3DTADDRESS_CLAMP;
    s.zEnable = D3DZB_TRUE;
    RasterMatrix& p = s.projection;
    p.m[2][2] = 100.0f / 99.0f;
    p.m[2][3] = 1.0f;
    p.m[3][2] = -100.0f / 99.0f;
    p.m[3][3] = 0.0f;
    // Left edge at depth 1, right edge at depth 3; u runs 0..1 in model space.
    std::vector<LVertex> quad = {{-1, 0.5f, 1, 0, 0, -1, 0xFFFFFFFFu, 0, 0.5f},
                                 {3, 1.5f, 3, 0, 0, -1, 0xFFFFFFFFu, 1, 0.5f},
                                 {-1, -0.5f, 1, 0, 0, -1, 0xFFFFFFFFu, 0, 0.5f},
                                 {3, -1.5f, 3, 0, 0, -1, 0xFFFFFFFFu, 1, 0.5f}};
    SoftRasterizer r;
    r.Clear(f.Targets(), s.viewport, D3DCLEAR_ZBUFFER, 0, 1.0f, 0, nullptr, 0);
    ASSERT_EQ(DrawVertices(r, f, s, kLFvf, D3DPT_TRIANGLESTRIP, quad, 2), RasterResult::kOk);
    // Pixel 40 sits at x/z = 0.25, that is t = 5/14 along the quad: u = 0.357,
    // texel 1 (green); an affine mapping would give u = 0.625 (blue).
    EXPECT_EQ(f.At(40, 32), 0xFF00FF00u);
    // Depth there: z = 1 + 2t, stored z' = (100/99)(1 - 1/z).
    double z = 1.0 + 2.0 * 5.0 / 14.0;
    double expected = (100.0 / 99.0) * (1.0 - 1.0 / z);
    double stored = DecodeDepth(D3DFMT_D24S8, ReadDepth(f.Targets().depth, 40, 32));
    EXPECT_NEAR(stored, expected, 1e-4);
    EXPECT_EQ(f.At(40, 5), 0u);  // above the quad
}

TEST(SoftRaster, ViewportLimitsDrawingAndNearClippingIsSafe) {
    Frame f(32, 32);
    SoftRasterizer r;
    RasterState s = State2D(32, 32);
    s.viewport = {8, 4, 16, 8, 0.0f, 1.0f};
    // A triangle far larger than the clip volume, one corner behind the camera.
    RasterMatrix& p = s.projection;
    p.m[2][2] = 1.0f;
    p.m[2][3] = 1.0f;
    p.m[3][2] = -0.1f;
    p.m[3][3] = 0.0f;
    std::vector<LVertex> tri = {{-10, -10, 2, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                {10, -10, 2, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                {0, 10, -1, 0, 0, -1, 0xFFFFFFFFu, 0, 0}};
    ASSERT_EQ(DrawVertices(r, f, s, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    int inside = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool inViewport = x >= 8 && x < 24 && y >= 4 && y < 12;
            if (!inViewport) {
                ASSERT_EQ(f.At(x, y), 0u) << x << "," << y;
            }
            inside += f.At(x, y) != 0;
        }
    EXPECT_GT(inside, 0);
    EXPECT_NE(f.At(16, 8), 0u);  // the view axis meets the visible part
}

TEST(SoftRaster, LinesStopBeforeTheirEndUnlessLastPixelIsOn) {
    struct Case {
        float x0, y0, x1, y1;
        bool lastPixel;
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {2, 5, 6, 5, false, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {2, 5, 6, 5, true, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {6, 1, 6, 4, false, {{6, 1}, {6, 2}, {6, 3}}},
        {0, 0, 3, 3, false, {{0, 0}, {1, 1}, {2, 2}}},
        {7, 2, 3, 4, false, {{7, 2}, {6, 3}, {5, 3}, {4, 4}}},
        {-1e5f, 3, 1e5f, 3, false, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
    };
    for (const Case& c : cases) {
        Frame f(8, 8);
        SoftRasterizer r;
        RasterState s = State2D(8, 8);
        s.lastPixel = c.lastPixel;
        s.alphaBlendEnable = true;
        s.srcBlend = D3DBLEND_ONE;
        s.destBlend = D3DBLEND_ONE;
        std::vector<TLVertex> line = {{c.x0, c.y0, 0.5f, 1, 0x01010101u, 0, 0, 0},
                                      {c.x1, c.y1, 0.5f, 1, 0x01010101u, 0, 0, 0}};
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_LINELIST, line, 1, false), RasterResult::kOk);
        std::vector<std::uint32_t> expected(64, 0);
        for (auto [x, y] : c.pixels) expected[y * 8 + x] = 0x01010101u;
        EXPECT_EQ(f.color, expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(SoftRaster, PointListDrawsTheNearestPixels) {
    Frame f(4, 4);
    SoftRasterizer r;
    RasterState s = State2D(4, 4);
    std::vector<TLVertex> points = {{1.2f, 0.8f, 0.5f, 1, 0xFF0000FFu, 0, 0, 0},
                                    {3.4f, 2.6f, 0.5f, 1, 0xFF00FF00u, 0, 0, 0},
                                    {9.0f, 1.0f, 0.5f, 1, 0xFFFF0000u, 0, 0, 0}};  // outside
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_POINTLIST, points, 3, false), RasterResult::kOk);
    std::vector<std::uint32_t> expected(16, 0);
    expected[1 * 4 + 1] = 0xFF0000FFu;
    expected[3 * 4 + 3] = 0xFF00FF00u;
    EXPECT_EQ(f.color, expected);
}

TEST(SoftRaster, MipLevelFollowsTheScreenSizeOfTheTexture) {
    std::vector<std::uint32_t> l0(16, 0xFFFF0000u), l1(4, 0xFF00FF00u), l2(1, 0xFF0000FFu);
    RasterTexture tex;
    tex.format = D3DFMT_A8R8G8B8;
    tex.levelCount = 3;
    tex.levels[0] = {reinterpret_cast<std::uint8_t*>(l0.data()), 16, 4, 4, D3DFMT_A8R8G8B8};
    tex.levels[1] = {reinterpret_cast<std::uint8_t*>(l1.data()), 8, 2, 2, D3DFMT_A8R8G8B8};
    tex.levels[2] = {reinterpret_cast<std::uint8_t*>(l2.data()), 4, 1, 1, D3DFMT_A8R8G8B8};
    struct Case {
        float size;
        std::uint32_t mipFilter;
        std::uint32_t expected;
    };
    const Case cases[] = {{8, D3DTEXF_POINT, 0xFFFF0000u},  // magnified: level 0
                          {2, D3DTEXF_POINT, 0xFF00FF00u},  // 2 texels per pixel: level 1
                          {1, D3DTEXF_POINT, 0xFF0000FFu},  // 4 texels per pixel: level 2
                          {1, D3DTEXF_NONE, 0xFFFF0000u},   // no mip filter: level 0
                          {2, D3DTEXF_LINEAR, 0xFF00FF00u}};
    for (const Case& c : cases) {
        Frame f(8, 8);
        SoftRasterizer r;
        RasterState s = State2D(8, 8);
        UseTextureModulate(s, &tex);
        s.stages[0].mipFilter = c.mipFilter;
        auto quad = ScreenQuad(-0.5f, -0.5f, c.size - 0.5f, c.size - 0.5f, 0xFFFFFFFFu);
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, quad, 2, false), RasterResult::kOk);
        EXPECT_EQ(f.At(0, 0), c.expected) << "size " << c.size << " mip " << c.mipFilter;
    }
}

TEST(SoftRaster, EveryEnabledLightIsDrawn) {
    // Twelve head-on white lights of 1/16 each on a white material: 12/16 =
    // 0.75 -> 191.25 -> 0xBF (eight lights would give 0x80).
    Frame f(8, 8);
    SoftRasterizer r;
    RasterState s = State2D(8, 8);
    s.lighting = true;
    s.material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    s.diffuseMaterialSource = D3DMCS_MATERIAL;
    s.lights.resize(12);
    for (RasterLight& light : s.lights) {
        light.type = D3DLIGHT_DIRECTIONAL;
        light.diffuse = {0.0625f, 0.0625f, 0.0625f, 1.0f};
        light.direction[2] = 1.0f;
    }
    std::vector<LVertex> tri = {{-1, 1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0},
                                {1, 1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0},
                                {-1, -1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0}};
    ASSERT_EQ(DrawVertices(r, f, s, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    EXPECT_EQ(f.At(1, 1), 0xFFBFBFBFu);
}

TEST(SoftRaster, FixedFunctionLighting) {
    struct Case {
        float lightDir[3];
        D3DCOLOR ambient;
        std::uint32_t expected;
    };
    // Material diffuse (1, 0.4, 0.2); the triangle's normal faces the camera (-z).
    const Case cases[] = {{{0, 0, 1}, 0, 0xFFFF6633u},              // lit head-on
                          {{0, 0, -1}, 0, 0xFF000000u},             // lit from behind
                          {{0, 0, 1}, 0x00202020u, 0xFFFF8653u},    // plus ambient 32 on every channel
                          {{0, 0, -1}, 0x00202020u, 0xFF202020u}};  // ambient only
    for (const Case& c : cases) {
        Frame f(8, 8);
        SoftRasterizer r;
        RasterState s = State2D(8, 8);
        s.lighting = true;
        s.ambient = c.ambient;
        s.material.diffuse = {1.0f, 0.4f, 0.2f, 1.0f};
        s.material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        s.diffuseMaterialSource = D3DMCS_MATERIAL;
        s.lights.resize(1);
        s.lights[0].type = D3DLIGHT_DIRECTIONAL;
        s.lights[0].diffuse = {1, 1, 1, 1};
        for (int i = 0; i < 3; ++i) s.lights[0].direction[i] = c.lightDir[i];
        std::vector<LVertex> tri = {{-1, 1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0},
                                    {1, 1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0},
                                    {-1, -1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0}};
        ASSERT_EQ(DrawVertices(r, f, s, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
        EXPECT_EQ(f.At(1, 1), c.expected);
    }
    // Lighting off: the vertex colour passes through.
    Frame f(8, 8);
    SoftRasterizer r;
    RasterState s = State2D(8, 8);
    std::vector<LVertex> tri = {{-1, 1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0},
                                {1, 1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0},
                                {-1, -1, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0}};
    ASSERT_EQ(DrawVertices(r, f, s, kLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    EXPECT_EQ(f.At(1, 1), 0xFF00FF00u);
}

TEST(SoftRaster, AlphaTestDiscardsColourAndDepth) {
    Frame f(16, 1);
    SoftRasterizer r;
    RasterState s = State2D(16, 1);
    s.zEnable = D3DZB_TRUE;
    s.alphaTestEnable = true;
    s.alphaFunc = D3DCMP_GREATER;
    s.alphaRef = 0x80;
    r.Clear(f.Targets(), s.viewport, D3DCLEAR_ZBUFFER, 0, 1.0f, 0, nullptr, 0);
    // Alpha runs from 0 on the left to 255 on the right.
    std::vector<TLVertex> quad = {{-0.5f, -0.5f, 0.5f, 1, 0x00FFFFFFu, 0, 0, 0},
                                  {15.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                  {-0.5f, 0.5f, 0.5f, 1, 0x00FFFFFFu, 0, 0, 0},
                                  {15.5f, 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, quad, 2), RasterResult::kOk);
    RasterSurface depth = f.Targets().depth;
    for (int x = 0; x < 16; ++x) {
        std::uint32_t alpha = static_cast<std::uint32_t>(std::lround((x + 0.5) * 255.0 / 16.0));
        bool pass = alpha > 0x80;
        EXPECT_EQ(f.At(x, 0) != 0, pass) << x;
        EXPECT_EQ(ReadDepth(depth, x, 0), EncodeDepth(D3DFMT_D24S8, pass ? 0.5f : 1.0f)) << x;
    }
}

TEST(SoftRaster, StencilMasksASecondDraw) {
    Frame f(8, 8);
    SoftRasterizer r;
    RasterState s = State2D(8, 8);
    r.Clear(f.Targets(), s.viewport, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1.0f, 0, nullptr, 0);
    s.stencilEnable = true;
    s.stencilFunc = D3DCMP_ALWAYS;
    s.stencilPass = D3DSTENCILOP_REPLACE;
    s.stencilRef = 5;
    s.colorWriteEnable = 0;  // stencil only
    auto left = ScreenQuad(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFFu);
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, left, 2), RasterResult::kOk);
    EXPECT_EQ(f.At(1, 1), 0u);
    s.colorWriteEnable = 0xF;
    s.stencilFunc = D3DCMP_EQUAL;
    s.stencilPass = D3DSTENCILOP_KEEP;
    auto all = ScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF00FF00u);
    ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, all, 2), RasterResult::kOk);
    EXPECT_EQ(f.At(1, 1), 0xFF00FF00u);
    EXPECT_EQ(f.At(5, 1), 0u);
    EXPECT_EQ(f.depth[1 * 8 + 1] & 0xFFu, 5u);
    EXPECT_EQ(f.depth[1 * 8 + 1] >> 8, 0xFFFFFFu);  // depth untouched (z test off)
}

TEST(SoftRaster, ClearCutsRectanglesToTheViewportAndKeepsStencil) {
    Frame f(8, 8);
    SoftRasterizer r;
    f.depth.assign(64, 0x00000007u);  // depth 0, stencil 7
    RasterViewport vp{2, 2, 4, 4, 0.0f, 1.0f};
    RasterRect rect{0, 0, 4, 8};
    ASSERT_EQ(r.Clear(f.Targets(), vp, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80112233u, 1.0f, 0, &rect, 1),
              RasterResult::kOk);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool in = x >= 2 && x < 4 && y >= 2 && y < 6;
            EXPECT_EQ(f.At(x, y), in ? 0x80112233u : 0u) << x << "," << y;
            EXPECT_EQ(f.depth[y * 8 + x], in ? 0xFFFFFF07u : 0x00000007u) << x << "," << y;
        }
    Frame x(4, 4, D3DFMT_X8R8G8B8);
    ASSERT_EQ(
        r.Clear(x.Targets(false), {0, 0, 4, 4, 0, 1}, D3DCLEAR_TARGET, 0x00123456u, 1.0f, 0, nullptr, 0),
        RasterResult::kOk);
    EXPECT_EQ(x.At(3, 3), 0xFF123456u);
    EXPECT_EQ(r.Clear(x.Targets(false), {0, 0, 4, 4, 0, 1}, D3DCLEAR_ZBUFFER, 0, 1.0f, 0, nullptr, 0),
              RasterResult::kInvalidCall);
}

TEST(SoftRaster, BadInputIsRefusedWithoutDrawing) {
    Frame f(4, 4);
    SoftRasterizer r;
    RasterState s = State2D(4, 4);
    std::vector<TLVertex> tri = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                 {4, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                 {0, 4, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
    RasterVertexInput in;
    in.fvf = kTLFvf;
    in.streams[0] = {reinterpret_cast<const std::uint8_t*>(tri.data()), tri.size() * sizeof(TLVertex),
                     sizeof(TLVertex)};
    RasterDraw d;
    d.primitiveType = D3DPT_TRIANGLELIST;
    d.primitiveCount = 1;

    std::uint16_t farIndex[3] = {0, 1, 3};  // vertex 3 does not exist
    RasterDraw indexed = d;
    indexed.indices = farIndex;
    indexed.indexCount = 3;
    EXPECT_EQ(r.Draw(f.Targets(false), s, in, indexed), RasterResult::kOutOfRange);
    indexed.indexCount = 2;  // fewer indices than the draw needs
    EXPECT_EQ(r.Draw(f.Targets(false), s, in, indexed), RasterResult::kOutOfRange);
    RasterDraw base = d;
    base.startVertex = 1;  // vertices 1..3
    EXPECT_EQ(r.Draw(f.Targets(false), s, in, base), RasterResult::kOutOfRange);
    RasterDraw badType = d;
    badType.primitiveType = 9;
    EXPECT_EQ(r.Draw(f.Targets(false), s, in, badType), RasterResult::kInvalidCall);
    RasterVertexInput noPosition = in;
    noPosition.fvf = D3DFVF_DIFFUSE;
    EXPECT_EQ(r.Draw(f.Targets(false), s, noPosition, d), RasterResult::kInvalidCall);
    RasterTargets paletted = f.Targets(false);
    paletted.color.format = D3DFMT_P8;
    EXPECT_EQ(r.Draw(paletted, s, in, d), RasterResult::kInvalidCall);
    RasterTexture broken;  // levels without pixels
    broken.levelCount = 1;
    RasterState withBroken = s;
    UseTextureModulate(withBroken, &broken);
    EXPECT_EQ(r.Draw(f.Targets(false), withBroken, in, d), RasterResult::kInvalidCall);
    EXPECT_EQ(f.color, std::vector<std::uint32_t>(16, 0u));

    // Non-finite positions draw nothing and do not crash.
    std::vector<TLVertex> nan = tri;
    nan[1].x = std::nanf("");
    nan[2].y = INFINITY;
    EXPECT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, nan, 1, false), RasterResult::kOk);
    EXPECT_EQ(f.color, std::vector<std::uint32_t>(16, 0u));
}

TEST(SoftRaster, IndexedStripsAndFansShareVertices) {
    // A fan and an indexed strip of the same square both cover it once.
    std::vector<TLVertex> v = {{-0.5f, -0.5f, 0.5f, 1, 0x01010101u, 0, 0, 0},
                               {7.5f, -0.5f, 0.5f, 1, 0x01010101u, 0, 0, 0},
                               {7.5f, 7.5f, 0.5f, 1, 0x01010101u, 0, 0, 0},
                               {-0.5f, 7.5f, 0.5f, 1, 0x01010101u, 0, 0, 0}};
    RasterState s = State2D(8, 8);
    s.alphaBlendEnable = true;
    s.srcBlend = D3DBLEND_ONE;
    s.destBlend = D3DBLEND_ONE;
    SoftRasterizer r;
    Frame fan(8, 8);
    ASSERT_EQ(DrawVertices(r, fan, s, kTLFvf, D3DPT_TRIANGLEFAN, v, 2, false), RasterResult::kOk);
    EXPECT_EQ(fan.color, std::vector<std::uint32_t>(64, 0x01010101u));

    Frame strip(8, 8);
    std::uint32_t idx[4] = {0, 1, 3, 2};
    RasterVertexInput in;
    in.fvf = kTLFvf;
    in.streams[0] = {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(TLVertex),
                     sizeof(TLVertex)};
    RasterDraw d;
    d.primitiveType = D3DPT_TRIANGLESTRIP;
    d.primitiveCount = 2;
    d.indices = idx;
    d.indexFormat = D3DFMT_INDEX32;
    d.indexCount = 4;
    ASSERT_EQ(r.Draw(strip.Targets(false), s, in, d), RasterResult::kOk);
    EXPECT_EQ(strip.color, std::vector<std::uint32_t>(64, 0x01010101u));
}

TEST(SoftRaster, WildGeometryStaysInsideTheTarget) {
    // A 13 x 9 target inside a larger block: the pitch leaves a guard column and
    // rows below; wild positions, colours and coordinates must never touch them.
    const int w = 13, h = 9, pitchWords = 16, rows = 12;
    std::vector<std::uint32_t> block(pitchWords * rows, 0xDEADBEEFu);
    std::vector<std::uint32_t> depth(pitchWords * rows, 0xDEADBEEFu);
    RasterTargets t;
    t.color = {reinterpret_cast<std::uint8_t*>(block.data()), pitchWords * 4, w, h, D3DFMT_A8R8G8B8};
    t.depth = {reinterpret_cast<std::uint8_t*>(depth.data()), pitchWords * 4, w, h, D3DFMT_D24S8};
    Texture tex(4, 4, std::vector<std::uint32_t>(16, 0x80FF8040u));
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    const float specials[] = {0.0f, -0.0f, 1e30f, -1e30f, NAN, INFINITY, -INFINITY, 1e-30f, 7.5f, -3.25f};
    auto value = [&] {
        std::uint32_t r = next();
        if (r % 5 == 0) return specials[(r >> 8) % 10];
        return (static_cast<float>(static_cast<std::int32_t>(r >> 8) % 4000) - 1000.0f) / 50.0f;
    };
    SoftRasterizer r;
    for (int round = 0; round < 300; ++round) {
        RasterState s = State2D(w, h);
        s.viewport = {static_cast<std::int32_t>(next() % 20) - 5,
                      static_cast<std::int32_t>(next() % 20) - 5,
                      static_cast<std::int32_t>(next() % 30),
                      static_cast<std::int32_t>(next() % 30),
                      0.0f,
                      1.0f};
        s.zEnable = next() % 2 ? D3DZB_TRUE : D3DZB_FALSE;
        s.stencilEnable = next() % 3 == 0;
        s.stencilPass = D3DSTENCILOP_INCR;
        s.fillMode = D3DFILL_POINT + next() % 3;
        s.alphaBlendEnable = next() % 2;
        s.srcBlend = D3DBLEND_SRCALPHA;
        s.destBlend = D3DBLEND_INVSRCALPHA;
        if (next() % 2) UseTextureModulate(s, &tex.tex);
        s.stages[0].addressU = D3DTADDRESS_WRAP + next() % 5;
        s.stages[0].minFilter = s.stages[0].magFilter = next() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        s.projection.m[2][3] = next() % 2 ? 1.0f : 0.0f;
        s.projection.m[3][3] = s.projection.m[2][3] == 1.0f ? 0.0f : 1.0f;
        std::vector<TLVertex> screen(6);
        std::vector<LVertex> model(6);
        for (int i = 0; i < 6; ++i) {
            screen[i] = {value(), value(), value(), value(), next(), next(), value(), value()};
            model[i] = {value(), value(), value(), value(), value(), value(), next(), value(), value()};
        }
        std::uint32_t type = D3DPT_POINTLIST + next() % 6;
        std::uint32_t count = type == D3DPT_TRIANGLELIST ? 2
                              : type == D3DPT_LINELIST   ? 3
                              : type == D3DPT_POINTLIST  ? 6
                                                         : 4;
        RasterVertexInput in;
        RasterDraw d;
        d.primitiveType = type;
        d.primitiveCount = count;
        in.fvf = kTLFvf;
        in.streams[0] = {reinterpret_cast<const std::uint8_t*>(screen.data()),
                         screen.size() * sizeof(TLVertex), sizeof(TLVertex)};
        ASSERT_EQ(r.Draw(t, s, in, d), RasterResult::kOk);
        in.fvf = kLFvf;
        in.streams[0] = {reinterpret_cast<const std::uint8_t*>(model.data()), model.size() * sizeof(LVertex),
                         sizeof(LVertex)};
        ASSERT_EQ(r.Draw(t, s, in, d), RasterResult::kOk);
    }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < pitchWords; ++x)
            if (x >= w || y >= h) {
                ASSERT_EQ(block[y * pitchWords + x], 0xDEADBEEFu) << x << "," << y;
                ASSERT_EQ(depth[y * pitchWords + x], 0xDEADBEEFu) << x << "," << y;
            }
    int touched = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) touched += block[y * pitchWords + x] != 0xDEADBEEFu;
    EXPECT_GT(touched, 0);
}

// Bilinear filtering rounds each of the footprint's two columns by the
// vertical weight, then the pair across by the horizontal one. Every channel
// of the 2 x 2 texture is 95, 151 / 61, 170, sampled 1/4 of the way across
// and 3/4 of the way down: the columns give 70 and 165, then 94 (0x5E)
// across; rows first would give 109 and 88, then 93. Rows of one pixel take
// the single-pixel loop, rows of four or more the screen-aligned row; each
// with the specialised paths and without.
TEST(SoftRaster, BilinearFiltersEachColumnDownThenAcross) {
    Texture tex(2, 2, {0x5F5F5F5Fu, 0x97979797u, 0x3D3D3D3Du, 0xAAAAAAAAu});
    for (int width : {1, 4, 7}) {
        for (int generic = 0; generic < 2; ++generic) {
            Frame f(8, 1);
            SoftRasterizer r;
            r.SetForceGenericPaths(generic == 1);
            RasterState s = State2D(8, 1);
            UseTextureModulate(s, &tex.tex);
            s.stages[0].colorOp = s.stages[0].alphaOp = D3DTOP_SELECTARG1;
            s.stages[0].minFilter = s.stages[0].magFilter = D3DTEXF_LINEAR;
            s.stages[0].addressU = s.stages[0].addressV = D3DTADDRESS_CLAMP;
            // u 0.375 and v 0.625 are 192/256 and 320/256 of a texel: less
            // half a texel, weights 64 across and 192 down from texel (0, 0).
            const auto quad = ScreenQuad(-0.5f, -0.5f, static_cast<float>(width) - 0.5f, 0.5f, 0xFFFFFFFFu,
                                         0.375f, 0.625f, 0.375f, 0.625f);
            ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, quad, 2, false), RasterResult::kOk);
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(f.At(x, 0), 0x5E5E5E5Eu)
                    << "width " << width << " pixel " << x << " generic " << generic;
        }
    }
}

TEST(SoftRaster, SpecialisedPathsMatchTheGeneralOnes) {
    // Pseudo-random 8 x 8 texture with varied alpha.
    std::vector<std::uint32_t> texels(64);
    std::uint32_t seed = 99;
    for (auto& t : texels) {
        seed = seed * 1103515245u + 12345u;
        t = seed;
    }
    Texture argb(8, 8, texels), xrgb(8, 8, texels, D3DFMT_X8R8G8B8);
    struct Case {
        const RasterTexture* tex;
        std::uint32_t filter, address, src, dst, target;
        bool blend;
        std::uint32_t alphaFunc = D3DCMP_ALWAYS, alphaRef = 0;  // alpha test off by default
        bool textureOnly = false;  // the stage selects the texel instead of modulating it
        std::uint32_t zFunc = 0;   // a depth test on a D24S8 buffer of varied depths (0: none)
        bool zWrite = true;
        // With a factor, no texture: the stage modulates the diffuse colour by
        // the texture factor (the factor as the first argument with factorFirst).
        std::uint32_t factor = 0;
        bool factorFirst = false;
    };
    const Case cases[] = {
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true},
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         D3DFMT_X8R8G8B8, true},
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DBLEND_ONE, D3DBLEND_ONE, D3DFMT_A8R8G8B8, true},
        {&xrgb.tex, D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DFMT_A8R8G8B8, true},
        {&xrgb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_ONE, D3DBLEND_ZERO, D3DFMT_A8R8G8B8, false},
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true},
        // The alpha test under every comparison, with each writer: the texels'
        // varied alpha passes some pixels of every group of four and drops others.
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         D3DFMT_A8R8G8B8, true, D3DCMP_GREATER, 0x60},
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         D3DFMT_X8R8G8B8, true, D3DCMP_LESS, 0x50},
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_ONE, D3DBLEND_ZERO, D3DFMT_A8R8G8B8, false,
         D3DCMP_GREATEREQUAL, 0x40},
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DBLEND_ONE, D3DBLEND_ZERO, D3DFMT_X8R8G8B8, false,
         D3DCMP_LESSEQUAL, 0x30},
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_ONE, D3DBLEND_ONE, D3DFMT_A8R8G8B8, true,
         D3DCMP_NOTEQUAL, 0x20},
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DFMT_X8R8G8B8, true,
         D3DCMP_GREATER, 0x70},
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true, D3DCMP_EQUAL, 0x40},
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         D3DFMT_A8R8G8B8, true, D3DCMP_NEVER, 0},
        {&xrgb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         D3DFMT_A8R8G8B8, true, D3DCMP_GREATER, 0x60},
        // The texel alone, without the diffuse colour.
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true, D3DCMP_GREATER, 0x60, true},
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DBLEND_ONE, D3DBLEND_ZERO, D3DFMT_X8R8G8B8, false,
         D3DCMP_ALWAYS, 0, true},
        {&xrgb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DFMT_A8R8G8B8, true,
         D3DCMP_LESS, 0x90, true},
        // A test that passes every alpha but 255, over texels all of alpha 255
        // (an X8R8G8B8 texture alone): every pixel dropped.
        {&xrgb.tex, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_ONE, D3DBLEND_ZERO, D3DFMT_A8R8G8B8, false,
         D3DCMP_LESSEQUAL, 254, true},
        // Depth tests, with and without the alpha test and the depth write.
        {&argb.tex, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         D3DFMT_A8R8G8B8, true, D3DCMP_GREATER, 0x60, false, D3DCMP_LESSEQUAL},
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DBLEND_ONE, D3DBLEND_ZERO, D3DFMT_X8R8G8B8, false,
         D3DCMP_ALWAYS, 0, false, D3DCMP_LESS},
        {&argb.tex, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_ONE, D3DBLEND_ONE, D3DFMT_A8R8G8B8, true,
         D3DCMP_NOTEQUAL, 0x20, true, D3DCMP_GREATER, false},
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true, D3DCMP_ALWAYS, 0, false, D3DCMP_GREATEREQUAL},
        // The diffuse colour times the texture factor (plain coloured panels),
        // with each writer, an alpha test, a depth test; a factor of opaque
        // white (the colour as it is) and the arguments the other way round.
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true, D3DCMP_ALWAYS, 0, false, 0, true, 0xC080A0E0u},
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_ONE, D3DBLEND_ZERO, D3DFMT_X8R8G8B8, false,
         D3DCMP_ALWAYS, 0, false, 0, true, 0x7F3300FFu, true},
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_ONE, D3DBLEND_ONE, D3DFMT_A8R8G8B8, true,
         D3DCMP_GREATER, 0x30, false, 0, true, 0xFFFFFFFFu},
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DFMT_A8R8G8B8, true,
         D3DCMP_LESS, 0x70, false, 0, true, 0x9011EE77u},
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true, D3DCMP_ALWAYS, 0, false, D3DCMP_LESSEQUAL, true, 0xE0FF40FFu, true},
        {nullptr, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DFMT_A8R8G8B8,
         true, D3DCMP_ALWAYS, 0, false, D3DCMP_GREATER, false, 0xFFFFFFFFu},
    };
    // A screen quad and a tilted perspective quad with varied vertex colours.
    std::vector<TLVertex> flat = {{-3.3f, -2.1f, 0.5f, 1, 0xFF8040C0u, 0, -0.7f, -0.2f},
                                  {40.2f, 1.7f, 0.5f, 1, 0x80FFFFFFu, 0, 3.1f, 0.1f},
                                  {2.2f, 35.9f, 0.5f, 1, 0x40102030u, 0, -0.1f, 2.6f},
                                  {37.5f, 33.3f, 0.5f, 1, 0xC0A0B0C0u, 0, 2.9f, 2.8f}};
    // A glyph-sized quad of one colour: rows of one to three pixels.
    std::vector<TLVertex> sliver = ScreenQuad(20.3f, 3.6f, 23.1f, 30.2f, 0xB0C08040u, 0.1f, 0.3f, 0.6f, 2.9f);
    // One colour of blue and red 255 (the modulate multiplies green and alpha
    // only), and one of red and green 255 whose blue is not.
    std::vector<TLVertex> magenta = ScreenQuad(8.5f, 8.5f, 30.5f, 18.5f, 0x80FF40FFu, 0.3f, 0.2f, 1.4f, 1.1f);
    std::vector<TLVertex> yellow = ScreenQuad(4.5f, 12.5f, 21.5f, 25.5f, 0x90FFFF30u, 0.6f, 0.1f, 1.7f, 1.3f);
    // Screen-aligned rows: one whose texels stay inside one repetition of the
    // texture (v wraps past it), one that crosses its edges.
    std::vector<TLVertex> inside = ScreenQuad(1.5f, 2.5f, 31.5f, 12.5f, 0x90FFFFFFu, 0.1f, 1.1f, 0.85f, 1.8f);
    std::vector<TLVertex> oneToOne = ScreenQuad(3.5f, 20.5f, 11.5f, 28.5f, 0xC0FFFFFFu);  // a texel a pixel
    std::vector<TLVertex> across =
        ScreenQuad(2.5f, 14.5f, 34.5f, 30.5f, 0xFFFFFFFFu, -0.4f, 0.2f, 1.3f, 0.9f);
    // Rows of odd widths, texel-aligned or not: a copy of a texel a pixel with
    // both weights 0 across the texture's left and lower edges; weights 0
    // across and varied down; both weights 255, and both 1, at a texel a pixel; texels 2.5
    // a pixel across both edges; u falling across the right edge; u at the
    // bound of the positions.
    std::vector<TLVertex> copied =
        ScreenQuad(5.5f, 1.5f, 18.5f, 6.5f, 0xFFFFFFFFu, -0.375f, 0.75f, 1.25f, 1.375f);
    std::vector<TLVertex> alignedAcross =
        ScreenQuad(20.5f, 2.5f, 31.5f, 9.5f, 0xE0FFFFFFu, 0.5f, 0.1f, 1.875f, 0.7f);
    const float w255 = 255.0f / 2048.0f;  // a position 255/256 of a texel past its centre
    std::vector<TLVertex> heavy =
        ScreenQuad(0.5f, 24.5f, 9.5f, 29.5f, 0xD0FFFFFFu, w255, w255, w255 + 1.125f, w255 + 0.625f);
    const float w1 = 1.0f / 2048.0f;  // and 1/256 of a texel past it
    std::vector<TLVertex> light =
        ScreenQuad(24.5f, 28.5f, 33.5f, 31.5f, 0xD0FFFFFFu, w1, w1, w1 + 1.125f, w1 + 0.375f);
    std::vector<TLVertex> minified =
        ScreenQuad(22.5f, 12.5f, 29.5f, 15.5f, 0xA0FFFFFFu, -0.9f, 0.3f, 1.3f, 0.45f);
    std::vector<TLVertex> falling =
        ScreenQuad(12.5f, 22.5f, 27.5f, 27.5f, 0xF0FFFFFFu, 1.2f, 0.95f, -0.3f, 1.1f);
    // u so far left that its texel positions meet the fixed point's bound.
    std::vector<TLVertex> farLeft =
        ScreenQuad(1.5f, 26.5f, 14.5f, 30.5f, 0xC0FFFFFFu, -3.0e6f, 0.2f, -3.0e6f + 2.0f, 0.9f);
    std::vector<LVertex> tilted = {{-1, 1, 1, 0, 0, -1, 0xFF8040C0u, 0, 0},
                                   {2, 2, 2, 0, 0, -1, 0x80FFFFFFu, 3, 0},
                                   {-1, -1, 1, 0, 0, -1, 0x40102030u, 0, 3},
                                   {2, -2, 2, 0, 0, -1, 0xC0A0B0C0u, 3, 3}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> results[2], depths[2];
        for (int generic = 0; generic < 2; ++generic) {
            Frame f(36, 32, c.target);
            for (std::size_t i = 0; i < f.color.size(); ++i) {
                f.color[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0xFF000000u;
                // Depths around the quads' 0.5, with stencil bits the test must keep.
                f.depth[i] = (0x7FFFF0u + static_cast<std::uint32_t>(i * 40503u) % 32u) << 8 | (i & 0xFFu);
            }
            SoftRasterizer r;
            r.SetForceGenericPaths(generic == 1);
            RasterState s = State2D(36, 32);
            if (c.tex) UseTextureModulate(s, c.tex);
            if (c.textureOnly) s.stages[0].colorOp = s.stages[0].alphaOp = D3DTOP_SELECTARG1;
            if (c.factor != 0) {
                RasterStage& st = s.stages[0];
                st.texture = nullptr;
                st.colorOp = st.alphaOp = D3DTOP_MODULATE;
                st.colorArg1 = st.alphaArg1 = c.factorFirst ? D3DTA_TFACTOR : D3DTA_DIFFUSE;
                st.colorArg2 = st.alphaArg2 = c.factorFirst ? D3DTA_DIFFUSE : D3DTA_TFACTOR;
                s.textureFactor = c.factor;
            }
            s.stages[0].minFilter = s.stages[0].magFilter = c.filter;
            s.stages[0].addressU = s.stages[0].addressV = c.address;
            s.alphaBlendEnable = c.blend;
            s.srcBlend = c.src;
            s.destBlend = c.dst;
            s.alphaTestEnable = c.alphaFunc != D3DCMP_ALWAYS;
            s.alphaFunc = c.alphaFunc;
            s.alphaRef = c.alphaRef;
            const bool depth = c.zFunc != 0;
            s.zEnable = depth ? D3DZB_TRUE : D3DZB_FALSE;
            s.zFunc = c.zFunc;
            s.zWriteEnable = c.zWrite;
            ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, flat, 2, depth), RasterResult::kOk);
            for (const auto* quad : {&sliver, &magenta, &yellow, &inside, &oneToOne, &across, &copied,
                                     &alignedAcross, &heavy, &light, &minified, &falling, &farLeft})
                ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, *quad, 2, depth),
                          RasterResult::kOk);
            s.projection.m[2][2] = 100.0f / 99.0f;
            s.projection.m[2][3] = 1.0f;
            s.projection.m[3][2] = -100.0f / 99.0f;
            s.projection.m[3][3] = 0.0f;
            ASSERT_EQ(DrawVertices(r, f, s, kLFvf, D3DPT_TRIANGLESTRIP, tilted, 2, depth), RasterResult::kOk);
            results[generic] = f.color;
            depths[generic] = f.depth;
        }
        EXPECT_EQ(depths[0], depths[1]) << "depth test " << c.zFunc << " alpha test " << c.alphaFunc;
        EXPECT_EQ(results[0], results[1])
            << "filter " << c.filter << " address " << c.address << " blend " << c.src << "/" << c.dst
            << " alpha test " << c.alphaFunc << (c.textureOnly ? " texture only" : "") << " factor "
            << std::hex << c.factor;
    }
}

// Screen-aligned quads at seeded random places and texel scales (a texel a
// pixel on texel centres, magnified, minified, mirrored, far from the
// origin) over textures of one texel to sixteen a side under every pair of
// address modes: the texel written as it is, so the fast rows must give the
// plain path's every pixel.
TEST(SoftRaster, ScreenAlignedRowsMatchThePlainPathAtRandom) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {1, 8}, {8, 1}, {2, 2}, {8, 8}, {16, 4}, {4, 16}, {6, 5}};
    std::uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(next() % 65536) / 65536.0f;
    };
    int compared = 0;
    for (const Size& size : sizes) {
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(size.w) * size.h);
        for (auto& t : texels) t = next() * 2654435761u;
        Texture tex(size.w, size.h, texels);
        for (int round = 0; round < 40; ++round) {
            const int x0 = static_cast<int>(next() % 60) - 10, width = 1 + static_cast<int>(next() % 140);
            const int y0 = static_cast<int>(next() % 12) - 2, height = 1 + static_cast<int>(next() % 10);
            float u0 = 0, u1 = 0, v0 = uniform(-2.0f, 2.0f), v1 = v0 + uniform(-1.0f, 1.0f);
            switch (next() % 4) {
                case 0:  // a texel a pixel, texel centres on pixel centres
                    u0 = static_cast<float>(static_cast<int>(next() % 40) - 20) / static_cast<float>(size.w);
                    u1 = u0 + static_cast<float>(width) / static_cast<float>(size.w);
                    v0 = static_cast<float>(static_cast<int>(next() % 40) - 20) / static_cast<float>(size.h);
                    v1 = v0 + static_cast<float>(height) / static_cast<float>(size.h);
                    break;
                case 1:  // magnified or minified, rising or falling
                    u0 = uniform(-3.0f, 3.0f);
                    u1 = u0 + uniform(-12.0f, 12.0f);
                    break;
                case 2:  // a texel a pixel off the centres
                    u0 = uniform(-3.0f, 3.0f);
                    u1 = u0 + static_cast<float>(width) / static_cast<float>(size.w);
                    break;
                default:  // far from the origin
                    u0 = uniform(-3.0e4f, 3.0e4f);
                    u1 = u0 + uniform(-2.0f, 2.0f);
                    break;
            }
            const std::uint32_t modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP};
            const std::uint32_t addressU = modes[next() % 2], addressV = modes[next() % 2];
            const std::uint32_t filter = next() % 4 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
            const auto quad = ScreenQuad(static_cast<float>(x0) - 0.5f, static_cast<float>(y0) - 0.5f,
                                         static_cast<float>(x0 + width) - 0.5f,
                                         static_cast<float>(y0 + height) - 0.5f, 0xFFFFFFFFu, u0, v0, u1, v1);
            std::vector<std::uint32_t> results[2];
            for (int generic = 0; generic < 2; ++generic) {
                Frame f(160, 12);
                f.Fill(0x01020304u);
                SoftRasterizer r;
                r.SetForceGenericPaths(generic == 1);
                RasterState s = State2D(160, 12);
                UseTextureModulate(s, &tex.tex);
                s.stages[0].colorOp = s.stages[0].alphaOp = D3DTOP_SELECTARG1;
                s.stages[0].minFilter = s.stages[0].magFilter = filter;
                s.stages[0].addressU = addressU;
                s.stages[0].addressV = addressV;
                ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, quad, 2, false),
                          RasterResult::kOk);
                results[generic] = f.color;
            }
            ++compared;
            ASSERT_EQ(results[0], results[1])
                << size.w << " x " << size.h << " quad " << x0 << "," << y0 << " " << width << " x " << height
                << " u " << u0 << ".." << u1 << " v " << v0 << ".." << v1 << " address " << addressU << "/"
                << addressV << " filter " << filter;
        }
    }
    EXPECT_EQ(compared, 320);
}

// A clear that replaces every stored bit fills each row of the rectangle in
// bulk; one that keeps some bits (the stencil under a depth-only clear)
// keeps them; words outside the rectangle stay as they were.
TEST(SoftRaster, DepthClearsFillTheRectangleAndKeepWhatTheyDoNotClear) {
    struct Case {
        const char* name;
        std::uint32_t format;
        std::uint32_t flags;
        std::uint32_t inside;
    };
    const Case cases[] = {
        // Depth 1.0 in the top 24 bits, stencil 0x5A in the low 8.
        {"d24s8_depth_and_stencil", D3DFMT_D24S8, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFFFFFF5Au},
        {"d24s8_depth_keeps_stencil", D3DFMT_D24S8, D3DCLEAR_ZBUFFER, 0xFFFFFFA5u},
        {"d24s8_stencil_keeps_depth", D3DFMT_D24S8, D3DCLEAR_STENCIL, 0x1234565Au},
        // Two bytes a word: the low half of each 32-bit cell of the frame
        // holds one word, the high half the next.
        {"d16_depth", D3DFMT_D16, D3DCLEAR_ZBUFFER, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        Frame f(16, 4, D3DFMT_A8R8G8B8, c.format);
        f.depth.assign(f.depth.size(), 0x123456A5u);
        SoftRasterizer r;
        const RasterViewport viewport{0, 0, 16, 4, 0.0f, 1.0f};
        // Cells 1..10 of rows 1..2 (two groups of four words and two more);
        // cells 1..2 (words 2..5) for the 16-bit format.
        const bool wide = c.format == D3DFMT_D16;
        const RasterRect rect{wide ? 2 : 1, 1, wide ? 6 : 11, 3};
        const int end = wide ? 3 : 11;
        ASSERT_EQ(r.Clear(f.Targets(), viewport, c.flags, 0, 1.0f, 0x5A, &rect, 1), RasterResult::kOk)
            << c.name;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool in = y >= 1 && y < 3 && x >= 1 && x < end;
                EXPECT_EQ(f.depth[static_cast<std::size_t>(y) * 16 + x], in ? c.inside : 0x123456A5u)
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}
// The exclusion rectangle: a draw that writes only colour leaves it out of
// its spans (on the fused and the general paths alike, cut to the viewport),
// and so does a point list; a draw that writes depth covers it, so the depth
// buffer is what it would be without it.
TEST(SoftRaster, TheExclusionIsLeftOutOfColourOnlyDrawsAndNotOfDepthWrites) {
    struct Case {
        RasterRect exclusion;
        bool generic, depthWrite;
        int x1, y1, x2, y2;  // the pixels left out, x2 and y2 exclusive
    };
    const Case cases[] = {
        {{4, 3, 11, 9}, false, false, 4, 3, 11, 9},    {{4, 3, 11, 9}, true, false, 4, 3, 11, 9},
        {{12, -2, 20, 5}, false, false, 12, 0, 16, 5}, {{0, 0, 16, 16}, false, false, 0, 0, 16, 16},
        {{4, 3, 11, 9}, false, true, 0, 0, 0, 0},      {{6, 6, 6, 10}, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.exclusion.x1 << "," << c.exclusion.y1 << " " << c.exclusion.x2 << ","
                     << c.exclusion.y2 << " generic " << c.generic << " depth " << c.depthWrite);
        Frame f(16, 16);
        SoftRasterizer r;
        r.SetForceGenericPaths(c.generic);
        RasterState s = State2D(16, 16);
        s.exclusion = c.exclusion;
        if (c.depthWrite) {
            s.zEnable = D3DZB_TRUE;
            s.zWriteEnable = true;
            s.zFunc = D3DCMP_ALWAYS;
        }
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, ScreenQuad(0, 0, 16, 16, 0xFF336699u), 2,
                               c.depthWrite),
                  RasterResult::kOk);
        int left = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool out = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
                left += out;
                ASSERT_EQ(f.At(x, y), out ? 0u : 0xFF336699u) << x << "," << y;
                if (c.depthWrite) {
                    ASSERT_NE(f.depth[static_cast<std::size_t>(y * 16 + x)], 0u) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(r.PixelsShaded(), static_cast<std::uint64_t>(256 - left));
        // Points: the one inside the rectangle is left out too.
        Frame g(16, 16);
        std::vector<TLVertex> points = {{5.0f, 4.0f, 0.5f, 1, 0xFF0000FFu, 0, 0, 0},
                                        {1.0f, 1.0f, 0.5f, 1, 0xFF0000FFu, 0, 0, 0}};
        ASSERT_EQ(DrawVertices(r, g, s, kTLFvf, D3DPT_POINTLIST, points, 2, c.depthWrite), RasterResult::kOk);
        const bool pointOut = 5 >= c.x1 && 5 < c.x2 && 4 >= c.y1 && 4 < c.y2;
        EXPECT_EQ(g.At(5, 4), pointOut ? 0u : 0xFF0000FFu);
        EXPECT_EQ(g.At(1, 1), (1 >= c.x1 && 1 < c.x2 && 1 >= c.y1 && 1 < c.y2) ? 0u : 0xFF0000FFu);
    }
}

}  // namespace
}  // namespace varnok::platform::raster
