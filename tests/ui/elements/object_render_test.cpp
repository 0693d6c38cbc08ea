// Object elements in a menu scene: the sample menu with the sample cube
// drawn through the software device. The scene's engine world holds the
// clump while the object is visible, lets it go when it is hidden or the
// scene is cleared, and the world's lights reach the model.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/light.h"
#include "engine3d/world/scene_world.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/element_record.h"
#include "ui/elements/object.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

TEST(ObjectElement, BinaryFormKeepsTheSettingsButNotTheTextureNames) {
    cUI_Object written;
    written.envOn = 1;
    written.bumpOn = 1;
    written.meOn = 1;
    written.envSpec = 0;
    written.envShiny = 0.25f;
    written.bumpBumpiness = 7.5f;
    written.envAmat = 2;
    written.staticCamera = 9;
    ByteWriter out;
    ASSERT_EQ(written.WriteBinary(out), 1);
    // The common record and the 52-byte kind block, no events.
    ASSERT_EQ(out.data().size(), kElementRecordBytes + 52u);
    const std::vector<std::uint8_t>& bytes = out.data();
    // The flag word at 232: me_on (bit 0), env_on (bit 1), bump_on (bit 3).
    EXPECT_EQ(bytes[232], 0x0Bu);
    ByteReader in(bytes);
    ElementRecord record;
    ASSERT_TRUE(ReadElementRecord(in, record));
    cUI_Object read;
    ASSERT_EQ(read.ReadBinary(in, record), 1);
    EXPECT_EQ(read.envOn, 1);
    EXPECT_EQ(read.bumpOn, 1);
    EXPECT_EQ(read.meOn, 1);
    EXPECT_EQ(read.envSpec, 0);
    EXPECT_EQ(read.envShiny, 0.25f);
    EXPECT_EQ(read.bumpBumpiness, 7.5f);
    EXPECT_EQ(read.envAmat, 2);
    EXPECT_EQ(read.staticCamera, 9);
    EXPECT_EQ(read.GetClump(), nullptr);
}

TEST(ObjectElement, AKindBlockCutShortIsRefused) {
    cUI_Object written;
    ByteWriter out;
    written.WriteBinary(out);
    std::vector<std::uint8_t> cut = out.data();
    cut.resize(kElementRecordBytes + 51);
    ByteReader in(cut);
    ElementRecord record;
    ASSERT_TRUE(ReadElementRecord(in, record));
    cUI_Object read;
    EXPECT_EQ(read.ReadBinary(in, record), 0);
}

// The backdrop tiles behind the cube (ui-sample-art's colours).
constexpr std::uint32_t kTile2 = 0xFF32643Cu, kTile3 = 0xFF1E5028u, kTile4 = 0xFF3C6E46u;
// The crest's front face (vertex colours white) shows the test picture:
// a white frame around red, green, blue and yellow quarters (ui-sample-art).
constexpr std::uint32_t kRed = 0xFFDC1E1Eu, kGreen = 0xFF1EC81Eu, kBlue = 0xFF1E3CDCu, kYellow = 0xFFE6D21Eu;

class ObjectRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\OBJMENU.mnb");
        if (HasFatalFailure()) return;
        cube_ = dynamic_cast<cUI_Object*>(renderer_.Scene().FindElementByName("Crest"));
        ASSERT_NE(cube_, nullptr);
        ASSERT_NE(cube_->GetClump(), nullptr);
    }
    // The cube square to the camera: its front face (side 2, 9 units away)
    // spans 320 +- 61.6 and 256 +- 61.6 pixels at a 60 degree field of view
    // (1 / 9 / tan 30 x 320 = 61.58).
    void FaceTheCamera() {
        cube_->SetWorldAngles({0, 0, 0});
        frame_ = (renderer_.DrawFrame(), renderer_.ReadFrame());
        ASSERT_EQ(frame_.size(), 640u * 512u);
    }
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const {
        return frame_[static_cast<std::size_t>(y * 640 + x)];
    }

    cUI_Object* cube_ = nullptr;
    std::vector<std::uint32_t> frame_;
};

