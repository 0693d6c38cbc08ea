// The animated sample menu played as the game plays it: its picture fades
// in and moves on "On Create" as the clock steps, Accept takes the chart to
// a second menu, and scene-render --steps draws the same frames.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/elements/texture.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/event.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// A point inside the picture's red quarter (its top left) when the picture's
// centre is at (x, 200): the picture is 128 x 128 on screen.
std::uint32_t RedQuarter(const SceneFrameRenderer& r, std::int32_t centreX) {
    return r.Pixel(centreX - 32, 200 - 32);
}

class AnimMenuTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\ANIMMENU.mnb");
    }
};

TEST_F(AnimMenuTest, PictureFadesInAndMovesAsTheClockSteps) {
    // Step 0: transparent at the start, so nothing is drawn.
    EXPECT_EQ(renderer_.DrawFrame(), 0);
    EXPECT_EQ(RedQuarter(renderer_, 100), kBlack);
    // Step 25: halfway along and half faded in; step 50: at its
    // destination, opaque.
    EXPECT_EQ(renderer_.StepFrames(25), 1);
    const std::uint32_t half = RedQuarter(renderer_, 250);
    EXPECT_EQ(RedQuarter(renderer_, 100), kBlack);
    EXPECT_EQ(RedQuarter(renderer_, 400), kBlack);
    EXPECT_EQ(renderer_.StepFrames(25), 1);
    const std::uint32_t full = RedQuarter(renderer_, 400);
    EXPECT_EQ(RedQuarter(renderer_, 250), kBlack);
    // The picture's red over black, at alpha 127 and then 255.
    EXPECT_EQ(full, 0xFFDC1E1Eu);
    EXPECT_EQ(half, 0xFF6E0F0Fu);
}

TEST_F(AnimMenuTest, AcceptLeavesThroughTheOutputIntoTheSecondMenu) {
    // The chart gets a second menu behind output 1 of the animated one.
    cFR_FlowSystem& flow = renderer_.System().Flow();
    auto* second = static_cast<cFR_Menu*>(flow.CreateNode(kFlowMenu, true));
    ASSERT_NE(second, nullptr);
    second->fileName = "TESTMENU.mnu";
    second->SetId(11, kFlowMenu);  // made nodes all share one id
    cFR_Menu* first = renderer_.Menu();
    ASSERT_NE(first, nullptr);
    auto* output = new cFR_Connection();
    output->index = 1;
    output->targetId = second->Id();
    output->targetKind = second->Kind();
    ASSERT_EQ(first->AddOutput(output), 1);
    renderer_.DrawFrame();
    renderer_.StepFrames(50);
    // Nothing focused takes Accept, so the shell posts its released code.
    PostUIMessage(first->Scene()->Messages(), 510, kUserSender, kAllReceiver, 0, 0, 0, 0, -1);
    renderer_.StepFrames(3);
    cFR_Menu* now = static_cast<cFR_Menu*>(flow.Menus().GetActiveMenu());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->fileName, "TESTMENU.mnu");
    EXPECT_FALSE(first->IsActive());
    // Past the new menu's fade-in, its tiled backdrop covers the whole frame.
    renderer_.System().Fader().Clear();
    EXPECT_GT(renderer_.DrawFrame(), 0);
    EXPECT_NE(renderer_.Pixel(5, 500), kBlack);
}

// A texture element takes the picture a picture-setting action names, by
// its lower-case file name without folder and extension: loaded by name, or
// under a parent named TOPBAR through the resource manager's textures.
TEST_F(AnimMenuTest, SetBmpGivesATextureElementThePictureItNames) {
    cUI_Scene& scene = renderer_.Scene();
    for (const bool topBar : {false, true}) {
        SCOPED_TRACE(topBar);
        auto* parent = new cUI_Poly();
        parent->SetIdWord(MakeIdWord(kKindPoly, topBar ? 21 : 20));
        parent->SetName(topBar ? "TOPBAR" : "Panel");
        scene.Elements().Append(parent);
        auto* texture = new cUI_Texture();
        texture->SetIdWord(MakeIdWord(kKindTexture, topBar ? 23 : 22));
        parent->AttachChild(texture, &scene);
        auto* bmp = new cUI_Ani_Set_BMP();
        bmp->SetTimes(0, 9);
        bmp->data.name = "Pics\\TestPic.PNG";
        auto* event = new cUI_Event();
        event->triggerCode = 401;
        event->timeline.AddAction(bmp);
        event->timeline.ComputeEndTime();
        ASSERT_EQ(texture->EnsureEventSystem().AddEvent(event, texture), 1);
        event->SetActive(true, 0);
        event->timeline.Step(0, 1);
        EXPECT_FLOAT_EQ(event->timeline.current, 10.0f);
        ASSERT_NE(texture->PictureTexture(), nullptr);
        EXPECT_EQ(texture->PictureTexture()->raster->width, 64);
        cUI_Resource* resource = renderer_.System().Resources()->FindByName("testpic");
        if (topBar) {
            ASSERT_NE(resource, nullptr);
            EXPECT_NE(resource->Texture(), nullptr);
            EXPECT_EQ(texture->Texture(), resource->Texture());
        }
    }
}

std::vector<std::uint32_t> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

TEST_F(AnimMenuTest, SceneRenderStepsWritesTheHalfFadedFrame) {
    renderer_.DrawFrame();
    renderer_.StepFrames(25);
    const std::vector<std::uint32_t> drawn = renderer_.ReadFrame();
    test::TempDir dir;
    const std::string out = (dir.path() / "half.png").string();
    const std::string command = test::ToolPath("scene-render") + " --steps 25 --data '" +
                                test::SampleDataFolder() + "' 'menus\\ANIMMENU.mnb' '" + out +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::uint32_t> written = ReadPng(out);
    ASSERT_EQ(written.size(), drawn.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) differing += written[i] != drawn[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(written[static_cast<std::size_t>(168 * 640 + 218)], 0xFF6E0F0Fu);
}

}  // namespace
}  // namespace varnok::ui
