#include <gtest/gtest.h>

#include "engine3d/core/camera.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/toolkit_2d.h"
#include "tests/support/ui_device_session.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

// The UI system's part of the font set-up: the 2D toolkit on the main camera.
class UISystemToolkit : public test::UIDeviceSession {
protected:
    void TearDown() override {
        engine::Close2DToolkit();
        for (engine::EngineCamera* camera : {camera_, bare_}) {
            if (!camera) continue;
            if (camera->frameBuffer) engine::RasterDestroy(camera->frameBuffer);
            engine::CameraDestroy(camera);
        }
        UIDeviceSession::TearDown();
    }
    // A camera with a 64 x 64 frame buffer and the default 1 x 1 view window.
    void MakeCamera() {
        camera_ = engine::CameraCreate();
        ASSERT_NE(camera_, nullptr);
        camera_->frameBuffer = engine::RasterCreate(64, 64, 0, engine::kRasterTypeCamera);
        ASSERT_NE(camera_->frameBuffer, nullptr);
    }
    engine::EngineCamera* camera_ = nullptr;
    engine::EngineCamera* bare_ = nullptr;
};

TEST_F(UISystemToolkit, FontSetUpOpensTheToolkitWithToleranceThirtyTwoAndOneBrush) {
    MakeCamera();
    EXPECT_EQ(system_->DefaultBrush(), nullptr);
    ASSERT_TRUE(system_->SetUpToolkit2D(camera_));
    // 32 px of a 64 px raster is half the view, half a toolkit unit: squared 0.25.
    EXPECT_FLOAT_EQ(engine::Get2DToolkitSquaredTolerance(), 0.25f);
    engine::Brush2D* brush = system_->DefaultBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->referenceCount, 1);
    EXPECT_EQ(brush->flatColour, 0xFFFFFFFFu);
    // Stop gives the system's reference back; a second holder keeps the brush alive.
    ++brush->referenceCount;
    EXPECT_EQ(system_->Stop(), 1);
    EXPECT_EQ(system_->DefaultBrush(), nullptr);
    EXPECT_EQ(brush->referenceCount, 1);
    EXPECT_TRUE(engine::DestroyBrush2D(brush));
    // The toolkit stays open for the shell to close at exit.
    EXPECT_NE(engine::Get2DToolkitDeviceMatrix(), nullptr);
}

TEST_F(UISystemToolkit, CameraWithoutRasterIsRefusedAndNoBrushIsKept) {
    bare_ = engine::CameraCreate();
    ASSERT_NE(bare_, nullptr);
    EXPECT_FALSE(system_->SetUpToolkit2D(bare_));
    EXPECT_EQ(system_->DefaultBrush(), nullptr);
}

}  // namespace
}  // namespace varnok::ui
