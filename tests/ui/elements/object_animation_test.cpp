// Object elements play the animation file named after their model: the
// sample's waving bar (two bones) in the sample object menu, its animation
// file beside it in "Objects\". A top-level object steps every frame, a
// child only when its or an ancestor's transform changed; a model without
// an animation file or without bones stays still.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/keyframe_animation.h"
#include "tests/support/element_text.h"
#include "tests/support/sample_scene_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/element_id.h"
#include "ui/elements/object.h"
#include "ui/elements/poly.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

class ObjectAnimationTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\OBJMENU.mnb");
    }
    cUI_Object* MakeObject(const char* model, std::int32_t id) {
        cUI_ResourceManager* resources = renderer_.System().Resources();
        cUI_Resource* r = resources->FindById(resources->AddResource(model, kResourceModel, false));
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        auto* object = new cUI_Object();
        object->SetIdWord(MakeIdWord(kKindObject, id));
        object->SetResourceName(model);
        r->AddRef();
        EXPECT_EQ(object->SetClump(static_cast<engine::Clump*>(r->EngineObject())), 1);
        object->scene = &renderer_.Scene();
        return object;
    }
    static float Time(cUI_Object& object) {
        engine::BoneHierarchy* h = engine::GetFrameBoneHierarchy(object.ClumpFrame());
        return h && h->interpolator ? h->interpolator->currentTime : -1.0f;
    }
};

TEST_F(ObjectAnimationTest, AModelPlaysTheAnimationFileNamedAfterItFromZero) {
    cUI_Object* waving = MakeObject("waving.mdl", 80);
    ASSERT_NE(waving, nullptr);
    ASSERT_NE(waving->Animation(), nullptr);
    EXPECT_EQ(waving->AnimationName(), "waving.anm");
    EXPECT_EQ(Time(*waving), 0.0f);
    delete waving;
    // No "crest.anm" beside the crest; the cube has no bones either way.
    for (const char* still : {"crest.mdl", "cube.mdl"}) {
        SCOPED_TRACE(still);
        cUI_Object* object = MakeObject(still, 81);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Animation(), nullptr);
        EXPECT_TRUE(object->AnimationName().empty());
        delete object;
    }
}

TEST_F(ObjectAnimationTest, ATopLevelObjectStepsEveryFrameAChildOnlyWhenMoved) {
    cUI_Scene& scene = renderer_.Scene();
    auto* panel = new cUI_Poly();
    panel->SetIdWord(MakeIdWord(kKindPoly, 83));
    panel->SetWidth(20);
    panel->SetHeight(20);
    panel->SetPosition({20, 20, 0});
    scene.Elements().Append(panel);
    cUI_Object* child = MakeObject("waving.mdl", 84);
    ASSERT_NE(child, nullptr);
    panel->AttachChild(child, &scene);
    cUI_Object* top = MakeObject("waving.mdl", 82);
    ASSERT_NE(top, nullptr);
    scene.Elements().Append(top);
    scene.BuildTables();
    // The first frames place everything once the camera has settled.
    renderer_.StepFrames(3);
    const float topFirst = Time(*top), childFirst = Time(*child);
    // 10 more clock units: 0.2 s of animation for the top-level object.
    renderer_.StepFrames(10);
    EXPECT_NEAR(Time(*top), topFirst + 0.2f, 1e-4f);
    EXPECT_EQ(Time(*child), childFirst);
    // Moving the child catches its animation up to the clock.
    child->SetPosition({0.5f, 0, 0});
    renderer_.StepFrames(1);
    EXPECT_NEAR(Time(*child), Time(*top), 1e-4f);
}

}  // namespace
}  // namespace varnok::ui

namespace varnok::ui {
namespace {

// "env_res_id" and "bump_res_id" hold the resource id word turned right by
// 8 bits: kind 8 in the top byte and serial 3 below mean the texture
// resource 0x308.
TEST(ObjectElementText, ResourceIdsAreReadKindOnTop) {
    cUI_Object object;
    ASSERT_TRUE(test::ReadElementBlock(object, "[object]", "",
                                       "int env_on = 1\n int env_amat = 3\n int env_res_id = 134217731\n"
                                       " int bump_res_id = 134217733"));
    EXPECT_EQ(object.envResId, 0x308u);
    EXPECT_EQ(object.bumpResId, 0x508u);
    EXPECT_EQ(object.envAmat, 3);
}

}  // namespace
}  // namespace varnok::ui
