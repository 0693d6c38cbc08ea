// The tab list through the real menu manager: its layout, the pages it
// shows and hides, the one sound per switch, the row's scrolling and clicks.
#include "ui/elements/tab_list.h"

#include <gtest/gtest.h>

#include "tests/ui/elements/widget_session.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

constexpr std::int32_t kLeft = 1;
constexpr std::int32_t kRight = 2;

class TabListTest : public test::WidgetSession {
protected:
    // A tab list of `n` tabs whose names are `textWidth` wide, each linked
    // to a page of its own.
    UIP_TABLIST* MakeTabs(std::int32_t n, std::int32_t textWidth) {
        UIP_TABLIST* t = Add(new UIP_TABLIST(), 1, 320, 100);
        for (std::int32_t i = 0; i < n; ++i) {
            test::Panel* page = AddPanel(static_cast<std::uint32_t>(10 + i), 320, 300);
            page->SetFocusable(false);
            pages_.push_back(page);
            t->AddTab(("Tab " + std::to_string(i)).c_str(), page->IdWord());
        }
        t->RebuildTabArray();
        for (std::int32_t i = 0; i < n; ++i) t->Tab(i)->textWidth = textWidth;
        t->LayoutTabs();
        return t;
    }
    bool Shown(std::int32_t page) const {
        return pages_[static_cast<std::size_t>(page)]->FlagA(flag_a::kShown);
    }
    std::vector<test::Panel*> pages_;
};

TEST_F(TabListTest, TabsAreTheirTextPlus44WideOneAfterAnother) {
    UIP_TABLIST t;
    t.AddTab("Squad", 0);
    t.AddTab("Transfers", 0);
    t.RebuildTabArray();
    t.Tab(0)->textWidth = 10;
    t.Tab(1)->textWidth = 50;
    t.LayoutTabs();
    EXPECT_EQ(t.Tab(0)->tabWidth, 54);
    EXPECT_EQ(t.Tab(1)->tabWidth, 94);
    EXPECT_EQ(t.Tab(0)->offset, 0);
    EXPECT_EQ(t.Tab(1)->offset, 54);
    EXPECT_EQ(t.ScrollLimit(), -252.0f);
    // A copy replaces the target's tabs and starts on its first tab.
    UIP_TABLIST copy;
    copy.AddTab("Old", 0);
    copy.RebuildTabArray();
    t.CopyTo(copy);
    ASSERT_EQ(copy.TotalTabs(), 2);
    EXPECT_STREQ(copy.Tab(1)->text.data(), "Transfers");
    EXPECT_EQ(copy.CurrentTab(), 0);
}

TEST_F(TabListTest, LeftAndRightSwitchThePagesWithOneSoundAndStopAtTheEnds) {
    UIP_TABLIST* t = MakeTabs(3, 20);
    TriggerEventOnTree(Scene().Elements(), kTriggerCreate, false, false);  // the scene's "On Create"
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(Shown(2));
    Focus(t);
    const std::int32_t tabSound = LevelOf(UIP_TABLIST::kSwitchSample);
    EXPECT_EQ(Press(kRight), 1);
    EXPECT_EQ(Heard(), tabSound);
    Release(kRight);
    EXPECT_EQ(t->CurrentTab(), 1);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));
    Press(kRight);
    Release(kRight);
    Heard();
    // Right on the last tab: no sound, nothing switches.
    EXPECT_EQ(t->CursorRight(1, true), 1);
    EXPECT_EQ(Heard(), 0);
    EXPECT_EQ(t->CurrentTab(), 2);
    EXPECT_TRUE(Shown(2));
    Press(kLeft);
    Release(kLeft);
    EXPECT_EQ(Heard(), tabSound);
    EXPECT_EQ(t->CurrentTab(), 1);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(2));
    t->CursorLeft(1, true);
    // Left on the first tab answers 0, so the focus list may move on.
    EXPECT_EQ(t->OnLeft(true, 1.0f), 0);
    EXPECT_EQ(t->CurrentTab(), 0);
}

TEST_F(TabListTest, TheRowScrollsTheCurrentTabIntoViewATenthPerFrameAndSnaps) {
    // Five tabs of 100 in a 400-wide list: the limit is 100.
    UIP_TABLIST* t = MakeTabs(5, 56);
    ASSERT_EQ(t->ScrollLimit(), 100.0f);
    for (int i = 0; i < 3; ++i) t->CursorRight(1, true);
    EXPECT_EQ(t->ScrollTarget(), 0.0f);  // tab 3 ends at 400: still in view
    t->CursorRight(1, true);             // tab 4 ends at 500: offset 400, held to the limit
    EXPECT_EQ(t->ScrollTarget(), 100.0f);
    t->AnimateScroll(1.0f);
    EXPECT_FLOAT_EQ(t->Scroll(), 10.0f);
    t->AnimateScroll(1.0f);
    EXPECT_FLOAT_EQ(t->Scroll(), 19.0f);
    t->SetScroll(99.96f);
    t->AnimateScroll(1.0f);
    EXPECT_EQ(t->Scroll(), 100.0f);
    // Back to tab 0: its left edge is out of view; the row aligns the tab's
    // right end with the list's: 100 - 400 < 0, so 0.
    for (int i = 0; i < 4; ++i) t->CursorLeft(1, true);
    EXPECT_EQ(t->ScrollTarget(), 0.0f);
}

TEST_F(TabListTest, AClickOnTheThirdTabSwitchesByTwoWithOneSound) {
    UIP_TABLIST* t = MakeTabs(4, 36);  // tabs of 80; the list spans x 120..520
    TriggerEventOnTree(Scene().Elements(), kTriggerCreate, false, false);
    FocusElsewhere();
    const std::int32_t tabSound = LevelOf(UIP_TABLIST::kSwitchSample);
    EXPECT_EQ(t->OnMouseButton(true, 0, Float3{300, 100, 0}), 0);   // the press does nothing
    EXPECT_EQ(t->OnMouseButton(false, 0, Float3{300, 100, 0}), 1);  // x 180: the third tab
    EXPECT_EQ(Heard(), tabSound);
    EXPECT_EQ(Heard(), 0);
    EXPECT_EQ(t->CurrentTab(), 2);
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(Input().focused, t);
    EXPECT_EQ(t->OnMouseButton(false, 0, Float3{500, 100, 0}), 0);  // beside every tab
}

}  // namespace
}  // namespace varnok::ui
