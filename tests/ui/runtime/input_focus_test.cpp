#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/ui_menu_session.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

using test::Panel;

class InputFocusTest : public test::UIMenuSession {
protected:
    // Builds the scene's focus list and focuses its initial element.
    void Refresh() {
        Scene().FocusList().MarkRebuild();
        ASSERT_EQ(Scene().FocusList().Refresh(&Scene()), 1);
    }
    cUI_Element* Focused() { return Input().focused; }
};

TEST_F(InputFocusTest, NothingFocusedLeavesTheActionToTheShell) {
    EXPECT_EQ(DispatchInput(3, 1, 0, 0, 1.0f), 0);
    EXPECT_EQ(DispatchInput(11, 0, 0, 0, 1.0f), 0);
    // Action 18 goes on without a focus; pressed it does nothing, released
    // without a running game it opens nothing.
    EXPECT_EQ(DispatchInput(kActionHub, 1, 0, 0, 1.0f), 1);
    EXPECT_EQ(DispatchInput(kActionHub, 0, 0, 0, 1.0f), 1);
    EXPECT_EQ(Input().hubTreeMenu, nullptr);
    // Numbers outside the action table are refused.
    EXPECT_EQ(DispatchInput(19, 1, 0, 0, 1.0f), 0);
    EXPECT_EQ(DispatchInput(-1, 1, 0, 0, 1.0f), 0);
}

TEST_F(InputFocusTest, HeldDownMovesOnThePressThenEverySecondRepeat) {
    std::vector<Panel*> column;
    for (std::uint32_t i = 0; i < 5; ++i) column.push_back(AddPanel(i + 1, 0, 50.0f * static_cast<float>(i)));
    Refresh();
    ASSERT_EQ(Focused(), column[0]);
    struct Step {
        std::int32_t state;
        std::int32_t focusedIndex;
    };
    // press, repeat (swallowed), repeat, repeat (swallowed), repeat, release
    const Step steps[] = {{1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 3}, {0, 3}};
    int n = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(DispatchInput(4, s.state, 0, 0, 1.0f), 1) << "step " << n;
        EXPECT_EQ(Focused(), column[static_cast<std::size_t>(s.focusedIndex)]) << "step " << n;
        ++n;
    }
    // Every delivered call reached the element that had the focus: the
    // press at 0, the repeats at 1 and 2, the release at 3.
    EXPECT_EQ(column[0]->calls[4] + column[1]->calls[4] + column[2]->calls[4] + column[3]->calls[4], 4);
    EXPECT_EQ(column[3]->calls[4], 1);
    EXPECT_EQ(Input().lastReleased, 4);
    for (std::int32_t b : Input().blocks) EXPECT_EQ(b, 0);
}

TEST_F(InputFocusTest, AHeldActionBlocksEveryOtherUntilReleased) {
    Panel* p = AddPanel(1, 0, 0);
    p->uses[1] = 1;  // the element takes Left itself
    Refresh();
    EXPECT_EQ(DispatchInput(1, 1, 0, 0, 1.0f), 1);
    EXPECT_EQ(DispatchInput(11, 1, 0, 0, 1.0f), 1);  // blocked
    EXPECT_EQ(p->calls[11], 0);
    EXPECT_EQ(DispatchInput(1, 0, 0, 0, 1.0f), 1);   // release
    EXPECT_EQ(DispatchInput(11, 1, 0, 0, 1.0f), 0);  // the base accept answers 0
    EXPECT_EQ(p->calls[11], 1);
    EXPECT_EQ(Input().repeating, 11);
}

TEST_F(InputFocusTest, AReleaseOfAnActionNotHeldIsSwallowedAndClearsTheBlocks) {
    Panel* p = AddPanel(1, 0, 0);
    Refresh();
    EXPECT_EQ(DispatchInput(12, 0, 0, 0, 1.0f), 1);
    EXPECT_EQ(p->calls[12], 0);
    EXPECT_EQ(Input().lastReleased, 0);
    EXPECT_EQ(DispatchInput(12, 1, 0, 0, 1.0f), 0);  // pressed it reaches the element
    EXPECT_EQ(DispatchInput(12, 0, 0, 0, 1.0f), 0);
    EXPECT_EQ(p->calls[12], 2);
    EXPECT_EQ(Input().lastReleased, 12);
}

TEST_F(InputFocusTest, TheTopmostElementGetsTheFirstFocusUnlessOneHasOrder999) {
    Panel* low = AddPanel(1, 0, 100);
    Panel* top = AddPanel(2, 0, 10);
    AddPanel(3, 0, 50);
    Refresh();
    EXPECT_EQ(Focused(), top);
    EXPECT_TRUE(top->HasFocus());
    // A fresh list remembers nothing, so focus order 999 decides.
    low->SetFocusOrder(999);
    Scene().FocusList().Clear();
    Scene().FocusList().Reset();
    Scene().FocusList().SetScene(&Scene());
    Refresh();
    EXPECT_EQ(Focused(), low);
    EXPECT_FALSE(top->HasFocus());
}

