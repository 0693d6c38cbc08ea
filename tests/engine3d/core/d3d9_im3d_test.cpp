/*
 * Checks immediate-mode 3D drawing, both in what reaches the back buffer and in which device calls
 * carry it there. Im3DTransformVertices opens a batch from the caller's vertices, a matrix and
 * flags, Im3DDraw or Im3DDrawIndexed may then draw it more than once, and Im3DFinish closes it.
 * Pixel tests end the camera update before reading the back buffer, while path tests clear the
 * call log just before the draw they measure. Pipeline replacement, refused calls, index buffer
 * life across a device reset and behaviour on the null driver are covered as well.
 */
#include "engine3d/core/d3d9_im3d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/pipeline.h"
#include "engine3d/core/raster.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;
using testing::TakeError;

// ApplyEngineRenderState takes its value as a pointer, so small numbers travel inside the pointer
// itself. The raster state uses the same parameter for a real address.
void* Value(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

// The nine four-byte fields add up to the 36-byte stride expected when a draw reads the caller's
// memory directly. Texture coordinates start at zero, and the textured test fills them in
// afterwards.
Im3DVertex V(float x, float y, float z, std::uint32_t colour) {
    return Im3DVertex{x, y, z, 0, 0, 1, colour, 0, 0};
}

// The clear colour of BeginFrame without its alpha byte, which is the form Pixel returns.
constexpr std::uint32_t kBackground = 0x000080u;

// Owns the camera and its two rasters. A test that draws calls Start and then BeginFrame; TearDown
// closes whatever batch or camera update the test left open.
class Im3D : public D3D9DriverTest {
protected:
    // Cleanup runs from the inside out: batch, camera update, rasters, camera, and only then the
    // engine, because the earlier steps are engine calls and need it running.
    void TearDown() override {
        // With no batch open this returns 0, which is a normal outcome here, so the result is
        // ignored.
        Im3DFinish();
        // The comparison with the current camera keeps an update that the test has already ended
        // from being ended a second time.
        if (camera_ && GetD3D9CurrentCamera() == camera_) CameraEndUpdate(camera_);
        if (camera_) {
            if (camera_->frameBuffer) RasterDestroy(camera_->frameBuffer);
            if (camera_->zBuffer) RasterDestroy(camera_->zBuffer);
            CameraDestroy(camera_);
        }
        D3D9DriverTest::TearDown();
    }
    // The default camera (no frame: at the origin looking down +z, view
    // window 1 x 1, near 0.05, far 10) over the whole 64 x 32 back buffer,
    // cleared to dark blue, no depth test and no culling.
    void BeginFrame() {
        camera_ = CameraCreate();
        ASSERT_NE(camera_, nullptr);
        camera_->frameBuffer = RasterCreate(kWidth, kHeight, 0, kRasterTypeCamera);
        camera_->zBuffer = RasterCreate(kWidth, kHeight, 0, kRasterTypeZBuffer);
        ASSERT_NE(camera_->frameBuffer, nullptr);
        const std::uint8_t blue[4] = {0, 0, 0x80, 0xFF};
        ASSERT_NE(CameraClear(camera_, blue, kCameraClearImage | kCameraClearZ), nullptr);
        ASSERT_NE(CameraBeginUpdate(camera_), nullptr);
        // Without a depth test, what a test draws later is not hidden by earlier depth values.
        // Without culling, the winding of the hand-written triangles does not matter, although the
        // view mirrors x.
        ApplyEngineRenderState(kRenderStateZTest, Value(0));
        ApplyEngineRenderState(kRenderStateCullMode, Value(1));
    }
    // Alpha is masked off because the back buffer may be X8R8G8B8, whose top byte carries no
    // meaning. Rows are packed without padding, so (32, 14) is element 14 * 64 + 32 = 928. The
    // vector must hold the whole frame, which callers check first.
    std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * kWidth + x] & 0x00FFFFFFu;
    }
    // Sums the four kinds of draw call recorded since the log was last cleared. A total of 1
    // beside one call of the expected kind proves that no other path drew as well.
    std::size_t Draws() {
        return Log().Count(D3D9Call::kDrawPrimitive) + Log().Count(D3D9Call::kDrawIndexedPrimitive) +
               Log().Count(D3D9Call::kDrawPrimitiveUP) + Log().Count(D3D9Call::kDrawIndexedPrimitiveUP);
    }
    // Stays null in tests that never call BeginFrame, and TearDown then skips the camera cleanup.
    EngineCamera* camera_ = nullptr;
};

