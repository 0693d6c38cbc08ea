/*
 * Checks which render states cUI_RenderStates passes on to the engine device and which it holds
 * back, then a set of coordinate, cosine and rotation helpers. For the cache tests each call that
 * reaches the device is appended to g_sent, and a test compares that record with the pairs it
 * expects. The cache is a single shared instance, so the fixture makes it forget its states before
 * and after each test. The maths tests compare the helpers with worked values.
 */
#include "ui/runtime/render_state_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "tests/support/ui_session.h"
#include "ui/elements/element.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

// State and value of each device call in call order. It sits at file scope because the device slot
// takes a plain function, which cannot carry a fixture pointer.
std::vector<std::pair<std::int32_t, std::uint32_t>> g_sent;

std::int32_t RecordState(std::int32_t state, void* value) {
    // The value travels in a pointer-sized argument, so it goes through uintptr_t before it is
    // narrowed to 32 bits.
    g_sent.emplace_back(state, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value)));
    return 1;
}

// A recording device in the engine's set-render-state slot proves what the
// cache sends.
class RenderStateCacheTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        saved_ = engine::GetEngineInstance()->device.setRenderState;
        engine::GetEngineInstance()->device.setRenderState = RecordState;
        // After Forget the next Set sends the initial states again, so a test does not depend on
        // what ran before it.
        cUI_RenderStates::Instance().Forget();
        g_sent.clear();
    }
    void TearDown() override {
        engine::GetEngineInstance()->device.setRenderState = saved_;
        // The states cached during the test went to the recorder and not to the real device, so
        // the cache must not carry them further.
        cUI_RenderStates::Instance().Forget();
        UISession::TearDown();
    }
    engine::DeviceSetRenderState saved_ = nullptr;
};

using Sent = std::vector<std::pair<std::int32_t, std::uint32_t>>;

TEST_F(RenderStateCacheTest, FirstSetSendsTheInitialStatesInOrder) {
    cUI_RenderStates& cache = cUI_RenderStates::Instance();
    EXPECT_EQ(cache.Set(13, 7), 1);
    // Thirteen initial states go out before the one asked for. They are not in numeric order (8
    // and 6 follow 20), and the comparison fixes that order.
    const Sent expected = {{1, 0},  {2, 3},  {3, 3},  {4, 3},  {5, 1}, {7, 2}, {9, 6},
                           {10, 5}, {11, 6}, {12, 1}, {20, 2}, {8, 1}, {6, 1}, {13, 7}};
    EXPECT_EQ(g_sent, expected);
    EXPECT_TRUE(cache.Initialised());
    EXPECT_EQ(cache.Cached(13), 7);
    EXPECT_EQ(cache.Cached(9), 6);
}

TEST_F(RenderStateCacheTest, BlendStatesAreSentOnlyWhenTheyChange) {
    cUI_RenderStates& cache = cUI_RenderStates::Instance();
    cache.Set(10, 5);  // initial states, then 10 = 5 already cached
    g_sent.clear();
    cache.Set(10, 2);
    cache.Set(10, 2);
    cache.Set(11, 6);
    cache.Set(11, 1);
    // Only two of the four calls get through: the second 10 = 2 is a repeat, and 11 = 6 is already
    // the initial value.
    EXPECT_EQ(g_sent, (Sent{{10, 2}, {11, 1}}));
}

TEST_F(RenderStateCacheTest, PassThroughAndForcedStates) {
    cUI_RenderStates& cache = cUI_RenderStates::Instance();
    // This call gets the initial states out of the way and leaves 9 = 2 cached, so the second row
    // below is a true repeat that must still be sent.
    cache.Set(9, 2);
    g_sent.clear();
    struct Case {
        std::int32_t id, value;
        std::pair<std::int32_t, std::uint32_t> sent;
        std::int32_t cached;
    };
    const Case cases[] = {
        {12, 0, {12, 1}, 0},                       // vertex alpha is always sent on
        {9, 2, {9, 2}, 2},                         // recorded states are sent every time
        {20, 3, {20, 3}, 3}, {1, 77, {1, 77}, 0},  // texture raster: sent, not recorded
        {15, 4, {15, 4}, 0},                       // unknown ids pass through
    };
    for (const Case& c : cases) {
        g_sent.clear();
        EXPECT_EQ(cache.Set(c.id, c.value), 1);
        EXPECT_EQ(g_sent, (Sent{c.sent})) << c.id;
        EXPECT_EQ(cache.Cached(c.id), c.cached) << c.id;
    }
}

