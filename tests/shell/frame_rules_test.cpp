// The main frame's sizing, minimum size, stored placement and the save
// command's enabled rule.
#include "shell/frame_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/file_chooser.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

using shell::FrameRect;

// ApplySizingAspect works on the client area: it takes the borders and bars off the dragged
// dimension, applies 640:512 (a factor of 0.8 or 1.25) and adds the other axis's borders and bars
// back. Side edges fix the width and derive the height; top and bottom edges do the reverse.
// Corner drags pass through untouched, whatever their ratio.
TEST(FrameSizing, SideEdgesKeepThePictureAt640By512AndCornersStay) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t edge;
        // The outer window in left, top, right, bottom order. On a side or top/bottom drag the
        // other dimension is ignored on input, so some cases give it a meaningless value such as a
        // right of 0.
        FrameRect dragged;
        std::int32_t nonClientWidth;
        std::int32_t nonClientHeight;
        // Only right or bottom is recomputed; left and top stay put even when the top edge is
        // dragged, as in 100 + 1225 = 1325. In the last case the width is held to 2147483647, and
        // 0.8 of that rounds to 1717986918.
        FrameRect expected;
    } cases[] = {
        // Client 800 wide: 640 high.
        {shell::kEdgeRight, {10, 20, 810, 100}, 0, 0, {10, 20, 810, 660}},
        // Client 1141 wide (8 of borders): 912.8 high, rounded, plus 45 of bars.
        {shell::kEdgeLeft, {0, 0, 1149, 5}, 8, 45, {0, 0, 1149, 958}},
        // 45 rows of caption, menu and borders: the outer window is 640:557.
        {shell::kEdgeBottom, {0, 0, 5, 557}, 0, 45, {0, 0, 640, 557}},
        // Client 980 high under a bar of 20: 1225 wide.
        {shell::kEdgeTop, {100, 50, 0, 1050}, 0, 20, {100, 50, 1325, 1050}},
        {shell::kEdgeTopLeft, {1, 2, 300, 400}, 0, 20, {1, 2, 300, 400}},
        {shell::kEdgeBottomRight, {1, 2, 300, 400}, 0, 20, {1, 2, 300, 400}},
        // A rectangle wider than the int range is held to it, not wrapped.
        {shell::kEdgeRight, {kMin, 0, kMax, 0}, 0, 0, {kMin, 0, kMax, 1717986918}},
    };
    for (const auto& c : cases) {
        // The call changes the rectangle in place, so it gets a copy of the const case.
        FrameRect rect = c.dragged;
        shell::ApplySizingAspect(c.edge, rect, c.nonClientWidth, c.nonClientHeight);
        EXPECT_EQ(rect.left, c.expected.left) << c.edge;
        EXPECT_EQ(rect.top, c.expected.top) << c.edge;
        EXPECT_EQ(rect.right, c.expected.right) << c.edge;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.edge;
    }
}

// Size and position are judged separately: a refused size becomes 640 x 512 at the stored corner,
// while a refused position keeps the size and moves the window until 32 pixels remain on the
// screen. That gives -608 = 32 - 640 at the left, and 992 = 1024 - 32 and 736 = 768 - 32 at the
// lower right.
TEST(FramePlacement, AStoredPlacementIsFittedToTheScreenAndEachRefusedValueNamed) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        shell::FramePlacement stored;
        // A width and height of 0 stand for an unknown screen, where even a far-off position is
        // kept.
        std::int32_t screenWidth;
        std::int32_t screenHeight;
        FrameRect expected;
        std::vector<std::string> refused;
    } cases[] = {
        // Fits a 1024 x 768 screen with 20 rows of bars: kept.
        {{shell::kShowNormal, {100, 50, 900, 690}}, 1024, 768, {100, 50, 900, 690}, {}},
        {{shell::kShowMaximised, {0, 0, 16384, 16384}}, 1024, 768, {0, 0, 640, 512}, {"size 16384 x 16384"}},
        {{shell::kShowNormal, {0, 0, 65536, 65536}}, 1024, 768, {0, 0, 640, 512}, {"size 65536 x 65536"}},
        {{shell::kShowNormal, {0, 0, kMax, kMax}},
         1024,
         768,
         {0, 0, 640, 512},
         {"size 2147483647 x 2147483647"}},
        // The bars make it one row too tall.
        {{shell::kShowNormal, {0, 0, 1000, 749}}, 1024, 768, {0, 0, 640, 512}, {"size 1000 x 749"}},
        {{shell::kShowNormal, {0, 0, 300, 200}}, 1024, 768, {0, 0, 640, 512}, {"size 300 x 200"}},
        // Far off the screen: its top and a corner come back on.
        {{shell::kShowNormal, {kMin, kMin, kMin + 640, kMin + 512}},
         1024,
         768,
         {-608, 0, 32, 512},
         {"position -2147483648, -2147483648"}},
        {{shell::kShowNormal, {kMax - 700, kMax - 600, kMax - 60, kMax - 88}},
         1024,
         768,
         {992, 736, 1632, 1248},
         {"position 2147482947, 2147483047"}},
        {{7, {10, 10, 650, 522}}, 1024, 768, {10, 10, 650, 522}, {"Status 7"}},
        // No screen known: the default size, the place as stored.
        {{shell::kShowNormal, {kMax - 640, kMax - 512, kMax, kMax}},
         0,
         0,
         {kMax - 640, kMax - 512, kMax, kMax},
         {}},
        {{shell::kShowNormal, {5, 5, 805, 645}}, 0, 0, {5, 5, 645, 517}, {"size 800 x 640"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> refused;
        // The 20 rows of bars count against the screen height: 640 + 20 fits in 768, but 749 + 20
        // = 769 does not.
        const shell::FramePlacement fitted =
            shell::FitFramePlacement(c.stored, c.screenWidth, c.screenHeight, 20, &refused);
        EXPECT_EQ(fitted.normal.left, c.expected.left) << c.stored.normal.left;
        EXPECT_EQ(fitted.normal.top, c.expected.top) << c.stored.normal.left;
        EXPECT_EQ(fitted.normal.right, c.expected.right) << c.stored.normal.left;
        EXPECT_EQ(fitted.normal.bottom, c.expected.bottom) << c.stored.normal.left;
        // The whole list is compared, so an accepted placement must report nothing.
        EXPECT_EQ(refused, c.refused);
        // An unknown stored status such as 7 must not come through as the show state; either valid
        // state passes here.
        EXPECT_TRUE(fitted.show == shell::kShowNormal || fitted.show == shell::kShowMaximised);
    }
}

// The arguments are the old width and height, then the new ones. Sizes alone can't tell left from
// right or top from bottom, so a change is reported as right, bottom or their corner.
TEST(FrameSizing, TheEdgeIsInferredFromTheDimensionThatChanged) {
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 700, 557), shell::kEdgeRight);
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 640, 600), shell::kEdgeBottom);
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 700, 600), shell::kEdgeBottomRight);
    // No change gives 0, which stands for no edge.
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 640, 557), 0);
}

