#pragma once
// The engine on the software device with a 128 x 128 back buffer, for the
// 2D toolkit's drawing tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../core/d3d9_driver_fixture.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/toolkit_2d.h"
#include "platform/window_null.h"

namespace varnok::engine::testing {

inline constexpr std::int32_t kSide = 128;
inline constexpr std::uint32_t kBackground = 0x000080u;

inline void* Value(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

// The engine on the software device with a 128 x 128 back buffer. The
// default camera (at the origin, view window 1 x 1) puts toolkit (x, y) on
// pixel (128 x, 128 - 128 y): one toolkit unit spans the whole square view.
class Toolkit2D : public D3D9DriverTest {
protected:
    void SetUp() override {
        window_ = platform::CreateNullWindow("toolkit", kSide, kSide);
        handle_ = window_->Handle();
        ASSERT_TRUE(Start());
    }
    void TearDown() override {
        Close2DToolkit();
        Im3DFinish();
        if (camera_ && GetD3D9CurrentCamera() == camera_) CameraEndUpdate(camera_);
        for (EngineCamera* camera : {camera_, bare_}) {
            if (!camera) continue;
            if (camera->frameBuffer) RasterDestroy(camera->frameBuffer);
            if (camera->zBuffer) RasterDestroy(camera->zBuffer);
            CameraDestroy(camera);
        }
        D3D9DriverTest::TearDown();
    }
    EngineCamera* MakeCamera(float halfWidth, float halfHeight) {
        EngineCamera* camera = CameraCreate();
        if (!camera) return nullptr;
        const float window[2] = {halfWidth, halfHeight};
        CameraSetViewExtent(camera, window);
        camera->frameBuffer = RasterCreate(kSide, kSide, 0, kRasterTypeCamera);
        camera->zBuffer = RasterCreate(kSide, kSide, 0, kRasterTypeZBuffer);
        return camera;
    }
    // Opens the toolkit on a square camera and starts its frame.
    void BeginFrame() {
        camera_ = MakeCamera(1, 1);
        ASSERT_NE(camera_, nullptr);
        ASSERT_TRUE(Open2DToolkit(camera_));
        const std::uint8_t blue[4] = {0, 0, 0x80, 0xFF};
        ASSERT_NE(CameraClear(camera_, blue, kCameraClearImage | kCameraClearZ), nullptr);
        ASSERT_NE(CameraBeginUpdate(camera_), nullptr);
        ApplyEngineRenderState(kRenderStateZTest, Value(0));
        ApplyEngineRenderState(kRenderStateCullMode, Value(1));
        Log().Clear();
    }
    std::vector<std::uint32_t> EndFrame() {
        // Through the camera's own end-update, which the toolkit forwards.
        EXPECT_NE(camera_->endUpdate, CameraEndUpdate);
        EXPECT_EQ(CameraEndRender(camera_), camera_);
        return BackBufferPixels();
    }
    static std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * kSide + x] & 0x00FFFFFFu;
    }
    EngineCamera* camera_ = nullptr;
    EngineCamera* bare_ = nullptr;
};

// The vertex counts of the indexed draws sent to the device, in order.
inline std::vector<DWORD> DrawnVertexCounts(const D3D9CallLog& log) {
    std::vector<DWORD> counts;
    for (const D3D9CallRecord& r : log.Records()) {
        if (r.call == D3D9Call::kDrawIndexedPrimitiveUP) counts.push_back(r.args[2]);
        if (r.call == D3D9Call::kDrawIndexedPrimitive) counts.push_back(r.args[3]);
    }
    return counts;
}

}  // namespace varnok::engine::testing
