// Passing days: next day, the day's results, fast-forward and the busy screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "base/wad_archive.h"
#include "base/world_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/player_price.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "frontend/core_step.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "frontend/match_view_state.h"
#include "frontend/menu_callbacks.h"
#include "frontend/person_search_filters.h"
#include "frontend/save_slots.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "platform/sound_bank.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_flow_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_layout.h"
#include "tests/support/ui_session.h"
#include "ui/elements/button.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/sheet_page.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/ui_message.h"
#include "world/club_table.h"
#include "world/core_worker.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

using ui::cFR_Menu;
using ui::cUI_Element;

class SampleFlowDaysTest : public SampleFlowFixture {};

TEST_F(SampleFlowDaysTest, QuickStartReachesHomeAndAWeekOfNextDaysPassesThroughTheChart) {
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    // The hub opens in a quick-started game as in one whose job was taken.
    EXPECT_EQ(Menus().IsExceptionEnabled("HubSystem"), 1);
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
    const std::uint32_t start = world->Clock().GetMinutes();
    for (int day = 1; day <= 7; ++day) {
        if (Screen() != "homemenu.mnu") Click("NavHome");  // the inbox's way home
        ASSERT_EQ(Screen(), "homemenu.mnu") << day;
        Click("NavNextDay");
        EXPECT_EQ(world->Clock().GetMinutes(), start + 1440u * static_cast<std::uint32_t>(day));
        EXPECT_EQ(world->Clock().GetTarget(), 0u);
        // Question 41: home when nothing waits, else the inbox.
        EXPECT_EQ(Screen(), world->Informer().CountEmails() > 0 ? "inboxmenu.mnu" : "homemenu.mnu") << day;
    }
}

// A next day on which the user's club has no fixture but others of his
// league, the European competitions or his country's cups have some leads
// to the day's results (question 33) and from there home; on his own match
// days and on days without such fixtures it leads home. (The chart asked
// 33 only after the watched match, on a day his club plays, where it
// answers 0: the results screen was never shown.)
TEST_F(SampleFlowDaysTest, ANextDayWithOtherResultsShowsTheDaysResults) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    int shown = 0;
    for (int day = 0; day < 150 && shown < 2; ++day) {
        if (Screen() != "homemenu.mnu") Click("NavHome");
        ASSERT_EQ(Screen(), "homemenu.mnu") << day;
        Click("NavNextDay");
        if (Screen() == "inboxmenu.mnu") continue;  // nothing else today, a message waits
        const FixtureList* today =
            world->Competitions().GetFixtureSystem()->GetDayList(world->Clock().Date());
        const bool ownFixture = today && today->FindClubFixture(club, ObjectRef(), true) != nullptr;
        if (Screen() != "resultsmenu.mnu") {
            EXPECT_EQ(Screen(), "homemenu.mnu") << day;
            continue;
        }
        ++shown;
        EXPECT_FALSE(ownFixture) << day;
        ASSERT_NE(today, nullptr) << day;
        // The screen names a competition and lists the day's fixtures.
        ShowFrames(4);
        cUI_Element* competition = Element("Competition");
        ASSERT_NE(competition, nullptr);
        ASSERT_NE(competition->GetText(), nullptr);
        EXPECT_STRNE(competition->GetText(), "") << day;
        cUI_Element* sheet = Element("PCSS_DAY_RESULTS");
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->GetRowSource(), nullptr);
        EXPECT_GT(sheet->GetRowSource()->RowCount(), 0) << day;
        Click("Continue");
        EXPECT_EQ(Screen(), "homemenu.mnu") << day;
    }
    EXPECT_EQ(shown, 2) << "no day's results were shown in 150 days";
}

TEST_F(SampleFlowDaysTest, FastForwardRunsToItsStopAndComesHome) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const std::uint32_t start = world->Clock().GetMinutes();
    FastForward();
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_GT(world->Clock().GetMinutes(), start);
    EXPECT_EQ(world->Clock().GetTarget(), 0u);
    EXPECT_EQ(GetCoreFlags().m_fast_forward, 0u);
}

// From a new game, fast-forward stops the day before the club's first
// league fixture (the season's fixtures are drawn by then); the next day
// brings that fixture's match-day message and the match is offered.
TEST_F(SampleFlowDaysTest, FastForwardFromANewGameStopsTheDayBeforeTheFirstFixture) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    FastForward();
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const Competition* league = club->RunningLeague(nullptr);
    ASSERT_NE(league, nullptr);
    const Fixture* first =
        world->Competitions().GetFixtureSystem()->FindNextFixture(club->m_ref, league->GetRef(), 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPlayed());
    PackedDate today;
    world->Clock().GetDate(today);
    EXPECT_EQ(today.Day(), 4);
    EXPECT_EQ(today.Month(), 8);
    EXPECT_EQ(world->Clock().GetMinutes() + 1440, first->KickOffMinutes());
    Click("NavNextDay");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    const std::int32_t slot = world->Informer().FindBySubjectType(ObjectType::kFixture);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(world->Informer().GetMessage(slot)->subject, first->GetRef());
    Press("NextMatch");
    EXPECT_EQ(Screen(), "prematchmenu.mnu");
}

// STOP on the fast-forward screen during a long fast-forward: the run ends
// on the next ask, at the end of the day the core was passing, home again
// with the busy indicator stopped and the words cleared.
TEST_F(SampleFlowDaysTest, StopOnTheFastForwardScreenEndsItOnTheNextDay) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const std::uint32_t start = world->Clock().GetMinutes();
    std::uint32_t stopped = 0;
    bool pressed = false;
    FastForward([&] {
        // Pressed once three days have passed (the run itself goes on
        // to the day before the first fixture, six weeks on).
        if (pressed || world->Clock().GetMinutes() < start + 3 * 1440) return;
        ASSERT_EQ(Screen(), "fastforwardmenu.mnu");
        cUI_Element* busy = Element("MENU_CORE_BUSY");
        ASSERT_NE(busy, nullptr);
        Press("Stop");
        pressed = true;
        stopped = world->Clock().GetMinutes();
        EXPECT_EQ(FastForwardStopRequest, 1);
    });
    ASSERT_TRUE(pressed);
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(FastForwardStopRequest, 0);
    EXPECT_EQ(world->Clock().GetTarget(), 0u);
    EXPECT_EQ(GetCoreFlags().m_fast_forward, 0u);
    // At most the day in hand was passed after the press.
    EXPECT_LE(world->Clock().GetMinutes(), stopped + 1440);
    EXPECT_LT(world->Clock().GetMinutes(), start + 10 * 1440);
}

// The busy screens watch the busy word of the world in play after every
// new game, the quick start's included: a world replaced by the next new
// game is freed, and a screen still watching it reads freed memory.
TEST_F(SampleFlowDaysTest, TheBusyScreensWatchTheWorldOfEveryNewGame) {
    auto watched = [this](const char* title) {
        const auto* exception = Menus().FindException(title);
        return exception ? exception->item->watched : nullptr;
    };
    auto expectWatched = [&](const char* step) {
        ASSERT_NE(CurrentWorld(), nullptr) << step;
        for (const char* title : {"CoreBusy", "Search"})
            EXPECT_EQ(watched(title), &CurrentWorld()->BusyWordRef()) << title << " after " << step;
    };
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    expectWatched("the quick start");
    QuitToTitle();
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    expectWatched("a new game");
    Press("QuickStartGame");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    expectWatched("the new game's quick start");
}

}  // namespace
}  // namespace varnok::frontend
