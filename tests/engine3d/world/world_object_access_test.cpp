// Real geometries, mesh headers and materials on real atomics, clumps,
// lights and a scene world, drawn by the Direct3D 9 atomic all-in-one node on
// the software device and read through the world plug-in's interface for the
// driver.
#include "engine3d/world/world_object_access.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_world_nodes.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/light.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/scene_object_access.h"
#include "engine3d/world/scene_world.h"
#include "engine3d/world/world_plugin.h"
#include "tests/engine3d/core/d3d9_scene_fixture.h"

namespace varnok::engine {
namespace {

class RealGeometryScene : public testing::D3D9SceneTest {
protected:
    void TearDown() override {
        ReleaseCameraAndTextures();
        for (Clump* clump : clumps_) {
            RemoveClumpFromSceneWorld(sceneWorld_, clump);
            DestroyClump(clump);
        }
        for (Light* light : lights_) {
            RemoveLightFromSceneWorld(sceneWorld_, light);
            DestroyLight(light);
        }
        for (Geometry* geometry : geometries_) DestroyGeometry(geometry);
        for (Material* material : materials_) ReleaseMaterial(material);
        if (sceneWorld_) DestroySceneWorld(sceneWorld_);
        sceneWorld_ = nullptr;
        D3D9SceneTest::TearDown();
    }
    // The world plug-in installs the scene objects' interface the driver reads.
    bool AttachPlugins() override { return AttachWorldPlugin() == 1; }

    // The engine started (the world plug-in opens the driver's lighting and
    // registers its light data), a scene world current with `flags`, the
    // camera made.
    bool StartScene(std::uint32_t flags) {
        if (!Start()) return false;
        const EngineBoundingBox box{{100, 100, 100}, {-100, -100, -100}};
        sceneWorld_ = CreateSceneWorld(&box);
        if (!sceneWorld_) return false;
        sceneWorld_->worldFlags = flags;
        GetEngineInstance()->currentWorld = sceneWorld_;
        scene_ = GetD3D9WorldAccess();
        return scene_ != nullptr && MakeCamera();
    }
    // An atomic of `geometry` at the origin, in a clump of its own in the world.
    Atomic* NewAtomic(Geometry* geometry) {
        Clump* clump = CreateClump();
        EngineFrame* frame = FrameCreate();
        Atomic* atomic = CreateAtomic();
        if (!clump || !frame || !atomic) return nullptr;
        SetClumpFrame(clump, frame);
        SetAtomicFrame(atomic, frame);
        SetAtomicGeometry(atomic, geometry, 0);
        AddAtomicToClump(clump, atomic);
        AddClumpToSceneWorld(sceneWorld_, clump);
        clumps_.push_back(clump);
        return atomic;
    }
    Light* NewWorldLight(std::uint8_t kind) {
        Light* light = CreateLight(kind);
        if (!light) return nullptr;
        AddLightToSceneWorld(sceneWorld_, light);
        lights_.push_back(light);
        return light;
    }
    // One frame with the atomic drawn through `pipeline`; the back buffer.
    std::vector<std::uint32_t> DrawFrame(EnginePipeline* pipeline, Atomic* atomic) {
        if (!BeginFrame()) return {};
        if (PipelineExecute(pipeline, atomic, 1) != pipeline) return {};
        if (!CameraEndUpdate(camera_)) return {};
        return BackBufferPixels();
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

    const D3D9WorldAccess* scene_ = nullptr;
    SceneWorld* sceneWorld_ = nullptr;
    std::vector<Clump*> clumps_;
    std::vector<Light*> lights_;
    std::vector<Geometry*> geometries_;
    std::vector<Material*> materials_;
};

// A lit, textured quad made with CreateGeometry, its triangles and a
// material, as a triangle list and as a strip: the node instances it on the
// geometry and draws the checker under a white ambient light.
class RealGeometryQuad : public RealGeometryScene, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RealGeometryQuad, ALitTexturedQuadOfARealGeometryIsDrawnFromItsOwnMesh) {
    const std::uint32_t strip = GetParam();
    ASSERT_TRUE(StartScene(kFormatLit | kFormatNormals | kFormatTextured));
    ASSERT_NE(NewWorldLight(kLightAmbient), nullptr);  // white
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

    const D3D9MeshHeaderInfo header = scene_->GetMeshHeader(g->mesh);
    EXPECT_EQ(header.primitive, strip ? 4u : 3u);  // triangle strip, triangle list
    EXPECT_EQ(header.meshCount, 1u);
    EXPECT_EQ(header.flags & kMeshUnindexed, 0u);
    EXPECT_EQ(scene_->GetMesh(g->mesh, 0).material, material);
    EXPECT_EQ(*scene_->GeometryInstanceFlags(g), 0u);  // the word starts cleared

