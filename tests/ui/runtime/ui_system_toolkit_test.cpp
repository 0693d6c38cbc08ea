#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine3d/core/camera.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/toolkit_2d.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_device_session.h"
#include "ui/elements/camera.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

// The UI system's font set-up opens the 2D toolkit on the view's camera.
class UISystemToolkit : public test::UIDeviceSession {
protected:
    void TearDown() override {
        camera_.reset();
        UIDeviceSession::TearDown();
    }
    // The view's camera as the 3D view prepares it before the font set-up.
    cUI_Camera& ViewCamera() {
        camera_ = std::make_unique<cUI_Camera>();
        camera_->ResetView(true, true);
        camera_->ResizeRasters(cUI_Camera::kRasterWidth, cUI_Camera::kRasterHeight, 0, 0);
        return *camera_;
    }
    std::unique_ptr<cUI_Camera> camera_;
};

TEST_F(UISystemToolkit, FontSetUpOpensTheToolkitWithToleranceThirtyTwoAndKeepsOneBrushUntilStop) {
    cUI_Camera& camera = ViewCamera();
    ASSERT_NE(camera.EngineCamera(), nullptr);
    EXPECT_EQ(engine::Get2DToolkitDeviceMatrix(), nullptr);
    EXPECT_EQ(system_->DefaultBrush(), nullptr);
    ASSERT_TRUE(system_->LoadFonts(&camera));
    // The toolkit draws into the view's camera: 32 px of the 512 px short
    // side of the 640 x 512 raster is 1/16 of a toolkit unit, squared 1/256.
    ASSERT_NE(engine::Get2DToolkitDeviceMatrix(), nullptr);
    EXPECT_FLOAT_EQ(engine::Get2DToolkitSquaredTolerance(), 1.0f / 256.0f);
    engine::Brush2D* brush = system_->DefaultBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->referenceCount, 1);
    EXPECT_EQ(brush->flatColour, 0xFFFFFFFFu);
    // A second set-up changes nothing.
    EXPECT_FALSE(system_->LoadFonts(&camera));
    EXPECT_EQ(system_->DefaultBrush(), brush);
    // Stop gives the system's reference back; a second holder keeps the brush alive.
    ++brush->referenceCount;
    EXPECT_EQ(system_->Stop(), 1);
    EXPECT_EQ(system_->DefaultBrush(), nullptr);
    EXPECT_EQ(brush->referenceCount, 1);
    EXPECT_TRUE(engine::DestroyBrush2D(brush));
}

TEST_F(UISystemToolkit, ACameraWithoutFrameBufferLeavesTheToolkitClosedAndTheFontsStillLoad) {
    cUI_Camera& camera = ViewCamera();
    engine::EngineRaster* frame = camera.EngineCamera()->frameBuffer;
    camera.EngineCamera()->frameBuffer = nullptr;
    EXPECT_TRUE(system_->LoadFonts(&camera));
    camera.EngineCamera()->frameBuffer = frame;
    EXPECT_TRUE(system_->FontsLoaded());
    EXPECT_EQ(engine::Get2DToolkitDeviceMatrix(), nullptr);
}

// The start-up the menus' renderer shares with the game: each start opens
// the toolkit on its own camera and each shut-down closes it with the
// engine, so a second start in the same process finds nothing of the first.
TEST(UIStartUp, EachStartOpensTheToolkitOnItsCameraAndTheShutDownClosesItWithTheEngine) {
    test::TempDir dir;
    const std::string previous = platform::BaseFolder();
    platform::SetBaseFolder(dir.path().string());
    for (int start = 0; start < 2; ++start) {
        {
            SceneFrameRenderer renderer;
            std::string error;
            ASSERT_TRUE(renderer.Open(&error)) << error;
            EXPECT_TRUE(renderer.System().FontsLoaded()) << start;
            ASSERT_NE(engine::Get2DToolkitDeviceMatrix(), nullptr) << start;
            EXPECT_FLOAT_EQ(engine::Get2DToolkitSquaredTolerance(), 1.0f / 256.0f) << start;
            ASSERT_NE(renderer.System().DefaultBrush(), nullptr) << start;
            EXPECT_EQ(renderer.System().DefaultBrush()->referenceCount, 1) << start;
        }
        EXPECT_EQ(engine::Get2DToolkitDeviceMatrix(), nullptr) << start;
    }
    platform::SetBaseFolder(previous);
}

}  // namespace
}  // namespace varnok::ui
