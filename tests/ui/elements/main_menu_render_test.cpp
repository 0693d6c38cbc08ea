// The sample main menu (menus\MAINMENU.mnb) played as the game plays it and
// drawn through the software device: its crest model stands under the menu's
// lines at a size a person sees, and its emitter throws a burst of flakes
// around it once the menu runs. The frames are kept as "mainmenu.png" and
// "mainmenu-burst.png" in the build folder for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sample_scene_session.h"
#include "ui/elements/object.h"
#include "ui/elements/particle_emitter.h"
#include "ui/elements/particle_group.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

std::uint32_t Channel(std::uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

class MainMenuRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\MAINMENU.mnb");
    }
    void Keep(const char* name) {
        std::string error;
        const std::string png = (std::filesystem::path(test::TestOutputFolder()) / name).string();
        EXPECT_TRUE(renderer_.SavePng(png.c_str(), &error)) << error;
    }
};

TEST_F(MainMenuRenderTest, TheCrestStandsUnderTheLinesAndTheBurstFliesAroundIt) {
    auto* crest = dynamic_cast<cUI_Object*>(renderer_.Scene().FindElementByName("Crest"));
    auto* burst = dynamic_cast<cUI_ParticleEmitter*>(renderer_.Scene().FindElementByName("Confetti"));
    ASSERT_NE(crest, nullptr);
    ASSERT_NE(burst, nullptr);
    ASSERT_GT(renderer_.DrawFrame(), 0);
    Keep("mainmenu.png");

    // The crest's faces carry the test picture's strong red, green, blue and
    // yellow quarters, which the dusk backdrop never shows: their extent
    // below the menu's lines (y > 250) is the crest's size on the screen.
    std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    ASSERT_EQ(frame.size(), 640u * 512u);
    std::int32_t left = 640, right = -1, top = 512, bottom = -1;
    for (std::int32_t y = 250; y < 512; ++y) {
        for (std::int32_t x = 0; x < 640; ++x) {
            const std::uint32_t p = frame[static_cast<std::size_t>(y * 640 + x)];
            const std::uint32_t r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
            const std::uint32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
            if (hi < 150 || hi - lo < 120) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "no crest under the menu's lines";
    EXPECT_GE(right - left, 70) << left << ".." << right;
    EXPECT_GE(bottom - top, 70) << top << ".." << bottom;
    EXPECT_NEAR((left + right) / 2, 320, 20);
    EXPECT_GT(top, 250);  // clear of OPTIONS

    // A second's running with the crest hidden, so that only flakes are
    // bright: the burst's flakes, white easing to gold and added over the
    // dark stands, lie around the crest's place and stay below the menu's lines.
    crest->SetShown(false);
    renderer_.StepFrames(50);
    frame = renderer_.ReadFrame();
    Keep("mainmenu-burst.png");
    auto* group = dynamic_cast<cUI_ParticleGroup*>(burst->System().GetGroup(0));
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->LiveCount(), 20);
    auto flakes = [&](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
        std::int32_t n = 0;
        for (std::int32_t y = y0; y < y1; ++y) {
            for (std::int32_t x = x0; x < x1; ++x) {
                const std::uint32_t p = frame[static_cast<std::size_t>(y * 640 + x)];
                if (Channel(p, 16) >= 180 && Channel(p, 8) >= 160) ++n;
            }
        }
        return n;
    };
    EXPECT_GT(flakes(220, 420, 300, 470), 1000);
    EXPECT_EQ(flakes(0, 640, 250, 290), 0);
}

}  // namespace
}  // namespace varnok::ui
