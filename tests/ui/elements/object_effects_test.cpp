// The environment and bump maps of object elements: the textures come from
// the texture resources their "env_file" / "bump_file" registered (the
// menus' test picture here), the maps reach the model's materials and show
// in the frame drawn through the software device, and the scene's first
// drawn light element turns them. Settings that lay no map (an environment
// mode above 2, a texture file that does not exist, a binary scene, which
// keeps no file names) draw the model exactly as without a map.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "engine3d/core/frame.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects.h"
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

// Parses "[object]" text with `keys` beside its "[base info]".
bool ReadObject(cUI_Object& object, const std::string& base, const std::string& keys) {
    return test::ReadElementBlock(object, "[object]", base, keys);
}

std::string WriteObjectText(cUI_Object& object) {
    return test::WriteElementText(object);
}

// The extension goes with the last four characters, never more than the
// name has; a name without a "." is kept whole.
TEST(ObjectElementFiles, TextureFileNamesLoseTheirExtensionOnly) {
    struct Case {
        const char* file;
        const char* kept;
    };
    const Case cases[] = {{"chrome.png", "chrome"},
                          {"TESTPIC.PNG", "TESTPIC"},
                          {"sky", "sky"},
                          {"a.b", ""},
                          {".png", ""},
                          {"x.tga", "x"}};
    for (const Case& c : cases) {
        cUI_Object object;
        object.SetEnvFile(c.file);
        object.SetBumpFile(c.file);
        EXPECT_EQ(object.EnvFile(), c.kept) << c.file;
        EXPECT_EQ(object.BumpFile(), c.kept) << c.file;
    }
    // Read from text: only with the map switched on.
    cUI_Object on;
    ASSERT_TRUE(
        ReadObject(on, "", "int env_on = 1\n string env_file = \"a.b\"\n string bump_file = \"bumps.png\""));
    EXPECT_EQ(on.EnvFile(), "");
    EXPECT_EQ(on.BumpFile(), "");
    cUI_Object both;
    ASSERT_TRUE(ReadObject(both, "",
                           "int env_on = 1\n int bump_on = 1\n string env_file = \"sky.png\"\n"
                           " string bump_file = \"bumps.png\""));
    EXPECT_EQ(both.EnvFile(), "sky");
    EXPECT_EQ(both.BumpFile(), "bumps");
}

// The binary record carries both names (13 characters at most, zero-filled)
// at 188 and 204; reading it back takes neither.
TEST(ObjectElementFiles, BinaryRecordsWriteTheNamesButDoNotReadThem) {
    cUI_Object written;
    written.envOn = 1;
    written.bumpOn = 1;
    written.SetEnvFile("averyveryverylongname.png");
    written.SetBumpFile("bumps.png");
    ByteWriter out;
    ASSERT_EQ(written.WriteBinary(out), 1);
    const std::vector<std::uint8_t>& bytes = out.data();
    ASSERT_EQ(bytes.size(), kElementRecordBytes + 52u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[188])), "averyveryvery");
    for (std::size_t i = 188 + 13; i < 204; ++i) EXPECT_EQ(bytes[i], 0u) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[204])), "bumps");
    for (std::size_t i = 204 + 5; i < 220; ++i) EXPECT_EQ(bytes[i], 0u) << i;
    ByteReader in(bytes);
    ElementRecord record;
    ASSERT_TRUE(ReadElementRecord(in, record));
    cUI_Object read;
    ASSERT_EQ(read.ReadBinary(in, record), 1);
    EXPECT_EQ(read.envOn, 1);
    EXPECT_EQ(read.bumpOn, 1);
    EXPECT_EQ(read.EnvFile(), "");
    EXPECT_EQ(read.BumpFile(), "");
}