struct Probe {
    int x, y;
    std::uint32_t rgb;
};

// Screen positions worked by hand for the default camera: the view turns x
// round (the engine's frame is right-handed), so a point (x, y, z) lands on
// px = (1 - x / z) * 32, py = (1 - y / z) * 16, pixel centres on whole numbers.
TEST_F(Im3D, TrianglesAndLinesLandWhereTheCameraProjectsThem) {
    ASSERT_TRUE(Start());
    BeginFrame();
    // (0.5, 0.5, 2) -> (24, 12); (-0.5, 0.5, 2) -> (40, 12); (0, -0.5, 2) -> (32, 20).
    std::vector<Im3DVertex> triangle = {V(0.5f, 0.5f, 2, 0xFFFF0000u), V(-0.5f, 0.5f, 2, 0xFFFF0000u),
                                        V(0, -0.5f, 2, 0xFFFF0000u)};
    const std::uint16_t order[3] = {0, 1, 2};
    // Success hands back the caller's own pointer and a refusal gives null. A null matrix means
    // identity, so these positions are already world positions.
    ASSERT_EQ(Im3DTransformVertices(triangle.data(), 3, nullptr, kIm3DNoAlpha), triangle.data());
    ASSERT_EQ(Im3DDrawIndexed(kIm3DTriangleList, order, 3), 1);
    ASSERT_EQ(Im3DFinish(), 1);
    // Drawn at z = 0 and moved to z = 2 by the modelling matrix: (1, -1.25, 2) -> (16, 26),
    // (-1, -1.25, 2) -> (48, 26): a line along row 26.
    std::vector<Im3DVertex> line = {V(1, -1.25f, 0, 0xFFFFFF00u), V(-1, -1.25f, 0, 0xFFFFFF00u)};
    // The matrix is what makes the line visible: at z = 0 it would lie in front of the near plane
    // at 0.05. Adding (0, 0, 2) gives (1, -1.25, 2), hence px = (1 - 0.5) * 32 = 16 and py = (1 +
    // 0.625) * 16 = 26.
    EngineMatrix move = MatrixIdentity();
    const EngineVector by{0, 0, 2};
    ASSERT_NE(MatrixTranslate(&move, &by, 2), nullptr);
    ASSERT_EQ(Im3DTransformVertices(line.data(), 2, &move, 0), line.data());
    ASSERT_EQ(Im3DDraw(kIm3DLineList), 1);
    ASSERT_EQ(Im3DFinish(), 1);
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);

    const std::vector<std::uint32_t> pixels = BackBufferPixels();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    // Row 14 of the triangle runs from x = 26 to 38.
    const Probe probes[] = {
        {32, 14, 0xFF0000},    {28, 14, 0xFF0000},    {37, 14, 0xFF0000},    {39, 14, kBackground},
        {25, 14, kBackground}, {32, 11, kBackground}, {32, 18, 0xFF0000},    {32, 21, kBackground},
        {20, 26, 0xFFFF00},    {44, 26, 0xFFFF00},    {30, 25, kBackground}, {30, 27, kBackground},
        {10, 26, kBackground}, {2, 2, kBackground},
    };
    // Both slanted edges move one pixel inwards per row, from x = 24 and 40 at row 12 to the tip
    // at (32, 20). Row 14 is two rows down, so it spans 24 + 2 = 26 to 40 - 2 = 38, and the probes
    // at 25 and 39 fall just outside. The probes on rows 25 and 27 show that the line is one pixel
    // thick.
    for (const Probe& p : probes) EXPECT_EQ(Pixel(pixels, p.x, p.y), p.rgb) << p.x << "," << p.y;
}

