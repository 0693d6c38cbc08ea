/*
 * Checks the camera's defaults, Z scale, view matrix, frustum and render bracket, and how it is
 * read from a stream. The fixture runs an engine on an in-memory raster device with one camera
 * attached to one frame. Tests change the camera or its frame, call SyncDirtyFrames and then read
 * the view matrix, planes and box; the Z scale is read straight after a setter. The stream tests
 * build their bytes by hand, and the failing ones compare the number of live cameras before and
 * after.
 */
#include "engine3d/core/camera.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/frame.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/engine_test_support.h"
#include "tests/engine3d/core/memory_raster_device.h"

namespace varnok::engine {
namespace {

using testing::Append32;
using testing::AppendEmptyExtension;
using testing::AppendFloat;
using testing::AppendHeader;
using testing::Bytes;
using testing::MemoryRasterDevice;
using testing::MemoryReader;
using testing::TakeError;

// Counts the entries in use in the camera module's free list. The list sits in the engine's module
// block, so a session has to be running.
int LiveCameras() {
    return testing::UsedEntries(
        static_cast<CameraModuleBlock*>(EngineModuleBlock(g_cameraModuleOffset))->freeList);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryRasterDevice::Reset();
        ASSERT_TRUE(EngineSetDriver(MemoryRasterDevice::Driver()));
        session_ = std::make_unique<testing::EngineSession>();
        ASSERT_TRUE(session_->Start());
        // Drops an error left by the start, so that a test's own TakeError reports only what the
        // test caused.
        TakeError();
        camera_ = CameraCreate();
        frame_ = FrameCreate();
        ASSERT_TRUE(camera_ && frame_);
        AttachObjectToFrame(&camera_->object, frame_);
    }
    void TearDown() override {
        // The camera goes before the frame it is attached to, and both go while the session that
        // they were created in still runs.
        CameraDestroy(camera_);
        FrameDestroyTree(frame_);
        session_.reset();
    }
    // Where the view matrix puts a world point on the view plane (x'/z', y'/z').
    std::pair<float, float> Project(EngineVector p) {
        // Changes to the camera or its frame reach the view matrix only with this step; without it
        // the point would be projected with the old matrix.
        SyncDirtyFrames();
        EngineVector v{};
        TransformPointByMatrix(&v, &p, &camera_->viewMatrix);
        return {v.x / v.z, v.y / v.z};
    }
    std::unique_ptr<testing::EngineSession> session_;
    EngineCamera* camera_ = nullptr;
    EngineFrame* frame_ = nullptr;
};

TEST_F(CameraTest, NewCameraHasTheDefaultsAndItsZScale) {
    // A camera of its own, since the fixture's already has a frame and could not show the null
    // default.
    EngineCamera* c = CameraCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->object.type, 4);
    EXPECT_EQ(c->object.frame, nullptr);
    EXPECT_EQ(c->projection, kCameraPerspective);
    EXPECT_FLOAT_EQ(c->nearPlane, 0.05f);
    EXPECT_FLOAT_EQ(c->farPlane, 10.0f);
    EXPECT_FLOAT_EQ(c->fogPlane, 5.0f);
    EXPECT_EQ(c->frameBuffer, nullptr);
    // Z range 0..1 less 0.0001 at each end over 1/10 - 1/0.05, by hand:
    // scale = 0.9998 / -19.9, shift = (1 - scale x 20.1) / 2.
    EXPECT_NEAR(c->zScale, -0.0502412f, 1e-6f);
    EXPECT_NEAR(c->zShift, 1.0049241f, 1e-6f);
    CameraDestroy(c);
}

TEST_F(CameraTest, InvalidProjectionIsRefusedAndChangesNothing) {
    const float scale = camera_->zScale;
    EXPECT_EQ(CameraSetProjection(camera_, 3), nullptr);
    EXPECT_EQ(TakeError().code, kErrInvalidCombine);
    EXPECT_EQ(camera_->projection, kCameraPerspective);
    // Compared exactly: a refused projection must not even recompute the scale.
    EXPECT_EQ(camera_->zScale, scale);
    EXPECT_EQ(CameraSetProjection(camera_, kCameraParallel), camera_);
    // Parallel: scale = 0.9998 / (10 - 0.05).
    EXPECT_NEAR(camera_->zScale, 0.9998f / 9.95f, 1e-6f);
}

TEST_F(CameraTest, PointsOnTheAtAxisLandInTheMiddle) {
    for (float d : {0.5f, 1.0f, 7.0f}) {
        const auto [x, y] = Project({0, 0, d});
        EXPECT_NEAR(x, 0.5f, 1e-6f) << d;
        EXPECT_NEAR(y, 0.5f, 1e-6f) << d;
    }
    // The window's corner at unit distance lands on the view's edge.
    const auto [x, y] = Project({1, 1, 1});
    // With the 1 x 1 window the view coordinate is (1 - x/z) / 2, so it falls from 0.5 on the axis
    // to 0 at x = z; y behaves in the same way.
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);
}

