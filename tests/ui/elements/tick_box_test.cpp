// The tick box through the real menu manager: Enter's release flips it,
// plays the click and commits its field once; the title's placement.
#include "ui/elements/tick_box.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/ui/elements/widget_session.h"

namespace varnok::ui {
namespace {

using test::g_field_calls;

constexpr std::int32_t kEnter = 11;

using TickBoxTest = test::WidgetSession;

TEST_F(TickBoxTest, AFreshBoxIsTickedAndTitledBelowInBlackWithAWhiteShadow) {
    UIP_TICKBOX t;
    EXPECT_EQ(t.Ticked(), 1);
    EXPECT_EQ(t.GetWidth(), 28);
    EXPECT_EQ(t.GetHeight(), 28);
    EXPECT_STREQ(t.Title(), "Tick Box");
    EXPECT_EQ(t.textPos, UIP_TICKBOX::kTitleBelow);
    EXPECT_EQ(t.textColour, (Colour4{0, 0, 0, 255}));
    EXPECT_EQ(t.shadowColour, (Colour4{255, 255, 255, 255}));
    EXPECT_TRUE(t.IsFocusable());
}

TEST_F(TickBoxTest, EnterReleaseFlipsPlaysTheClickAndCommitsOnce) {
    UIP_TICKBOX* t = Add(new UIP_TICKBOX(), 1);
    Bind(*t);
    t->SetDataValue(0);
    Focus(t);
    const std::int32_t click = LevelOf(0);
    // The field answers with the value it stored: the new state.
    g_field_calls.value = 1;
    EXPECT_EQ(Press(kEnter), 1);
    EXPECT_EQ(t->Ticked(), 0);
    EXPECT_EQ(Heard(), 0);
    EXPECT_TRUE(g_field_calls.calls.empty());
    EXPECT_EQ(Release(kEnter), 1);
    EXPECT_EQ(t->Ticked(), 1);
    EXPECT_EQ(Heard(), click);
    ASSERT_EQ(g_field_calls.calls.size(), 1u);
    EXPECT_EQ(g_field_calls.calls[0].mode, 1);
    EXPECT_FALSE(t->IsCommitPending());
    // The ordinary refresh that follows asks without committing.
    t->SetFlagA(flag_a::kDataDirty, true);
    Frame();
    EXPECT_EQ(g_field_calls.Modes(1), 1);
    EXPECT_EQ(g_field_calls.Modes(0), 1);
}

TEST_F(TickBoxTest, TheTitleGoesBelowRightAboveOrLeft) {
    struct Case {
        std::int32_t pos, font;
        std::array<float, 2> at;  // for a title 40 wide, line height 12, 28 x 28
    };
    const Case cases[] = {
        {1, 1, {-22, 26}}, {2, 1, {16, 11}},  {2, 2, {16, 26}},  {3, 1, {-22, -17}},
        {0, 1, {-60, 11}}, {4, 1, {-60, 11}}, {4, 2, {-60, 26}},
    };
    for (const Case& c : cases) {
        UIP_TICKBOX t;
        t.textPos = c.pos;
        t.fontId = c.font;
        EXPECT_EQ(t.TitlePosition(40, 12), c.at) << c.pos << " font " << c.font;
    }
}

TEST_F(TickBoxTest, ACopyKeepsTheTargetsColoursAndFont) {
    UIP_TICKBOX source;
    source.SetTitle("Alerts");
    source.textPos = 2;
    source.SetDataValue(0);
    source.textColour = Colour4{200, 0, 0, 255};
    source.fontId = 2;
    UIP_TICKBOX target;
    source.CopyTo(target);
    EXPECT_STREQ(target.Title(), "Alerts");
    EXPECT_EQ(target.textPos, 2);
    EXPECT_EQ(target.Ticked(), 0);
    EXPECT_EQ(target.textColour, (Colour4{0, 0, 0, 255}));
    EXPECT_EQ(target.fontId, 1);
    EXPECT_FALSE(target.IsCommitPending());
}

}  // namespace
}  // namespace varnok::ui
