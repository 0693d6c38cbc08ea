// The sample menu of 3D elements (menus\FXMENU.mnb) played as the game
// plays it and drawn through the software device: the gradient panel's
// corners, the waving bar lit by the light element and black without it,
// the turned cube's face lit by the side light beside its face turned away,
// the spark emitter warmed up on the first running frame, and the glint
// emitter's one screen-space particle. The frame is kept as "fxmenu.png" in
// the build folder for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/world/scene_world.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/light.h"
#include "ui/elements/object.h"
#include "ui/elements/particle_emitter.h"
#include "ui/elements/particle_group.h"
#include "ui/elements/poly.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

std::uint32_t Channel(std::uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

class FxMenuTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\FXMENU.mnb");
    }
    template <typename Kind>
    Kind* Find(const char* name) {
        return dynamic_cast<Kind*>(renderer_.Scene().FindElementByName(name));
    }
};

TEST_F(FxMenuTest, TheMenuDrawsItsGradientLitModelAndWarmedUpSparks) {
    auto* poly = Find<cUI_Poly>("Gradient");
    auto* light = Find<cUI_Light>("Lamp");
    auto* wave = Find<cUI_Object>("Wave");
    auto* sparks = Find<cUI_ParticleEmitter>("Sparks");
    auto* glints = Find<cUI_ParticleEmitter>("Glints");
    auto* cube = Find<cUI_Object>("Cube");
    ASSERT_NE(glints, nullptr);
    ASSERT_NE(poly, nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(sparks, nullptr);
    ASSERT_GT(renderer_.DrawFrame(), 0);
    std::string error;
    const std::string png = (std::filesystem::path(test::TestOutputFolder()) / "fxmenu.png").string();
    EXPECT_TRUE(renderer_.SavePng(png.c_str(), &error)) << error;

    // The panel (x 40..200, y 380..460): red, green, blue and white corners
    // (one pixel in, so a few units of the neighbours blend in).
    struct Corner {
        std::int32_t x, y;
        std::uint32_t r, g, b;
    };
    for (const Corner c : {Corner{41, 381, 255, 0, 0}, Corner{198, 381, 0, 255, 0},
                           Corner{41, 458, 0, 0, 255}, Corner{198, 458, 255, 255, 255}}) {
        const std::uint32_t p = renderer_.Pixel(c.x, c.y);
        EXPECT_NEAR(Channel(p, 16), c.r, 8) << c.x << "," << c.y;
        EXPECT_NEAR(Channel(p, 8), c.g, 8) << c.x << "," << c.y;
        EXPECT_NEAR(Channel(p, 0), c.b, 8) << c.x << "," << c.y;
    }
    EXPECT_EQ(renderer_.Pixel(38, 420), 0xFF000000u);

    // The bar (x 237..403, y 223..289) under the light element's
    // (64, 64, 64) ambient light: 64 x 2 / 255 of white, 127 or 128.
    ASSERT_NE(wave->Animation(), nullptr);
    EXPECT_EQ(engine::GetLightSceneWorld(light->EngineLight()), renderer_.Scene().ExistingWorld());
    for (const auto& [x, y] : {std::pair{245, 230}, std::pair{395, 280}}) {
        const std::uint32_t p = renderer_.Pixel(x, y);
        for (const int shift : {0, 8, 16}) {
            EXPECT_GE(Channel(p, shift), 127u) << x << "," << y;
            EXPECT_LE(Channel(p, shift), 128u) << x << "," << y;
        }
    }
    EXPECT_EQ(renderer_.Pixel(320, 200), 0xFF000000u);

    // The cube, turned 45 degrees about y in the lower right, under the
    // ambient light and the directional side light of the same strength
    // shining along x: the face towards the side light takes 0.50196 more
    // times cos 45, 128 + 90.5 = 218.5; the face turned away from it only
    // the ambient 127 or 128.
    ASSERT_NE(cube, nullptr);
    for (const auto& [x, y] : {std::pair{575, 420}, std::pair{585, 400}}) {
        const std::uint32_t p = renderer_.Pixel(x, y);
        for (const int shift : {0, 8, 16}) EXPECT_NEAR(Channel(p, shift), 218.5, 1.0) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{490, 420}, std::pair{460, 360}}) {
        const std::uint32_t p = renderer_.Pixel(x, y);
        for (const int shift : {0, 8, 16}) EXPECT_NEAR(Channel(p, shift), 127.5, 0.5) << x << "," << y;
    }

    // The emitter ran its warm-up on that first running frame.
    EXPECT_TRUE(sparks->System().Loaded());
    EXPECT_EQ(sparks->WarmUpCounter(), -1);

    // The glint: its one particle at (0.5 - -0.3125) x 640 = 520 across and
    // (0.5 - 0.25) x 512 = 128 down, 0.05 x 640 = 32 pixels wide and
    // 0.05 x 512 = 25.6 high, its colour eased by halves towards the ramp's
    // orange (255, 200, 40, 255) over the warm-up, which stops one short of
    // it (254, 199, 39), red held at 230, added over the black backdrop.
    auto* group = dynamic_cast<cUI_ParticleGroup*>(glints->System().GetGroup(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->LiveCount(), 1);
    for (const auto& [x, y] : {std::pair{520, 128}, std::pair{506, 117}, std::pair{534, 139}}) {
        const std::uint32_t p = renderer_.Pixel(x, y);
        EXPECT_EQ(Channel(p, 16), 230u) << x << "," << y;
        EXPECT_NEAR(Channel(p, 8), 199u, 1) << x << "," << y;
        EXPECT_NEAR(Channel(p, 0), 39u, 1) << x << "," << y;
    }
    for (const auto& [x, y] :
         {std::pair{500, 128}, std::pair{540, 128}, std::pair{520, 112}, std::pair{520, 144}}) {
        EXPECT_EQ(renderer_.Pixel(x, y), 0xFF000000u) << x << "," << y;
    }

    // The light turned to black leaves the bar unlit.
    light->SetAllVertexColours({0, 0, 0, 255});
    renderer_.DrawFrame();
    EXPECT_EQ(renderer_.Pixel(245, 230), 0xFF000000u);
}

// The spark fountain is drawn in the 3D world with the models: its emitter
// stands on the ground 10 units ahead and 3.5 to the left, which the
// 60-degree view puts at (320 - 3.5 / (10 tan 30) x 320, 256) = (126, 256).
// Half a second into the running menu the sparks rise from there, each about
// ten pixels wide and carrying the test picture's red, green and blue
// quarters, and none flies further than its speed and life allow (1.7 units
// across, about 95 pixels; up to 2.1 units high, about 120 pixels; the ground
// stops the fall). The frame is kept as "fxmenu-sparks.png".
TEST_F(FxMenuTest, TheSparksRiseFromTheEmittersPlaceInTheWorld) {
    auto* sparks = Find<cUI_ParticleEmitter>("Sparks");
    ASSERT_NE(sparks, nullptr);
    ASSERT_GT(renderer_.DrawFrame(), 0);
    renderer_.StepFrames(30);
    std::string error;
    const std::string png = (std::filesystem::path(test::TestOutputFolder()) / "fxmenu-sparks.png").string();
    EXPECT_TRUE(renderer_.SavePng(png.c_str(), &error)) << error;
    auto* group = dynamic_cast<cUI_ParticleGroup*>(sparks->System().GetGroup(0));
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->LiveCount(), 20);

    const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    ASSERT_EQ(frame.size(), 640u * 512u);
    // Around the emitter's place; the rest of the empty upper left stays black.
    const std::int32_t x0 = 20, x1 = 232, y0 = 120, y1 = 268;
    std::int32_t inside = 0, outside = 0, reds = 0, greens = 0, blues = 0, top = 512, bottom = -1;
    for (std::int32_t y = 0; y < 370; ++y) {
        for (std::int32_t x = 0; x < 236; ++x) {
            const std::uint32_t p = frame[static_cast<std::size_t>(y * 640 + x)];
            if ((p & 0xFFFFFFu) == 0) continue;
            if (x < x0 || x >= x1 || y < y0 || y >= y1) {
                ++outside;
                continue;
            }
            ++inside;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            const std::int32_t r = static_cast<std::int32_t>(Channel(p, 16));
            const std::int32_t g = static_cast<std::int32_t>(Channel(p, 8));
            const std::int32_t b = static_cast<std::int32_t>(Channel(p, 0));
            if (r > g + 40 && r > b + 40) ++reds;
            if (g > r + 40 && g > b + 40) ++greens;
            if (b > r + 40 && b > g + 40) ++blues;
        }
    }
    EXPECT_GT(inside, 800);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(bottom, 240);       // from the ground at the emitter's feet
    EXPECT_GT(bottom - top, 60);  // up into the air
    EXPECT_GT(reds, 40);
    EXPECT_GT(greens, 40);
    EXPECT_GT(blues, 40);
}

// Frame after frame the models stand where their elements put them: the
// cube covers as many pixels on the thirtieth frame as on the first (a
// placement built on the frame before's would push it back along the view
// and shrink it away).
TEST_F(FxMenuTest, ModelsKeepTheirPlaceAndSizeFrameAfterFrame) {
    ASSERT_NE(Find<cUI_Object>("Cube"), nullptr);
    auto covered = [&] {
        const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
        std::int32_t n = 0;
        if (frame.size() != 640u * 512u) return n;
        for (std::size_t y = 300; y < 512; ++y)
            for (std::size_t x = 420; x < 640; ++x)
                if ((frame[y * 640 + x] & 0xFFFFFFu) != 0) ++n;
        return n;
    };
    ASSERT_GT(renderer_.DrawFrame(), 0);
    const std::int32_t first = covered();
    ASSERT_GT(first, 2000);
    for (int frame = 2; frame <= 30; ++frame) renderer_.DrawFrame();
    EXPECT_EQ(covered(), first);
    const std::uint32_t lit = renderer_.Pixel(575, 420);
    EXPECT_NEAR(Channel(lit, 8), 218.5, 1.0);
}

}  // namespace
}  // namespace varnok::ui