TEST_F(CameraTest, ViewOffsetMovesTheEyeNotTheWindow) {
    const float window[2] = {0.8f, 0.6f};
    CameraSetViewExtent(camera_, window);
    // All three lie at distance 1, the plane in which the window stays fixed while the eye moves.
    // A point at another distance shifts, which the last check shows at 4.
    const EngineVector points[] = {{0.5f, 0.25f, 1}, {-0.8f, 0.6f, 1}, {0, 0, 1}};
    std::pair<float, float> plain[3];
    for (int i = 0; i < 3; ++i) plain[i] = Project(points[i]);
    const float offset[2] = {0.3f, -0.2f};
    CameraSetViewOffset(camera_, offset);
    for (int i = 0; i < 3; ++i) {
        const auto moved = Project(points[i]);
        EXPECT_NEAR(moved.first, plain[i].first, 1e-5f) << i;
        EXPECT_NEAR(moved.second, plain[i].second, 1e-5f) << i;
    }
    // Off the unit plane the offset does show.
    EXPECT_GT(std::abs(Project({0, 0, 4}).first - 0.5f), 0.01f);
}

TEST_F(CameraTest, FollowsItsFrame) {
    const EngineVector back{0, 0, -5};
    FrameTranslate(frame_, &back, kCombineReplace);
    const auto [x, y] = Project({0, 0, 2});  // 7 in front of the camera
    EXPECT_NEAR(x, 0.5f, 1e-6f);
    EXPECT_NEAR(y, 0.5f, 1e-6f);
    // The view matrix undoes the frame's movement: with the camera at -5, the world's origin lies
    // 5 in front of it.
    EXPECT_NEAR(camera_->viewMatrix.position.z, 5.0f, 1e-6f);
}

TEST_F(CameraTest, PerspectiveFrustum) {
    CameraSetNearPlane(camera_, 1.0f);
    CameraSetFarPlane(camera_, 10.0f);
    SyncDirtyFrames();
    const FrustumPlane* p = camera_->planes;
    const float h = 0.70710678f;
    // Order: far, near, then the four sides, with normals pointing outwards. A point is inside
    // when normal x point is at most the distance for all six: (0, 0, 5) gives 5 <= 10 at the far
    // plane, -5 <= -1 at the near one and -3.54 <= 0 at each side.
    struct Expected {
        EngineVector normal;
        float distance;
    };
    // Worked out by hand for a camera at the origin looking along +z with a 1 x 1 window.
    const Expected expected[6] = {{{0, 0, 1}, 10}, {{0, 0, -1}, -1}, {{-h, 0, -h}, 0},
                                  {{0, h, -h}, 0}, {{h, 0, -h}, 0},  {{0, -h, -h}, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p[i].normal.x, expected[i].normal.x, 1e-3f) << i;
        EXPECT_NEAR(p[i].normal.y, expected[i].normal.y, 1e-3f) << i;
        EXPECT_NEAR(p[i].normal.z, expected[i].normal.z, 1e-3f) << i;
        EXPECT_NEAR(p[i].distance, expected[i].distance, 1e-4f) << i;
    }
    // positive[k] is 1 where the normal's component k is above zero and 0 where it is below.
    EXPECT_EQ(p[2].positive[0], 0);
    EXPECT_EQ(p[2].positive[2], 0);
    EXPECT_EQ(p[3].positive[1], 1);
    EXPECT_EQ(p[4].positive[0], 1);
    // The window's half-width of 1 at distance 1 has grown to 10 at the far plane, so the far
    // corners set the box's width and the near plane only its smallest z.
    EXPECT_NEAR(camera_->frustumBox.maximum.x, 10.0f, 1e-5f);
    EXPECT_NEAR(camera_->frustumBox.minimum.z, 1.0f, 1e-5f);
    EXPECT_NEAR(camera_->corners[0].x, 1.0f, 1e-6f);    // N0 = near x (R + U + A)
    EXPECT_NEAR(camera_->corners[6].y, -10.0f, 1e-5f);  // F2
}

