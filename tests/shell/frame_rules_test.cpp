// The main frame's sizing, minimum size, stored placement and the save
// command's enabled rule.
#include "shell/frame_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/file_chooser.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

using shell::FrameRect;

TEST(FrameSizing, SideEdgesKeepTheAspectAndCornersStay) {
    const struct {
        std::int32_t edge;
        FrameRect dragged;
        FrameRect expected;
    } cases[] = {
        // In single precision: 800 / a = 696.25, 1149 / a = 999.989, 557 * a = 640.0, 1000 * a = 1149.01.
        {shell::kEdgeRight, {10, 20, 810, 100}, {10, 20, 810, 716}},
        {shell::kEdgeLeft, {0, 0, 1149, 5}, {0, 0, 1149, 999}},
        {shell::kEdgeBottom, {0, 0, 5, 557}, {0, 0, 640, 557}},
        {shell::kEdgeTop, {100, 50, 0, 1050}, {100, 50, 1249, 1050}},
        {shell::kEdgeTopLeft, {1, 2, 300, 400}, {1, 2, 300, 400}},
        {shell::kEdgeBottomRight, {1, 2, 300, 400}, {1, 2, 300, 400}},
    };
    for (const auto& c : cases) {
        FrameRect rect = c.dragged;
        shell::ApplySizingAspect(c.edge, rect);
        EXPECT_EQ(rect.left, c.expected.left) << c.edge;
        EXPECT_EQ(rect.top, c.expected.top) << c.edge;
        EXPECT_EQ(rect.right, c.expected.right) << c.edge;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.edge;
    }
}

TEST(FrameSizing, TheEdgeIsInferredFromTheDimensionThatChanged) {
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 700, 557), shell::kEdgeRight);
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 640, 600), shell::kEdgeBottom);
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 700, 600), shell::kEdgeBottomRight);
    EXPECT_EQ(shell::InferSizingEdge(640, 557, 640, 557), 0);
}

TEST(FrameSizing, MinimumIsTheClientMinimumPlusTheBarsAndNeverLowered) {
    std::int32_t w = 0;
    std::int32_t h = 0;
    shell::RaiseMinTrackSize(660, 580, 640, 512, w, h);  // 20 of border, 68 of bars
    EXPECT_EQ(w, 660);
    EXPECT_EQ(h, 580);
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
    out.show = 99;
    EXPECT_FALSE(shell::ReadFramePlacement(profile, out));
    EXPECT_EQ(out.show, 99);

    shell::WriteFramePlacement(profile, {shell::kShowMinimised, {10, 20, 650, 577}});
    platform::Profile reread(profile.Path());
    ASSERT_TRUE(reread.Load());
    ASSERT_TRUE(shell::ReadFramePlacement(reread, out));
    EXPECT_EQ(out.show, shell::kShowMaximised);
    EXPECT_EQ(out.normal.left, 10);
    EXPECT_EQ(out.normal.top, 20);
    EXPECT_EQ(out.normal.right, 650);
    EXPECT_EQ(out.normal.bottom, 577);

    // Any one missing value leaves the default placement.
    platform::Profile partial(dir.path().string() + "/partial.ini");
    partial.WriteInt("Frame", "Status", 1);
    partial.WriteInt("Frame", "Top", 1);
    partial.WriteInt("Frame", "Left", 1);
    partial.WriteInt("Frame", "Bottom", 1);
    shell::FramePlacement untouched;
    untouched.show = 7;
    EXPECT_FALSE(shell::ReadFramePlacement(partial, untouched));
    EXPECT_EQ(untouched.show, 7);
}

TEST(FrameCommands, SaveIsEnabledOnHomeMenusAndOtherNodesKeepTheState) {
    EXPECT_FALSE(shell::SaveCommandEnabled(false, true, "home", true));
    EXPECT_TRUE(shell::SaveCommandEnabled(true, true, "menus\\home_main", false));
    EXPECT_FALSE(shell::SaveCommandEnabled(true, true, "menus\\Home_main", true));  // case matters
    EXPECT_TRUE(shell::SaveCommandEnabled(true, false, "", true));
    EXPECT_FALSE(shell::SaveCommandEnabled(true, false, "home", false));
}

TEST(FrameCommands, AChosenPathLongerThanTheBufferIsRefused) {
    EXPECT_TRUE(platform::ChooserPathFits(std::string(259, 'a')));
    EXPECT_FALSE(platform::ChooserPathFits(std::string(260, 'a')));
}

}  // namespace
}  // namespace varnok::test