TEST_F(InputFocusTest, MovesRightMeasureFromTheRightEdgeWeightingVerticalOffsets) {
    struct Case {
        const char* what;
        float bx, by;       // the second candidate's centre
        bool expectSecond;  // else the far candidate at (100, 0)
    };
    // The far candidate's left edge (x 90) is crossed by the ray at y 0:
    // distance 80 from (10, 0). The second candidate, 20 x 20:
    const Case cases[] = {
        // its left edge (x 30, y -5..15) is crossed at (30, 0): distance 20
        {"crossed near", 40, 5, true},
        // missed by the ray: measured to its centre, dy x 15: sqrt(30^2 + 450^2)
        {"missed, weighted", 40, 30, false},
        // missed only just (edge y 11..31): sqrt(30^2 + (21 x 15)^2) = 316.4 > 80
        {"missed by one", 40, 21, false},
    };
    for (const Case& c : cases) {
        Scene().Clear();
        Scene().FocusList().SetScene(&Scene());
        Panel* start = AddPanel(1, 0, 0);
        start->SetFocusOrder(999);
        Panel* far = AddPanel(2, 100, 0);
        Panel* second = AddPanel(3, c.bx, c.by);
        Refresh();
        ASSERT_EQ(Focused(), start) << c.what;
        EXPECT_EQ(DispatchInput(2, 1, 0, 0, 1.0f), 1) << c.what;
        EXPECT_EQ(Focused(), c.expectSecond ? static_cast<cUI_Element*>(second) : far) << c.what;
        DispatchInput(2, 0, 0, 0, 1.0f);
    }
}

TEST_F(InputFocusTest, EqualDistancesKeepTheEarlierEntry) {
    Panel* start = AddPanel(1, 0, 0);
    start->SetFocusOrder(999);
    // Both missed by the downward ray at x 0; both 100 down and 30 aside.
    Panel* left = AddPanel(2, -30, 100);
    AddPanel(3, 30, 100);
    Refresh();
    EXPECT_EQ(Scene().FocusList().MoveDown(), 1);
    EXPECT_EQ(Focused(), left);
    // Nothing lies further down.
    EXPECT_EQ(Scene().FocusList().MoveDown(), 0);
    EXPECT_EQ(Focused(), left);
    EXPECT_EQ(Scene().FocusList().MoveUp(), 1);
    EXPECT_EQ(Focused(), start);
}

TEST_F(InputFocusTest, TabGroupReleasesFocusTheFirstAndLastEntries) {
    Panel* a = AddPanel(1, 0, 0);
    AddPanel(2, 0, 40);
    Panel* c = AddPanel(3, 0, 80);
    Refresh();
    DispatchInput(15, 1, 0, 0, 1.0f);
    EXPECT_EQ(Focused(), a);  // the press does nothing
    DispatchInput(15, 0, 0, 0, 1.0f);
    EXPECT_EQ(Focused(), c);
    DispatchInput(14, 1, 0, 0, 1.0f);
    DispatchInput(14, 0, 0, 0, 1.0f);
    EXPECT_EQ(Focused(), a);
}

TEST_F(InputFocusTest, OnlyTheActiveMenusSceneTakesTheFocus) {
    AddPanel(1, 0, 0);
    Menu()->SetActive(false);
    Scene().FocusList().MarkRebuild();
    EXPECT_EQ(Scene().FocusList().Refresh(&Scene()), 0);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(Scene().FocusList().MoveDown(), 0);
    Menu()->SetActive(true);
    Refresh();
    EXPECT_NE(Focused(), nullptr);
}

TEST_F(InputFocusTest, AGroupOwnerRestrictsTheListToItsSubtree) {
    Panel* outside = AddPanel(1, 0, 0);
    auto* menu = new Panel();
    menu->SetIdWord(MakeIdWord(kKindMenu, 2));
    menu->SetFocusOrder(1);
    Scene().Elements().Append(menu);
    Panel* inside = AddPanel(3, 0, 50, 20, 20, menu);
    EXPECT_EQ(Scene().FocusList().SetGroupOwner(menu), 1);
    EXPECT_EQ(Scene().FocusList().SetGroupOwner(menu), 0);  // already the owner
    Refresh();
    EXPECT_EQ(Scene().FocusList().Count(), 1);
    EXPECT_EQ(Focused(), inside);
    EXPECT_EQ(menu->rememberedFocus, inside);
    EXPECT_EQ(Scene().FocusList().SetFocus(outside), 0);
    // A hidden owner gives the scene back.
    menu->SetShown(false);
    EXPECT_EQ(Scene().FocusList().SetGroupOwner(menu), 0);
    EXPECT_EQ(Scene().FocusList().GroupOwner(), nullptr);
    Refresh();
    EXPECT_EQ(Focused(), outside);
}

