// Real geometries, mesh headers and materials drawn by the Direct3D 9 atomic
// all-in-one node on the software device, read through the world layer's
// share of the driver's world interface (the scene's worlds, atomics and
// lights are the driver tests' hand-made ones).
#include "engine3d/world/world_object_access.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/world_plugin.h"
#include "platform/window_null.h"
#include "tests/engine3d/core/d3d9_world_fixture.h"

namespace varnok::engine {
namespace {

using RealAtomic = testing::FakeAtomicOf<Geometry>;

class SceneAccess final : public testing::FakeSceneCalls<WorldObjectAccess, RealAtomic> {};

constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;

void* Value(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

struct Rgb {
    int r, g, b;
};

class RealGeometryScene : public testing::D3D9WorldTest {
protected:
    void SetUp() override {
        D3D9WorldTest::SetUp();
        SetD3D9WorldAccess(&scene_);
        window_ = platform::CreateNullWindow("real geometry", kSceneWidth, kSceneHeight);
        handle_ = window_->Handle();
    }
    void TearDown() override {
        if (camera_ && GetD3D9CurrentCamera() == camera_) CameraEndUpdate(camera_);
        if (camera_) {
            RasterDestroy(camera_->frameBuffer);
            RasterDestroy(camera_->zBuffer);
            CameraDestroy(camera_);
        }
        for (Geometry* geometry : geometries_) DestroyGeometry(geometry);
        for (Material* material : materials_) ReleaseMaterial(material);
        for (EngineTexture* texture : textures_) TextureDestroy(texture);
        D3D9WorldTest::TearDown();
    }
    // The world plug-in installs its own scene objects' interface; these
    // tests draw hand-made atomics, so theirs goes back in place.
    bool AttachPlugins() override {
        const bool attached = AttachWorldPlugin() == 1;
        SetD3D9WorldAccess(&scene_);
        return attached;
    }

    bool StartScene() {
        if (!StartWorld()) return false;
        camera_ = CameraCreate();
        if (!camera_) return false;
        camera_->frameBuffer = RasterCreate(kSceneWidth, kSceneHeight, 0, kRasterTypeCamera);
        camera_->zBuffer = RasterCreate(kSceneWidth, kSceneHeight, 0, kRasterTypeZBuffer);
        const float window[2] = {1.0f, 0.75f};
        CameraSetViewExtent(camera_, window);
        CameraSetFarPlane(camera_, 20.0f);
        return camera_->frameBuffer && camera_->zBuffer;
    }
    bool BeginFrame() {
        const std::uint8_t blue[4] = {0, 0, 0x80, 0xFF};
        if (!CameraClear(camera_, blue, kCameraClearImage | kCameraClearZ)) return false;
        if (!CameraBeginUpdate(camera_)) return false;
        ApplyEngineRenderState(kRenderStateZTest, Value(1));
        ApplyEngineRenderState(kRenderStateZWrite, Value(1));
        ApplyEngineRenderState(kRenderStateCullMode, Value(1));
        return true;
    }
    // One frame with the atomic drawn through `pipeline`; the back buffer.
    std::vector<std::uint32_t> DrawFrame(EnginePipeline* pipeline, RealAtomic* atomic) {
        if (!BeginFrame()) return {};
        if (PipelineExecute(pipeline, atomic, 1) != pipeline) return {};
        if (!CameraEndUpdate(camera_)) return {};
        return BackBufferPixels();
    }
    static Rgb At(const std::vector<std::uint32_t>& pixels, int x, int y) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kSceneWidth + x];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }
    // A 2 x 2 texture: `a` on the diagonal, `b` off it.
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
    Material* NewMaterial() {
        Material* material = CreateMaterial();
        if (material) materials_.push_back(material);
        return material;
    }
    // A square of half-side h at depth z centred on (cx, 0), corners in the
    // order (-h,-h), (h,-h), (-h,h), (h,h).
    static void SetQuad(Geometry* g, std::int32_t target, float cx, float z, float h = 1.0f) {
        EngineVector* p = g->morphTargets[target].positions;
        const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) p[i] = EngineVector{cx + h * corner[i][0], h * corner[i][1], z};
    }
    // Its two triangles, of `material`.
    static void SetQuadTriangles(Geometry* g, Material* material) {
        SetTriangleVertices(g, &g->triangles[0], 0, 1, 3);
        SetTriangleVertices(g, &g->triangles[1], 0, 3, 2);
        SetTriangleMaterial(g, &g->triangles[0], material);
        SetTriangleMaterial(g, &g->triangles[1], material);
    }
    Geometry* Keep(Geometry* geometry) {
        if (geometry) geometries_.push_back(geometry);
        return geometry;
    }
    static std::uint32_t ArenaBytes() { return ResourceArenaGetBlock()->bytesInUse; }

    SceneAccess scene_;
    EngineCamera* camera_ = nullptr;
    std::vector<Geometry*> geometries_;
    std::vector<Material*> materials_;
    std::vector<EngineTexture*> textures_;
    std::unique_ptr<platform::Window> window_;
};