TEST_F(CameraTest, ParallelFrustumIsABox) {
    CameraSetProjection(camera_, kCameraParallel);
    CameraSetNearPlane(camera_, 1.0f);
    CameraSetFarPlane(camera_, 11.0f);
    SyncDirtyFrames();
    // The half-width stays 1 as far as distance 11, where perspective would reach 11. The side
    // planes therefore stand straight, at distance 1 from the axis, instead of meeting at the eye.
    EXPECT_NEAR(camera_->frustumBox.maximum.x, 1.0f, 1e-6f);
    EXPECT_NEAR(camera_->frustumBox.minimum.y, -1.0f, 1e-6f);
    EXPECT_NEAR(camera_->frustumBox.maximum.z, 11.0f, 1e-6f);
    EXPECT_NEAR(camera_->planes[2].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(camera_->planes[4].normal.x, 1.0f, 1e-3f);
    EXPECT_NEAR(camera_->planes[4].distance, 1.0f, 1e-3f);
}

TEST_F(CameraTest, UpdateBracketMakesTheCameraCurrentAndClearsIt) {
    const EngineVector v{1, 0, 0};
    // Leaves the frame waiting for synchronisation, so the check after the start shows that
    // CameraStartRender did it.
    FrameTranslate(frame_, &v, kCombineReplace);
    ASSERT_EQ(CameraStartRender(camera_), camera_);
    EXPECT_EQ(GetEngineInstance()->currentCamera, camera_);
    EXPECT_EQ(FrameHierarchyNeedsSync(frame_), 0);  // begin synchronised the frames
    ASSERT_EQ(CameraEndRender(camera_), camera_);
    EXPECT_EQ(GetEngineInstance()->currentCamera, nullptr);
    // One device update from the start and one from the end.
    EXPECT_EQ(MemoryRasterDevice::cameraUpdates, 2);
}

// A failed start still makes the camera current, and the failed end does not clear it. A set
// currentCamera is therefore no proof that rendering has begun.
TEST(CameraOnNullDevice, FailedBeginLeavesTheCameraCurrent) {
    testing::EngineSession session;
    ASSERT_TRUE(session.Start());
    EngineCamera* camera = CameraCreate();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(CameraStartRender(camera), nullptr);
    EXPECT_EQ(GetEngineInstance()->currentCamera, camera);
    EXPECT_EQ(CameraEndRender(camera), nullptr);
    EXPECT_EQ(GetEngineInstance()->currentCamera, camera);
    CameraDestroy(camera);
}

// ---- cameras in streams ----

Bytes CameraBytes(std::uint32_t structBytes, std::uint32_t stamp = testing::kCurrentStamp,
                  bool extension = true) {
    Bytes record;
    // In order: view window x and y, view offset x and y, near, far and fog plane; 28 bytes
    // together.
    for (float f : {2.0f, 1.5f, 0.25f, -0.5f, 0.5f, 100.0f, 40.0f}) AppendFloat(record, f);
    Append32(record, kCameraParallel);
    Append32(record, 0xDEADBEEF);  // beyond the 32 meaningful bytes
    // The full record has 36 bytes. A size of 32 drops the surplus word, and 28 drops the
    // projection as well.
    record.resize(structBytes);
    Bytes bytes;
    AppendHeader(bytes, kChunkStruct, structBytes, stamp);
    bytes.insert(bytes.end(), record.begin(), record.end());
    if (extension) AppendEmptyExtension(bytes);
    return bytes;
}

TEST_F(CameraTest, StreamReadAppliesTheRecord) {
    // With 36 bytes the reader has to skip the surplus word, or it would not find the extension
    // that follows the record.
    for (std::uint32_t size : {32u, 36u}) {
        MemoryReader reader(CameraBytes(size));
        EngineCamera* c = CameraStreamRead(reader.get());
        ASSERT_NE(c, nullptr) << size;
        EXPECT_FLOAT_EQ(c->viewWindow[0], 2.0f);
        EXPECT_FLOAT_EQ(c->recipViewWindow[0], 0.5f);
        EXPECT_FLOAT_EQ(c->viewOffset[1], -0.5f);
        EXPECT_FLOAT_EQ(c->nearPlane, 0.5f);
        EXPECT_FLOAT_EQ(c->farPlane, 100.0f);
        EXPECT_FLOAT_EQ(c->fogPlane, 40.0f);
        EXPECT_EQ(c->projection, kCameraParallel);
        EXPECT_EQ(TakeError().code, kErrNone);
        CameraDestroy(c);
    }
}

TEST_F(CameraTest, StreamWithoutProjectionKeepsPerspective) {
    // The record ends before the projection. The camera is still returned, but with the same error
    // that CameraSetProjection gives for an invalid value.
    MemoryReader reader(CameraBytes(28));
    EngineCamera* c = CameraStreamRead(reader.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->projection, kCameraPerspective);
    EXPECT_EQ(TakeError().code, kErrInvalidCombine);
    CameraDestroy(c);
}

TEST_F(CameraTest, BadCameraStreamsLeaveNoCamera) {
    Bytes truncated = CameraBytes(32, testing::kCurrentStamp, false);
    // There is no extension here, so the ten missing bytes come out of the record itself while its
    // header still announces 32.
    truncated.resize(truncated.size() - 10);
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t error;
    };
    const Case cases[] = {
        {"old_library_stamp", CameraBytes(32, 0x0C02000A), kErrUnsupportedVersion},
        {"truncated_struct", truncated, kCoreErrEndOfStream},
        {"missing_extension", CameraBytes(32, testing::kCurrentStamp, false), kCoreErrEndOfStream},
    };
    // The fixture's own camera is alive, so the count is compared with this figure and not with
    // zero. A camera created before the fault is found must be destroyed again.
    const int before = LiveCameras();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader reader(c.bytes);
        EXPECT_EQ(CameraStreamRead(reader.get()), nullptr);
        EXPECT_EQ(TakeError().code, c.error);
        EXPECT_EQ(LiveCameras(), before);
    }
}

}  // namespace
}  // namespace varnok::engine