// The one stand-in raster of the textured test: its texture is made by the test.
int g_raster = 0;
// Global because the binding function is a plain function pointer with no context argument, so
// this is how the test hands it the texture.
IDirect3DTexture9* g_texture = nullptr;
// The address of g_raster serves as the raster handle and its value is never read. The output is
// filled in either case, but the result is true only for that handle and only while a texture
// exists.
bool BindTestRaster(void* raster, D3D9RasterBinding* out) {
    *out = D3D9RasterBinding{g_texture, true, -1, -1};
    return raster == &g_raster && g_texture;
}

TEST_F(Im3D, TexturedBatchModulatesTheBoundRastersTexels) {
    ASSERT_TRUE(Start());
    // 2 x 2: green, blue / white, white.
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(g_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* row0 = static_cast<std::uint32_t*>(locked.pBits);
    // The second row is reached through a byte pointer because the rows lie Pitch bytes apart,
    // which may be more than the 2 * 4 = 8 bytes of texels.
    auto* row1 = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + locked.Pitch);
    row0[0] = 0xFF00FF00u;
    row0[1] = 0xFF0000FFu;
    row1[0] = row1[1] = 0xFFFFFFFFu;
    g_texture->UnlockRect(0);
    SetD3D9RasterBindingFunction(BindTestRaster);
    BeginFrame();
    ApplyEngineRenderState(kRenderStateTextureFilter, Value(1));
    ApplyEngineRenderState(kRenderStateTextureRaster, &g_raster);
    // The triangle of the first test, every vertex sampling texel (0, 0), at half brightness.
    std::vector<Im3DVertex> triangle = {V(0.5f, 0.5f, 2, 0xFF808080u), V(-0.5f, 0.5f, 2, 0xFF808080u),
                                        V(0, -0.5f, 2, 0xFF808080u)};
    // In a texture two texels wide, 0.25 * 2 = 0.5 is the centre of the first texel. Equal
    // coordinates at all three vertices keep the whole triangle on that green texel.
    for (Im3DVertex& v : triangle) v.u = v.v = 0.25f;
    ASSERT_NE(Im3DTransformVertices(triangle.data(), 3, nullptr, kIm3DTextured | kIm3DNoAlpha), nullptr);
    ASSERT_EQ(Im3DDraw(kIm3DTriangleList), 1);
    // The raster is unbound before its texture is released below, so the engine's texture state no
    // longer names it. The batch itself stays open until TearDown finishes it.
    ApplyEngineRenderState(kRenderStateTextureRaster, nullptr);
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);
    const std::vector<std::uint32_t> pixels = BackBufferPixels();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(Pixel(pixels, 32, 14), 0x008000u);  // green 255 x 128 / 255
    EXPECT_EQ(Pixel(pixels, 20, 14), kBackground);
    g_texture->Release();
    g_texture = nullptr;
}

