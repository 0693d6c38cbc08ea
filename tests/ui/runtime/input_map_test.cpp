/*
 * Checks the input map's platform choice, its table of screen sizes and its lookup of actions by
 * code. Each test builds its own map, so nothing carries over between them. Sizes are known by
 * their table index, and setting a platform's size also needs room in that table.
 */
#include "ui/runtime/input_map.h"

#include <gtest/gtest.h>

namespace varnok::ui {
namespace {

TEST(InputMap, ResetState) {
    cUI_InputMap map;
    EXPECT_EQ(map.Platform(), 2);
    EXPECT_EQ(map.ActionCount(), 0);
    EXPECT_EQ(map.AddScreenSize(240, 160), 0);
    EXPECT_EQ(map.AddScreenSize(640, 512), 1);
    EXPECT_EQ(map.AddScreenSize(800, 600), 2);
}

TEST(InputMap, PlatformNames) {
    struct Case {
        std::int32_t platform;
        const char* name;
    };
    const Case cases[] = {{1, "PC"},      {2, "PS2"}, {3, "XBOX"},    {4, "GAMECUBE"},
                          {5, "GAMEBOY"}, {6, "GBA"}, {0, "Unknown"}, {7, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(cUI_InputMap::GetPlatformName(c.platform), c.name);
    cUI_InputMap map;
    map.SetPlatformByName("GBA");
    EXPECT_EQ(map.Platform(), 6);
    // Names match by exact case, so "Gba" is ignored like null and platform 6 stays.
    map.SetPlatformByName("Gba");
    map.SetPlatformByName(nullptr);
    EXPECT_EQ(map.Platform(), 6);
}

TEST(InputMap, PlatformScreenSizeOnlyForPlatformsOneToSix) {
    cUI_InputMap map;
    EXPECT_EQ(map.SetPlatformScreenSize(0, 320, 200), 0);
    EXPECT_EQ(map.SetPlatformScreenSize(7, 320, 200), 0);
    EXPECT_EQ(map.SetPlatformScreenSize(4, 640, 512), 1);
    EXPECT_EQ(map.PlatformScreenSize(4)->width, 640);
    EXPECT_EQ(map.PlatformScreenSize(7), nullptr);
}

// A full size table refuses a new pair instead of writing past its end.
TEST(InputMap, FullSizeTableRefusesNewPairs) {
    cUI_InputMap map;
    // Starts at 2 because a fresh map already holds 240 x 160 and 640 x 512 at 0 and 1.
    for (std::int32_t i = 2; i < cUI_InputMap::kMaxSizes; ++i) ASSERT_EQ(map.AddScreenSize(1000 + i, 10), i);
    EXPECT_EQ(map.AddScreenSize(5000, 10), -1);
    EXPECT_EQ(map.SetPlatformScreenSize(1, 5000, 10), 0);
    // Width 1050 was added at i = 50.
    EXPECT_EQ(map.AddScreenSize(1050, 10), 50);  // an existing pair is still found
}

TEST(InputMap, StartInstallsTheEighteenActions) {
    cUI_InputMap map;
    map.Start(1);
    EXPECT_EQ(map.Platform(), 1);
    EXPECT_EQ(map.ActionCount(), 18);
    struct Case {
        std::int32_t code;
        const char* name;
    };
    // 501 and 502 both find "Left", so codes and actions are not one to one; 18 actions with two
    // codes each would span 501 to 536.
    const Case cases[] = {{501, "Left"}, {502, "Left"}, {516, "Back"}, {522, "Next Tab Group"}, {536, "End"}};
    for (const Case& c : cases) {
        const cUI_InputMap::Action* a = map.FindAction(c.code);
        ASSERT_NE(a, nullptr) << c.code;
        EXPECT_STREQ(a->name.data(), c.name);
    }
    EXPECT_EQ(map.FindAction(537), nullptr);
    EXPECT_EQ(map.FindAction(0), nullptr);
}

}  // namespace
}  // namespace varnok::ui
