// Light elements in the sample object menu, drawn through the software
// device: the engine light each type makes, its colour, cone and placement,
// the clone's settings, the marker model in and out of run mode, and the
// text and binary forms.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "engine3d/core/frame.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/light.h"
#include "engine3d/world/scene_world.h"
#include "tests/support/element_text.h"
#include "tests/support/sample_scene_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/element_id.h"
#include "ui/elements/element_record.h"
#include "ui/elements/light.h"
#include "ui/elements/object.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

// Takes the keys as one "kind name = value" entry per line, joined with newlines, and sets them on
// the light under a "[light]" header. The result is that of the shared helper, so callers assert
// on it before trusting the fields.
bool ReadLight(cUI_Light& light, const std::string& keys) {
    return test::ReadElementBlock(light, "[light]", "", keys);
}

std::string WriteLightText(cUI_Light& light) {
    return test::WriteElementText(light);
}

// The text form leaves out a field that still has its default, so a fresh light writes neither its
// radius nor its type. The second half changes four fields and reads the text into another fresh
// light: a key lost on the way would leave the default there and fail the comparison.
TEST(LightElement, TextWritesOnlyWhatDiffersAndReadsItBack) {
    cUI_Light defaults;
    const std::string plain = WriteLightText(defaults);
    EXPECT_EQ(plain.find("m_Radius"), std::string::npos);
    EXPECT_EQ(plain.find("type"), std::string::npos);
    cUI_Light light;
    light.type = 3;
    light.radius = 12.5f;
    light.coneAngle = 30.0f;
    light.staticCamera = 1;
    const std::string text = WriteLightText(light);
    cUI_Light read;
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    std::string error;
    ASSERT_TRUE(R2TextToTree(text, tree, data, error)) << error;
    R2Block root;
    root.SetToRoot(tree);
    ASSERT_EQ(read.ReadText(root, false), 1);
    EXPECT_EQ(read.type, 3);
    EXPECT_EQ(read.radius, 12.5f);
    EXPECT_EQ(read.coneAngle, 30.0f);
    EXPECT_EQ(read.staticCamera, 1);
}

// The 204 bytes are the 188 of the common element record and 16 for the light's own fields. The
// static camera setting is the last of these, at offset 200: a single byte followed by three zero
// bytes, so -1 is stored as FF 00 00 00.
TEST(LightElement, BinaryFormIsTheRecordAndSixteenBytes) {
    cUI_Light light;
    light.type = 4;
    light.radius = 7.0f;
    light.coneAngle = 60.0f;
    light.staticCamera = -1;
    ByteWriter out;
    ASSERT_EQ(light.WriteBinary(out), 1);
    ASSERT_EQ(out.data().size(), 204u);
    EXPECT_EQ(out.data()[200], 0xFFu);
    EXPECT_EQ(out.data()[201] | out.data()[202] | out.data()[203], 0);
    ByteReader in(out.data());
    ElementRecord record;
    // The common record has to be read first, since this moves the reader on to the light's own
    // block, which ReadBinary then takes from the same reader.
    ASSERT_TRUE(ReadElementRecord(in, record));
    cUI_Light read;
    ASSERT_EQ(read.ReadBinary(in, record), 1);
    EXPECT_EQ(read.type, 4);
    EXPECT_EQ(read.radius, 7.0f);
    EXPECT_EQ(read.coneAngle, 60.0f);
    EXPECT_EQ(read.staticCamera, -1);  // sign-extended
    // A kind block cut short is refused.
    std::vector<std::uint8_t> cut(out.data().begin(), out.data().begin() + 200);
    ByteReader cutIn(cut);
    // The 200 bytes still hold the whole 188-byte record, so this read succeeds. Only 12 of the
    // light's 16 bytes are left after it, and the refusal has to come from ReadBinary.
    ASSERT_TRUE(ReadElementRecord(cutIn, record));
    cUI_Light refused;
    EXPECT_EQ(refused.ReadBinary(cutIn, record), 0);
}