// The sample object menu with its crest hidden, a half-grey ambient light
// element and the lit sample cube read from text, square to the camera (its
// front face about 320 +- 62 by 256 +- 62 pixels).
class ObjectEffectsTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\OBJMENU.mnb");
        if (HasFatalFailure()) return;
        cUI_Element* crest = Scene().FindElementByName("Crest");
        ASSERT_NE(crest, nullptr);
        crest->SetFlagA(flag_a::kVisible, false);
        ASSERT_NE(Resources()->AddResource("cube.mdl", kResourceModel, false), 0u);
        light_ = new cUI_Light();
        light_->SetIdWord(MakeIdWord(kKindLight, 70));
        light_->type = cUI_Light::kAmbient;
        light_->SetAllVertexColours({64, 64, 64, 255});
        light_->SetLayer(7);
        light_->scene = &Scene();
        Scene().Elements().Append(light_);
        Scene().BuildTables();
        plain_ = Draw(AddCube(""));
    }
    cUI_Scene& Scene() { return renderer_.Scene(); }
    cUI_ResourceManager* Resources() { return renderer_.System().Resources(); }
    // A cube read from text with `keys`, in place of any earlier one.
    cUI_Object* AddCube(const std::string& keys) {
        RemoveCube();
        cube_ = new cUI_Object();
        EXPECT_TRUE(
            ReadObject(*cube_, " string res_file = \"cube.mdl\"\n int id = 33554520\n int layer = 6", keys));
        EXPECT_NE(cube_->GetClump(), nullptr);
        cube_->scene = &Scene();
        Scene().Elements().Append(cube_);
        Scene().BuildTables();
        return cube_;
    }
    void RemoveCube() {
        if (!cube_) return;
        ElementList& list = Scene().Elements();
        for (ElementNode* n = list.First(); n; n = n->next) {
            if (n->item == cube_) {
                list.DeleteNode(n);
                break;
            }
        }
        cube_ = nullptr;
        Scene().BuildTables();
    }
    std::vector<std::uint32_t> Draw(cUI_Object*) {
        renderer_.DrawFrame();
        return renderer_.ReadFrame();
    }
    // The effect kind of every material of the cube.
    std::vector<std::int32_t> Kinds() const {
        std::vector<std::int32_t> kinds;
        engine::ForEachClumpAtomic(
            cube_->GetClump(),
            [](engine::Atomic* atomic, void* out) -> engine::Atomic* {
                const engine::Geometry* g = atomic->geometry;
                for (std::int32_t i = 0; g && i < g->materialList.count; ++i) {
                    static_cast<std::vector<std::int32_t>*>(out)->push_back(
                        engine::GetMaterialEffectKind(g->materialList.materials[i]));
                }
                return atomic;
            },
            &kinds);
        return kinds;
    }
    engine::MaterialEffectData* FirstMaterialEffects() const {
        engine::Material* first = nullptr;
        engine::ForEachClumpAtomic(
            cube_->GetClump(),
            [](engine::Atomic* atomic, void* out) -> engine::Atomic* {
                auto*& m = *static_cast<engine::Material**>(out);
                if (!m && atomic->geometry && atomic->geometry->materialList.count > 0)
                    m = atomic->geometry->materialList.materials[0];
                return atomic;
            },
            &first);
        return first ? engine::GetMaterialEffectData(first) : nullptr;
    }
    engine::EngineTexture* TestPicture() {
        cUI_Resource* r = Resources()->FindByName("TESTPIC.PNG");
        return r ? r->Texture() : nullptr;
    }

    cUI_Light* light_ = nullptr;
    cUI_Object* cube_ = nullptr;
    std::vector<std::uint32_t> plain_;
};

constexpr std::size_t kWidth = 640;

bool InsideCube(std::size_t i) {
    const std::size_t x = i % kWidth, y = i / kWidth;
    return x >= 257 && x <= 383 && y >= 193 && y <= 319;
}

TEST_F(ObjectEffectsTest, TheEnvironmentMapOfTheNamedResourceBrightensTheModelOnly) {
    ASSERT_EQ(plain_.size(), kWidth * 512u);
    // The plain cube: its white faces at half grey in the middle of the frame.
    ASSERT_EQ(plain_[256 * kWidth + 320], 0xFF808080u);
    AddCube("int env_on = 1\n string env_file = \"TESTPIC.PNG\"");
    cUI_Resource* picture = Resources()->FindByName("TESTPIC.PNG");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(cube_->envResId, picture->IdWord());
    EXPECT_EQ(cube_->envResId & 0xFF, kResourceTexture);
    const std::vector<std::uint32_t> mapped = Draw(cube_);
    ASSERT_NE(TestPicture(), nullptr);
    EXPECT_EQ(cube_->EnvTexture(), TestPicture());
    for (const std::int32_t kind : Kinds()) EXPECT_EQ(kind, engine::kEffectEnvMap);
    engine::MaterialEffectData* data = FirstMaterialEffects();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->slots[0].env.texture, TestPicture());
    EXPECT_EQ(data->slots[0].env.frame, cube_->EffectFrame());
    EXPECT_EQ(data->slots[0].env.coefficient, 1.0f);
    // The map is added over the faces: no channel darker, most face pixels
    // brighter; the backdrop around the cube does not change.
    std::int32_t brighter = 0, faces = 0;
    for (std::size_t i = 0; i < plain_.size(); ++i) {
        if (!InsideCube(i)) {
            ASSERT_EQ(mapped[i], plain_[i]) << i % kWidth << "," << i / kWidth;
            continue;
        }
        if (plain_[i] == mapped[i]) continue;
        ++faces;
        bool up = false;
        for (const int shift : {0, 8, 16}) {
            const std::uint32_t a = (plain_[i] >> shift) & 0xFF, b = (mapped[i] >> shift) & 0xFF;
            EXPECT_GE(b, a) << i % kWidth << "," << i / kWidth;
            up = up || b > a;
        }
        brighter += up ? 1 : 0;
    }
    EXPECT_GT(faces, 5000);
    EXPECT_EQ(brighter, faces);
    // The face square to the camera has the camera-space normal (0, 0, -1),
    // which the sphere map takes to the picture's middle, where its four
    // quarters meet: their mean, (127.5, 125, 77.5), added to the grey 128.
    const std::uint32_t p = mapped[256 * kWidth + 320];
    EXPECT_NEAR((p >> 16) & 0xFF, 255, 1);
    EXPECT_NEAR((p >> 8) & 0xFF, 253, 2);
    EXPECT_NEAR(p & 0xFF, 206, 2);
}