TEST_F(InputFocusTest, NoMoreThan199ElementsAreCollected) {
    for (std::uint32_t i = 1; i <= 250; ++i) AddPanel(i, 0, static_cast<float>(i));
    Refresh();
    EXPECT_EQ(Scene().FocusList().Count(), 199);
}

TEST_F(InputFocusTest, FocusEventsAreRewoundAndSwitched) {
    Panel* a = AddPanel(1, 0, 0);
    Panel* b = AddPanel(2, 0, 40);
    for (Panel* p : {a, b}) {
        for (std::int32_t code : {301, 302}) {
            auto* event = new cUI_Event();
            event->triggerCode = code;
            p->EnsureEventSystem().AddEvent(event, p);
        }
    }
    Refresh();
    EXPECT_TRUE(a->EventSystem()->Find(kTriggerFocus)->IsRunning());
    EXPECT_FALSE(a->EventSystem()->Find(kTriggerFocusLoss)->IsRunning());
    EXPECT_EQ(Scene().FocusList().SetFocus(b), 1);
    EXPECT_FALSE(a->EventSystem()->Find(kTriggerFocus)->IsRunning());
    EXPECT_TRUE(a->EventSystem()->Find(kTriggerFocusLoss)->IsRunning());
    EXPECT_TRUE(b->EventSystem()->Find(kTriggerFocus)->IsRunning());
    EXPECT_FALSE(a->HasFocus());
    EXPECT_EQ(Focused(), b);
    EXPECT_EQ(Scene().FocusList().SetFocus(b), 0);  // already current
}

TEST(SegmentIntersection, CasesOfTheTwoDimensionalTest) {
    struct Case {
        const char* what;
        Float3 a, b, c, d;
        bool hit;
        float x, y;
    };
    const Case cases[] = {
        {"both vertical", {0, 0, 0}, {0, 10, 0}, {0, 5, 0}, {0, 20, 0}, false, 0, 0},
        {"vertical crossing horizontal", {5, -10, 0}, {5, 10, 0}, {0, 2, 0}, {10, 2, 0}, true, 5, 2},
        {"horizontal crossing vertical", {0, 2, 0}, {10, 2, 0}, {5, -10, 0}, {5, 10, 0}, true, 5, 2},
        {"parallel", {0, 0, 0}, {10, 10, 0}, {0, 1, 0}, {10, 11, 0}, false, 0, 0},
        {"diagonals", {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, true, 5, 5},
        {"touching at an end", {0, 0, 0}, {10, 0, 0}, {10, -5, 0}, {10, 5, 0}, true, 10, 0},
        {"lines cross beyond the segments", {0, 0, 0}, {1, 1, 0}, {0, 10, 0}, {10, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        Float3 out{-1, -1, -1};
        EXPECT_EQ(IntersectSegments(c.a, c.b, c.c, c.d, &out), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(out.x, c.x) << c.what;
            EXPECT_FLOAT_EQ(out.y, c.y) << c.what;
            EXPECT_FLOAT_EQ(out.z, 0.0f) << c.what;
        }
    }
}

TEST_F(InputFocusTest, AFocusLinkMovesTheFocusToItsElementOrItsMenusCandidate) {
    Panel* from = AddPanel(1, 0, 0);
    Panel* plain = AddPanel(2, 0, 40);
    auto* menu = new Panel();
    menu->SetIdWord(MakeIdWord(kKindMenu, 3));
    Scene().Elements().Append(menu);
    Panel* low = AddPanel(4, 0, 80, 20, 20, menu);
    low->SetFocusOrder(2);
    Panel* high = AddPanel(5, 0, 120, 20, 20, menu);
    high->SetFocusOrder(6);
    Refresh();
    ASSERT_EQ(Focused(), from);
    cUI_NavStore& s = from->GetNavStore();
    EXPECT_EQ(s.ApplyFocusLink(), 0);  // unset
    s.focusLink = MakeIdWord(kKindPoly, 99);
    EXPECT_EQ(s.ApplyFocusLink(), 0);  // names nothing in the scene
    s.focusLink = plain->IdWord();
    EXPECT_EQ(s.ApplyFocusLink(), 1);
    EXPECT_EQ(Focused(), plain);
    // An element inside a menu: the menu's candidate (highest focus order).
    s.focusLink = low->IdWord();
    EXPECT_EQ(s.ApplyFocusLink(), 1);
    EXPECT_EQ(Focused(), high);
}

}  // namespace
}  // namespace varnok::ui