TEST_F(Im3D, EachBatchTakesItsDevicePath) {
    ASSERT_TRUE(Start());
    BeginFrame();
    // All vertices share one point, so nothing visible is expected; this test reads only the call
    // log.
    std::vector<Im3DVertex> nine(9, V(0, 0, 2, 0xFFFFFFFFu));
    const std::uint16_t seven[7] = {0, 1, 2, 3, 4, 5, 6};
    std::vector<std::uint16_t> twelve = {0, 1, 2, 2, 1, 3, 0, 2, 3, 3, 2, 1};
    struct Case {
        const char* name;
        std::int32_t type;
        std::uint32_t vertices;
        const std::uint16_t* indices;  // null: Im3DDraw
        std::int32_t count;
        D3D9Call call;
        DWORD primitive;
        DWORD primitives;
    };
    // The primitive counts follow from the topology, with incomplete primitives dropped: 7 indices
    // make 7 / 3 = 2 triangles, 5 make 5 / 2 = 2 lines, a polyline of 4 has 3 segments, a fan of 5
    // has 5 - 2 = 3 triangles and a strip of 9 has 7. The 12-index case goes over the limit of 8
    // and so needs the index buffer.
    const Case cases[] = {
        // Up to 8 indices are expanded into the vertex ring and drawn without indices.
        {"triangle_list_of_7_indices", kIm3DTriangleList, 9, seven, 7, D3D9Call::kDrawPrimitive,
         D3DPT_TRIANGLELIST, 2},
        {"line_list_of_5_indices", kIm3DLineList, 9, seven, 5, D3D9Call::kDrawPrimitive, D3DPT_LINELIST, 2},
        {"polyline_of_4_indices", kIm3DPolyline, 9, seven, 4, D3D9Call::kDrawPrimitive, D3DPT_LINESTRIP, 3},
        {"more_indices_than_vertices", kIm3DTriangleList, 4, twelve.data(), 12,
         D3D9Call::kDrawIndexedPrimitive, D3DPT_TRIANGLELIST, 4},
        {"fan_of_5_vertices", kIm3DTriangleFan, 5, nullptr, 0, D3D9Call::kDrawPrimitive, D3DPT_TRIANGLEFAN,
         3},
        {"strip_of_9_vertices", kIm3DTriangleStrip, 9, nullptr, 0, D3D9Call::kDrawPrimitive,
         D3DPT_TRIANGLESTRIP, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first c.vertices of the nine enter the batch. The indexed case gets 4, and its
        // indices stay within 0 to 3.
        ASSERT_NE(Im3DTransformVertices(nine.data(), static_cast<std::int32_t>(c.vertices), nullptr, 0),
                  nullptr);
        Log().Clear();
        const std::int32_t drawn = c.indices ? Im3DDrawIndexed(c.type, c.indices, c.count) : Im3DDraw(c.type);
        EXPECT_EQ(drawn, 1);
        const std::vector<D3D9CallRecord> calls = Log().Of(c.call);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(Draws(), 1u);
        EXPECT_EQ(calls[0].args[0], c.primitive);
        // DrawPrimitive (type, first, count); DrawIndexedPrimitive (type, base, min, vertices, start, count).
        EXPECT_EQ(calls[0].args[c.call == D3D9Call::kDrawPrimitive ? 2 : 5], c.primitives);
        EXPECT_EQ(Im3DFinish(), 1);
    }
}

TEST_F(Im3D, FailedBufferLocksFallBackToTheCallersMemory) {
    ASSERT_TRUE(Start());
    BeginFrame();
    std::vector<Im3DVertex> triangle = {V(0.5f, 0.5f, 2, 0xFF00FF00u), V(-0.5f, 0.5f, 2, 0xFF00FF00u),
                                        V(0, -0.5f, 2, 0xFF00FF00u)};
    ASSERT_NE(Im3DTransformVertices(triangle.data(), 3, nullptr, 0), nullptr);
    // Only the next vertex buffer lock fails, so the indexed draw further down can lock vertices
    // again and meets a failure in its index buffer alone.
    control_->FailNextCalls(D3D9Call::kLockVertexBuffer, D3DERR_INVALIDCALL, 1);
    Log().Clear();
    ASSERT_EQ(Im3DDraw(kIm3DTriangleList), 1);  // not reported as a failure
    const std::vector<D3D9CallRecord> calls = Log().Of(D3D9Call::kDrawPrimitiveUP);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], 1u);   // one triangle
    EXPECT_EQ(calls[0].args[2], 36u);  // straight from the 36-byte vertices
    // Twelve indices are too many for expansion into the vertex ring, so this draw must try to
    // lock the index buffer, which is the step made to fail next.
    const std::uint16_t many[12] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    control_->FailNextCalls(D3D9Call::kLockIndexBuffer, D3DERR_INVALIDCALL, 1);
    Log().Clear();
    ASSERT_EQ(Im3DDrawIndexed(kIm3DTriangleList, many, 12), 1);
    EXPECT_EQ(Log().Count(D3D9Call::kDrawIndexedPrimitiveUP), 1u);
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);
    const std::vector<std::uint32_t> pixels = BackBufferPixels();
    ASSERT_FALSE(pixels.empty());
    // Both draws paint this pixel the same green, so it shows that the fallback drawing is
    // visible; the log checks above tell the two paths apart.
    EXPECT_EQ(Pixel(pixels, 32, 14), 0x00FF00u);
}

