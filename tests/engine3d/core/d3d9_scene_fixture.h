#pragma once
// A scene drawn through the Direct3D 9 driver on the software device at
// 640 x 480: a null window, the default camera (at the origin looking down +z)
// with a 4:3 view window and a depth buffer, frames cleared to dark blue with
// depth test, depth write and back-face culling on, 2 x 2 checker textures,
// and pixels read back as RGB. Shared by the driver's and the world's scenes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "platform/window_null.h"
#include "tests/engine3d/core/d3d9_world_fixture.h"

namespace varnok::engine::testing {

inline void* RenderStateValue(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

class D3D9SceneTest : public D3D9WorldTest {
protected:
    static constexpr int kSceneWidth = 640;
    static constexpr int kSceneHeight = 480;
    static constexpr std::uint32_t kBackground = 0x000080u;

    struct Rgb {
        int r, g, b;
        int Sum() const { return r + g + b; }
    };

    void SetUp() override {
        D3D9WorldTest::SetUp();
        // The driver opens on a window of the scene's size.
        sceneWindow_ = platform::CreateNullWindow("scene", kSceneWidth, kSceneHeight);
        handle_ = sceneWindow_->Handle();
    }
    void TearDown() override {
        ReleaseCameraAndTextures();
        D3D9WorldTest::TearDown();
    }
    // Ends a frame left open and destroys the camera, its rasters and the
    // checker textures (again a no-op).
    void ReleaseCameraAndTextures() {
        if (camera_ && GetD3D9CurrentCamera() == camera_) CameraEndUpdate(camera_);
        if (camera_) {
            RasterDestroy(camera_->frameBuffer);
            RasterDestroy(camera_->zBuffer);
            CameraDestroy(camera_);
            camera_ = nullptr;
        }
        for (EngineTexture* texture : textures_) TextureDestroy(texture);
        textures_.clear();
    }

    // The default camera with its rasters; false when any cannot be made.
    bool MakeCamera() {
        camera_ = CameraCreate();
        if (!camera_) return false;
        camera_->frameBuffer = RasterCreate(kSceneWidth, kSceneHeight, 0, kRasterTypeCamera);
        camera_->zBuffer = RasterCreate(kSceneWidth, kSceneHeight, 0, kRasterTypeZBuffer);
        const float window[2] = {1.0f, 0.75f};
        CameraSetViewExtent(camera_, window);
        CameraSetFarPlane(camera_, 20.0f);
        return camera_->frameBuffer && camera_->zBuffer;
    }
    // Clears and begins a frame; a lost device is reset on the way (false while it cannot be).
    bool BeginFrame() {
        const std::uint8_t blue[4] = {0, 0, 0x80, 0xFF};
        if (!CameraClear(camera_, blue, kCameraClearImage | kCameraClearZ)) return false;
        if (!CameraBeginUpdate(camera_)) return false;
        ApplyEngineRenderState(kRenderStateZTest, RenderStateValue(1));
        ApplyEngineRenderState(kRenderStateZWrite, RenderStateValue(1));
        ApplyEngineRenderState(kRenderStateCullMode, RenderStateValue(1));
        return true;
    }
    // A 2 x 2 texture: `a` on the diagonal, `b` off it (destroyed by the fixture).
    EngineTexture* Checker(std::uint32_t a, std::uint32_t b) {
        EngineRaster* raster = RasterCreate(2, 2, 32, kRasterTypeTexture | kRasterFormat8888);
        if (!raster) return nullptr;
        std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockWrite);
        if (!pixels) return nullptr;
        auto* row0 = reinterpret_cast<std::uint32_t*>(pixels);
        auto* row1 = reinterpret_cast<std::uint32_t*>(pixels + raster->stride);
        row0[0] = row1[1] = a;
        row0[1] = row1[0] = b;
        RasterUnlock(raster);
        EngineTexture* texture = TextureCreate(raster);
        textures_.push_back(texture);
        return texture;
    }
    static Rgb At(const std::vector<std::uint32_t>& pixels, int x, int y) {
        const std::uint32_t p =
            pixels[static_cast<std::size_t>(y) * kSceneWidth + static_cast<std::size_t>(x)];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }

    EngineCamera* camera_ = nullptr;
    std::vector<EngineTexture*> textures_;
    std::unique_ptr<platform::Window> sceneWindow_;
};

}  // namespace varnok::engine::testing