TEST_F(ObjectRenderTest, TheSceneWorldHoldsTheVisibleObjectsClump) {
    EXPECT_EQ(renderer_.Scene().ExistingWorld(), nullptr);
    ASSERT_GT(renderer_.DrawFrame(), 0);
    engine::SceneWorld* world = renderer_.Scene().ExistingWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->worldFlags, 0x41u);
    EXPECT_EQ(world->clumpCount, 1u);
    EXPECT_EQ(engine::GetClumpSceneWorld(cube_->GetClump()), world);
    // The element holds its own copy, not the resource's clump.
    cUI_Resource* model = renderer_.System().Resources()->FindByName("crest.mdl");
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->EngineObject(), cube_->GetClump());
    EXPECT_EQ(engine::GetClumpSceneWorld(static_cast<engine::Clump*>(model->EngineObject())), nullptr);
}

TEST_F(ObjectRenderTest, AHiddenObjectLeavesTheWorldAndIsNotDrawn) {
    FaceTheCamera();
    ASSERT_EQ(Pixel(289, 225), kRed);
    cube_->SetFlagA(flag_a::kVisible, false);
    FaceTheCamera();
    EXPECT_EQ(renderer_.Scene().ExistingWorld()->clumpCount, 0u);
    EXPECT_EQ(engine::GetClumpSceneWorld(cube_->GetClump()), nullptr);
    EXPECT_EQ(Pixel(320, 300), kTile4);
    cube_->SetFlagA(flag_a::kVisible, true);
    FaceTheCamera();
    EXPECT_EQ(renderer_.Scene().ExistingWorld()->clumpCount, 1u);
    EXPECT_EQ(Pixel(289, 225), kRed);
}

