// The button through the real menu manager: Enter's press and release from
// the dispatcher, the click sound and the commit of its data field, the
// navigation it follows, its width from the title and its context menu.
#include "ui/elements/button.h"

#include <gtest/gtest.h>

#include <array>

#include "frontend/front_end.h"
#include "tests/ui/elements/widget_session.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"

namespace varnok::ui {
namespace {

using test::g_field_calls;

constexpr std::int32_t kEnter = 11;
constexpr std::int32_t kBack = 12;
constexpr std::int32_t kContextKey = 16;

// Gives the tree two rows with no item data. The tests look only at the menu's cursor, place and
// focus, so the rows need no content.
std::int32_t TwoRows(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 2);
    return 1;
}

// Without a user club source a context button opens no menu, so tests that need one install this
// function.
ObjectRef UserClub() {
    return ObjectRef(4, 15);
}

class ButtonTest : public test::WidgetSession {
protected:
    // Some tests replace the user club source and a tree kind's initialiser, and neither belongs
    // to the fixture object. Both are put back here, before the session goes, so that a later test
    // does not inherit them.
    void TearDown() override {
        SetCurrentUserClubRefSource(nullptr);
        frontend::InstallTreeKinds();
        test::WidgetSession::TearDown();
    }
    // A second menu behind output 1 of the session's menu.
    void AddSecondMenu() {
        cFR_FlowSystem& flow = System().Flow();
        auto* second = static_cast<cFR_Menu*>(flow.CreateNode(kFlowMenu, true));
        ASSERT_NE(second, nullptr);
        // The connection below finds its target by id and kind, so the new node needs an id of its
        // own before they are copied.
        second->SetId(11, kFlowMenu);
        auto* output = new cFR_Connection();
        output->index = 1;
        output->targetId = second->Id();
        output->targetKind = second->Kind();
        ASSERT_EQ(Menu()->AddOutput(output), 1);
    }
};

TEST_F(ButtonTest, EnterPressShowsThePressedRowAndTheReleaseCommitsOnceAndNavigates) {
    const std::int32_t click = LevelOf(0);
    // A sound is recognised by its level alone. If the click and the menu sound had the same
    // level, hearing the wrong one would go unnoticed.
    ASSERT_NE(click, LevelOf(2));
    AddSecondMenu();
    UIP_BUTTON* b = Add(new UIP_BUTTON(), 1);
    Bind(*b);
    b->GetNavStore().SetExit(1);
    Focus(b);
    g_field_calls.value = 1;
    Frame();  // the first refresh asks the field as any element does
    ASSERT_EQ(b->Value(), 1);
    // Drops the record of the first refresh, so that the single call counted after the release can
    // only be the commit.
    g_field_calls = test::FieldCalls{};
    EXPECT_EQ(Press(kEnter), 1);
    EXPECT_TRUE(b->IsPressedLook());
    // The press already flips the value from 1 to 0, while the sound, the field call and the
    // navigation all wait for the release.
    EXPECT_EQ(b->Value(), 0);
    EXPECT_EQ(Heard(), 0);
    EXPECT_TRUE(g_field_calls.calls.empty());
    EXPECT_TRUE(Menu()->IsActive());
    Release(kEnter);
    EXPECT_EQ(Heard(), click);
    ASSERT_EQ(g_field_calls.calls.size(), 1u);
    // Mode 1 is a commit and mode 0 a plain read. The commit has to reach the field even though
    // the same release also leaves the menu.
    EXPECT_EQ(g_field_calls.calls[0].mode, 1);
    EXPECT_EQ(g_field_calls.calls[0].owner, b);
    EXPECT_FALSE(b->IsPressedLook());
    EXPECT_FALSE(b->IsCommitPending());
    // The navigation action left the menu through output 1.
    EXPECT_FALSE(Menu()->IsActive());
    EXPECT_NE(System().Flow().Menus().GetActiveMenu(), Menu());
    // Later frames ask with mode 0 only.
    b->SetFlagA(flag_a::kDataDirty, true);
    Frame();
    // The dirty mark made the field be asked once more, yet the count of commits stays at 1
    // because the pending mark was cleared by the first.
    EXPECT_EQ(g_field_calls.Modes(1), 1);
}

TEST_F(ButtonTest, EnterTwiceFlipsTheValueBackAndEachReleaseClicks) {
    // Unbound, so no callback answer overwrites the value.
    UIP_BUTTON* b = Add(new UIP_BUTTON(), 1);
    Focus(b);
    ASSERT_EQ(b->Value(), 1);
    const std::int32_t click = LevelOf(0);
    // The value starts at 1, so the first press gives 0 and the second gives 1 again.
    for (const std::int32_t expected : {0, 1}) {
        Press(kEnter);
        EXPECT_EQ(b->Value(), expected);
        Release(kEnter);
        EXPECT_EQ(Heard(), click);
    }
}

TEST_F(ButtonTest, WidthsFollowTheTitleAndTheMinimumWidth) {
    struct Case {
        const char* what;
        std::int32_t style;
        float measured;
        std::int32_t minWidth;
        float stored;
        std::array<float, 3> pieces;
    };
    // An odd whole part of the measured width is raised by one and the fraction kept, so 21.5 is
    // stored as 22.5. The middle piece is the even whole part plus 4: 22 gives 26. A larger
    // minimum replaces the title's part without changing the stored width, so 41 counts as 40 and
    // gives 44, while a title of 52 wins over it and gives 56. The two outer pieces depend on the
    // style only.
    const Case cases[] = {
        {"odd whole part raised to even", 0, 21.0f, -1, 22.0f, {26, 26, 25}},
        {"even width kept", 0, 22.0f, -1, 22.0f, {26, 26, 25}},
        {"fraction kept, whole part raised", 0, 21.5f, -1, 22.5f, {26, 26, 25}},
        {"minimum 40 over 22", 0, 22.0f, 40, 22.0f, {26, 44, 25}},
        {"minimum 41 rounds down to even", 0, 22.0f, 41, 22.0f, {26, 44, 25}},
        {"title wider than the minimum", 0, 51.0f, 41, 52.0f, {26, 56, 25}},
        {"second design caps", 2, 22.0f, -1, 22.0f, {14, 26, 17}},
    };
    for (const Case& c : cases) {
        UIP_BUTTON b;
        b.SetStyle(c.style);
        b.minWidth = c.minWidth;
        b.SetTitleWidth(c.measured);
        EXPECT_EQ(b.TitleWidth(), c.stored) << c.what;
        EXPECT_EQ(b.PieceWidths(), c.pieces) << c.what;
    }
}

TEST_F(ButtonTest, TheAnchorFollowsFixLR) {
    UIP_BUTTON b;
    b.SetWidth(77);
    // Value 1 anchors at the full width, 2 at half of it (77 / 2 = 38.5), and 0 and 3 at the left
    // edge.
    const std::array<float, 4> anchors = {0.0f, 77.0f, 38.5f, 0.0f};
    for (std::int32_t fix = 0; fix < 4; ++fix) {
        b.SetFixLR(fix);
        EXPECT_EQ(b.AnchorX(), anchors[static_cast<std::size_t>(fix)]) << fix;
    }
}

TEST_F(ButtonTest, AContextButtonOpensAboveInTheLowerHalfAndBelowInTheUpper) {
    SetTreeKindInitialiser(11, TwoRows);
    SetCurrentUserClubRefSource(UserClub);
    // The two heights lie on either side of 256, where the menu changes from opening above to
    // opening below.
    for (const float y : {300.0f, 200.0f}) {
        SCOPED_TRACE(y);
        UIP_BUTTON* b = Add(new UIP_BUTTON(), y > 250 ? 1 : 2, 400, y);
        b->SetStyle(UIP_BUTTON::kStyleContextMenu);
        b->SetSelectedRef(ObjectRef(3, 3));  // a player
        b->SetWidth(77);
        Focus(b);
        const std::int32_t menuSound = LevelOf(2);
        Press(kContextKey);
        EXPECT_EQ(Release(kContextKey), 1);
        EXPECT_EQ(Heard(), menuSound);
        auto* menu = dynamic_cast<cUI_TreeMenu*>(b->GetContextMenu());
        ASSERT_NE(menu, nullptr);
        // The input state and the button each point to the open menu. Closing it has to clear
        // both, which the end of the loop checks.
        EXPECT_EQ(Input().contextMenu, menu);
        EXPECT_TRUE(menu->HasFocus());
        // The menu's right edge at the button's left edge (m_fix_lr 1).
        EXPECT_EQ(menu->GetPosition().x, 400 - menu->GetWidth());
        // At y = 300 the menu's lower edge is at 280, 20 above the button. At y = 200 its top is
        // at 225.
        EXPECT_EQ(menu->GetPosition().y, y > 256 ? y - menu->GetHeight() - 20 : y + 25);
        // Backspace closes it.
        Press(kBack);
        EXPECT_EQ(Release(kBack), 1);
        EXPECT_EQ(b->GetContextMenu(), nullptr);
        EXPECT_EQ(Input().contextMenu, nullptr);
    }
}

TEST_F(ButtonTest, AnOpenContextMenuTakesDownAndEnterAndALeftItRefusesClosesIt) {
    SetTreeKindInitialiser(11, TwoRows);
    SetCurrentUserClubRefSource(UserClub);
    UIP_BUTTON* b = Add(new UIP_BUTTON(), 1, 400, 100);
    b->SetStyle(UIP_BUTTON::kStyleContextMenu);
    b->SetSelectedRef(ObjectRef(3, 3));
    Focus(b);
    // A style-1 button's Enter opens the menu too.
    Press(kEnter);
    Release(kEnter);
    auto* menu = dynamic_cast<cUI_TreeMenu*>(b->GetContextMenu());
    ASSERT_NE(menu, nullptr);
    // Code 4 is down. The open menu takes it and moves its cursor, although the input focus is
    // still on the button.
    Press(4);
    Release(4);
    EXPECT_EQ(menu->Cursor(), 1);
    EXPECT_EQ(Input().focused, b);
    // Left: the root menu does not take it; the menu closes and the focus stays.
    Press(1);
    Release(1);
    EXPECT_EQ(b->GetContextMenu(), nullptr);
    EXPECT_EQ(Input().focused, b);
    // Open again; Enter goes to the menu, which closes.
    Press(kEnter);
    Release(kEnter);
    ASSERT_NE(b->GetContextMenu(), nullptr);
    Press(kEnter);
    Release(kEnter);
    EXPECT_EQ(b->GetContextMenu(), nullptr);
    EXPECT_EQ(Input().contextMenu, nullptr);
}

TEST_F(ButtonTest, NoContextMenuWithoutAUserClubOrWithTheFlagOrAnotherStyle) {
    SetTreeKindInitialiser(11, TwoRows);
    UIP_BUTTON* b = Add(new UIP_BUTTON(), 1, 400, 100);
    b->SetStyle(UIP_BUTTON::kStyleContextMenu);
    b->SetSelectedRef(ObjectRef(3, 3));
    // The answer is 1 whether or not a menu opens, so only the menu pointer tells the cases apart.
    EXPECT_EQ(b->OnContextAction(false, 0), 1);
    EXPECT_EQ(b->GetContextMenu(), nullptr);
    SetCurrentUserClubRefSource(UserClub);
    // While this flag is set, the action opens nothing.
    b->SetFlagB(flag_b::kShowContextMenu, true);
    EXPECT_EQ(b->OnContextAction(false, 0), 1);
    EXPECT_EQ(b->GetContextMenu(), nullptr);
    // Each obstacle is removed before the next is added, so every refusal has a single cause, and
    // the last call succeeds once none is left.
    b->SetFlagB(flag_b::kShowContextMenu, false);
    b->SetStyle(2);
    EXPECT_EQ(b->OnContextAction(false, 0), 1);
    EXPECT_EQ(b->GetContextMenu(), nullptr);
    b->SetStyle(1);
    EXPECT_EQ(b->OnContextAction(false, 0), 1);
    EXPECT_NE(b->GetContextMenu(), nullptr);
    // Deleting the button closes its menu.
    Scene().Elements().Clear();
    EXPECT_EQ(Input().contextMenu, nullptr);
}

}  // namespace
}  // namespace varnok::ui