TEST(FrameSizing, MinimumIsTheClientMinimumPlusTheBarsAndNeverLowered) {
    std::int32_t w = 0;
    std::int32_t h = 0;
    shell::RaiseMinTrackSize(660, 580, 640, 512, w, h);  // 20 of border, 68 of bars
    EXPECT_EQ(w, 660);
    EXPECT_EQ(h, 580);
    // Each axis is raised on its own: 900 already exceeds 660 and stays, while 100 goes up to 580.
    w = 900;
    h = 100;
    shell::RaiseMinTrackSize(660, 580, 640, 512, w, h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 580);
}

TEST(FramePlacement, MinimisedComesBackMaximisedAndAMissingValueKeepsTheDefault) {
    TempDir dir;
    platform::Profile profile(dir.path().string() + "/varnok.ini");
    shell::FramePlacement out;
    // A value no show state here uses, so any write by the failed read would be noticed.
    out.show = 99;
    EXPECT_FALSE(shell::ReadFramePlacement(profile, out));
    EXPECT_EQ(out.show, 99);

    shell::WriteFramePlacement(profile, {shell::kShowMinimised, {10, 20, 650, 577}});
    // A second profile on the same path proves that the values reached the disk: the first object
    // is still alive and the test never asks it to save.
    platform::Profile reread(profile.Path());
    ASSERT_TRUE(reread.Load());
    ASSERT_TRUE(shell::ReadFramePlacement(reread, out));
    // Minimised turns into maximised somewhere in the round trip; the rectangle comes back
    // unchanged.
    EXPECT_EQ(out.show, shell::kShowMaximised);
    EXPECT_EQ(out.normal.left, 10);
    EXPECT_EQ(out.normal.top, 20);
    EXPECT_EQ(out.normal.right, 650);
    EXPECT_EQ(out.normal.bottom, 577);

    // Any one missing value leaves the default placement.
    platform::Profile partial(dir.path().string() + "/partial.ini");
    // Four of the five values are present; only the right edge is left out.
    partial.WriteInt("Frame", "Status", 1);
    partial.WriteInt("Frame", "Top", 1);
    partial.WriteInt("Frame", "Left", 1);
    partial.WriteInt("Frame", "Bottom", 1);
    shell::FramePlacement untouched;
    untouched.show = 7;
    EXPECT_FALSE(shell::ReadFramePlacement(partial, untouched));
    // Status was there to be read, yet show keeps its 7: nothing may be stored until every value
    // has been found.
    EXPECT_EQ(untouched.show, 7);
}

TEST(FrameCommands, SaveIsEnabledOnHomeMenusAndOtherNodesKeepTheState) {
    // With the first flag false the command is off, even for a matching name and a current state
    // of true.
    EXPECT_FALSE(shell::SaveCommandEnabled(false, true, "home", true));
    // The name matches with "home" inside the path, not only at its start, and overrides the
    // current state of false.
    EXPECT_TRUE(shell::SaveCommandEnabled(true, true, "menus\\home_main", false));
    EXPECT_FALSE(shell::SaveCommandEnabled(true, true, "menus\\Home_main", true));  // case matters
    // With the second flag false the name plays no part and the last argument, the current state,
    // comes back; the next line shows the same with "home" and false.
    EXPECT_TRUE(shell::SaveCommandEnabled(true, false, "", true));
    EXPECT_FALSE(shell::SaveCommandEnabled(true, false, "home", false));
}

TEST(FrameCommands, AChosenPathLongerThanTheBufferIsRefused) {
    // A path of 259 characters and its terminating zero fill 260 places, so 260 characters are one
    // too many.
    EXPECT_TRUE(platform::ChooserPathFits(std::string(259, 'a')));
    EXPECT_FALSE(platform::ChooserPathFits(std::string(260, 'a')));
}

}  // namespace
}  // namespace varnok::test