TEST_F(ObjectEffectsTest, SettingsThatLayNoMapDrawTheModelAsWithout) {
    struct Case {
        const char* what;
        const char* keys;
    };
    const Case cases[] = {
        {"mode 3", "int env_on = 1\n int env_amat = 3\n string env_file = \"TESTPIC.PNG\""},
        {"switched off", "int env_amat = 1\n string env_file = \"TESTPIC.PNG\""},
        {"no such texture", "int env_on = 1\n string env_file = \"NOSUCH.PNG\""},
        {"zero shine", "int env_on = 1\n float env_shiny = 0\n string env_file = \"TESTPIC.PNG\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddCube(c.keys);
        EXPECT_EQ(Draw(cube_), plain_);
    }
    // Mode 3 keeps its texture but every material has effect type 0.
    AddCube("int env_on = 1\n int env_amat = 3\n string env_file = \"TESTPIC.PNG\"");
    Draw(cube_);
    EXPECT_EQ(cube_->EnvTexture(), TestPicture());
    for (const std::int32_t kind : Kinds()) EXPECT_EQ(kind, engine::kEffectNone);
    // A binary scene keeps env_on and the shine but no file name: no map.
    AddCube("int env_on = 1\n float env_shiny = 0.5\n string env_file = \"TESTPIC.PNG\"");
    ByteWriter out;
    ASSERT_EQ(cube_->WriteBinary(out), 1);
    ByteReader in(out.data());
    ElementRecord record;
    ASSERT_TRUE(ReadElementRecord(in, record));
    RemoveCube();
    cube_ = new cUI_Object();
    ASSERT_EQ(cube_->ReadBinary(in, record), 1);
    EXPECT_EQ(cube_->envOn, 1);
    EXPECT_EQ(cube_->envShiny, 0.5f);
    cube_->scene = &Scene();
    Scene().Elements().Append(cube_);
    Scene().BuildTables();
    EXPECT_EQ(Draw(cube_), plain_);
    EXPECT_EQ(cube_->EnvTexture(), nullptr);
}

TEST_F(ObjectEffectsTest, TheMapsTurnWithTheFirstDrawnLight) {
    AddCube("int env_on = 1\n string env_file = \"TESTPIC.PNG\"");
    const std::vector<std::uint32_t> straight = Draw(cube_);
    ASSERT_NE(cube_->EffectFrame(), nullptr);
    // The frame follows the light: turned by its angles, moved to its place.
    light_->SetPosition({1, 2, 3});
    light_->SetAnglesXYZ(40, 0, 0);
    const std::vector<std::uint32_t> turned = Draw(cube_);
    const engine::EngineMatrix& m = cube_->EffectFrame()->modelling;
    EXPECT_FLOAT_EQ(m.position.x, 1);
    EXPECT_FLOAT_EQ(m.position.y, 2);
    EXPECT_FLOAT_EQ(m.position.z, 3);
    EXPECT_NEAR(m.right.x, 1, 1e-6);
    EXPECT_NEAR(m.up.y, 0.76604444, 1e-6);  // cos 40
    std::int32_t changed = 0;
    for (std::size_t i = 0; i < straight.size(); ++i) {
        if (!InsideCube(i)) {
            ASSERT_EQ(turned[i], straight[i]) << i % kWidth << "," << i / kWidth;
        } else {
            changed += turned[i] != straight[i] ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 5000);
    // Turned 40 degrees about x, the map is read at (0.5, 0.5 + 0.5 sin 40)
    // = (0.5, 0.82), between the blue and yellow quarters: their mean
    // (130, 135, 125) added to the grey 128.
    const std::uint32_t p = turned[256 * kWidth + 320];
    EXPECT_NEAR((p >> 16) & 0xFF, 255, 1);
    EXPECT_NEAR((p >> 8) & 0xFF, 255, 1);
    EXPECT_NEAR(p & 0xFF, 253, 2);
    // The lookup skips a light that has not been drawn yet, even one first
    // in the tree.
    auto* fresh = new cUI_Light();
    fresh->SetIdWord(MakeIdWord(kKindLight, 71));
    fresh->scene = &Scene();
    Scene().Elements().Prepend(fresh);
    EXPECT_EQ(FindFirstLitLight(Scene().Elements()), light_);
}

TEST_F(ObjectEffectsTest, TheBumpMapOfTheNamedResourceReachesTheMaterials) {
    AddCube("int bump_on = 1\n float bump_bumpiness = 2.5\n string bump_file = \"TESTPIC.PNG\"");
    const std::vector<std::uint32_t> bumped = Draw(cube_);
    ASSERT_NE(TestPicture(), nullptr);
    EXPECT_EQ(cube_->BumpTexture(), TestPicture());
    EXPECT_EQ(cube_->EnvTexture(), nullptr);
    for (const std::int32_t kind : Kinds()) EXPECT_EQ(kind, engine::kEffectBumpMap);
    engine::MaterialEffectData* data = FirstMaterialEffects();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->slots[0].bump.bumpTexture, TestPicture());
    EXPECT_EQ(data->slots[0].bump.lightFrame, cube_->EffectFrame());
    EXPECT_EQ(data->slots[0].bump.negatedCoefficient, -2.5f);
    EXPECT_NE(data->slots[0].bump.bumpedTexture, nullptr);
    std::int32_t changed = 0;
    for (std::size_t i = 0; i < plain_.size(); ++i) {
        if (!InsideCube(i)) {
            ASSERT_EQ(bumped[i], plain_[i]) << i % kWidth << "," << i / kWidth;
        } else {
            changed += bumped[i] != plain_[i] ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 0);
    // Both maps: effect type 3, the environment in the second slot.
    AddCube(
        "int env_on = 1\n int bump_on = 1\n string env_file = \"TESTPIC.PNG\"\n"
        " string bump_file = \"TESTPIC.PNG\"");
    Draw(cube_);
    for (const std::int32_t kind : Kinds()) EXPECT_EQ(kind, engine::kEffectBumpEnvMap);
    data = FirstMaterialEffects();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->slots[0].bump.bumpTexture, TestPicture());
    EXPECT_EQ(data->slots[1].env.texture, TestPicture());
}

TEST_F(ObjectEffectsTest, TextNamesTheResourcesFilesAndACopyTakesTheSettings) {
    AddCube(
        "int env_on = 1\n int env_amat = 2\n float env_shiny = 0.25\n string env_file = \"TESTPIC.PNG\"\n"
        " int bump_on = 1\n float bump_bumpiness = 4\n string bump_file = \"NOSUCH.PNG\"");
    const std::string text = WriteObjectText(*cube_);
    EXPECT_NE(text.find("string env_file = \"TESTPIC.PNG\""), std::string::npos) << text;
    // The bump texture never registered: no file written, id 0.
    EXPECT_EQ(text.find("bump_file"), std::string::npos) << text;
    EXPECT_EQ(cube_->bumpResId, 0u);
    std::unique_ptr<cUI_Element> copy(cube_->Clone());
    auto* object = dynamic_cast<cUI_Object*>(copy.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->envOn, 1);
    EXPECT_EQ(object->envAmat, 2);
    EXPECT_EQ(object->envShiny, 0.25f);
    EXPECT_EQ(object->envResId, cube_->envResId);
    EXPECT_EQ(object->EnvFile(), "TESTPIC");
    EXPECT_EQ(object->bumpOn, 1);
    EXPECT_EQ(object->bumpBumpiness, 4.0f);
    EXPECT_EQ(object->BumpFile(), "NOSUCH");
    EXPECT_NE(object->GetClump(), cube_->GetClump());
}

// An animation file is named after the model with "anm" for its last three
// characters; a name shorter than that looks for none.
TEST_F(ObjectEffectsTest, AModelNameShorterThanThreeHasNoAnimation) {
    cUI_Resource* waving =
        Resources()->FindById(Resources()->AddResource("waving.mdl", kResourceModel, false));
    ASSERT_NE(waving, nullptr);
    for (const char* name : {"ab", "w", "waving.mdl"}) {
        cUI_Object object;
        object.SetResourceName(name);
        ASSERT_EQ(object.SetClump(static_cast<engine::Clump*>(waving->EngineObject())), 1);
        EXPECT_EQ(object.Animation() != nullptr, std::string(name) == "waving.mdl") << name;
        object.SetResourceName("");
    }
}

}  // namespace
}  // namespace varnok::ui