// A lit, textured quad made with CreateGeometry, its triangles and a
// material, as a triangle list and as a strip: the node instances it on the
// geometry and draws the checker under a white ambient light.
class RealGeometryQuad : public RealGeometryScene, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RealGeometryQuad, ALitTexturedQuadOfARealGeometryIsDrawnFromItsOwnMesh) {
    const std::uint32_t strip = GetParam();
    ASSERT_TRUE(StartScene());
    world_.flags = kFormatLit | kFormatNormals | kFormatTextured;
    testing::FakeLight* ambient = scene_.NewLight(kLightAmbient);
    world_.globals = {ambient};
    Material* material = NewMaterial();
    ASSERT_NE(material, nullptr);
    SetMaterialTexture(material, Checker(0xFFFF0000u, 0xFF00FF00u));
    Geometry* g = Keep(CreateGeometry(
        4, 2, strip | kGeometryPositions | kGeometryTextured | kGeometryNormals | kGeometryLight));
    ASSERT_NE(g, nullptr);
    SetQuad(g, 0, 0.0f, 4.0f);
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        g->morphTargets[0].normals[i] = EngineVector{0, 0, -1};
        g->texCoords[0][i] = TexCoords{uv[i][0], uv[i][1]};
    }
    SetQuadTriangles(g, material);
    ASSERT_EQ(UnlockGeometry(g), g);
    ASSERT_NE(g->mesh, nullptr);

    const D3D9MeshHeaderInfo header = scene_.GetMeshHeader(g->mesh);
    EXPECT_EQ(header.primitive, strip ? 4u : 3u);  // triangle strip, triangle list
    EXPECT_EQ(header.meshCount, 1u);
    EXPECT_EQ(header.flags & kMeshUnindexed, 0u);
    EXPECT_EQ(scene_.GetMesh(g->mesh, 0).material, material);
    EXPECT_EQ(*scene_.GeometryInstanceFlags(g), 0u);  // the word starts cleared

    RealAtomic& atomic = Make<RealAtomic>();
    atomic.geometry = g;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    const std::vector<std::uint32_t> pixels = DrawFrame(pipeline, &atomic);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSceneWidth * kSceneHeight));
    // The view turns x round: quad point (-0.5, -0.5, 4) lands at (360, 280)
    // with texel (0, 0) red; (0.5, -0.5, 4) at (280, 280) with texel (1, 0) green.
    const Rgb red = At(pixels, 360, 280);
    const Rgb green = At(pixels, 280, 280);
    EXPECT_GE(red.r, 250);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(green.r, 0);
    EXPECT_GE(green.g, 250);
    const Rgb outside = At(pixels, 320, 100);
    EXPECT_EQ(outside.b, 0x80);
    EXPECT_EQ(outside.r, 0);

    // One morph target: the entry lives on the geometry, stamped with the mesh's serial.
    ASSERT_NE(g->instanceData, nullptr);
    EXPECT_EQ(atomic.entry, nullptr);
    EXPECT_EQ(InstanceDataOf(g->instanceData)->serial, g->mesh->serial);
    EXPECT_EQ(g->lockFlags, 0u);
    EngineResourceEntry* first = g->instanceData;
    // An unchanged geometry keeps its entry; new triangles give a new mesh
    // serial and so a new instance.
    ASSERT_FALSE(DrawFrame(pipeline, &atomic).empty());
    EXPECT_EQ(g->instanceData, first);
    const std::uint16_t oldSerial = g->mesh->serial;
    LockGeometry(g, kGeometryLockTriangles);
    SetTriangleVertices(g, &g->triangles[1], 0, 2, 3);
    ASSERT_EQ(UnlockGeometry(g), g);
    ASSERT_NE(g->mesh->serial, oldSerial);
    ASSERT_FALSE(DrawFrame(pipeline, &atomic).empty());
    ASSERT_NE(g->instanceData, nullptr);
    EXPECT_EQ(InstanceDataOf(g->instanceData)->serial, g->mesh->serial);
}

INSTANTIATE_TEST_SUITE_P(ListAndStrip, RealGeometryQuad, ::testing::Values(0u, kGeometryTriStrip));

