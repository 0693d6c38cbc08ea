// The scaler: the shown value's growth toward the data value, its drop on
// the scene's re-entry, the colour bands, the bar's geometry and the empty
// bar of a zero maximum.
#include "ui/elements/scaler.h"

#include <gtest/gtest.h>

#include "tests/ui/elements/widget_session.h"
#include "ui/elements/sprite_batch.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

using ScalerTest = test::WidgetSession;

// Each call moves the shown value by gap x 0.1 x step, with the step held between 0.1 and 1. From
// 20 toward 80 the gap is 60, so a step of 0.5 adds 3 and gives 23.
TEST_F(ScalerTest, TheShownValueMovesATenthOfTheGapPerFrameAtStepOne) {
    struct Case {
        float step;
        float after;  // from 20 toward 80
    };
    // The last two cases lie outside the step's range: 0.01 acts like 0.1 and adds 0.6, and 5 acts
    // like 1 and adds 6, so a long frame cannot overshoot the data value.
    const Case cases[] = {{1.0f, 26.0f}, {0.5f, 23.0f}, {0.1f, 20.6f}, {0.01f, 20.6f}, {5.0f, 26.0f}};
    for (const Case& c : cases) {
        UIP_SCALER s;
        s.SetDataValue(80);
        s.SetShownValue(20);
        // Cleared after the setters, so that a set flag afterwards can only come from
        // AnimateValue.
        s.SetFlagA(flag_a::kRebuildDirty, false);
        s.AnimateValue(c.step);
        EXPECT_FLOAT_EQ(s.ShownValue(), c.after) << c.step;
        EXPECT_TRUE(s.FlagA(flag_a::kRebuildDirty)) << c.step;
    }
    // Within 0.1 it snaps without asking for a rebuild.
    UIP_SCALER s;
    s.SetDataValue(80);
    s.SetShownValue(79.95f);
    s.SetFlagA(flag_a::kRebuildDirty, false);
    s.AnimateValue(1.0f);
    EXPECT_EQ(s.ShownValue(), 80.0f);
    EXPECT_FALSE(s.FlagA(flag_a::kRebuildDirty));
    // Without animation the value shows at once.
    s.Set(UIP_SCALER::kCanAnimate, false);
    s.SetDataValue(10);
    s.AnimateValue(1.0f);
    EXPECT_EQ(s.ShownValue(), 10.0f);
}

// The shown value is put back to 80 after each code, so each trigger has to make the drop by
// itself.
TEST_F(ScalerTest, OnCreateAndOnReEntryDropTheBarToZeroAndItGrowsBack) {
    UIP_SCALER* s = Add(new UIP_SCALER(), 1);
    s->SetDataValue(80);
    s->SetShownValue(80);
    for (const std::int32_t code : {101, 538}) {
        TriggerEventOnTree(Scene().Elements(), code, false, false);
        EXPECT_EQ(s->ShownValue(), 0.0f) << code;
        s->SetShownValue(80);
    }
    TriggerEventOnTree(Scene().Elements(), kTriggerReEntry, false, false);
    // Each frame leaves nine tenths of the gap, so a gap of 80 needs about 64 frames to fall below
    // 0.1, where the value snaps. The 200 frames leave room to spare, and the snap is what allows
    // an exact comparison with 80.
    for (int i = 0; i < 200; ++i) s->AnimateValue(1.0f);
    EXPECT_EQ(s->ShownValue(), 80.0f);
}

TEST_F(ScalerTest, TheBandsAreRedToTwentyFiveBlueBelowNinetyAndYellowFromNinety) {
    struct Case {
        float shown;
        std::int32_t band;
        Colour4 c0, c1;
    };
    const Colour4 red0{253, 159, 157, 255}, red1{254, 6, 7, 255};
    const Colour4 blue0{161, 220, 254, 255}, blue1{3, 162, 253, 255};
    const Colour4 yellow0{254, 253, 160, 255}, yellow1{254, 179, 0, 255};
    // The values sit on both sides of each limit: 25 is still red and 25.5 blue, 89.9 is still
    // blue and 90 yellow.
    const Case cases[] = {{20, 0, red0, red1},       {25, 0, red0, red1},      {25.5f, 1, blue0, blue1},
                          {50, 1, blue0, blue1},     {89.9f, 1, blue0, blue1}, {90, 2, yellow0, yellow1},
                          {100, 2, yellow0, yellow1}};
    // Direction must not change the answer: corners 0 and 2 share the band's first colour and
    // corner 1 has its second, whether the bar is vertical or not.
    for (const bool vertical : {false, true}) {
        for (const Case& c : cases) {
            UIP_SCALER s;
            s.Set(UIP_SCALER::kVertical, vertical);
            s.SetShownValue(c.shown);
            EXPECT_EQ(s.Band(), c.band) << c.shown;
            EXPECT_EQ(s.GetBarColour(0), c.c0) << c.shown;
            EXPECT_EQ(s.GetBarColour(1), c.c1) << c.shown;
            EXPECT_EQ(s.GetBarColour(2), c.c0) << c.shown;
        }
    }
    // Without data colouring the corners are the vertex colours.
    UIP_SCALER s;
    s.Set(UIP_SCALER::kDataColouring, false);
    s.SetVertexColour(1, Colour4{1, 2, 3, 255});
    // A shown value of 10 would be in the red band, so getting 1, 2, 3 back proves that the band
    // is ignored.
    s.SetShownValue(10);
    EXPECT_EQ(s.GetBarColour(1), (Colour4{1, 2, 3, 255}));
}

