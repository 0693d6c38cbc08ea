// The sample menu of 3D elements (menus\FXMENU.mnb) played as the game
// plays it and drawn through the software device: the gradient panel's
// corners, the waving bar lit by the light element and black without it,
// and the spark emitter warmed up on the first running frame. The frame is
// kept as "fxmenu.png" in the build folder for a person to look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine3d/world/scene_world.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/light.h"
#include "ui/elements/object.h"
#include "ui/elements/particle_emitter.h"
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
    ASSERT_NE(poly, nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(sparks, nullptr);
    ASSERT_GT(renderer_.DrawFrame(), 0);
    std::string error;
    const std::string png = (std::filesystem::path(VARNOK_TEST_OUTPUT_DIR) / "fxmenu.png").string();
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

    // The emitter ran its warm-up on that first running frame.
    EXPECT_TRUE(sparks->System().Loaded());
    EXPECT_EQ(sparks->WarmUpCounter(), -1);

    // The light turned to black leaves the bar unlit.
    light->SetAllVertexColours({0, 0, 0, 255});
    renderer_.DrawFrame();
    EXPECT_EQ(renderer_.Pixel(245, 230), 0xFF000000u);
}

}  // namespace
}  // namespace varnok::ui