// The sample object menu with its crest hidden and the plain lit cube in
// front of the camera: without a light it draws black.
class LightElementTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        // A skip or a fatal failure in a called function returns only from that function, so both
        // are tested here before the scene is touched.
        if (IsSkipped()) return;
        Load("menus\\OBJMENU.mnb");
        if (HasFatalFailure()) return;
        cUI_Element* crest = Scene().FindElementByName("Crest");
        ASSERT_NE(crest, nullptr);
        crest->SetFlagA(flag_a::kVisible, false);
        cUI_ResourceManager* resources = renderer_.System().Resources();
        // AddResource gives an id, and FindById turns it into the resource that holds the loaded
        // model.
        cUI_Resource* model = resources->FindById(resources->AddResource("cube.mdl", kResourceModel, false));
        ASSERT_NE(model, nullptr);
        cube_ = new cUI_Object();
        cube_->SetResourceName("cube.mdl");
        // The cube uses the resource's own model, so a reference is counted by hand before the
        // clump is handed over.
        model->AddRef();
        ASSERT_EQ(cube_->SetClump(static_cast<engine::Clump*>(model->EngineObject())), 1);
        cube_->SetLayer(6);
        // An element made by hand, not by the scene loader, needs its scene pointer set as well as
        // its place in the element list.
        cube_->scene = &Scene();
        Scene().Elements().Append(cube_);
        cUI_Resource* lamp = resources->FindById(resources->AddResource("lamp.mdl", kResourceModel, false));
        ASSERT_NE(lamp, nullptr);
        lampClump_ = static_cast<engine::Clump*>(lamp->EngineObject());
        ASSERT_NE(lampClump_, nullptr);
    }
    cUI_Scene& Scene() { return renderer_.Scene(); }
    // Adds a light with the same colour at each vertex and returns it for the test to change. The
    // id is fixed at 70, so a second light in the same scene would share it. The tables are
    // rebuilt after the append so that they take in the new element.
    cUI_Light* AddLight(std::int32_t type, Colour4 colour) {
        auto* light = new cUI_Light();
        light->SetIdWord(MakeIdWord(kKindLight, 70));
        light->type = type;
        light->SetAllVertexColours(colour);
        light->SetLayer(7);
        light->scene = &Scene();
        Scene().Elements().Append(light);
        Scene().BuildTables();
        return light;
    }
    // The fixture never deletes this pointer: the cube is handed to the scene's element list.
    cUI_Object* cube_ = nullptr;
    // Borrowed from the lamp resource, for tests that give a light a marker model.
    engine::Clump* lampClump_ = nullptr;
};

TEST_F(LightElementTest, AnAmbientLightElementLightsTheModelInRunMode) {
    Scene().BuildTables();
    renderer_.DrawFrame();
    ASSERT_EQ(Scene().mode, cUI_Scene::kModeLive);
    // The black centre pixel before the light is added shows that the grey measured later comes
    // from the light alone.
    EXPECT_EQ(renderer_.Pixel(320, 256), 0xFF000000u);
    // 64 x 2 / 255 = 0.50196: the white cube shows 128 grey.
    cUI_Light* light = AddLight(cUI_Light::kAmbient, {64, 64, 64, 255});
    renderer_.DrawFrame();
    ASSERT_NE(light->EngineLight(), nullptr);
    EXPECT_EQ(engine::GetLightSceneWorld(light->EngineLight()), Scene().ExistingWorld());
    const std::uint32_t centre = renderer_.Pixel(320, 256);
    // Blue, green and red are checked in turn; 127 is accepted beside 128 to allow for rounding.
    for (const int shift : {0, 8, 16}) {
        EXPECT_GE((centre >> shift) & 0xFF, 127u) << std::hex << centre;
        EXPECT_LE((centre >> shift) & 0xFF, 128u) << std::hex << centre;
    }
    EXPECT_EQ(FindFirstLitLight(Scene().Elements()), light);
}

TEST_F(LightElementTest, TypeColourAndConeMakeTheEngineLight) {
    struct Case {
        std::int32_t type;
        std::uint8_t engineKind;
    };
    // Type 7 gives the same engine kind as type 1, while types 2, 3 and 4 give 128, 129 and 130.
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{2, 128}, Case{3, 129}, Case{4, 130}, Case{7, 1}}) {
        SCOPED_TRACE(c.type);
        cUI_Light light;
        ASSERT_TRUE(ReadLight(light, "int type = " + std::to_string(c.type) + "\nfloat m_ConeAngle = 90.0"));
        EXPECT_FALSE(light.Rendered());
        // Only vertex 0 is coloured, so the engine light's colour must come from it. Channels are
        // doubled and held at 1: 128 x 2 / 255 = 1.004 becomes 1, and 64 x 2 / 255 stays 0.50196.
        light.SetVertexColour(0, {128, 64, 255, 255});
        light.Rebuild(0);
        ASSERT_NE(light.EngineLight(), nullptr);
        EXPECT_TRUE(light.Rendered());
        EXPECT_EQ(light.EngineLight()->object.subtype, c.engineKind);
        EXPECT_FLOAT_EQ(light.EngineLight()->colour[0], 1.0f);
        EXPECT_NEAR(light.EngineLight()->colour[1], 0.50196f, 1e-5f);
        EXPECT_FLOAT_EQ(light.EngineLight()->colour[2], 1.0f);
        EXPECT_FLOAT_EQ(light.EngineLight()->colour[3], 1.0f);
        // The element keeps the cone angle in degrees and the engine light in radians: 90 degrees
        // is 1.5708, the full angle and not half of it.
        EXPECT_NEAR(engine::GetLightConeAngle(light.EngineLight()), 1.5707964f, 1e-4f);
    }
}

