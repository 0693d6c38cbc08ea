// Fill rate of the software rasteriser on one core: full-screen, textured,
// alpha-blended quads into a 640 x 480 A8R8G8B8 target, reported as pixels
// per second, beside a plain memcpy of the same frame bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/soft_raster.h"

namespace {

using namespace varnok;
using namespace varnok::platform::raster;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTexSize = 256;

struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u, v;
};

struct ModelVertex {
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};

struct Scene {
    std::vector<std::uint32_t> color = std::vector<std::uint32_t>(kWidth * kHeight, 0xFF203040u);
    std::vector<std::uint32_t> texels = std::vector<std::uint32_t>(kTexSize * kTexSize);
    RasterTexture texture;
    RasterTargets targets;
    RasterState state;
    SoftRasterizer raster;

    Scene() {
        std::uint32_t seed = 12345;
        for (std::uint32_t& t : texels) {
            seed = seed * 1664525u + 1013904223u;
            t = seed | 0x40000000u;
        }
        texture.format = D3DFMT_A8R8G8B8;
        texture.levelCount = 1;
        texture.levels[0] = {reinterpret_cast<std::uint8_t*>(texels.data()), kTexSize * 4, kTexSize, kTexSize,
                             D3DFMT_A8R8G8B8};
        targets.color = {reinterpret_cast<std::uint8_t*>(color.data()), kWidth * 4, kWidth, kHeight,
                         D3DFMT_A8R8G8B8};
        state.viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
        state.zEnable = D3DZB_FALSE;
        state.cullMode = D3DCULL_NONE;
        state.lighting = false;
        state.alphaBlendEnable = true;
        state.srcBlend = D3DBLEND_SRCALPHA;
        state.destBlend = D3DBLEND_INVSRCALPHA;
        RasterStage& s0 = state.stages[0];
        s0.texture = &texture;
        s0.colorOp = D3DTOP_MODULATE;
        s0.colorArg1 = D3DTA_TEXTURE;
        s0.colorArg2 = D3DTA_DIFFUSE;
        s0.alphaOp = D3DTOP_MODULATE;
        s0.alphaArg1 = D3DTA_TEXTURE;
        s0.alphaArg2 = D3DTA_DIFFUSE;
        state.stages[1].colorOp = D3DTOP_DISABLE;
        state.stages[1].alphaOp = D3DTOP_DISABLE;
    }
};

void ReportPixels(benchmark::State& state) {
    double pixels = static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations());
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
}

// Screen-space quads as the 2D layer draws them; Arg 0 point, 1 bilinear
// sampling (the texture repeats twice across the screen, 0.8 texels a
// pixel), 2 bilinear at a texel a pixel with the texel centres on the pixel
// centres, as the menus draw their pictures (both weights 0).
void BM_RasterScreenQuad(benchmark::State& bench) {
    Scene scene;
    std::uint32_t filter = bench.range(0) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    scene.state.stages[0].minFilter = filter;
    scene.state.stages[0].magFilter = filter;
    const bool aligned = bench.range(0) == 2;
    const float ru = aligned ? static_cast<float>(kWidth) / kTexSize : 2.0f;
    const float rv = aligned ? static_cast<float>(kHeight) / kTexSize : 2.0f;
    ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, 0.0f, 0.0f},
                            {kWidth - 0.5f, -0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, ru, 0.0f},
                            {-0.5f, kHeight - 0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, 0.0f, rv},
                            {kWidth - 0.5f, kHeight - 0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, ru, rv}};
    RasterVertexInput input;
    input.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    input.streams[0] = {reinterpret_cast<const std::uint8_t*>(quad), sizeof quad, sizeof(ScreenVertex)};
    RasterDraw draw;
    draw.primitiveType = D3DPT_TRIANGLESTRIP;
    draw.primitiveCount = 2;
    for (auto _ : bench) {
        RasterResult result = scene.raster.Draw(scene.targets, scene.state, input, draw);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    ReportPixels(bench);
}
BENCHMARK(BM_RasterScreenQuad)->Arg(0)->Arg(1)->Arg(2);

