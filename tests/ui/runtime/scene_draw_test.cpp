// The scene's 2D drawing helpers drawn into the render camera of a sample
// menu (the squad screen) through the software device, and read back from
// its frame: the textured quad shows the part of the picture its texture
// rectangle names, tinted by its colour; the thick line is as many pixels
// high as its count and runs from its first colour to its second.
#include "ui/runtime/scene_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/background.h"
#include "ui/elements/camera.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene_frame.h"

namespace varnok::ui {
namespace {

std::array<double, 3> Channels(std::uint32_t p) {
    return {static_cast<double>((p >> 16) & 0xFF), static_cast<double>((p >> 8) & 0xFF),
            static_cast<double>(p & 0xFF)};
}

class SceneDrawTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Load("menus\\SQUADMENU.mnb");
        renderer_.StepFrames(1);
        camera_ = renderer_.Camera().EngineCamera();
        ASSERT_NE(camera_, nullptr);
        ASSERT_EQ(renderer_.ReadFrame().size(), static_cast<std::size_t>(kFrameWidth * 512));
    }
    // A black frame, then `draw` inside the camera's render, as a layer of
    // the scene draws.
    template <typename Draw>
    void DrawAlone(Draw draw) {
        const std::uint8_t black[4] = {0, 0, 0, 255};
        engine::CameraClear(camera_, black, engine::kCameraClearImage | engine::kCameraClearZ);
        ASSERT_NE(engine::CameraStartRender(camera_), nullptr);
        engine::ApplyEngineRenderState(engine::kRenderStateZTest, nullptr);
        engine::ApplyEngineRenderState(engine::kRenderStateZWrite, nullptr);
        draw();
        engine::CameraEndRender(camera_);
        frame_ = renderer_.ReadFrame();
    }
    // The drawn pixel (x, y), 0xRRGGBB.
    std::uint32_t At(std::int32_t x, std::int32_t y) const {
        return frame_[static_cast<std::size_t>(y * kFrameWidth + x)] & 0xFFFFFFu;
    }
    // The mean colour of a w x h block of pixels from (x, y).
    std::array<double, 3> MeanOfFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
        std::array<double, 3> sum{};
        for (std::int32_t j = 0; j < h; ++j)
            for (std::int32_t i = 0; i < w; ++i) {
                const auto c = Channels(At(x + i, y + j));
                for (std::size_t k = 0; k < 3; ++k) sum[k] += c[k];
            }
        for (double& s : sum) s /= static_cast<double>(w * h);
        return sum;
    }

    static constexpr std::int32_t kFrameWidth = 640;
    std::vector<std::uint32_t> frame_;

    engine::EngineCamera* camera_ = nullptr;
};

