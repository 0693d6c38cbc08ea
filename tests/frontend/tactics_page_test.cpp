// The tactics page's binder, found by name in the menu callback table, run
// on a menu scene of the started UI beside the sample world: the formation
// markers of the user's tactic, their glide, the style animations of the
// focused setting and input action 17.
#include "frontend/tactics_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/base_system.h"
#include "base/wad_archive.h"
#include "frontend/core_step.h"
#include "frontend/flow_words.h"
#include "frontend/match_view_state.h"
#include "frontend/team_tactics_fields.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/select_box.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/texture.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/event.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

// The tactics test scene drawn by the menus' renderer on the sample data
// set, beside a new game whose world reads the data set's archive.
class TacticsPageTest : public test::SampleSceneWorldSession {
protected:
    void SetUp() override {
        SampleSceneWorldSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(world_->GameStarted(), 0);
        frontend::RegisterMenuCallbacks();
        frontend::TacticsPage = frontend::TacticsPageState{};
        frontend::FormationRebuildRequest = 1;
        frontend::MatchView = frontend::MatchViewState{};
        // The user's tactic holds the first eleven of his squad.
        RefList squad;
        const Club* club = world_->Users().GetCurrentClub();
        ASSERT_NE(club, nullptr);
        ASSERT_NE(club->GetRoster(), nullptr);
        club->GetRoster()->ListSquadPlayers(&squad);
        ASSERT_GE(squad.Count(), 11);
        tactic_ = CurrentUserManager()->PreferredTactic();
        ASSERT_NE(tactic_, nullptr);
        for (std::int32_t i = 0; i < 11; ++i)
            tactic_->slots[static_cast<std::size_t>(i)].player = *squad.At(i);
    }
    void TearDown() override {
        frontend::TacticsPage = frontend::TacticsPageState{};
        frontend::FormationRebuildRequest = 0;
        frontend::MatchView = frontend::MatchViewState{};
        ui::ResetInputState();
        SampleSceneWorldSession::TearDown();
    }

    void Open() { Load("menus\\TACTICSMENU.mnb"); }
    ui::cUI_Element* Find(const std::string& name) {
        return renderer_.Scene().FindElementByName(name.c_str());
    }
    ui::cUI_Texture* Marker(std::int32_t slot) {
        return dynamic_cast<ui::cUI_Texture*>(Find("formation_player_" + std::to_string(slot + 1)));
    }
    ui::UIP_SELECTBOX* Box(const char* name) { return dynamic_cast<ui::UIP_SELECTBOX*>(Find(name)); }
    bool Started(const std::string& name) {
        const ui::cUI_Event* start =
            Find(name)->EventSystem() ? Find(name)->EventSystem()->Find(401) : nullptr;
        return start && start->IsRunning();
    }
    void Frame() { renderer_.DrawFrame(); }

    Tactic* tactic_ = nullptr;
};

TEST_F(TacticsPageTest, MarkersStopAtTheFirstEmptySlotAndKeepTheRebuildRequest) {
    const ObjectRef fifth = tactic_->slots[4].player;
    tactic_->slots[4].player = ObjectRef();
    Open();
    Frame();
    for (std::int32_t slot = 0; slot < 11; ++slot) {
        ASSERT_NE(Marker(slot), nullptr) << slot;
        EXPECT_EQ(Marker(slot)->Resource() != nullptr, slot < 4) << slot;
    }
    EXPECT_EQ(frontend::FormationRebuildRequest, 1);
    // Once the slot has its player, the next frame builds all eleven, each
    // a 30 x 30 shirt.
    tactic_->slots[4].player = fifth;
    Frame();
    for (std::int32_t slot = 0; slot < 11; ++slot) {
        EXPECT_NE(Marker(slot)->Resource(), nullptr) << slot;
        // The shirt's 30 x 30 and the number drawn across its middle.
        EXPECT_GE(Marker(slot)->GetWidth(), 30.0f) << slot;
        EXPECT_GE(Marker(slot)->GetHeight(), 30.0f) << slot;
    }
    EXPECT_EQ(frontend::FormationRebuildRequest, 0);
    // Running, the page tells the match view the line-up may have changed.
    EXPECT_EQ(frontend::MatchView.m_team_changed, 1);
}

// With the UI up: its white and black.
TEST_F(TacticsPageTest, DarkShirtsGetWhiteNumbersAndEveryGroupColourBlackOnes) {
    struct Case {
        ui::Colour4 shirt;
        bool white;
    };
    for (const Case& c :
         {Case{{100, 200, 255, 255}, false}, Case{{255, 255, 100, 255}, false},
          Case{{255, 100, 50, 255}, false}, Case{{50, 205, 50, 255}, false}, Case{{100, 100, 100, 255}, true},
          Case{{175, 175, 175, 255}, true}, Case{{176, 0, 0, 255}, false}}) {
        const ui::Colour4 number = frontend::MarkerNumberColour(c.shirt);
        EXPECT_EQ(number.r, c.white ? 255 : 0)
            << int(c.shirt.r) << "," << int(c.shirt.g) << "," << int(c.shirt.b);
    }
}

TEST_F(TacticsPageTest, MarkersGlideATenthOfTheCosineCurveEachFrame) {
    Open();
    // The goalkeeper's place is cell (5, 0) of the 250 x 200 pitch: x = 5 /
    // 11 x 250 = 113.64, y = 16 / 17 x 200 = 188.24 from (380, 80); each
    // frame (the first binds the page and runs it) covers (1 - cos(0.1 pi))
    // / 2 = 0.0244717 of what is left: x 2.78, 5.49, 8.14; y 4.61, 9.10,
    // 13.48.
    const float want[3][2] = {{382, 84}, {385, 89}, {388, 93}};
    for (const auto& w : want) {
        Frame();
        EXPECT_EQ(Marker(0)->GetPosition().x, w[0]);
        EXPECT_EQ(Marker(0)->GetPosition().y, w[1]);
        EXPECT_EQ(Marker(0)->GetPosition().z, -0.1f);
    }
}

TEST_F(TacticsPageTest, FocusFromPassingToMarkingSwapsTheAnimationSets) {
    Open();
    Frame();
    for (const char* name :
         {"PATIENT_PASSING", "DIRECT_PASSING", "LONG_PASSING", "COUNTER_ATTACK", "MAN_MARKING", "ZONAL"}) {
        ui::cUI_Element* animation = Find(name);
        ASSERT_NE(animation, nullptr) << name;
        EXPECT_FALSE(animation->IsShown()) << name;
        auto* start = new ui::cUI_Event();
        start->triggerCode = 401;
        animation->EnsureEventSystem().AddEvent(start, animation);
    }
    ui::UIP_SELECTBOX* passing = Box("PCSB_passing_style");
    ui::UIP_SELECTBOX* marking = Box("PCSB_marking");
    ASSERT_NE(passing, nullptr);
    ASSERT_NE(marking, nullptr);
    // The style buttons and their animations stand on the second tab's page.
    auto* tabs = dynamic_cast<ui::UIP_TABLIST*>(Find("PCTL_TABS"));
    ASSERT_NE(tabs, nullptr);
    tabs->OnRight(true, 1.0f);
    ASSERT_EQ(tabs->CurrentTab(), 1);
    passing->SetDataValue(2);
    marking->SetDataValue(1);
    ui::Input().focused = passing;
    Frame();
    EXPECT_TRUE(Find("ANIMS_PASSING_STYLE")->IsShown());
    EXPECT_FALSE(Find("MENU_FORMATION_PLAYERS")->IsShown());
    EXPECT_TRUE(Find("LONG_PASSING")->IsShown());
    EXPECT_TRUE(Started("LONG_PASSING"));
    EXPECT_FALSE(Started("ZONAL"));

    ui::Input().focused = marking;
    Frame();
    EXPECT_FALSE(Find("ANIMS_PASSING_STYLE")->IsShown());
    EXPECT_TRUE(Find("ANIMS_MARKING_STYLES")->IsShown());
    EXPECT_TRUE(Find("ZONAL")->IsShown());
    EXPECT_FALSE(Find("MAN_MARKING")->IsShown());
    EXPECT_TRUE(Started("ZONAL"));

    // The value changes while the button keeps the focus.
    marking->SetDataValue(0);
    Frame();
    EXPECT_TRUE(Find("MAN_MARKING")->IsShown());
    EXPECT_FALSE(Find("ZONAL")->IsShown());
    EXPECT_TRUE(Started("MAN_MARKING"));
}