// The same bilinear screen quad with the alpha test on, as the menus draw
// their blended sprites (a texel's alpha under the reference is dropped):
// Arg 0 blended as above, 1 written opaque, 2 blended over a D24S8 depth
// buffer with the depth test (less or equal) and write on.
void BM_RasterAlphaTestQuad(benchmark::State& bench) {
    Scene scene;
    scene.state.stages[0].minFilter = D3DTEXF_LINEAR;
    scene.state.stages[0].magFilter = D3DTEXF_LINEAR;
    scene.state.alphaTestEnable = true;
    scene.state.alphaFunc = D3DCMP_GREATER;
    scene.state.alphaRef = 0x60;
    scene.state.alphaBlendEnable = bench.range(0) != 1;
    std::vector<std::uint32_t> depth(kWidth * kHeight, 0xFFFFFF00u);
    if (bench.range(0) == 2) {
        scene.targets.depth = {reinterpret_cast<std::uint8_t*>(depth.data()), kWidth * 4, kWidth, kHeight,
                               D3DFMT_D24S8};
        scene.state.zEnable = D3DZB_TRUE;
        scene.state.zFunc = D3DCMP_LESSEQUAL;
        scene.state.zWriteEnable = true;
    }
    const float r = 2.0f;
    ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, 0.0f, 0.0f},
                            {kWidth - 0.5f, -0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, r, 0.0f},
                            {-0.5f, kHeight - 0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, 0.0f, r},
                            {kWidth - 0.5f, kHeight - 0.5f, 0.5f, 1.0f, 0xC0FFFFFFu, r, r}};
    RasterVertexInput input;
    input.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    input.streams[0] = {reinterpret_cast<const std::uint8_t*>(quad), sizeof quad, sizeof(ScreenVertex)};
    RasterDraw draw;
    draw.primitiveType = D3DPT_TRIANGLESTRIP;
    draw.primitiveCount = 2;
    for (auto _ : bench) {
        RasterResult result = scene.raster.Draw(scene.targets, scene.state, input, draw);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    ReportPixels(bench);
}
BENCHMARK(BM_RasterAlphaTestQuad)->Arg(0)->Arg(1)->Arg(2);

// A quad through the full transform with a perspective projection, tilted so
// every pixel needs its own perspective divide.
void BM_RasterPerspectiveQuad(benchmark::State& bench) {
    Scene scene;
    RasterMatrix& p = scene.state.projection;
    p = RasterMatrix{};
    p.m[2][2] = 100.0f / 99.0f;
    p.m[2][3] = 1.0f;
    p.m[3][2] = -100.0f / 99.0f;
    p.m[3][3] = 0.0f;
    // Corners at depth 1 on the left and 2 on the right fill the screen exactly.
    ModelVertex quad[4] = {{-1.0f, 1.0f, 1.0f, 0xC0FFFFFFu, 0.0f, 0.0f},
                           {2.0f, 2.0f, 2.0f, 0xC0FFFFFFu, 2.0f, 0.0f},
                           {-1.0f, -1.0f, 1.0f, 0xC0FFFFFFu, 0.0f, 2.0f},
                           {2.0f, -2.0f, 2.0f, 0xC0FFFFFFu, 2.0f, 2.0f}};
    RasterVertexInput input;
    input.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    input.streams[0] = {reinterpret_cast<const std::uint8_t*>(quad), sizeof quad, sizeof(ModelVertex)};
    RasterDraw draw;
    draw.primitiveType = D3DPT_TRIANGLESTRIP;
    draw.primitiveCount = 2;
    for (auto _ : bench) {
        RasterResult result = scene.raster.Draw(scene.targets, scene.state, input, draw);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    ReportPixels(bench);
}
BENCHMARK(BM_RasterPerspectiveQuad);

// A clear of the colour target and a D24S8 depth-stencil buffer, as a frame
// begins; Arg 0 depth only (the stencil kept: each word read and written),
// 1 depth and stencil (every bit replaced: a bulk fill).
void BM_RasterClear(benchmark::State& bench) {
    Scene scene;
    std::vector<std::uint32_t> depth(kWidth * kHeight, 0);
    RasterTargets targets = scene.targets;
    targets.depth = {reinterpret_cast<std::uint8_t*>(depth.data()), kWidth * 4, kWidth, kHeight,
                     D3DFMT_D24S8};
    const std::uint32_t flags =
        D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (bench.range(0) == 1 ? D3DCLEAR_STENCIL : 0u);
    for (auto _ : bench) {
        if (scene.raster.Clear(targets, scene.state.viewport, flags, 0xFF000000u, 1.0f, 0, nullptr, 0) !=
            RasterResult::kOk)
            return bench.SkipWithError("clear failed");
        benchmark::DoNotOptimize(depth.data());
        benchmark::ClobberMemory();
    }
    ReportPixels(bench);
}
BENCHMARK(BM_RasterClear)->Arg(0)->Arg(1);

// The floor: copying the frame's bytes once per iteration.
void BM_MemcpyFrame(benchmark::State& bench) {
    std::vector<std::uint32_t> src(kWidth * kHeight, 0x11223344u), dst(kWidth * kHeight);
    for (auto _ : bench) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    ReportPixels(bench);
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace
