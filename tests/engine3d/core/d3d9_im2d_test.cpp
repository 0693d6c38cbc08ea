#include "engine3d/core/d3d9_im2d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/engine.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;

// The one stand-in raster of these tests: its texture is made by the test.
int g_raster = 0;
IDirect3DTexture9* g_texture = nullptr;
bool BindTestRaster(void* raster, D3D9RasterBinding* out) {
    *out = D3D9RasterBinding{g_texture, true, -1, -1};
    return raster == &g_raster && g_texture;
}

void* Value(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

// A strip of two triangles over pixels [x0, x1) x [y0, y1).
std::vector<Im2DVertex> Quad(float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    return {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
            {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 0.0f},
            {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 1.0f},
            {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 1.0f}};
}

class Im2D : public D3D9DriverTest {
protected:
    void TearDown() override {
        if (g_texture) {
            g_texture->Release();
            g_texture = nullptr;
        }
        D3D9DriverTest::TearDown();
    }
    // Blending by vertex alpha, no depth, no culling, nearest texels; a scene
    // open on a back buffer cleared to dark blue.
    void PrepareScene() {
        ASSERT_EQ(ApplyEngineRenderState(kRenderStateVertexAlpha, Value(1)), 1);
        ASSERT_EQ(ApplyEngineRenderState(kRenderStateZTest, Value(0)), 1);
        ASSERT_EQ(ApplyEngineRenderState(kRenderStateZWrite, Value(0)), 1);
        ASSERT_EQ(ApplyEngineRenderState(kRenderStateCullMode, Value(1)), 1);
        ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureFilter, Value(1)), 1);
        ASSERT_TRUE(BeginDeviceScene());
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080u, 1.0f, 0), D3D_OK);
    }
    // A 2 x 2 texture: opaque red, opaque green / half-transparent blue, fully transparent white.
    void MakeTexture() {
        ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(g_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        auto* row0 = static_cast<std::uint32_t*>(locked.pBits);
        auto* row1 =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + locked.Pitch);
        row0[0] = 0xFFFF0000u;
        row0[1] = 0xFF00FF00u;
        row1[0] = 0x800000FFu;
        row1[1] = 0x00FFFFFFu;
        g_texture->UnlockRect(0);
        SetD3D9RasterBindingFunction(BindTestRaster);
    }
    std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * kWidth + x] & 0x00FFFFFFu;
    }
};

TEST_F(Im2D, TexturedAndTranslucentQuadsBlendIntoTheBackBuffer) {
    ASSERT_TRUE(Start());
    MakeTexture();
    PrepareScene();
    std::vector<Im2DVertex> plain = Quad(0, 0, 8, 8, 0x80FF0000u);  // half-transparent red
    ASSERT_EQ(Im2DDrawPrimitive(kIm2DTriangleStrip, plain.data(), 4), 1);
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureRaster, &g_raster), 1);
    std::vector<Im2DVertex> textured = Quad(16, 8, 24, 16, 0xFFFFFFFFu);
    ASSERT_EQ(Im2DDrawPrimitive(kIm2DTriangleStrip, textured.data(), 4), 1);
    // Through the device block as the application calls it.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureRaster, nullptr), 1);
    std::vector<Im2DVertex> line = {{40.0f, 20.0f, 0.5f, 1.0f, 0xFFFFFF00u, 0, 0},
                                    {50.0f, 20.0f, 0.5f, 1.0f, 0xFFFFFF00u, 0, 0}};
    EngineDevice& block = GetEngineInstance()->device;
    ASSERT_NE(block.im2DLine, nullptr);
    ASSERT_EQ(block.im2DLine(line.data(), 2, 0, 1), 1);
    const std::vector<std::uint32_t> pixels = BackBufferPixels();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));

    struct Expected {
        int x, y;
        std::uint32_t rgb;
    };
    const Expected expected[] = {
        {30, 25, 0x000080},  // background
        {3, 3, 0x800040},    // red at alpha 128 over blue: 255*128/255 = 128 red, 128*127/255 = 64 blue
        {7, 7, 0x800040},    // last pixel of the quad
        {8, 3, 0x000080},    // first pixel past it
        {17, 9, 0xFF0000},   // texel (0, 0), opaque red
        {22, 10, 0x00FF00},  // texel (1, 0), opaque green
        {17, 13, 0x0000C0},  // texel (0, 1): 128 blue + 64 left of the background
        {22, 14, 0x000080},  // texel (1, 1): alpha 0 fails the alpha test
        {45, 20, 0xFFFF00},  // the line
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(Pixel(pixels, e.x, e.y), e.rgb) << e.x << "," << e.y;
    }
}

bool SubRasterAt12And6(bool, float* x, float* y) {
    *x = 12.0f;
    *y = 6.0f;
    return true;
}

TEST_F(Im2D, VerticesMoveByTheTargetRastersOffset) {
    ASSERT_TRUE(Start());
    PrepareScene();
    SetIm2DTargetOffsetFunction(SubRasterAt12And6);
    std::vector<Im2DVertex> quad = Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    const bool drawn = Im2DDrawPrimitive(kIm2DTriangleStrip, quad.data(), 4) == 1;
    SetIm2DTargetOffsetFunction(nullptr);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(quad[0].x, -0.5f);  // the caller's vertices are left as they were
    const std::vector<std::uint32_t> pixels = BackBufferPixels();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(Pixel(pixels, 0, 0), 0x000080u);
    EXPECT_EQ(Pixel(pixels, 12, 6), 0xFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 15, 9), 0xFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 16, 10), 0x000080u);
}