TEST_F(RenderStateCacheTest, VirtualScreenOnA1280By1024Screen) {
    cUI_Scene scene;
    scene.screenWidth = 1280;
    scene.screenHeight = 1024;
    System().SetCurrentScene(&scene);
    Float3 p{640, 512, 9};
    ScreenToVirtualPoint(&p);
    // The screen is twice 640 by 512, so both axes are halved: 640 gives 320 and 512 gives 256. z
    // is left alone.
    EXPECT_FLOAT_EQ(p.x, 320.0f);
    EXPECT_FLOAT_EQ(p.y, 256.0f);
    EXPECT_FLOAT_EQ(p.z, 9.0f);
    VirtualToScreenPoint(&p);
    EXPECT_FLOAT_EQ(p.x, 640.0f);
    EXPECT_FLOAT_EQ(p.y, 512.0f);
    float x = 64, y = 128;
    VirtualToScreenXY(&x, &y);
    EXPECT_FLOAT_EQ(x, 128.0f);
    EXPECT_FLOAT_EQ(y, 256.0f);
    // The scene is a local object, so the system must let go of it before the test returns.
    System().SetCurrentScene(nullptr);
}

TEST(UIMaths, PointsOnTheCameraRasterIncludeItsEdges) {
    engine::EngineRaster raster{};
    raster.width = 640;
    raster.height = 512;
    engine::EngineCamera camera{};
    camera.frameBuffer = &raster;
    struct Case {
        float x, y;
        std::int32_t inside;
    };
    // Both ends of each range count as inside: x = 640 is in, x = 640.5 is out.
    const Case cases[] = {
        {0, 0, 1},       {640, 512, 1},  {320, 256, 1},   {-0.5f, 10, 0},
        {640.5f, 10, 0}, {10, -0.5f, 0}, {10, 512.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInCameraRaster(&camera, c.x, c.y), c.inside) << c.x << "," << c.y;
    // Without a raster or without a camera there is nothing to measure against, and the answer is
    // 0.
    camera.frameBuffer = nullptr;
    EXPECT_EQ(IsPointInCameraRaster(&camera, 10, 10), 0);
    EXPECT_EQ(IsPointInCameraRaster(nullptr, 10, 10), 0);
}

TEST(UIMaths, CosineInterpolate) {
    EXPECT_FLOAT_EQ(CosineInterpolate(10, 20, 0), 10.0f);
    EXPECT_FLOAT_EQ(CosineInterpolate(10, 20, 0.5f), 15.0f);
    EXPECT_FLOAT_EQ(CosineInterpolate(10, 20, 1), 20.0f);
    // The curve starts slowly: a quarter of the way along gives about 0.146, where a straight line
    // would give 0.25.
    EXPECT_NEAR(CosineInterpolate(0, 1, 0.25f), 0.1464466f, 1e-6f);  // (1 - cos(pi/4)) / 2
}

TEST(UIMaths, FloatCosTakesRadians) {
    const struct {
        float x, cosine;
    } cases[] = {{0.0f, 1.0f},         {3.14159265f, -1.0f}, {1.04719755f, 0.5f},
                 {-1.57079633f, 0.0f}, {6.28318531f, 1.0f},  {100.0f, 0.86231887f}};
    // 100 radians is nearly 16 turns, so the last row covers large angles. Taken as degrees it
    // would give about -0.17.
    for (const auto& c : cases) EXPECT_NEAR(FloatCos(c.x), c.cosine, 1e-6f) << c.x;
}

TEST_F(RenderStateCacheTest, RotationSetUpsTurnTheRightAxis) {
    engine::EngineMatrix* m = engine::MatrixCreate();
    ASSERT_NE(m, nullptr);
    // 90 degrees about Z only: the right axis turns into +Y.
    SetRotationZXYDegrees(m, 0, 0, 90);
    EXPECT_NEAR(m->right.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m->right.y, 1.0f, 1e-6f);
    // pi/2 radians about Y: the right axis turns into -Z.
    SetRotationYXZRadians(m, 0, 1.5707964f, 0);
    EXPECT_NEAR(m->right.x, 0.0f, 1e-5f);
    // Each set-up replaces the matrix. Had this turn been added to the earlier one, the right axis
    // would have stayed on +Y and z would be 0.
    EXPECT_NEAR(m->right.z, -1.0f, 1e-5f);
    // Radians and degrees forms agree.
    engine::EngineMatrix* d = engine::MatrixCreate();
    SetRotationZXYRadians(m, 0.5f, 0.25f, 1.0f);
    // 57.29578 is 180 / pi. The three angles differ, so swapping two of them in one form would
    // show.
    SetRotationZXYDegrees(d, 0.5f * 57.29578f, 0.25f * 57.29578f, 57.29578f);
    EXPECT_NEAR(m->up.x, d->up.x, 1e-5f);
    EXPECT_NEAR(m->at.z, d->at.z, 1e-5f);
    engine::MatrixDestroy(d);
    engine::MatrixDestroy(m);
}

}  // namespace
}  // namespace varnok::ui