TEST_F(ScalerTest, AHalfFullHorizontalBarAndItsShadow) {
    UIP_SCALER s;
    s.SetDataValue(50);
    s.SetShownValue(50);
    cUI_SpriteBatch& batch = System().SpriteBatch();
    // The batch belongs to the UI system, not to this test, so it is emptied first for Count and
    // the quad indices to cover this bar alone, and again at the end to leave nothing behind.
    batch.Clear();
    s.AddBarQuads(batch);
    ASSERT_EQ(batch.Count(), 2);
    // m = 4.375, b = 26.25, L = 91.25, n = trunc(45.625) = 45.
    const SpriteQuad& shadow = batch.Quad(0);
    EXPECT_EQ(shadow.x, -2.0f);
    EXPECT_EQ(shadow.y, -2.0f);
    // The shadow reaches 2 units past the bar on every side: 45 + 4 = 49 wide and 26.25 + 4 =
    // 30.25 high, starting at -2.
    EXPECT_EQ(shadow.width, 49.0f);
    EXPECT_EQ(shadow.height, 30.25f);
    // Halving covers alpha too and drops the fraction: 3, 162, 253, 255 become 1, 81, 126, 127.
    EXPECT_EQ(shadow.corners[0], (Colour4{1, 81, 126, 127}));  // blue band's c1 halved
    const SpriteQuad& bar = batch.Quad(1);
    EXPECT_EQ(bar.x, 0.0f);
    EXPECT_EQ(bar.width, 45.0f);
    EXPECT_EQ(bar.height, 26.25f);
    // In the horizontal bar's quad the band's second colour comes at corner 0 and its first at
    // corner 1, the reverse of GetBarColour's numbering.
    EXPECT_EQ(bar.corners[0], (Colour4{3, 162, 253, 255}));
    EXPECT_EQ(bar.corners[1], (Colour4{161, 220, 254, 255}));
    batch.Clear();
}

TEST_F(ScalerTest, AShortVerticalBarHasNoShadowAndAZeroMaximumIsEmpty) {
    UIP_SCALER s;
    s.Set(UIP_SCALER::kVertical, true);
    s.SetWidth(35);
    s.SetHeight(100);
    s.SetDataValue(7);
    s.SetShownValue(7);  // n = trunc(0.07 x 91.25) = 6
    cUI_SpriteBatch& batch = System().SpriteBatch();
    batch.Clear();
    s.AddBarQuads(batch);
    ASSERT_EQ(batch.Count(), 1);
    EXPECT_EQ(batch.Quad(0).width, 25.25f);  // b - 1
    EXPECT_EQ(batch.Quad(0).height, 6.0f);
    // The top edge uses the untruncated length, 91.25 - 6.3875 = 84.8625, while the height is cut
    // to 6. The bar therefore grows upward from the far end.
    EXPECT_FLOAT_EQ(batch.Quad(0).y, 91.25f - 0.07f * 91.25f);
    batch.Clear();
    UIP_SCALER empty;
    // A zero maximum gives a fraction of 0 instead of a division by zero. Both quads are still
    // added, the bar's with no width.
    empty.SetMaxValue(0);
    empty.SetShownValue(50);
    EXPECT_EQ(empty.Fraction(), 0.0f);
    empty.AddBarQuads(batch);
    ASSERT_EQ(batch.Count(), 2);
    EXPECT_EQ(batch.Quad(1).width, 0.0f);
    batch.Clear();
}

// The copy loses only the vertical bit: 0x7F without 0x20 is 0x5F. Data value and shown value
// differ here, so the test also proves that each is carried over separately and a copy keeps its
// place in the animation.
TEST_F(ScalerTest, ACopyOfAVerticalScalerIsHorizontal) {
    UIP_SCALER source;
    source.SetFlags(0x7Fu);
    source.SetDataValue(30);
    source.SetShownValue(12);
    UIP_SCALER target;
    source.CopyTo(target);
    EXPECT_EQ(target.Flags(), 0x5Fu);
    EXPECT_EQ(target.Value(), 30);
    EXPECT_EQ(target.ShownValue(), 12.0f);
}

}  // namespace
}  // namespace varnok::ui