    Atomic* atomic = NewAtomic(g);
    ASSERT_NE(atomic, nullptr);
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    const std::vector<std::uint32_t> pixels = DrawFrame(pipeline, atomic);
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
    EXPECT_EQ(atomic->instanceData, nullptr);
    EXPECT_EQ(InstanceDataOf(g->instanceData)->serial, g->mesh->serial);
    EXPECT_EQ(g->lockFlags, 0u);
    EngineResourceEntry* first = g->instanceData;
    // An unchanged geometry keeps its entry; new triangles give a new mesh
    // serial and so a new instance.
    ASSERT_FALSE(DrawFrame(pipeline, atomic).empty());
    EXPECT_EQ(g->instanceData, first);
    const std::uint16_t oldSerial = g->mesh->serial;
    LockGeometry(g, kGeometryLockTriangles);
    SetTriangleVertices(g, &g->triangles[1], 0, 2, 3);
    ASSERT_EQ(UnlockGeometry(g), g);
    ASSERT_NE(g->mesh->serial, oldSerial);
    ASSERT_FALSE(DrawFrame(pipeline, atomic).empty());
    ASSERT_NE(g->instanceData, nullptr);
    EXPECT_EQ(InstanceDataOf(g->instanceData)->serial, g->mesh->serial);
}

INSTANTIATE_TEST_SUITE_P(ListAndStrip, RealGeometryQuad, ::testing::Values(0u, kGeometryTriStrip));

// A real two-target geometry morphs from x = 1 to x = -1; its vertices sit in
// a dynamic buffer, so it joins the device-restore list, and the restore
// after a device loss marks all of it for rewriting.
TEST_F(RealGeometryScene, AMorphTargetGeometryMorphsAndIsRewrittenAfterADeviceReset) {
    ASSERT_TRUE(StartScene(0));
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
    const D3D9MorphTargetInfo target = scene_->GetMorphTarget(g, 1);
    EXPECT_EQ(target.positions[0].x, -1.5f);
    EXPECT_EQ(target.normals, nullptr);

    Atomic* atomic = NewAtomic(g);
    ASSERT_NE(atomic, nullptr);
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    // Centres at x = 1, 0 and -1 land on columns 240, 320 and 400 of row 240.
    const int columns[3] = {240, 320, 400};
    const float times[3] = {0.0f, 0.5f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(times[k]);
        ASSERT_NE(SetAtomicMorphTargets(atomic, 0, 1, 1.0f, times[k]), nullptr);
        const std::vector<std::uint32_t> pixels = DrawFrame(pipeline, atomic);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSceneWidth * kSceneHeight));
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(At(pixels, columns[c], 240).r, c == k ? 255 : 0) << columns[c];
        }
    }
    // Several targets: the entry is the atomic's, not the geometry's.
    EXPECT_NE(atomic->instanceData, nullptr);
    EXPECT_EQ(g->instanceData, nullptr);
    ASSERT_TRUE(IsGeometryTracked(g));

    control_->LoseDevice(1);
    bool began = false;
    for (int attempt = 0; attempt < 4 && !began; ++attempt) began = BeginFrame();
    ASSERT_TRUE(began);
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);
    EXPECT_EQ(g->lockFlags, kGeometryLockAll);  // set by the restore
    const std::vector<std::uint32_t> pixels = DrawFrame(pipeline, atomic);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 400, 240).r, 255);
    EXPECT_EQ(At(pixels, 240, 240).r, 0);
    EXPECT_EQ(g->lockFlags, 0u);
}

// Destroying a drawn geometry while the interface is installed frees its
// instance entry (and its buffers) with it.
TEST_F(RealGeometryScene, DestroyingADrawnGeometryFreesItsInstanceEntry) {
    ASSERT_TRUE(StartScene(0));
    Material* material = NewMaterial();
    Geometry* g = CreateGeometry(4, 2, kGeometryPositions);
    ASSERT_NE(g, nullptr);
    SetQuad(g, 0, 0.0f, 4.0f);
    SetQuadTriangles(g, material);
    ASSERT_EQ(UnlockGeometry(g), g);
    const std::uint32_t before = ArenaBytes();
    Atomic* atomic = NewAtomic(g);
    ASSERT_NE(atomic, nullptr);
    DestroyGeometry(g);  // the atomic holds the geometry's last reference
    ASSERT_FALSE(DrawFrame(Pipeline(GetAtomicAllInOneNode()), atomic).empty());
    ASSERT_NE(g->instanceData, nullptr);
    EXPECT_GT(ArenaBytes(), before);
    // The atomic lets the geometry go: its entry goes with it.
    ASSERT_NE(SetAtomicGeometry(atomic, nullptr, 0), nullptr);
    EXPECT_EQ(ArenaBytes(), before);
}

// The device-restore list keeps one entry per geometry and forgets a
// destroyed one even when no interface is installed.
TEST_F(RealGeometryScene, TheRestoreListKeepsOneEntryAndForgetsDestroyedGeometries) {
    ASSERT_TRUE(StartScene(0));
    Geometry* a = CreateGeometry(3, 1, kGeometryPositions);
    Geometry* b = Keep(CreateGeometry(3, 1, kGeometryPositions));
    ASSERT_TRUE(a && b);
    scene_->TrackGeometryForDeviceRestore(a);
    scene_->TrackGeometryForDeviceRestore(a);
    scene_->TrackGeometryForDeviceRestore(b);
    scene_->UntrackGeometryForDeviceRestore(b);
    scene_->UntrackGeometryForDeviceRestore(b);  // absent: nothing happens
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
    SetD3D9WorldAccess(GetSceneObjectAccess());
}

// The material's colour and coefficients as the driver reads them.
TEST_F(RealGeometryScene, AMaterialIsReadAsItsColourWordAndSurface) {
    ASSERT_TRUE(StartScene(0));
    Material* material = NewMaterial();
    ASSERT_NE(material, nullptr);
    const std::uint8_t colour[4] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i) material->colour[i] = colour[i];
    material->ambient = 0.25f;
    material->specular = 0.5f;
    material->diffuse = 0.75f;
    const D3D9MaterialInfo info = scene_->GetMaterial(material);
    EXPECT_EQ(info.colour, 0x44332211u);  // red in the low byte
    EXPECT_EQ(info.texture, nullptr);
    EXPECT_EQ(info.surface.ambient, 0.25f);
    EXPECT_EQ(info.surface.specular, 0.5f);
    EXPECT_EQ(info.surface.diffuse, 0.75f);
}

}  // namespace
}  // namespace varnok::engine