TEST_F(Im3D, IndexBufferRestartsWithADiscardWhenItWouldOverflow) {
    ASSERT_TRUE(Start());
    BeginFrame();
    std::vector<Im3DVertex> nine(9, V(0, 0, 2, 0xFFFFFFFFu));
    std::vector<std::uint16_t> indices(65000);
    // The remainder keeps each index between 0 and 8. An index outside the nine-vertex batch would
    // have the draw refused before it reached the buffer.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i % 9);
    ASSERT_NE(Im3DTransformVertices(nine.data(), 9, nullptr, 0), nullptr);
    Log().Clear();
    ASSERT_EQ(Im3DDrawIndexed(kIm3DLineList, indices.data(), 64000), 1);
    ASSERT_EQ(Im3DDrawIndexed(kIm3DLineList, indices.data(), 1000), 1);  // 64,000 + 1,000 still fit
    ASSERT_EQ(Im3DDrawIndexed(kIm3DLineList, indices.data(), 1000), 1);  // 66,000 would not
    // The buffer holds 65,535 entries. The first two draws use 65,000 of them, and the third would
    // need 66,000, so it starts again at 0 and leaves 1,000 used.
    EXPECT_EQ(D3D9Im3DIndicesUsed(), 1000u);
    const std::vector<D3D9CallRecord> locks = Log().Of(D3D9Call::kLockIndexBuffer);
    ASSERT_EQ(locks.size(), 3u);
    // Lock (offset, size, flags) in bytes.
    EXPECT_EQ(locks[0].args[0], 0u);
    EXPECT_EQ(locks[0].args[2], static_cast<DWORD>(D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK));
    // Lock offsets are in bytes and indices take two each: 64,000 * 2 = 128,000. The start index
    // of the matching draw counts entries instead, so it is 64,000.
    EXPECT_EQ(locks[1].args[0], 128000u);
    EXPECT_EQ(locks[1].args[2], static_cast<DWORD>(D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK));
    EXPECT_EQ(locks[2].args[0], 0u);
    // Discard gives the driver fresh memory when writing starts over, because earlier draws may
    // still be reading the old contents. The appending locks promise not to touch those contents
    // and need no discard.
    EXPECT_EQ(locks[2].args[2], static_cast<DWORD>(D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK));
    const std::vector<D3D9CallRecord> draws = Log().Of(D3D9Call::kDrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[1].args[4], 64000u);  // start index
    EXPECT_EQ(draws[2].args[4], 0u);
}

TEST_F(Im3D, BatchStatesFollowTheFlags) {
    ASSERT_TRUE(Start());
    BeginFrame();
    std::vector<Im3DVertex> triangle = {V(0.5f, 0.5f, 2, 0x80FFFFFFu), V(-0.5f, 0.5f, 2, 0x80FFFFFFu),
                                        V(0, -0.5f, 2, 0x80FFFFFFu)};
    EngineMatrix move = MatrixIdentity();
    const EngineVector by{3, 4, 5};
    MatrixTranslate(&move, &by, 2);
    // Leaves out kIm3DNoAlpha on purpose, so this batch must turn blending on while it turns
    // clipping off. The second batch reverses all three flags.
    ASSERT_NE(Im3DTransformVertices(triangle.data(), 3, &move, kIm3DTextured | kIm3DNoClip), nullptr);
    ASSERT_EQ(Im3DDraw(kIm3DTriangleList), 1);
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_CLIPPING), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 1u);  // vertex alpha on without flag 0x2
    EXPECT_EQ(DeviceStageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG2));  // no raster bound
    D3DMATRIX world{};
    device_->GetTransform(D3DTS_WORLD, &world);
    // Direct3D multiplies row vectors by matrices, so the translation sits in the fourth row.
    EXPECT_EQ(world.m[3][0], 3.0f);
    EXPECT_EQ(world.m[3][1], 4.0f);
    EXPECT_EQ(world.m[3][2], 5.0f);
    std::vector<D3D9CallRecord> streams = Log().Of(D3D9Call::kSetStreamSource);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams.back().args[2], kIm3DTexturedStride);
    Im3DFinish();
    ASSERT_NE(Im3DTransformVertices(triangle.data(), 3, nullptr, kIm3DNoAlpha), nullptr);
    // After clearing, the last stream source in the log can only come from the second draw, which
    // must set the stream again because the plain stride replaces the textured one.
    Log().Clear();
    ASSERT_EQ(Im3DDraw(kIm3DTriangleList), 1);
    EXPECT_EQ(DeviceRenderState(D3DRS_CLIPPING), 1u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 0u);
    device_->GetTransform(D3DTS_WORLD, &world);
    // The earlier batch left a translation of (3, 4, 5) on the device. A null matrix must
    // overwrite it rather than leave the world transform untouched.
    EXPECT_EQ(world.m[3][0], 0.0f);  // null matrix: identity
    streams = Log().Of(D3D9Call::kSetStreamSource);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams.back().args[2], kIm3DPlainStride);
}