TEST_F(TacticsPageTest, ActionSeventeenClosesAShownComparisonOrFallsThrough) {
    Open();
    Frame();
    Find("MENU_COMPARE_TURN_OFF_GTM")->SetShown(false);
    Find("MENU_COMPARE_TURN_OFF_BTM")->SetShown(false);
    const float before = Marker(0)->GetPosition().x;
    ui::Input().lastReleased = 17;
    Frame();
    EXPECT_EQ(ui::Input().lastReleased, 0);
    const float moved = Marker(0)->GetPosition().x;
    EXPECT_GT(moved, before) << "the frame's work went on";

    Find("MENU_COMPARE_TURN_OFF_GTM")->SetShown(true);
    ui::Input().lastReleased = 17;
    Frame();
    EXPECT_EQ(ui::Input().lastReleased, 0);
    EXPECT_EQ(Marker(0)->GetPosition().x, moved) << "the comparison closed instead";
}

TEST_F(TacticsPageTest, AFocusedRoleButtonGivesThePlayerCardItsPlayer) {
    Open();
    Frame();
    ui::cUI_Element* roles = Find("MENU_ROLES");
    ASSERT_NE(roles, nullptr);
    for (const auto& [button, slot] :
         {std::pair{"PCSB_corners_left", 7}, std::pair{"PCSB_penalty_taker", 9}}) {
        ui::cUI_Element* e = Find(button);
        ASSERT_NE(e, nullptr) << button;
        e->SetSelectedRef(tactic_->slots[static_cast<std::size_t>(slot)].player);
        ui::Input().focused = e;
        Frame();
        EXPECT_TRUE(roles->GetSelectedRef() == tactic_->slots[static_cast<std::size_t>(slot)].player)
            << button;
    }
}

TEST_F(TacticsPageTest, TheRolesTabLinksTheCaptainToThePlayerCardOnce) {
    Open();
    Frame();
    auto* tabs = dynamic_cast<ui::UIP_TABLIST*>(Find("PCTL_TABS"));
    ui::cUI_Element* captain = Find("PCSB_captain");
    ui::cUI_Element* roles = Find("MENU_ROLES");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(captain, nullptr);
    ASSERT_NE(roles, nullptr);
    const ObjectRef first = tactic_->slots[3].player;
    captain->SetSelectedRef(first);
    // Not on the roles tab: nothing is linked.
    Frame();
    EXPECT_FALSE(roles->GetSelectedRef() == first);
    tabs->OnRight(true, 1.0f);
    tabs->OnRight(true, 1.0f);
    ASSERT_EQ(tabs->CurrentTab(), 2);
    Frame();
    EXPECT_TRUE(roles->GetSelectedRef() == first);
    EXPECT_EQ(frontend::TacticsPage.m_roles_linked, 1);
    // Once linked, a new captain reaches the card only through the focus.
    captain->SetSelectedRef(tactic_->slots[5].player);
    Frame();
    EXPECT_TRUE(roles->GetSelectedRef() == first);
}

}  // namespace
}  // namespace varnok
