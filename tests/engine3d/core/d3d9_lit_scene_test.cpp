// A lit scene drawn through the all-in-one nodes on the software device at
// 640 x 480: a textured cube atomic and a textured ground sector under an
// ambient, a directional and a point light; and a morphing atomic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d9_scene_fixture.h"
#include "engine3d/core/frame.h"
#include "platform/d3d9/png_save.h"

namespace varnok::engine {
namespace {

using testing::As;
using testing::D3D9SceneTest;
using testing::FakeAtomic;
using testing::FakeGeometry;
using testing::FakeLight;
using testing::FakeMaterial;
using testing::FakeMeshHeader;
using testing::FakeSector;

class LitScene : public D3D9SceneTest {
protected:
    void TearDown() override {
        ReleaseCameraAndTextures();
        for (EngineFrame* frame : frames_) FrameDestroy(frame);
        frames_.clear();
        D3D9SceneTest::TearDown();
    }
    EngineFrame* Frame() {
        EngineFrame* frame = FrameCreate();
        frames_.push_back(frame);
        return frame;
    }
    // Where the camera shows a world point (the view turns x round).
    static void Project(const EngineVector& p, int* x, int* y) {
        *x = static_cast<int>(std::lround((1.0f - p.x / p.z) * kSceneWidth / 2));
        *y = static_cast<int>(std::lround((1.0f - p.y / (p.z * 0.75f)) * kSceneHeight / 2));
    }

    std::vector<EngineFrame*> frames_;
};

// A unit cube: four vertices and a normal per face, faces in the order
// -z, +x, +z, -x, +y, -y.
void MakeCube(FakeGeometry& g, FakeMeshHeader& header, FakeMaterial* material) {
    const EngineVector normals[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    g.targets.resize(1);
    g.uv.resize(1);
    header.meshes.resize(1);
    for (std::uint16_t f = 0; f < 6; ++f) {
        const EngineVector n = normals[f];
        // Two axes across the face.
        const EngineVector u = n.y != 0 ? EngineVector{1, 0, 0}
                                        : EngineVector{n.z != 0 ? 1.0f : 0.0f, 0, n.x != 0 ? 1.0f : 0.0f};
        const EngineVector v{n.y * 0 + (n.y != 0 ? 0.0f : 0.0f), n.y != 0 ? 0.0f : 1.0f,
                             n.y != 0 ? 1.0f : 0.0f};
        const float corner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (const auto& c : corner) {
            g.targets[0].positions.push_back(EngineVector{0.5f * n.x + c[0] * u.x + c[1] * v.x,
                                                          0.5f * n.y + c[0] * u.y + c[1] * v.y,
                                                          0.5f * n.z + c[0] * u.z + c[1] * v.z});
            g.targets[0].normals.push_back(n);
            g.uv[0].push_back(EngineTexCoords{c[0] + 0.5f, c[1] + 0.5f});
        }
        const auto b = static_cast<std::uint16_t>(4 * f);
        for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
            header.meshes[0].indices.push_back(static_cast<std::uint16_t>(b + i));
    }
    header.meshes[0].material = material;
    g.vertices = 24;
    g.triangles = 12;
    g.flags = kFormatLit | kFormatNormals | kFormatTextured;
    g.mesh = &header;
}

// The ground: an 8 x 8 grid at y = -1 over x -3..3 and z 2..8, normals up,
// texture coordinates one repeat per unit.
void MakeGround(FakeSector& sector, FakeMeshHeader& header, FakeMaterial* material) {
    constexpr int kCells = 8;
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            const float x = -3.0f + 6.0f * static_cast<float>(i) / kCells;
            const float z = 2.0f + 6.0f * static_cast<float>(j) / kCells;
            sector.positions.push_back(EngineVector{x, -1.0f, z});
            sector.normals.insert(sector.normals.end(), {0, 127, 0, 0});
            sector.uv[0].push_back(EngineTexCoords{x, z});
        }
    }
    header.meshes.resize(1);
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const auto a = static_cast<std::uint16_t>(j * (kCells + 1) + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + kCells + 1);
            const auto d = static_cast<std::uint16_t>(c + 1);
            header.meshes[0].indices.insert(header.meshes[0].indices.end(), {a, b, d, a, d, c});
        }
    }
    header.meshes[0].material = material;
    sector.triangles = 2 * kCells * kCells;
    sector.mesh = &header;
}