TEST_F(Im3D, MisuseIsRefusedAndDrawsNothing) {
    ASSERT_TRUE(Start());
    BeginFrame();
    std::vector<Im3DVertex> three(3, V(0, 0, 2, 0xFFFFFFFFu));
    const std::uint16_t past[3] = {0, 1, 3};
    // Discards any error left by the setup, so that each check below reads the error of its own
    // call.
    TakeError();
    Log().Clear();
    EXPECT_EQ(Im3DDraw(kIm3DTriangleList), 0);  // no batch
    EXPECT_EQ(TakeError().code, kCoreErrIm3DNoBatch);
    EXPECT_EQ(Im3DDrawIndexed(kIm3DTriangleList, past, 3), 0);
    EXPECT_EQ(TakeError().code, kCoreErrIm3DNoBatch);
    EXPECT_EQ(Im3DFinish(), 0);
    ASSERT_NE(Im3DTransformVertices(three.data(), 3, nullptr, 0), nullptr);
    EXPECT_EQ(Im3DDraw(6), 0);
    EXPECT_EQ(TakeError().code, kCoreErrPrimitiveType);
    // The two indices used, 0 and 1, are valid, which leaves the primitive type as the only reason
    // to refuse.
    EXPECT_EQ(Im3DDrawIndexed(0, past, 2), 0);
    EXPECT_EQ(TakeError().code, kCoreErrPrimitiveType);
    EXPECT_EQ(Im3DDrawIndexed(kIm3DTriangleList, past, 3), 0);  // index 3 names no vertex of the batch
    EXPECT_EQ(TakeError().code, kErrInvalidArgument);
    EXPECT_EQ(Im3DDrawIndexed(kIm3DTriangleList, nullptr, 3), 0);
    EXPECT_EQ(TakeError().code, kErrInvalidArgument);
    // Covers every refusal since the log was cleared, with and without a batch.
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(Im3DFinish(), 1);
    EXPECT_EQ(Im3DFinish(), 0);  // the second finish has no batch
    // 65,537 vertices are refused before anything is read; 65,536 are held whole.
    std::vector<Im3DVertex> many(65537, V(0, 0, 2, 0xFFFFFFFFu));
    EXPECT_EQ(Im3DTransformVertices(many.data(), 65537, nullptr, 0), nullptr);
    EXPECT_EQ(TakeError().code, kCoreErrIm3DTooManyVertices);
    // 65,536 is the number of vertices a 16-bit index can name, 0 to 65,535. The count itself
    // needs more than 16 bits, where it would wrap to 0.
    ASSERT_NE(Im3DTransformVertices(many.data(), 65536, nullptr, 0), nullptr);
    EXPECT_EQ(Im3DGetRememberedBatch()->vertexCount, 65536u);
    EXPECT_EQ(Im3DFinish(), 1);
    EXPECT_EQ(Im3DTransformVertices(nullptr, 3, nullptr, 0), nullptr);
    EXPECT_EQ(TakeError().code, kErrInvalidArgument);
}