// A real two-target geometry morphs from x = 1 to x = -1; its vertices sit in
// a dynamic buffer, so it joins the device-restore list, and the restore
// after a device loss marks all of it for rewriting.
TEST_F(RealGeometryScene, AMorphTargetGeometryMorphsAndIsRewrittenAfterADeviceReset) {
    ASSERT_TRUE(StartScene());
    world_.flags = 0;
    Material* material = NewMaterial();
    Geometry* g = Keep(CreateGeometry(4, 2, kGeometryPositions | kGeometryPrelit));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(GeometryAddMorphTarget(g), 1);
    SetQuad(g, 0, 1.0f, 4.0f, 0.5f);
    SetQuad(g, 1, -1.0f, 4.0f, 0.5f);
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t red[4] = {255, 0, 0, 255};
        for (int c = 0; c < 4; ++c) g->preLitColours[4 * i + c] = red[c];
    }
    SetQuadTriangles(g, material);
    ASSERT_EQ(UnlockGeometry(g), g);
    const D3D9MorphTargetInfo target = scene_.GetMorphTarget(g, 1);
    EXPECT_EQ(target.positions[0].x, -1.5f);
    EXPECT_EQ(target.normals, nullptr);

    RealAtomic& atomic = Make<RealAtomic>();
    atomic.geometry = g;
    atomic.morphEnd = 1;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    // Centres at x = 1, 0 and -1 land on columns 240, 320 and 400 of row 240.
    const int columns[3] = {240, 320, 400};
    const float times[3] = {0.0f, 0.5f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(times[k]);
        atomic.position = times[k];
        atomic.interpolationChanged = true;
        const std::vector<std::uint32_t> pixels = DrawFrame(pipeline, &atomic);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSceneWidth * kSceneHeight));
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(At(pixels, columns[c], 240).r, c == k ? 255 : 0) << columns[c];
        }
    }
    // Several targets: the entry is the atomic's, not the geometry's.
    EXPECT_NE(atomic.entry, nullptr);
    EXPECT_EQ(g->instanceData, nullptr);
    ASSERT_TRUE(IsGeometryTracked(g));

    control_->LoseDevice(1);
    bool began = false;
    for (int attempt = 0; attempt < 4 && !began; ++attempt) began = BeginFrame();
    ASSERT_TRUE(began);
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);
    EXPECT_EQ(g->lockFlags, kGeometryLockAll);  // set by the restore
    const std::vector<std::uint32_t> pixels = DrawFrame(pipeline, &atomic);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 400, 240).r, 255);
    EXPECT_EQ(At(pixels, 240, 240).r, 0);
    EXPECT_EQ(g->lockFlags, 0u);
}

// Destroying a drawn geometry while the interface is installed frees its
// instance entry (and its buffers) with it.
TEST_F(RealGeometryScene, DestroyingADrawnGeometryFreesItsInstanceEntry) {
    ASSERT_TRUE(StartScene());
    world_.flags = 0;
    Material* material = NewMaterial();
    Geometry* g = CreateGeometry(4, 2, kGeometryPositions);
    ASSERT_NE(g, nullptr);
    SetQuad(g, 0, 0.0f, 4.0f);
    SetQuadTriangles(g, material);
    ASSERT_EQ(UnlockGeometry(g), g);
    const std::uint32_t before = ArenaBytes();
    RealAtomic& atomic = Make<RealAtomic>();
    atomic.geometry = g;
    ASSERT_FALSE(DrawFrame(Pipeline(GetAtomicAllInOneNode()), &atomic).empty());
    ASSERT_NE(g->instanceData, nullptr);
    EXPECT_GT(ArenaBytes(), before);
    DestroyGeometry(g);
    EXPECT_EQ(ArenaBytes(), before);
}

// The device-restore list keeps one entry per geometry and forgets a
// destroyed one even when no interface is installed.
TEST_F(RealGeometryScene, TheRestoreListKeepsOneEntryAndForgetsDestroyedGeometries) {
    ASSERT_TRUE(StartScene());
    Geometry* a = CreateGeometry(3, 1, kGeometryPositions);
    Geometry* b = Keep(CreateGeometry(3, 1, kGeometryPositions));
    ASSERT_TRUE(a && b);
    scene_.TrackGeometryForDeviceRestore(a);
    scene_.TrackGeometryForDeviceRestore(a);
    scene_.TrackGeometryForDeviceRestore(b);
    scene_.UntrackGeometryForDeviceRestore(b);
    scene_.UntrackGeometryForDeviceRestore(b);  // absent: nothing happens
    EXPECT_TRUE(IsGeometryTracked(a));
    EXPECT_FALSE(IsGeometryTracked(b));
    a->lockFlags = 0;
    b->lockFlags = 0;
    SetTrackedGeometriesLockFlags();
    EXPECT_EQ(a->lockFlags, kGeometryLockAll);
    EXPECT_EQ(b->lockFlags, 0u);
    SetD3D9WorldAccess(nullptr);
    DestroyGeometry(a);
    EXPECT_FALSE(IsGeometryTracked(a));
    SetD3D9WorldAccess(&scene_);
}

// The material's colour and coefficients as the driver reads them.
TEST_F(RealGeometryScene, AMaterialIsReadAsItsColourWordAndSurface) {
    ASSERT_TRUE(StartScene());
    Material* material = NewMaterial();
    ASSERT_NE(material, nullptr);
    const std::uint8_t colour[4] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i) material->colour[i] = colour[i];
    material->ambient = 0.25f;
    material->specular = 0.5f;
    material->diffuse = 0.75f;
    const D3D9MaterialInfo info = scene_.GetMaterial(material);
    EXPECT_EQ(info.colour, 0x44332211u);  // red in the low byte
    EXPECT_EQ(info.texture, nullptr);
    EXPECT_EQ(info.surface.ambient, 0.25f);
    EXPECT_EQ(info.surface.specular, 0.5f);
    EXPECT_EQ(info.surface.diffuse, 0.75f);
}

}  // namespace
}  // namespace varnok::engine