TEST_F(ObjectRenderTest, TheFrontFaceShowsItsTextureWhereTheCameraPutsIt) {
    FaceTheCamera();
    struct Point {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    const Point points[] = {
        // The quarters' middles: 258.4 + 123.2 x 1/4 and x 3/4 across and down.
        {289, 225, kRed},    {351, 225, kGreen}, {289, 287, kBlue},
        {351, 287, kYellow}, {250, 300, kTile3},  // left of the face: the backdrop
        {390, 300, kTile4},                       // right of it
        {320, 186, kTile2},                       // above it
    };
    for (const Point& p : points) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// The editor's overlay: a selected object's triangles as opaque red lines,
// drawn only outside live mode. The front face's edges run along x = 258
// and 382 and y = 194 and 318.
TEST_F(ObjectRenderTest, ASelectedObjectShowsItsTrianglesAsRedLinesOnlyOutsideLiveMode) {
    constexpr std::uint32_t kLine = 0xFFFF0000u;
    cUI_Scene& scene = renderer_.Scene();
    auto count = [this](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        std::int32_t n = 0;
        for (std::int32_t y = y0; y <= y1; ++y) {
            for (std::int32_t x = x0; x <= x1; ++x) n += Pixel(x, y) == kLine ? 1 : 0;
        }
        return n;
    };
    struct Case {
        std::int32_t mode;
        bool selected;
        bool lines;
    };
    const Case cases[] = {{0, true, true}, {0, false, false}, {cUI_Scene::kModeLive, true, false}};
    for (const Case& c : cases) {
        scene.mode = c.mode;
        scene.selection.Reset();
        if (c.selected) scene.selection.Select(cube_->IdWord());
        FaceTheCamera();
        // Left and right edges of the front face, its top and bottom edges.
        const std::int32_t left = count(256, 220, 260, 290), right = count(380, 220, 384, 290);
        const std::int32_t top = count(280, 192, 360, 196), bottom = count(280, 316, 360, 320);
        if (c.lines) {
            EXPECT_GE(left, 60) << c.mode;
            EXPECT_GE(right, 60) << c.mode;
            EXPECT_GE(top, 70) << c.mode;
            EXPECT_GE(bottom, 70) << c.mode;
        } else {
            EXPECT_EQ(left + right + top + bottom, 0) << c.mode << " " << c.selected;
        }
    }
}

TEST_F(ObjectRenderTest, TheWorldsLightsReachALitModel) {
    // The sample cube (lit, not prelit) in place of the crest, square to
    // the camera.
    cube_->SetFlagA(flag_a::kVisible, false);
    cUI_ResourceManager* resources = renderer_.System().Resources();
    const std::uint32_t id = resources->AddResource("cube.mdl", kResourceModel, false);
    cUI_Resource* model = resources->FindById(id);
    ASSERT_NE(model, nullptr);
    auto* lit = new cUI_Object();
    lit->SetResourceName("cube.mdl");
    model->AddRef();
    ASSERT_EQ(lit->SetClump(static_cast<engine::Clump*>(model->EngineObject())), 1);
    lit->SetFlagA(flag_a::kVisible, true);
    lit->SetShown(true);
    lit->SetLayer(6);
    lit->scene = &renderer_.Scene();
    renderer_.Scene().Elements().Append(lit);
    renderer_.Scene().BuildTables();
    frame_ = (renderer_.DrawFrame(), renderer_.ReadFrame());
    engine::SceneWorld* world = renderer_.Scene().ExistingWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(engine::GetClumpSceneWorld(lit->GetClump()), world);
    // No light in the world: a model that is not prelit draws black.
    EXPECT_EQ(Pixel(320, 256), 0xFF000000u);
    // A half-grey ambient light. The cube's texture is not one of the menus'
    // textures, so the model reads with none and its white material shows
    // half grey: 0.5 x 255 = 127.5, 127 or 128 by rounding.
    engine::Light* ambient = engine::CreateLight(engine::kLightAmbient);
    ASSERT_NE(ambient, nullptr);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    engine::SetLightColour(ambient, grey);
    engine::AddLightToSceneWorld(world, ambient);
    frame_ = (renderer_.DrawFrame(), renderer_.ReadFrame());
    const std::uint32_t centre = Pixel(320, 256);
    const std::uint32_t edge = Pixel(266, 300);
    engine::RemoveLightFromSceneWorld(world, ambient);
    engine::DestroyLight(ambient);
    for (const std::uint32_t pixel : {centre, edge}) {
        for (const int shift : {0, 8, 16}) {
            EXPECT_GE((pixel >> shift) & 0xFF, 127u) << std::hex << pixel;
            EXPECT_LE((pixel >> shift) & 0xFF, 128u) << std::hex << pixel;
        }
    }
}

TEST_F(ObjectRenderTest, ClearingTheSceneTakesTheClumpOutAndDestroysTheWorld) {
    ASSERT_GT(renderer_.DrawFrame(), 0);
    ASSERT_NE(renderer_.Scene().ExistingWorld(), nullptr);
    renderer_.Scene().Clear();
    EXPECT_EQ(renderer_.Scene().ExistingWorld(), nullptr);
    // Loading again makes a new world with the new object's clump.
    std::string error;
    ASSERT_TRUE(renderer_.Load("menus\\OBJMENU.mnb", &error)) << error;
    ASSERT_GT(renderer_.DrawFrame(), 0);
    ASSERT_NE(renderer_.Scene().ExistingWorld(), nullptr);
    EXPECT_EQ(renderer_.Scene().ExistingWorld()->clumpCount, 1u);
}

TEST_F(ObjectRenderTest, AnElementsEngineObjectGoesBackThroughTheReleaseQueueAtOnce) {
    ASSERT_GT(renderer_.DrawFrame(), 0);
    engine::SceneWorld* world = renderer_.Scene().ExistingWorld();
    ASSERT_NE(world, nullptr);
    // A clump of the element's own, held in the scene's world.
    engine::Clump* clump = engine::CreateClump();
    ASSERT_NE(clump, nullptr);
    ASSERT_EQ(engine::AddClumpToSceneWorld(world, clump), world);
    ASSERT_EQ(world->clumpCount, 2u);
    cube_->SetResource(clump);
    cube_->SetFlagA(flag_a::kRebuildDirty, false);
    renderer_.Scene().ReleaseResources();
    // Out of the world and gone; the element rebuilds next time.
    EXPECT_EQ(world->clumpCount, 1u);
    EXPECT_EQ(cube_->Resource(), nullptr);
    EXPECT_TRUE(cube_->FlagA(flag_a::kRebuildDirty));
    EXPECT_EQ(cube_->ReleaseResource(), 0);
}

}  // namespace
}  // namespace varnok::ui