TEST_F(LitScene, ACubeAndTheGroundUnderADirectionalAndAPointLight) {
    ASSERT_TRUE(StartWorld());
    ASSERT_TRUE(MakeCamera());
    world_.flags = kFormatLit | kFormatNormals | kFormatTextured;

    FakeLight* ambient = access_.NewLight(kLightAmbient);
    ambient->red = ambient->green = ambient->blue = 0.2f;
    FakeLight* sun = access_.NewLight(kLightDirectional);
    sun->flags = kLightLightsAtomics;
    sun->frame = Frame();
    const EngineVector yAxis{0, 1, 0};
    FrameRotate(sun->frame, &yAxis, 45.0f, kCombineReplace);
    world_.globals = {ambient, sun};

    FakeLight* lamp = access_.NewLight(kLightPoint);
    lamp->flags = kLightLightsSectors;
    lamp->radius = 3.0f;
    lamp->frame = Frame();
    const EngineVector lampAt{0, -0.6f, 4};
    FrameTranslate(lamp->frame, &lampAt, kCombineReplace);

    FakeMaterial& cubeMaterial = Make<FakeMaterial>();
    cubeMaterial.texture = Checker(0xFFFFA040u, 0xFFFFA040u);
    FakeMaterial& groundMaterial = Make<FakeMaterial>();
    groundMaterial.texture = Checker(0xFF00FF00u, 0xFFFFFFFFu);
    ASSERT_NE(cubeMaterial.texture, nullptr);
    ASSERT_NE(groundMaterial.texture, nullptr);

    FakeGeometry& cubeGeometry = Make<FakeGeometry>();
    FakeMeshHeader& cubeMesh = Make<FakeMeshHeader>();
    MakeCube(cubeGeometry, cubeMesh, &cubeMaterial);
    FakeAtomic& cube = Make<FakeAtomic>();
    cube.geometry = &cubeGeometry;
    cube.frame = Frame();
    const EngineVector cubeAt{0, 0.25f, 4};
    FrameRotate(cube.frame, &yAxis, 45.0f, kCombineReplace);
    FrameTranslate(cube.frame, &cubeAt, kCombinePostConcat);
    cube.sphere = EngineSphere{0, 0.25f, 4, 0.87f};

    FakeSector& ground = Make<FakeSector>();
    FakeMeshHeader& groundMesh = Make<FakeMeshHeader>();
    MakeGround(ground, groundMesh, &groundMaterial);
    ground.lights = {lamp};
    cube.sectors = {&ground};  // the lamp lights sectors only: the cube does not take it

    EnginePipeline* atomics = Pipeline(GetAtomicAllInOneNode());
    EnginePipeline* sectors = Pipeline(GetWorldSectorAllInOneNode());
    ASSERT_NE(atomics, nullptr);
    ASSERT_NE(sectors, nullptr);
    auto render = [&]() {
        EXPECT_EQ(PipelineExecute(sectors, &ground, 1), sectors);
        EXPECT_EQ(PipelineExecute(atomics, &cube, 1), atomics);
        EXPECT_NE(CameraEndUpdate(camera_), nullptr);
        return BackBufferPixels();
    };
    ASSERT_TRUE(BeginFrame());
    const std::vector<std::uint32_t> first = render();
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kSceneWidth * kSceneHeight));

    // The two faces the camera sees: the cube's -z face (world normal -at)
    // and its +x face (world normal right); the one the light falls on is brighter.
    const EngineMatrix* cubeMatrix = FrameGetWorldMatrix(cube.frame);
    const EngineMatrix* sunMatrix = FrameGetWorldMatrix(sun->frame);
    const EngineVector faceNormals[2] = {{-cubeMatrix->at.x, -cubeMatrix->at.y, -cubeMatrix->at.z},
                                         cubeMatrix->right};
    Rgb face[2];
    float towardsLight[2];
    for (int f = 0; f < 2; ++f) {
        const EngineVector& n = faceNormals[f];
        const EngineVector centre{cubeAt.x + 0.5f * n.x, cubeAt.y + 0.5f * n.y, cubeAt.z + 0.5f * n.z};
        int x = 0, y = 0;
        Project(centre, &x, &y);
        face[f] = At(first, x, y);
        towardsLight[f] = -(n.x * sunMatrix->at.x + n.y * sunMatrix->at.y + n.z * sunMatrix->at.z);
    }
    const int lit = towardsLight[0] > towardsLight[1] ? 0 : 1;
    EXPECT_GT(towardsLight[lit], 0.9f);
    EXPECT_GT(face[lit].Sum(), face[1 - lit].Sum() + 200);
    // The unlit face shows the ambient 0.2 of the orange texel: about (51, 33, 13).
    EXPECT_NEAR(face[1 - lit].r, 51, 3);
    EXPECT_NEAR(face[1 - lit].g, 33, 3);

    // The ground: brightest under the lamp, fading away from it, at the
    // ambient level past its radius.
    int x = 0, y = 0;
    Project(EngineVector{0, -1, 4}, &x, &y);
    const Rgb under = At(first, x, y);
    Project(EngineVector{0, -1, 5.5f}, &x, &y);
    const Rgb nearer = At(first, x, y);
    Project(EngineVector{-2.75f, -1, 7.5f}, &x, &y);
    const Rgb far = At(first, x, y);
    EXPECT_GT(std::max(under.g, under.r), std::max(nearer.g, nearer.r));
    EXPECT_GT(std::max(nearer.g, nearer.r), std::max(far.g, far.r));
    EXPECT_LE(std::max(far.g, far.r), 52);
    // Its texels: green ones and white ones along the row under the lamp.
    Project(EngineVector{0, -1, 4}, &x, &y);
    bool green = false, white = false;
    for (int px = 200; px < 440; ++px) {
        const Rgb p = At(first, px, y);
        if (p.g > 100 && p.r < 10) green = true;
        if (p.r > 100 && std::abs(p.r - p.g) < 8 && std::abs(p.r - p.b) < 8) white = true;
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(white);
    EXPECT_EQ(At(first, 5, 5).Sum(), static_cast<int>(kBackground & 0xFF));  // sky

    // Saved for a look in the temporary folder.
    platform::raster::RasterSurface surface;
    surface.bits = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(first.data()));
    surface.pitch = kSceneWidth * 4;
    surface.width = kSceneWidth;
    surface.height = kSceneHeight;
    surface.format = D3DFMT_X8R8G8B8;
    std::string error;
    EXPECT_TRUE(
        platform::SaveSurfacePng(::testing::TempDir() + "varnok_lit_scene.png", surface, false, &error))
        << error;

    // A lost device, reset and restored, draws the same frame again.
    control_->LoseDevice(1);
    bool began = false;
    // The frame that finds the device lost cleared the old back buffer before
    // its begin-update reset the device: the frame after it is the comparison.
    for (int attempt = 0; attempt < 4 && !began; ++attempt) began = BeginFrame();
    ASSERT_TRUE(began);
    EXPECT_FALSE(control_->IsLost());
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);
    ASSERT_TRUE(BeginFrame());
    const std::vector<std::uint32_t> again = render();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.size() && i < again.size(); ++i)
        differing += first[i] != again[i] ? 1 : 0;
    EXPECT_EQ(again.size(), first.size());
    EXPECT_EQ(differing, 0u);
}

