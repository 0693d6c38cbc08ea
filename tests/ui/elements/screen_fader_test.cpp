// The screen fader over a sample menu drawn frame by frame with a frame
// factor of 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/sample_scene_session.h"
#include "ui/elements/scene_selection.h"
#include "ui/runtime/scene_draw.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

class ScreenFaderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to look for
        // it before loading a menu.
        if (IsSkipped()) return;
        Load("menus\\TESTMENU.mnb");
    }
    cUI_ScreenFader& Fader() { return renderer_.System().Fader(); }
};

TEST_F(ScreenFaderTest, AFadeInHoldsBlackForSixteenFramesThenClearsOnTheSixtySecond) {
    renderer_.StepFrames(1);
    const std::vector<std::uint32_t> plain = renderer_.ReadFrame();
    // Finds a pixel the menu really colours, alpha masked off; a pixel that is black anyway could
    // not show whether the fader covers it.
    std::size_t lit = 0;
    while (lit < plain.size() && (plain[lit] & 0xFFFFFFu) == 0) ++lit;
    ASSERT_LT(lit, plain.size()) << "the menu draws nothing";

    Fader().StartFadeIn();
    std::vector<std::int32_t> alphas;
    // The limit of 100 ends the loop even if the fade never finishes; the size check after it then
    // fails.
    for (int frame = 0; frame < 100 && Fader().active; ++frame) {
        renderer_.StepFrames(1);
        alphas.push_back(Fader().alpha);
        if (frame < 16) {
            EXPECT_EQ(renderer_.ReadFrame()[lit] & 0xFFFFFFu, 0u) << frame;
        }
    }
    ASSERT_EQ(alphas.size(), 16u + 62u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(alphas[i], 255) << i;
    // The values fit multiplying by 0.95 and dropping the fraction: 255 gives 242.25, so 242, then
    // 229.9, so 229. Carried on, this reaches 1 on the 61st step and 0 on the 62nd.
    const std::vector<std::int32_t> falling = {242, 229, 217, 206, 195};
    for (std::size_t i = 0; i < falling.size(); ++i) EXPECT_EQ(alphas[16 + i], falling[i]) << i;
    EXPECT_EQ(alphas[16 + 60], 1);
    EXPECT_EQ(alphas.back(), 0);
    EXPECT_EQ(Fader().active, 0);
    // Cleared: the next frame shows the menu as before.
    renderer_.StepFrames(1);
    EXPECT_EQ(renderer_.ReadFrame()[lit], plain[lit]);
}

TEST_F(ScreenFaderTest, StartingAgainDuringAFadeRestartsFromBlack) {
    Fader().StartFadeIn();
    // 16 frames of hold and 14 of falling bring alpha to 119.
    for (int frame = 0; frame < 30; ++frame) renderer_.StepFrames(1);
    ASSERT_LT(Fader().alpha, 255);
    Fader().StartFadeIn();
    renderer_.StepFrames(1);
    EXPECT_EQ(Fader().alpha, 255);
    EXPECT_EQ(Fader().frames, 1);
    EXPECT_EQ(Fader().active, 1);
}

TEST_F(ScreenFaderTest, WithoutACurrentSceneTheFaderNeitherStepsNorDraws) {
    Fader().StartFadeIn();
    // Set past the 16 held frames, so the single step at the end lowers alpha at once.
    Fader().frames = 20;
    cUI_Scene* scene = renderer_.System().CurrentScene();
    renderer_.System().SetCurrentScene(nullptr);
    EXPECT_EQ(DrawScreenFader(Fader(), 1.0f), 0);
    EXPECT_EQ(Fader().alpha, 255);
    EXPECT_EQ(Fader().frames, 20);
    renderer_.System().SetCurrentScene(scene);
    renderer_.StepFrames(1);
    EXPECT_EQ(Fader().alpha, 242);
    EXPECT_EQ(Fader().frames, 21);
}

}  // namespace
}  // namespace varnok::ui