TEST_F(Im2D, IndexedPrimitivesUseTheIndexBufferOnlyWhenIndicesReuseVertices) {
    ASSERT_TRUE(Start());
    PrepareScene();
    std::vector<Im2DVertex> fan = Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    std::uint16_t fanIndices[6] = {0, 1, 3, 2, 0, 1};
    Log().Clear();
    ASSERT_EQ(Im2DDrawIndexedPrimitive(kIm2DTriangleFan, fan.data(), 4, fanIndices, 6), 1);
    const std::vector<D3D9CallRecord> indexed = Log().Of(D3D9Call::kDrawIndexedPrimitive);
    ASSERT_EQ(indexed.size(), 1u);
    EXPECT_EQ(indexed[0].args[0], static_cast<DWORD>(D3DPT_TRIANGLEFAN));
    EXPECT_EQ(indexed[0].args[3], 4u);  // vertex count
    EXPECT_EQ(indexed[0].args[4], 0u);  // start index
    EXPECT_EQ(indexed[0].args[5], 4u);  // primitives: 6 - 2
    EXPECT_EQ(Im2DNextIndex(), 6u);

    // Six vertices, four indices: expanded into four vertices, no indices.
    std::vector<Im2DVertex> six = fan;
    six.insert(six.end(), fan.begin(), fan.begin() + 2);
    std::uint16_t fourIndices[4] = {5, 1, 3, 2};
    Log().Clear();
    ASSERT_EQ(Im2DDrawIndexedPrimitive(kIm2DTriangleFan, six.data(), 6, fourIndices, 4), 1);
    EXPECT_EQ(Log().Count(D3D9Call::kDrawIndexedPrimitive), 0u);
    const std::vector<D3D9CallRecord> expanded = Log().Of(D3D9Call::kDrawPrimitive);
    ASSERT_EQ(expanded.size(), 1u);
    EXPECT_EQ(expanded[0].args[2], 2u);

    // Refused before anything is drawn: more than 10,000 indices, an index past
    // the vertices, vertex indices out of range, an unknown primitive.
    std::vector<std::uint16_t> many(10001, 0);
    std::uint16_t past[4] = {0, 1, 2, 9};
    Log().Clear();
    EXPECT_EQ(Im2DDrawIndexedPrimitive(kIm2DTriangleList, fan.data(), 4, many.data(), 10001), 0);
    EXPECT_EQ(Im2DDrawIndexedPrimitive(kIm2DTriangleFan, six.data(), 6, past, 4), 0);
    EXPECT_EQ(Im2DDrawLine(fan.data(), 4, 0, 4), 0);
    EXPECT_EQ(Im2DDrawTriangle(fan.data(), 4, -1, 1, 2), 0);
    EXPECT_EQ(Im2DDrawPrimitive(7, fan.data(), 4), 0);
    EXPECT_EQ(Log().Count(D3D9Call::kDrawPrimitive) + Log().Count(D3D9Call::kDrawIndexedPrimitive), 0u);
}

TEST_F(Im2D, VertexCountsAreHeldInThirtyTwoBits) {
    ASSERT_TRUE(Start());
    PrepareScene();
    // 65,536 vertices: a 16-bit count would wrap to 0 and draw nothing.
    std::vector<Im2DVertex> many(65536, Im2DVertex{1.0f, 1.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0});
    Log().Clear();
    ASSERT_EQ(Im2DDrawPrimitive(kIm2DTriangleList, many.data(), 65536), 1);
    const std::vector<D3D9CallRecord> draws = Log().Of(D3D9Call::kDrawPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[2], 21845u);  // 65,536 / 3, remainder dropped
}

TEST_F(Im2D, TheOwnBufferHoldsExactly9362VerticesThenStartsAgain) {
    ASSERT_TRUE(Start(testing::SoftwareVertexProcessing()));
    ASSERT_TRUE(Im2DHasOwnVertexBuffer());
    PrepareScene();
    std::vector<Im2DVertex> full(kIm2DOwnVertexCapacity,
                                 Im2DVertex{1.0f, 1.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0});
    ASSERT_EQ(Im2DDrawPrimitive(kIm2DPointList, full.data(), static_cast<std::int32_t>(full.size())), 1);
    EXPECT_EQ(Im2DNextVertex(), 9362u);
    std::vector<Im2DVertex> tri = Quad(0, 0, 2, 2, 0xFFFFFFFFu);
    Log().Clear();
    ASSERT_EQ(Im2DDrawTriangle(tri.data(), 4, 0, 1, 2), 1);
    const std::vector<D3D9CallRecord> locks = Log().Of(D3D9Call::kLockVertexBuffer);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].args[0], 0u);
    EXPECT_EQ(locks[0].args[2], D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    EXPECT_EQ(Im2DNextVertex(), 3u);
    // The buffers come back after a reset, and drawing goes on.
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    ASSERT_TRUE(BeginDeviceScene());
    EXPECT_EQ(Im2DDrawTriangle(tri.data(), 4, 0, 1, 2), 1);
}

TEST_F(Im2D, ARefusedIndexBufferLeavesNoBuffersBehind) {
    ASSERT_TRUE(Start(testing::SoftwareVertexProcessing()));
    ReleaseIm2DBuffers();
    const UINT before = control_->LiveResourceCount(D3DPOOL_DEFAULT);
    control_->FailNextCalls(D3D9Call::kCreateIndexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(CreateIm2DBuffers());
    EXPECT_FALSE(Im2DHasOwnVertexBuffer());
    EXPECT_EQ(control_->LiveResourceCount(D3DPOOL_DEFAULT), before);  // the own vertex buffer went too
    ASSERT_TRUE(CreateIm2DBuffers());
    EXPECT_TRUE(Im2DHasOwnVertexBuffer());
    EXPECT_EQ(control_->LiveResourceCount(D3DPOOL_DEFAULT), before + 2);
}

}  // namespace
}  // namespace varnok::engine