TEST_F(SceneDrawTest, ATexturedQuadShowsThePartOfThePictureItsRectangleNames) {
    auto* backdrop = dynamic_cast<cUI_BG*>(renderer_.Scene().FindElementByName("Backdrop"));
    ASSERT_NE(backdrop, nullptr);
    // The backdrop tile whose left and right halves differ most.
    engine::EngineRaster* raster = nullptr;
    std::vector<std::uint32_t> texels;
    std::array<double, 3> left{}, right{};
    double best = -1;
    for (std::int32_t n = 1; n <= 5; ++n) {
        cUI_Resource* tile = backdrop->Tile(n);
        if (!tile || !tile->Texture() || !tile->Texture()->raster) continue;
        engine::EngineRaster* r = tile->Texture()->raster;
        const std::vector<std::uint32_t> pixels = ReadRasterPixels(r);
        if (pixels.size() != static_cast<std::size_t>(r->width * r->height) || r->width < 8) continue;
        std::array<double, 3> l{}, rt{};
        for (std::int32_t y = 0; y < r->height; ++y)
            for (std::int32_t x = 0; x < r->width; ++x) {
                const auto c = Channels(pixels[static_cast<std::size_t>(y * r->width + x)]);
                for (std::size_t k = 0; k < 3; ++k) (x < r->width / 2 ? l : rt)[k] += c[k];
            }
        const double half = static_cast<double>(r->width / 2 * r->height);
        double difference = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            l[k] /= half;
            rt[k] /= half;
            difference += std::abs(l[k] - rt[k]);
        }
        if (difference > best) {
            best = difference, raster = r, texels = pixels, left = l, right = rt;
        }
    }
    ASSERT_NE(raster, nullptr);
    ASSERT_GT(best, 30.0) << "the tiles' halves are too alike to tell apart";

    // Each half of the picture drawn over a 64 x 64 square shows that
    // half's colours; a red tint keeps only the red channel.
    const UIRGBA white{255, 255, 255, 255};
    const std::array<double, 3> redLeft{left[0], 0.0, 0.0};
    const std::array<double, 3> redRight{right[0], 0.0, 0.0};
    const struct {
        const char* what;
        TexRect rectangle;
        UIRGBA tint;
        const std::array<double, 3>& expected;
        const std::array<double, 3>& other;
    } cases[] = {
        {"left half", {0.0f, 0.0f, 0.5f, 1.0f}, white, left, right},
        {"right half", {0.5f, 0.0f, 1.0f, 1.0f}, white, right, left},
        {"left half tinted red", {0.0f, 0.0f, 0.5f, 1.0f}, {255, 0, 0, 255}, redLeft, left},
        {"right half tinted red", {0.5f, 0.0f, 1.0f, 1.0f}, {255, 0, 0, 255}, redRight, right},
    };
    auto distance = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t drawn = 0;
        DrawAlone([&] { drawn = DrawTexturedRect2D(100, 100, 64, 64, c.tint, 0.0f, raster, c.rectangle); });
        EXPECT_EQ(drawn, 1);
        const std::array<double, 3> mean = MeanOfFrame(102, 102, 60, 60);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(mean[k], c.expected[k], 12.0) << k;
        EXPECT_LT(distance(mean, c.expected), distance(mean, c.other) / 2.0);
        // Nothing beside the square.
        EXPECT_EQ(At(98, 130), 0u);
        EXPECT_EQ(At(166, 130), 0u);
    }
    std::int32_t none = -1;
    DrawAlone([&] { none = DrawTexturedRect2D(100, 100, 64, 64, white, 0.0f, nullptr, {0, 0, 1, 1}); });
    EXPECT_EQ(none, 0);
}

TEST_F(SceneDrawTest, AThickLineIsCountPixelsHighAndRunsFromItsFirstColourToItsSecond) {
    const UIRGBA red{255, 0, 0, 255};
    const UIRGBA blue{0, 0, 255, 255};
    for (const std::int32_t count : {1, 3, 6}) {
        SCOPED_TRACE(count);
        std::int32_t drawn = 0;
        DrawAlone([&] { drawn = DrawThickLine(100.0f, 300.0f, 400.0f, 300.0f, red, blue, count, 0.0f); });
        EXPECT_EQ(drawn, 1);
        // The line's own row is the lowest lit one at every x; the rows
        // above it up to the count are lit, no other.
        std::int32_t row = -1;
        for (std::int32_t y = 320; y >= 280 && row < 0; --y) row = At(250, y) != 0 ? y : -1;
        ASSERT_GE(row, 299);
        ASSERT_LE(row, 301);
        for (const std::int32_t x : {110, 250, 390}) {
            for (std::int32_t y = 280; y <= 320; ++y) {
                const bool inside = y <= row && y > row - count;
                EXPECT_EQ(At(x, y) != 0, inside) << x << "," << y;
            }
        }
        const auto start = Channels(At(110, row));
        const auto end = Channels(At(390, row));
        EXPECT_GT(start[0], start[2]);
        EXPECT_GT(end[2], end[0]);
    }
    std::int32_t none = -1;
    DrawAlone([&] { none = DrawThickLine(100.0f, 300.0f, 400.0f, 300.0f, red, blue, 0, 0.0f); });
    EXPECT_EQ(none, 0);
    for (std::int32_t y = 290; y <= 310; ++y) EXPECT_EQ(At(250, y), 0u) << y;
}

}  // namespace
}  // namespace varnok::ui