TEST_F(Im3D, RenderPipelinesCanBeReplacedAndRestored) {
    ASSERT_TRUE(Start());
    EnginePipeline* standard = Im3DGetRenderPipeline(kIm3DTriangleList);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(Im3DGetRenderPipeline(kIm3DLineList), standard);  // one pipeline serves every type
    ASSERT_NE(PipelineFindNode(standard, "nodeD3D9SubmitNoLight.csl", nullptr, nullptr), nullptr);
    EXPECT_EQ(standard->owner, kEngineCorePluginId);
    EnginePipeline* own = PipelineCreate();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Im3DSetRenderPipeline(own, kIm3DTriangleList), own);
    EXPECT_EQ(Im3DGetRenderPipeline(kIm3DTriangleList), own);
    // Passing null puts the default back and returns it. The literal 3 must be the triangle list,
    // since the next check finds the default restored there.
    EXPECT_EQ(Im3DSetRenderPipeline(nullptr, 3), standard);
    EXPECT_EQ(Im3DGetRenderPipeline(kIm3DTriangleList), standard);
    // Kind 6 is a valid slot without a default, so null is the proper answer here. Kind 7 below is
    // out of range and sets an error as well.
    EXPECT_EQ(Im3DSetRenderPipeline(nullptr, 6), nullptr);  // kind 6 has no default
    TakeError();
    EXPECT_EQ(Im3DSetRenderPipeline(own, 7), nullptr);
    EXPECT_EQ(TakeError().code, kCoreErrPrimitiveType);
    EnginePipeline* transform = Im3DSetTransformPipeline(nullptr);
    ASSERT_NE(PipelineFindNode(transform, "ImmInstance.csl", nullptr, nullptr), nullptr);
    // Destroyed only now, when no slot refers to it any more: the triangle list has its default
    // back and the call with kind 7 was refused.
    PipelineDestroy(own);
}

TEST_F(Im3D, IndexBufferIsRemadeAfterADeviceResetInThePoolTheDeviceSuits) {
    struct Case {
        const char* name;
        D3D9AdapterConfig adapter;
        DWORD pool;
    };
    const Case cases[] = {
        {"hardware_vertex_processing", DefaultAdapterConfig(), D3DPOOL_DEFAULT},
        {"software_vertex_processing", testing::SoftwareVertexProcessing(), D3DPOOL_SYSTEMMEM},
    };
    // Each case runs a full engine life, from Start to TearDownEngine, because the adapter is
    // chosen before the engine comes up. The fixture's TearDown then calls TearDownEngine once
    // more after the last case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start(c.adapter));
        ASSERT_TRUE(D3D9Im3DHasIndexBuffer());
        // Start clears the log once the device is running, so the buffer made at start-up is not
        // counted and the loop below sees only the one made by the restore.
        ReleaseDeviceResources();
        EXPECT_FALSE(D3D9Im3DHasIndexBuffer());
        ASSERT_TRUE(RestoreDeviceResources());
        EXPECT_TRUE(D3D9Im3DHasIndexBuffer());
        std::size_t made = 0;
        for (const D3D9CallRecord& r : Log().Of(D3D9Call::kCreateIndexBuffer)) {
            if (r.args[0] != 131070u) continue;  // the 65,535-entry buffer, not Im2D's
            ++made;
            EXPECT_EQ(r.args[1], static_cast<DWORD>(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
            EXPECT_EQ(r.args[3], c.pool);
        }
        EXPECT_EQ(made, 1u);
        EngineStop();
        EXPECT_FALSE(D3D9Im3DHasIndexBuffer());  // closing the module gives it back
        testing::TearDownEngine();
    }
}

// Uses a plain engine session instead of the Direct3D fixture. Opening and finishing a batch need
// no device, but there is no default render pipeline, so drawing fails with a wrong-state error
// rather than the no-batch one.
TEST(Im3DOnTheNullDriver, BatchesAreKeptButCannotBeDrawn) {
    testing::EngineSession session;
    ASSERT_TRUE(session.Start());
    std::vector<Im3DVertex> three(3, V(0, 0, 2, 0xFFFFFFFFu));
    ASSERT_EQ(Im3DTransformVertices(three.data(), 3, nullptr, 0), three.data());
    EXPECT_EQ(Im3DGetRenderPipeline(kIm3DTriangleList), nullptr);
    TakeError();
    EXPECT_EQ(Im3DDraw(kIm3DTriangleList), 0);
    EXPECT_EQ(TakeError().code, kErrWrongState);
    EXPECT_EQ(Im3DFinish(), 1);
}

}  // namespace
}  // namespace varnok::engine
