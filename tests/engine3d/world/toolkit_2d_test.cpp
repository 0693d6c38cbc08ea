#include "engine3d/world/toolkit_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/core/vector.h"
#include "platform/window_null.h"
#include "toolkit_2d_fixture.h"

namespace varnok::engine {
namespace {

using testing::DrawnVertexCounts;
using testing::kBackground;
using testing::kSide;
using testing::Toolkit2D;

// Stroke vertices carry the layer depth (1.0) as z.
EngineVector Apply(const EngineMatrix* m, float x, float y) {
    EngineVector in{x, y, 1}, out{};
    TransformPointByMatrix(&out, &in, m);
    return out;
}

struct MappingCase {
    const char* name;
    float halfWidth, halfHeight;
    float x, y;        // toolkit point
    float cx, cy, cz;  // camera-space point at layer depth 1
};

TEST_F(Toolkit2D, ViewMapsTheShorterSideOntoOneUnit) {
    // Camera x = W/2 - b x, y = b y - H/2 with W, H twice the view window and
    // b the shorter of them; x grows towards camera -x.
    const MappingCase cases[] = {
        {"square_origin", 1, 1, 0, 0, 1, -1, 1},
        {"square_far_corner", 1, 1, 1, 1, -1, 1, 1},
        {"square_centre", 1, 1, 0.5f, 0.5f, 0, 0, 1},
        {"four_three_origin", 0.8f, 0.6f, 0, 0, 0.8f, -0.6f, 1},
        {"four_three_far_corner", 0.8f, 0.6f, 4.0f / 3.0f, 1, -0.8f, 0.6f, 1},
        {"four_three_top_left", 0.8f, 0.6f, 0, 1, 0.8f, 0.6f, 1},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EngineCamera* camera = MakeCamera(c.halfWidth, c.halfHeight);
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(Open2DToolkit(camera));
        const EngineMatrix* device = Get2DToolkitDeviceMatrix();
        ASSERT_NE(device, nullptr);
        const EngineVector p = Apply(device, c.x, c.y);
        EXPECT_NEAR(p.x, c.cx, 1e-5f);
        EXPECT_NEAR(p.y, c.cy, 1e-5f);
        EXPECT_NEAR(p.z, c.cz, 1e-5f);
        Close2DToolkit();
        RasterDestroy(camera->frameBuffer);
        RasterDestroy(camera->zBuffer);
        CameraDestroy(camera);
    }
}

TEST_F(Toolkit2D, TransformsApplyBeforeTheViewAndPopRestores) {
    camera_ = MakeCamera(1, 1);
    ASSERT_TRUE(Open2DToolkit(camera_));
    ASSERT_TRUE(Push2DTransform());
    Translate2DTransform(0.25f, 0.5f);
    Scale2DTransform(0.5f, 0.5f);  // applied first: (1, 1) -> (0.5, 0.5) -> (0.75, 1)
    EngineVector p = Apply(Get2DToolkitDeviceMatrix(), 1, 1);
    EXPECT_NEAR(p.x, 1 - 2 * 0.75f, 1e-5f);
    EXPECT_NEAR(p.y, 2 * 1.0f - 1, 1e-5f);
    Pop2DTransform();
    p = Apply(Get2DToolkitDeviceMatrix(), 1, 1);
    EXPECT_NEAR(p.x, -1, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
}

TEST_F(Toolkit2D, ThirtySecondPushFailsAndChangesNothing) {
    camera_ = MakeCamera(1, 1);
    ASSERT_TRUE(Open2DToolkit(camera_));
    for (int i = 1; i <= 31; ++i) ASSERT_TRUE(Push2DTransform()) << "push " << i;
    Translate2DTransform(0.5f, 0);
    EXPECT_FALSE(Push2DTransform());
    EXPECT_NEAR(Apply(Get2DToolkitDeviceMatrix(), 0, 0).x, 0, 1e-5f);  // the translation still holds
    for (int i = 0; i < 40; ++i) Pop2DTransform();                     // pops stop at the bottom
    EXPECT_NEAR(Apply(Get2DToolkitDeviceMatrix(), 0, 0).x, 1, 1e-5f);
    EXPECT_TRUE(Push2DTransform());
}

TEST_F(Toolkit2D, ZeroToleranceAndCameraWithoutRasterAreRefused) {
    bare_ = CameraCreate();
    ASSERT_NE(bare_, nullptr);
    EXPECT_FALSE(Open2DToolkit(bare_));
    camera_ = MakeCamera(1, 1);
    ASSERT_TRUE(Open2DToolkit(camera_));
    EXPECT_FALSE(Set2DToolkitCamera(bare_));
    EXPECT_NE(Get2DToolkitDeviceMatrix(), nullptr);  // the old camera stays
    // 0.5 px on 128 px across a view 2 wide is 1/128 in camera space, 1/256 of a unit.
    EXPECT_FLOAT_EQ(Get2DToolkitSquaredTolerance(), 1.0f / 65536.0f);
    const float refused[] = {0.0f, -1.0f, NAN};
    for (float tolerance : refused) EXPECT_FALSE(Set2DToolkitTolerance(tolerance)) << tolerance;
    EXPECT_FLOAT_EQ(Get2DToolkitSquaredTolerance(), 1.0f / 65536.0f);
    EXPECT_TRUE(Set2DToolkitTolerance(32));
    EXPECT_FLOAT_EQ(Get2DToolkitSquaredTolerance(), 0.0625f);  // 32 px is 1/4 unit
    EXPECT_FALSE(Set2DToolkitCamera(nullptr));
    EXPECT_EQ(Get2DToolkitDeviceMatrix(), nullptr);
    EXPECT_FALSE(Close2DToolkit());
}

struct CornerCase {
    const char* name;
    float x2, y2;  // the path runs (0, 0) -> (1, 0) -> (x2, y2)
    float nx, ny;  // normal at (1, 0)
};

TEST_F(Toolkit2D, CornersGetMitreNormals) {
    const CornerCase cases[] = {
        {"right_angle", 1, 1, 1, -1},  // length sqrt 2
        {"straight_on", 2, 0, 0, -1},
        {"right_angle_other_way", 1, -1, -1, -1},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Path2D* path = CreatePath2D();
        Path2DLineTo(Path2DLineTo(Path2DMoveTo(path, 0, 0), 1, 0), c.x2, c.y2);
        ASSERT_EQ(path->vertices.size(), 3u);
        const Path2DVertex& corner = path->vertices[1];
        EXPECT_NEAR(corner.nx, c.nx, 2e-3f);
        EXPECT_NEAR(corner.ny, c.ny, 2e-3f);
        EXPECT_NEAR(path->vertices[0].ny, -1, 2e-3f);  // the start takes its segment's normal
        EXPECT_NEAR(path->vertices[2].distance, 2, 2e-3f);
        DestroyPath2D(path);
    }
}

TEST_F(Toolkit2D, CloseJoinsTheEndsWithOneMitre) {
    Path2D* path = CreatePath2D();
    Path2DLineTo(Path2DLineTo(Path2DMoveTo(path, 0, 0), 1, 0), 1, 1);
    Path2DClose(path);
    ASSERT_EQ(path->vertices.size(), 4u);  // the line back to (0, 0) is added
    EXPECT_EQ(path->closed, 1);
    const Path2DVertex& first = path->vertices.front();
    const Path2DVertex& last = path->vertices.back();
    EXPECT_EQ(last.x, 0.0f);
    EXPECT_EQ(last.y, 0.0f);
    // The closing segment's normal (-1, 1)/sqrt 2 meets (0, -1): s = (-0.707, -0.293),
    // s . (0, -1) = 1 - 1/sqrt 2, so the mitre is (-2.414, -1).
    const float k = 1.0f / (1.0f - std::sqrt(0.5f));
    EXPECT_NEAR(first.nx, -std::sqrt(0.5f) * k, 2e-3f);
    EXPECT_NEAR(first.ny, (std::sqrt(0.5f) - 1) * k, 2e-3f);
    EXPECT_EQ(first.nx, last.nx);
    EXPECT_EQ(first.ny, last.ny);
    DestroyPath2D(path);
}

std::size_t Subpaths(const Path2D* path) {
    std::size_t n = 0;
    for (; path; path = path->next) ++n;
    return n;
}

TEST_F(Toolkit2D, RemoveEmptyDropsLoneMovesAndKeepsEmptyPaths) {
    Path2D* two = CreatePath2D();
    Path2DLineTo(Path2DMoveTo(two, 0, 0), 1, 0);
    Path2DLineTo(Path2DMoveTo(two, 0, 1), 1, 1);
    ASSERT_EQ(Subpaths(two), 2u);
    Path2DRemoveEmpty(two);
    EXPECT_EQ(Subpaths(two), 2u);
    EXPECT_EQ(two->vertices.size(), 2u);
    EXPECT_EQ(two->next->vertices.size(), 2u);

    Path2D* lone_trailing_move = CreatePath2D();
    Path2DLineTo(Path2DMoveTo(lone_trailing_move, 0, 0), 1, 0);
    Path2DMoveTo(lone_trailing_move, 5, 5);
    ASSERT_EQ(Subpaths(lone_trailing_move), 2u);
    Path2DRemoveEmpty(lone_trailing_move);
    EXPECT_EQ(Subpaths(lone_trailing_move), 1u);
    // Building goes on in the surviving subpath.
    Path2DLineTo(lone_trailing_move, 2, 0);
    EXPECT_EQ(lone_trailing_move->vertices.size(), 3u);

    Path2D* lone_leading_move = CreatePath2D();
    Path2DMoveTo(lone_leading_move, 9, 9);
    Path2DLineTo(Path2DMoveTo(lone_leading_move, 0, 0), 1, 0);
    Path2DRemoveEmpty(lone_leading_move);
    ASSERT_EQ(Subpaths(lone_leading_move), 1u);
    EXPECT_EQ(lone_leading_move->vertices[0].x, 0.0f);

    Path2D* empty = CreatePath2D();
    EXPECT_EQ(Path2DRemoveEmpty(empty), empty);
    EXPECT_EQ(Subpaths(empty), 1u);
    EXPECT_TRUE(empty->vertices.empty());
    for (Path2D* p : {two, lone_trailing_move, lone_leading_move, empty}) EXPECT_TRUE(DestroyPath2D(p));
}

TEST_F(Toolkit2D, LockedPathsRefuseBuildingUntilUnlocked) {
    Path2D* path = CreatePath2D();
    Path2DLineTo(Path2DMoveTo(path, 0, 0), 1, 0);
    Path2DMoveTo(path, 3, 3);
    EXPECT_EQ(Path2DLock(path), path);
    EXPECT_EQ(path->count, 2);
    EXPECT_EQ(path->next->count, 1);
    EXPECT_EQ(Path2DLineTo(path, 4, 4), nullptr);
    EXPECT_EQ(Path2DUnlock(path), path);
    EXPECT_EQ(path->count, -1);
    EXPECT_EQ(Path2DLineTo(path, 4, 4), path);
    EXPECT_EQ(path->next->vertices.size(), 2u);
    DestroyPath2D(path);
}

TEST_F(Toolkit2D, StraightCubicFlattensToOneLineVertex) {
    camera_ = MakeCamera(1, 1);
    ASSERT_TRUE(Open2DToolkit(camera_));
    Path2D* path = CreatePath2D();
    Path2DCurveTo(Path2DMoveTo(path, 0, 0), 0.25f, 0, 0.5f, 0, 1, 0);
    EXPECT_EQ(path->flat, 0);
    Path2D* out = CreatePath2D();
    ASSERT_EQ(FlattenPath2D(out, path), out);
    ASSERT_EQ(out->vertices.size(), 2u);
    EXPECT_EQ(out->vertices[1].type, kPath2DLine);
    EXPECT_EQ(out->vertices[1].x, 1.0f);
    EXPECT_EQ(out->vertices[1].y, 0.0f);
    EXPECT_EQ(out->flat, 1);
    DestroyPath2D(out);
    DestroyPath2D(path);
}

// The distance from (x, y) to the quarter circle of radius 1 round (1, 0).
float OffCircle(float x, float y) {
    return std::fabs(std::hypot(x - 1, y) - 1);
}

std::size_t FlattenedArc(float tolerance) {
    EXPECT_TRUE(Set2DToolkitTolerance(tolerance));
    Path2D* arc = CreatePath2D();
    // The usual cubic for a quarter circle: control arms of 0.5523.
    Path2DCurveTo(Path2DMoveTo(arc, 0, 0), 0, 0.5523f, 0.4477f, 1, 1, 1);
    Path2D* out = CreatePath2D();
    FlattenPath2D(out, arc);
    const std::size_t n = out->vertices.size();
    EXPECT_EQ(out->vertices.back().x, 1.0f);
    EXPECT_EQ(out->vertices.back().y, 1.0f);
    for (const Path2DVertex& v : out->vertices) EXPECT_LT(OffCircle(v.x, v.y), 1e-3f);
    DestroyPath2D(out);
    DestroyPath2D(arc);
    return n;
}

TEST_F(Toolkit2D, ArcFlattensFinerAtSmallerTolerance) {
    camera_ = MakeCamera(1, 1);
    ASSERT_TRUE(Open2DToolkit(camera_));
    // 32 px is a quarter unit: a few chords; 0.5 px is 1/256 of a unit: many.
    const std::size_t coarse = FlattenedArc(32);
    const std::size_t fine = FlattenedArc(0.5f);
    EXPECT_LE(coarse, 5u);
    EXPECT_GE(fine, 9u);
    EXPECT_GT(fine, coarse);
}

// 300 vertices on one line, bunched so that the segments that cross from
// one strip batch to the next (vertex 126 -> 127, 252 -> 253) are wide: if a
// batch did not start again from the last pair, those spans stay empty.
TEST_F(Toolkit2D, LongStrokeDrawsInBatchesThatContinueTheStrip) {
    BeginFrame();
    Path2D* path = CreatePath2D();
    Path2DMoveTo(path, 0, 0);
    for (int i = 1; i < 300; ++i) {
        float x = 0;
        if (i <= 126)
            x = 2.0f * static_cast<float>(i) / 126.0f;
        else if (i <= 252)
            x = 6.0f + 2.0f * static_cast<float>(i - 127) / 125.0f;
        else
            x = 12.0f + 2.0f * static_cast<float>(i - 253) / 46.0f;
        Path2DLineTo(path, x, 0);
    }
    ASSERT_EQ(path->vertices.size(), 300u);
    // Local unit = 1/16: the stroke is 8 px high; x = 0 at px 8, row 64.
    Translate2DTransform(0.0625f, 0.5f);
    Scale2DTransform(0.0625f, 0.0625f);
    Brush2D* brush = CreateBrush2D();
    const std::uint8_t yellow[4] = {255, 255, 0, 255};
    SetBrush2DColours(brush, yellow, yellow, yellow, yellow);
    ASSERT_EQ(StrokePath2D(path, brush), path);
    EXPECT_EQ(DrawnVertexCounts(Log()), (std::vector<DWORD>{254, 254, 96}));
    const std::vector<std::uint32_t> pixels = EndFrame();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    // Gaps: local 2..6 is px 24..56, local 8..12 is px 72..104.
    for (int x : {12, 30, 40, 50, 64, 80, 88, 100, 116}) EXPECT_EQ(Pixel(pixels, x, 64), 0xFFFF00u) << x;
    EXPECT_EQ(Pixel(pixels, 40, 70), kBackground);
    EXPECT_EQ(Pixel(pixels, 124, 64), kBackground);
    DestroyBrush2D(brush);
    DestroyPath2D(path);
}

struct Probe {
    const char* where;
    int x, y;
    int r, g, b;
};

// A closed square, corners (0, 0)..(8, 8) in local units of 1/16 moved to
// (0.25, 0.25): sides on px 32..96, rows 32..96, the stroke 4 px each side.
// The outer edge ramps red 255 -> 0 along the stroke and the inner edge
// green 0 -> 255. Expected colours are worked by hand from the strip's
// triangles (mitred corners, barycentric weights at the pixel centre).
TEST_F(Toolkit2D, FourColourSquareShowsBothRampsAndAnEmptyInside) {
    BeginFrame();
    Path2D* square = CreatePath2D();
    Path2DMoveTo(square, 0, 0);
    Path2DLineTo(square, 8, 0);
    Path2DLineTo(square, 8, 8);
    Path2DLineTo(square, 0, 8);
    Path2DClose(square);
    Translate2DTransform(0.25f, 0.25f);
    Scale2DTransform(0.0625f, 0.0625f);
    Brush2D* brush = CreateBrush2D();
    const std::uint8_t outerStart[4] = {255, 0, 0, 255};
    const std::uint8_t outerEnd[4] = {0, 0, 0, 255};
    const std::uint8_t innerEnd[4] = {0, 255, 0, 255};
    const std::uint8_t innerStart[4] = {0, 0, 0, 255};
    SetBrush2DColours(brush, outerStart, outerEnd, innerEnd, innerStart);
    EXPECT_EQ(brush->flags, kBrush2DColoursVary);
    ASSERT_EQ(StrokePath2D(square, brush), square);
    const std::vector<std::uint32_t> pixels = EndFrame();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    const Probe probes[] = {
        // Bottom side at t = 1/8: near the outer edge red 0.486 * 255 + 0.389 * 191, green 0.125 * 64.
        {"bottom_outer", 64, 99, 198, 8, 0},
        // Near the inner edge: red 0.125 * 255, green 0.518 * 64.
        {"bottom_inner", 64, 93, 32, 33, 0},
        // Left side at t = 7/8 near the inner edge: green 0.357 * 191 + 0.518 * 255, red 0.125 * 64.
        {"left_inner", 35, 64, 8, 200, 0},
        {"inside", 64, 64, 0, 0, 0x80},
        {"inside_near_bottom", 64, 88, 0, 0, 0x80},
        {"outside_below", 64, 103, 0, 0, 0x80},
        {"outside_left", 26, 64, 0, 0, 0x80},
    };
    for (const Probe& p : probes) {
        const std::uint32_t c = Pixel(pixels, p.x, p.y);
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        EXPECT_NEAR(r, p.r, 6) << p.where;
        EXPECT_NEAR(g, p.g, 6) << p.where;
        EXPECT_NEAR(b, p.b, 6) << p.where;
    }
    DestroyBrush2D(brush);
    DestroyPath2D(square);
}

TEST_F(Toolkit2D, BrushesCountReferencesAndFlagWhatVaries) {
    Brush2D* brush = CreateBrush2D();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->flags, 0u);
    EXPECT_EQ(brush->flatColour, 0xFFFFFFFFu);
    EXPECT_EQ(brush->halfWidth, 0.5f);
    const std::uint8_t c[4] = {10, 20, 30, 40};
    SetBrush2DColours(brush, c, c, c, c);
    EXPECT_EQ(brush->flags, 0u);
    EXPECT_EQ(brush->flatColour, 0x280A141Eu);
    const float t0[2] = {0, 0}, t1[2] = {1, 0};
    SetBrush2DTexCoords(brush, t0, t1, t0, t0);
    EXPECT_EQ(brush->flags, kBrush2DTexCoordsVary);
    EXPECT_EQ(brush->texDeltaB[0], 1.0f);
    ++brush->referenceCount;
    EXPECT_FALSE(DestroyBrush2D(brush));
    EXPECT_TRUE(DestroyBrush2D(brush));
}

// A 2 x 1 texture, red then green, sampled nearest along a straight stroke
// whose u runs 0.25 -> 0.75: the first half shows red, the second green.
TEST_F(Toolkit2D, TexturedBrushSamplesItsTexture) {
    BeginFrame();
    EngineRaster* raster = RasterCreate(2, 1, 32, kRasterTypeTexture | kRasterFormat8888);
    ASSERT_NE(raster, nullptr);
    std::uint8_t* texels = RasterLock(raster, 0, kRasterLockWrite);
    ASSERT_NE(texels, nullptr);
    const std::uint8_t bgra[8] = {0, 0, 255, 255, 0, 255, 0, 255};
    for (int i = 0; i < 8; ++i) texels[i] = bgra[i];
    RasterUnlock(raster);
    EngineTexture* texture = TextureCreate(raster);
    ASSERT_NE(texture, nullptr);
    Brush2D* brush = CreateBrush2D();
    brush->texture = texture;  // the brush owns this reference
    const float start[2] = {0.25f, 0.5f}, end[2] = {0.75f, 0.5f};
    SetBrush2DTexCoords(brush, start, end, end, start);
    Path2D* line = CreatePath2D();
    Path2DLineTo(Path2DMoveTo(line, 0, 0), 8, 0);
    Translate2DTransform(0.25f, 0.5f);
    Scale2DTransform(0.0625f, 0.0625f);
    ASSERT_EQ(StrokePath2D(line, brush), line);
    ApplyEngineRenderState(kRenderStateTextureRaster, nullptr);
    const std::vector<std::uint32_t> pixels = EndFrame();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    EXPECT_EQ(Pixel(pixels, 48, 64), 0xFF0000u);
    EXPECT_EQ(Pixel(pixels, 80, 64), 0x00FF00u);
    EXPECT_EQ(Pixel(pixels, 48, 75), kBackground);
    EXPECT_TRUE(DestroyBrush2D(brush));
    DestroyPath2D(line);
}

}  // namespace
}  // namespace varnok::engine
