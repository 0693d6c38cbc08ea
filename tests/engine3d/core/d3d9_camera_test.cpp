/*
 * Draws small frames through engine cameras and checks what arrives in the windows, in the rasters
 * and in the log of Direct3D calls. A test starts the device, gives camera_ a frame buffer and
 * usually a Z buffer, then runs the frame in a fixed order: clear, begin update, draw, end update,
 * show. The same red quad on dark blue serves most tests, so a few probed pixels show both where
 * the frame went and whether it kept its place. Other tests minimise or resize a window, reset the
 * device or make a call fail between two frames, and check what the next frame does.
 */
#include "engine3d/core/d3d9_camera.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine.h"
#include "platform/window_null.h"
#include "platform/window_present_sink.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;

// Render state values travel as pointers, so a plain integer is cast to one here; the result is
// never dereferenced in these tests.
void* Value(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

// Holds the one camera of a test. Tests assign camera_ themselves or through MakeCamera, and
// whatever rasters hang on it at the end are destroyed with it.
class D3D9Camera : public D3D9DriverTest {
protected:
    // The rasters go first, while the camera still points at them, and the base fixture is torn
    // down last because the rasters need its device. Either raster may be null. camera_ itself is
    // not cleared, so a test that calls this by hand must null it before the next teardown.
    void TearDown() override {
        if (camera_) {
            if (camera_->frameBuffer) RasterDestroy(camera_->frameBuffer);
            if (camera_->zBuffer) RasterDestroy(camera_->zBuffer);
            CameraDestroy(camera_);
        }
        D3D9DriverTest::TearDown();
    }
    platform::NullWindow& Window() { return static_cast<platform::NullWindow&>(*window_); }
    // A camera drawing into the device window's back buffer with a Z buffer of the client size.
    void MakeCamera() {
        camera_ = CameraCreate();
        // A failed ASSERT leaves only this helper, not the test that called it; the later steps of
        // that test still run.
        ASSERT_NE(camera_, nullptr);
        camera_->frameBuffer = RasterCreate(kWidth, kHeight, 0, kRasterTypeCamera);
        camera_->zBuffer = RasterCreate(kWidth, kHeight, 0, kRasterTypeZBuffer);
        ASSERT_NE(camera_->frameBuffer, nullptr);
        ASSERT_NE(camera_->zBuffer, nullptr);
    }
    // Clear to dark blue, an opaque red quad over pixels [8, 24) x [4, 12), present.
    bool DrawFrame() {
        // Returns false at the first engine call that fails, so callers can use it both to demand
        // a frame and to demand that none is drawn. The current camera is expected to be set
        // exactly between begin and end update.
        const std::uint8_t blue[4] = {0, 0, 0x80, 0xFF};
        if (!CameraClear(camera_, blue, kCameraClearImage | kCameraClearZ)) return false;
        if (!CameraBeginUpdate(camera_)) return false;
        EXPECT_EQ(GetD3D9CurrentCamera(), camera_);
        ApplyEngineRenderState(kRenderStateZTest, Value(0));
        ApplyEngineRenderState(kRenderStateCullMode, Value(1));
        // Direct3D 9 puts pixel centres on whole coordinates, so the edges lie half a pixel before
        // the wanted pixels: x from 7.5 to 23.5 covers the centres 8 to 23, and y from 3.5 to 11.5
        // covers the rows 4 to 11. The four corners are in strip order and make two triangles.
        std::vector<Im2DVertex> quad = {{7.5f, 3.5f, 0.5f, 1.0f, 0xFFFF0000u, 0.0f, 0.0f},
                                        {23.5f, 3.5f, 0.5f, 1.0f, 0xFFFF0000u, 1.0f, 0.0f},
                                        {7.5f, 11.5f, 0.5f, 1.0f, 0xFFFF0000u, 0.0f, 1.0f},
                                        {23.5f, 11.5f, 0.5f, 1.0f, 0xFFFF0000u, 1.0f, 1.0f}};
        EXPECT_EQ(Im2DDrawPrimitive(kIm2DTriangleStrip, quad.data(), 4), 1);
        if (!CameraEndUpdate(camera_)) return false;
        EXPECT_EQ(GetD3D9CurrentCamera(), nullptr);
        return CameraShowRaster(camera_, handle_, 0) != nullptr;
    }
    EngineCamera* camera_ = nullptr;
};

TEST_F(D3D9Camera, ClearedFrameWithAQuadReachesTheWindow) {
    ASSERT_TRUE(Start());
    MakeCamera();
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(Window().PresentCount(), 1u);
    struct Probe {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    // The first two probes are the quad's first and last covered pixels. The next three lie one
    // pixel outside its left, right and bottom edges, where an offset of half a pixel would show,
    // and the last is the far corner of the window.
    const Probe probes[] = {{8, 4, 0xFFFF0000u},   {23, 11, 0xFFFF0000u}, {7, 4, 0xFF000080u},
                            {24, 11, 0xFF000080u}, {8, 12, 0xFF000080u},  {63, 31, 0xFF000080u}};
    for (const Probe& p : probes) {
        EXPECT_EQ(Window().PixelAt(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(D3D9Camera, MinimisedWindowDrawsNothing) {
    ASSERT_TRUE(Start());
    MakeCamera();
    ASSERT_TRUE(DrawFrame());
    Window().Minimise();
    // White occurs nowhere in the first frame, so a clear that got through and was presented would
    // change the pixel checked below.
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CameraClear(camera_, white, kCameraClearImage), nullptr);
    EXPECT_EQ(CameraBeginUpdate(camera_), nullptr);
    Window().Restore();
    EXPECT_EQ(Window().PixelAt(8, 4), 0xFFFF0000u);  // the last frame stays
    EXPECT_EQ(Window().PresentCount(), 1u);
}

TEST_F(D3D9Camera, ProjectionOfParallelAndPerspectiveCameras) {
    ASSERT_TRUE(Start());
    camera_ = CameraCreate();
    ASSERT_NE(camera_, nullptr);
    CameraSetNearPlane(camera_, 1.0f);
    CameraSetFarPlane(camera_, 11.0f);
    struct Case {
        std::int32_t projection;
        float m22, m23, m32, m33;
    };
    // 1 / (11 - 1) and 11 / (11 - 1); m32 = -(m22 x 1).
    const Case cases[] = {{kCameraParallel, 0.1f, 0.0f, -0.1f, 1.0f},
                          {kCameraPerspective, 1.1f, 1.0f, -1.1f, 0.0f}};
    for (const Case& c : cases) {
        ASSERT_NE(CameraSetProjection(camera_, c.projection), nullptr);
        // With near 1 and far 11 the perspective row maps z = 1 to 1.1 - 1.1 = 0, and z = 11 to
        // 12.1 - 1.1 = 11, which the divide by w = 11 turns into 1. The parallel row reaches the
        // same 0 and 1 without a divide, since its w stays 1.
        const D3DMATRIX m = D3D9CameraProjection(camera_);
        EXPECT_FLOAT_EQ(m.m[2][2], c.m22);
        EXPECT_FLOAT_EQ(m.m[2][3], c.m23);
        EXPECT_FLOAT_EQ(m.m[3][2], c.m32);
        EXPECT_FLOAT_EQ(m.m[3][3], c.m33);
        EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);  // the default 1 x 1 view window
    }
}

TEST_F(D3D9Camera, ClearOfZAlsoClearsStencilWhenTheDepthFormatHasIt) {
    ASSERT_TRUE(Start());
    MakeCamera();
    const std::uint8_t black[4] = {0, 0, 0, 0xFF};
    // Only the Z flag is passed; the stencil flag expected in the logged call must therefore come
    // from the engine, and the colour target must be absent from it.
    ASSERT_NE(CameraClear(camera_, black, kCameraClearZ), nullptr);
    ASSERT_TRUE(D3D9StencilAvailable());  // the default adapter's depth surface is D24S8
    const std::vector<D3D9CallRecord> clears = Log().Of(D3D9Call::kClear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[1], D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
}

// A camera bound to a second window draws into that window's swap chain,
// follows its size, and gets its swap chain back after a device reset.
TEST_F(D3D9Camera, ExtraWindowReceivesTheCameraFrameAndSurvivesAReset) {
    ASSERT_TRUE(Start());
    auto view = platform::CreateNullWindow("view", 40, 24);
    platform::WindowPresentSink sink(view->Handle());
    auto& viewWindow = static_cast<platform::NullWindow&>(*view);
    camera_ = CameraCreate();
    ASSERT_NE(camera_, nullptr);
    EXPECT_FALSE(CreateWindowSwapChainRasters(camera_, handle_));  // the device window has its own
    ASSERT_TRUE(CreateWindowSwapChainRasters(camera_, view->Handle()));
    ASSERT_NE(camera_->frameBuffer, nullptr);
    ASSERT_NE(camera_->zBuffer, nullptr);
    EXPECT_EQ(camera_->frameBuffer->type, kRasterTypeCamera);
    EXPECT_EQ(camera_->frameBuffer->width, 40);
    EXPECT_EQ(camera_->zBuffer->height, 24);

    // DrawFrame still passes the device window's handle to CameraShowRaster. The counts below show
    // that the frame buffer's own swap chain decides the destination, not that argument.
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(viewWindow.PresentCount(), 1u);
    EXPECT_EQ(Window().PresentCount(), 0u);
    EXPECT_EQ(viewWindow.PixelAt(8, 4), 0xFFFF0000u);
    EXPECT_EQ(viewWindow.PixelAt(39, 23), 0xFF000080u);

    // The reset gives up the window's swap chain and makes a new one.
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    // The raster pointer is read from the camera again after each reset or resize, because the
    // camera's rasters may have been remade.
    EXPECT_FALSE(D3D9RasterExtOf(camera_->frameBuffer)->swapChainLost);
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(viewWindow.PresentCount(), 2u);
    EXPECT_EQ(viewWindow.PixelAt(23, 11), 0xFFFF0000u);

    // A new client size remakes the camera's rasters at that size.
    ASSERT_TRUE(view->SetClientSize(50, 30));
    // The sizes are checked after a frame, since it is drawing that brings the rasters to the new
    // client size; SetClientSize touches the window only.
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(camera_->frameBuffer->width, 50);
    EXPECT_EQ(camera_->zBuffer->width, 50);
    EXPECT_EQ(viewWindow.PixelAt(49, 29), 0xFF000080u);

    viewWindow.Minimise();
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CameraClear(camera_, white, kCameraClearImage), nullptr);
    EXPECT_EQ(CameraBeginUpdate(camera_), nullptr);
    // Three frames were presented: the first, the one after the reset and the one after the
    // resize. The minimised window adds none.
    EXPECT_EQ(viewWindow.PresentCount(), 3u);
}

// A reset whose new swap chain cannot be made leaves the window camera
// without one (nothing drawn, nothing presented, nothing released twice)
// until a later reset makes it.
TEST_F(D3D9Camera, WindowCameraWaitsForASwapChainAfterAFailedRestore) {
    ASSERT_TRUE(Start());
    auto view = platform::CreateNullWindow("view", 40, 24);
    platform::WindowPresentSink sink(view->Handle());
    auto& viewWindow = static_cast<platform::NullWindow&>(*view);
    camera_ = CameraCreate();
    ASSERT_NE(camera_, nullptr);
    ASSERT_TRUE(CreateWindowSwapChainRasters(camera_, view->Handle()));
    // Just one creation fails, and it is the one made while the reset restores things. The reset
    // itself still reports D3D_OK, so the loss shows only in swapChainLost, and the second reset
    // finds the call working again.
    control_->FailNextCalls(D3D9Call::kCreateAdditionalSwapChain, E_FAIL, 1);
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    EXPECT_TRUE(D3D9RasterExtOf(camera_->frameBuffer)->swapChainLost);
    EXPECT_FALSE(DrawFrame());
    EXPECT_EQ(viewWindow.PresentCount(), 0u);
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(viewWindow.PresentCount(), 1u);
    EXPECT_EQ(viewWindow.PixelAt(8, 4), 0xFFFF0000u);
}

// A camera-texture frame buffer: drawn into directly when its texture is a
// render target, else drawn in the back buffer and copied at end update.
TEST_F(D3D9Camera, CameraTextureFrameBufferReceivesTheFrame) {
    struct Case {
        const char* name;
        bool renderTargets;
    };
    const Case cases[] = {{"render target", true}, {"copied from the back buffer", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D9AdapterConfig config = DefaultAdapterConfig();
        if (!c.renderTargets) {
            // With both formats gone from the adapter's render target list, the camera texture
            // cannot be created as a render target and the copying path is taken.
            for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
                RemoveFormat(config.adapters[0].renderTargetFormats, format);
            }
        }
        ASSERT_TRUE(Start(config));
        camera_ = CameraCreate();
        ASSERT_NE(camera_, nullptr);
        camera_->frameBuffer = RasterCreate(32, 16, 0, kRasterTypeCameraTexture);
        ASSERT_NE(camera_->frameBuffer, nullptr);
        // The Z buffer has to match the 32 x 16 target that is drawn into. In the copied case the
        // camera has none, yet a clear that asks for Z must still succeed.
        if (c.renderTargets) camera_->zBuffer = RasterCreate(32, 16, 0, kRasterTypeZBuffer);
        const std::uint8_t blue[4] = {0, 0, 0x80, 0xFF};
        ASSERT_NE(CameraClear(camera_, blue, kCameraClearImage | kCameraClearZ), nullptr);
        ASSERT_NE(CameraBeginUpdate(camera_), nullptr);
        ApplyEngineRenderState(kRenderStateZTest, Value(0));
        ApplyEngineRenderState(kRenderStateCullMode, Value(1));
        // Covers the texture's pixels 4 to 7 across and 2 to 5 down, by the same half-pixel rule
        // as in DrawFrame.
        std::vector<Im2DVertex> quad = {{3.5f, 1.5f, 0.5f, 1.0f, 0xFFFF0000u, 0.0f, 0.0f},
                                        {7.5f, 1.5f, 0.5f, 1.0f, 0xFFFF0000u, 1.0f, 0.0f},
                                        {3.5f, 5.5f, 0.5f, 1.0f, 0xFFFF0000u, 0.0f, 1.0f},
                                        {7.5f, 5.5f, 0.5f, 1.0f, 0xFFFF0000u, 1.0f, 1.0f}};
        EXPECT_EQ(Im2DDrawPrimitive(kIm2DTriangleStrip, quad.data(), 4), 1);
        ASSERT_NE(CameraEndUpdate(camera_), nullptr);
        IDirect3DSurface9* surface = nullptr;
        // GetSurfaceLevel adds a reference, which is released once the description is read. The
        // usage flag proves which of the two paths this row really took.
        ASSERT_EQ(D3D9RasterExtOf(camera_->frameBuffer)->texture->GetSurfaceLevel(0, &surface), D3D_OK);
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        surface->Release();
        EXPECT_EQ((desc.Usage & D3DUSAGE_RENDERTARGET) != 0, c.renderTargets);
        // The texture drawn into the bottom right quarter of the device's back buffer.
        EngineRaster* screen = RasterCreate(kWidth, kHeight, 0, kRasterTypeCamera);
        ASSERT_NE(screen, nullptr);
        CallStandardFunction(kStandardSetRasterContext, nullptr, screen, 0);
        // The texture's origin lands on (32, 16), so its red pixels (4, 2) and (7, 5) appear at
        // (36, 18) and (39, 21). Its blue pixel (8, 5) appears at (40, 21), and its last one, (31,
        // 15), at (63, 31).
        std::int32_t position[2] = {32, 16};
        EXPECT_EQ(CallStandardFunction(kStandardRasterRenderFast, camera_->frameBuffer, position, 0), 1);
        RasterDestroy(screen);
        const std::vector<std::uint32_t> back = BackBufferPixels();
        ASSERT_EQ(back.size(), static_cast<std::size_t>(kWidth * kHeight));
        auto pixel = [&](int x, int y) {
            // Alpha is forced to opaque so that only the colour is compared.
            return back[static_cast<std::size_t>(y * kWidth + x)] | 0xFF000000u;
        };
        EXPECT_EQ(pixel(36, 18), 0xFFFF0000u);
        EXPECT_EQ(pixel(39, 21), 0xFFFF0000u);
        EXPECT_EQ(pixel(40, 21), 0xFF000080u);
        EXPECT_EQ(pixel(63, 31), 0xFF000080u);
        // Each row needs a device with its own adapter configuration, so the fixture is cycled by
        // hand. camera_ is nulled because TearDown leaves it pointing at the destroyed camera, and
        // SetUp leaves a state that the framework's own final TearDown can take down.
        TearDown();
        camera_ = nullptr;
        SetUp();
    }
}

// A camera on the device back buffer grows with it when the window grows.
TEST_F(D3D9Camera, DeviceCameraFollowsTheResizedBackBuffer) {
    ASSERT_TRUE(Start());
    MakeCamera();
    // The camera was made at the old size; its rasters have to catch up during the next frame.
    ASSERT_TRUE(Window().SetClientSize(2 * kWidth, 2 * kHeight));
    ASSERT_TRUE(DrawFrame());
    EXPECT_EQ(camera_->frameBuffer->width, 2 * kWidth);
    EXPECT_EQ(camera_->frameBuffer->height, 2 * kHeight);
    EXPECT_EQ(camera_->zBuffer->width, 2 * kWidth);
    EXPECT_EQ(Window().PixelAt(2 * kWidth - 1, 2 * kHeight - 1), 0xFF000080u);
    // The quad stays at the same pixels: a larger back buffer adds room and does not stretch the
    // drawing.
    EXPECT_EQ(Window().PixelAt(8, 4), 0xFFFF0000u);
}

}  // namespace
}  // namespace varnok::engine