TEST_F(LitScene, AMorphingAtomicShowsItsStartMiddleAndEnd) {
    ASSERT_TRUE(StartWorld());
    ASSERT_TRUE(MakeCamera());
    world_.flags = 0;
    FakeGeometry& g = Make<FakeGeometry>();
    FakeMeshHeader& header = Make<FakeMeshHeader>();
    FakeMaterial& material = Make<FakeMaterial>();
    // A red quad at x 0.5..1.5 morphing to x -1.5..-0.5, at z = 4.
    g.targets.resize(2);
    for (float sx : {-0.5f, 0.5f}) {
        for (float sy : {-0.5f, 0.5f}) {
            g.targets[0].positions.push_back(EngineVector{1.0f + sx, sy, 4});
            g.targets[1].positions.push_back(EngineVector{-1.0f + sx, sy, 4});
            g.prelit.push_back(EngineRgba{255, 0, 0, 255});
        }
    }
    header.meshes.resize(1);
    header.meshes[0].indices = {0, 1, 3, 0, 3, 2};
    header.meshes[0].material = &material;
    g.vertices = 4;
    g.triangles = 2;
    g.flags = kFormatPrelit;
    g.mesh = &header;
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &g;
    atomic.morphStart = 0;
    atomic.morphEnd = 1;
    EnginePipeline* pipeline = Pipeline(GetAtomicAllInOneNode());
    // Quad centres at x = 1, 0 and -1 land on columns 240, 320 and 400 of row 240.
    const int columns[3] = {240, 320, 400};
    const float times[3] = {0.0f, 0.5f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(times[k]);
        atomic.position = times[k];
        atomic.interpolationChanged = true;
        ASSERT_TRUE(BeginFrame());
        ASSERT_EQ(PipelineExecute(pipeline, &atomic, 1), pipeline);
        ASSERT_NE(CameraEndUpdate(camera_), nullptr);
        const std::vector<std::uint32_t> pixels = BackBufferPixels();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSceneWidth * kSceneHeight));
        for (int c = 0; c < 3; ++c) {
            const Rgb p = At(pixels, columns[c], 240);
            EXPECT_EQ(p.r, c == k ? 255 : 0) << columns[c];
            EXPECT_EQ(p.b, c == k ? 0 : 0x80) << columns[c];
        }
    }
    // The morphing atomic's vertices live in a buffer a device reset takes
    // away: the reset gives it a new one, and the lock flags the world sets on
    // a restore (all set) make the next draw write it again.
    ASSERT_EQ(g.tracked, 1);
    control_->LoseDevice(1);
    bool began = false;
    for (int attempt = 0; attempt < 4 && !began; ++attempt) began = BeginFrame();
    ASSERT_TRUE(began);
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);
    g.lock = kLockAll;
    ASSERT_TRUE(BeginFrame());
    ASSERT_EQ(PipelineExecute(pipeline, &atomic, 1), pipeline);
    ASSERT_NE(CameraEndUpdate(camera_), nullptr);
    const std::vector<std::uint32_t> pixels = BackBufferPixels();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 400, 240).r, 255);
    EXPECT_EQ(At(pixels, 240, 240).r, 0);
}

}  // namespace
}  // namespace varnok::engine