// The source differs from a fresh light in each setting and has been built, so whatever the clone
// fails to take shows up. Its radius is 100 and not 50, its cone 45 and not 30, and it has no
// engine light until it is rebuilt itself.
TEST_F(LightElementTest, ACloneTakesOnlyTheTypeAndTheMarker) {
    cUI_Light source;
    source.type = 3;
    source.radius = 50.0f;
    source.coneAngle = 30.0f;
    source.staticCamera = 1;
    ASSERT_EQ(source.SetModel(lampClump_), 1);
    source.Rebuild(0);
    std::unique_ptr<cUI_Element> copy(source.Clone());
    auto* clone = dynamic_cast<cUI_Light*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->type, 3);
    EXPECT_EQ(clone->radius, 100.0f);
    EXPECT_EQ(clone->coneAngle, 45.0f);
    EXPECT_EQ(clone->staticCamera, 0);
    EXPECT_FALSE(clone->Rendered());
    ASSERT_NE(clone->MarkerModel(), nullptr);
    // The clone has a marker of its own and does not share the source's.
    EXPECT_NE(clone->MarkerModel(), source.MarkerModel());
}

TEST_F(LightElementTest, TheMarkerFollowsOnlyOutsideRunModeWhileTheLightFollowsAlways) {
    cUI_Light* light = AddLight(cUI_Light::kPoint, {255, 255, 255, 255});
    ASSERT_EQ(light->SetModel(lampClump_), 1);
    Scene().mode = 0;
    light->SetPosition({3, 4, 5});
    renderer_.DrawFrame();
    // Both frames are fetched once and read again after the mode changes, so the later checks show
    // whether these same frames moved.
    engine::EngineFrame* marker = engine::GetClumpFrame(light->MarkerModel());
    engine::EngineFrame* lightFrame = engine::GetLightFrame(light->EngineLight());
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(lightFrame, nullptr);
    EXPECT_FLOAT_EQ(marker->modelling.position.x, 3.0f);
    EXPECT_FLOAT_EQ(marker->modelling.position.z, 5.0f);
    EXPECT_NEAR(marker->modelling.right.x, 0.1f, 1e-6f);  // a tenth of the element's scale
    EXPECT_FLOAT_EQ(lightFrame->modelling.position.x, 3.0f);
    // The marker is in the scene's world with the models.
    EXPECT_EQ(engine::GetClumpSceneWorld(light->MarkerModel()), Scene().ExistingWorld());
    Scene().mode = cUI_Scene::kModeLive;
    // The new x differs from the old one, so a marker left behind still reads 3 while the light
    // reads -6.
    light->SetPosition({-6, 4, 5});
    renderer_.DrawFrame();
    EXPECT_FLOAT_EQ(marker->modelling.position.x, 3.0f);
    EXPECT_FLOAT_EQ(lightFrame->modelling.position.x, -6.0f);
    EXPECT_EQ(light->Rebuild(0), 0);
}

TEST_F(LightElementTest, StaticCameraPlacesTheLightInFrontOfTheCamera) {
    cUI_Light* light = AddLight(cUI_Light::kPoint, {255, 255, 255, 255});
    light->staticCamera = 1;
    light->SetPosition({1, 2, 3});
    renderer_.DrawFrame();
    // The same placement the object element gives a model at that position.
    cube_->SetPosition({1, 2, 3});
    // The cube was already placed by the first draw; the flag makes the next draw work out its
    // matrix again from the new position.
    cube_->SetFlagA(flag_a::kMatrixDirty, true);
    renderer_.DrawFrame();
    engine::EngineFrame* lightFrame = engine::GetLightFrame(light->EngineLight());
    engine::EngineFrame* cubeFrame = cube_->ClumpFrame();
    ASSERT_NE(lightFrame, nullptr);
    ASSERT_NE(cubeFrame, nullptr);
    EXPECT_FLOAT_EQ(lightFrame->modelling.position.x, cubeFrame->modelling.position.x);
    EXPECT_FLOAT_EQ(lightFrame->modelling.position.y, cubeFrame->modelling.position.y);
    EXPECT_FLOAT_EQ(lightFrame->modelling.position.z, cubeFrame->modelling.position.z);
    // 10 units ahead of the camera, so never the element's own position.
    EXPECT_NE(lightFrame->modelling.position.z, 3.0f);
}

}  // namespace
}  // namespace varnok::ui
