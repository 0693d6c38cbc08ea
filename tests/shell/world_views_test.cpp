// The developer world views on the sample world: the league and club
// choosers and the fixtures view's rows and sorts.
#include "shell/world_views.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// Shared by the tests below: the helper lets a test compare the order of a view's fixtures before
// and after a column click.
class WorldViewsTest : public SampleWorldTest {
protected:
    // Reads the dates in the view's current order as whole minutes, so two calls around a click
    // show what the sort did. Each reference must resolve, as the result is used without a null
    // check.
    std::vector<std::uint32_t> Dates(const shell::cFixturesView& view) {
        std::vector<std::uint32_t> dates;
        FixtureSystem* system = world_->Competitions().GetFixtureSystem();
        for (const ObjectRef& ref : view.Fixtures())
            dates.push_back(system->GetFixture(ref)->GetDateTime().ToMinutes());
        return dates;
    }
};

TEST_F(WorldViewsTest, LeagueAndClubCombosFollowTheDefinitionsAndTheTable) {
    platform::Control leagues;
    shell::FillLeagueCombo(leagues);
    ASSERT_EQ(static_cast<std::int32_t>(leagues.items.size()), world_->Competitions().CompetitionCount() - 2);
    // The item data is the number that FillClubCombo takes to pick the competition, so it is
    // checked apart from the text.
    EXPECT_EQ(leagues.items[0].data, 1u);
    // The first definition whose running competition has a table with clubs.
    platform::Control clubs;
    // Without this flag the test would pass when no league offers a club, since the checks inside
    // the loop would never run.
    bool found = false;
    for (const platform::ComboItem& league : leagues.items) {
        shell::FillClubCombo(clubs, static_cast<std::int32_t>(league.data));
        // The emptiness test has to come first, because items[0] does not exist in an empty combo.
        // Item data 0 stands for no club.
        if (clubs.items.empty() || clubs.items[0].data == 0) continue;
        found = true;
        const ObjectRef club = shell::RefFromItemData(clubs.items[0].data);
        EXPECT_EQ(club.type, ObjectType::kClub);
        char name[128] = {};
        refs::GetName(club, name, sizeof name);
        EXPECT_EQ(clubs.items[0].text, name);
        break;
    }
    EXPECT_TRUE(found);
    // A definition without a running competition leaves the club combo empty.
    shell::FillClubCombo(clubs, 9999);
    // The loop left clubs in this same control, so an empty list also shows that a refill drops
    // the old items.
    EXPECT_TRUE(clubs.items.empty());
}

TEST_F(WorldViewsTest, FixturesViewListsTheClubsFixturesAndDateSortsBothWays) {
    // The home club of the world's first fixture.
    FixtureSystem* system = world_->Competitions().GetFixtureSystem();
    RefList all;
    ASSERT_EQ(all.Allocate(1000), 1);
    FixtureFilter any;
    any.out = &all;
    // Plays the world forward a day at a time until the filter lists at least one fixture, and
    // gives up after 60 days. Each call writes its matches to `all` through `any.out`.
    for (std::int32_t day = 0; day < 60 && system->ListFixtures(any) == 0; ++day) {
        // The clock counts minutes, so 1440 is one day ahead.
        const std::uint32_t target = Now() + 1440;
        world_->Clock().SetTarget(target);
        // One tick may not reach the target, so up to eight are run. If they fall short, the next
        // pass sets a new target from wherever the clock stands.
        for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
    }
    // The loop can also end on its day limit, and At(0) below needs an entry.
    ASSERT_GT(all.Count(), 0);
    const ObjectRef club = system->GetFixture(*all.At(0))->HomeRef();
    shell::cFixturesView view(club);
    ASSERT_TRUE(view.OnInitDialog());
    const platform::Control& list = *view.Model().Find(shell::kFixturesList);
    ASSERT_EQ(list.columns.size(), 8u);
    EXPECT_EQ(list.columns[1].title, "Date");
    ASSERT_GT(list.rows.size(), 2u);
    EXPECT_NE(view.Model().caption.find(" Capacity"), std::string::npos);
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const platform::ListRow& row = list.rows[i];
        // Row i must describe the i-th entry of Fixtures(); the two lists are read side by side by
        // index.
        const Fixture* fixture = system->GetFixture(*view.Fixtures().At(static_cast<std::int32_t>(i)));
        ASSERT_NE(fixture, nullptr);
        ASSERT_EQ(row.cells.size(), 8u);
        EXPECT_EQ(row.cells[4], fixture->HomeRef() == club ? "HOME" : "AWAY");
        EXPECT_EQ(row.cells[1].size(), 10u) << row.cells[1];  // dd/mm/yyyy
        // Nothing is played yet: no result, no crowd.
        EXPECT_EQ(row.cells[6], "");
        EXPECT_EQ(row.cells[7], "0");
    }

    view.OnColumnClick(shell::kFixturesList, 1);
    const std::vector<std::uint32_t> first = Dates(view);
    view.OnColumnClick(shell::kFixturesList, 1);
    const std::vector<std::uint32_t> second = Dates(view);
    ASSERT_EQ(first.size(), second.size());
    // The test does not assume which way the first click sorts: the two ends of the list decide,
    // and the second click must give the opposite.
    const bool ascending = first.front() <= first.back();
    for (std::size_t i = 1; i < first.size(); ++i) {
        // Equal neighbours satisfy both directions, hence the second half of the condition. For a
        // descending 20, 10, 10 the first pair gives false on both sides and the second pair gives
        // true on both.
        EXPECT_EQ(first[i - 1] <= first[i], ascending || first[i - 1] == first[i]) << i;
        EXPECT_EQ(second[i - 1] >= second[i], ascending || second[i - 1] == second[i]) << i;
    }
    // The pairwise checks would also hold if all dates were equal; a different first date proves
    // that the order really turned round.
    EXPECT_NE(first.front(), second.front());
    // Columns 5-7 only refill: the order stays.
    view.OnColumnClick(shell::kFixturesList, 6);
    EXPECT_EQ(Dates(view), second);
}

class ClubViewTest : public WorldViewsTest {
protected:
    void SetUp() override {
        WorldViewsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the career would be started on a world that is not ready.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        // Set before a test builds its view, because the kind names in the squad rows depend on
        // the language.
        Base().Settings().language = 1;
    }
    // Selects the league and row that hold `club`; false when none does.
    bool Select(shell::CClubView& view, ObjectRef club) {
        platform::Control& leagues = *view.Model().Find(shell::kClubViewLeague);
        for (std::size_t l = 0; l < leagues.items.size(); ++l) {
            // Setting the selection alone tells the view nothing; OnSelChange has to follow, and
            // it refills the club combo for that league. On failure the last league stays
            // selected.
            leagues.selection = static_cast<std::int32_t>(l);
            view.OnSelChange(shell::kClubViewLeague);
            platform::Control& clubs = *view.Model().Find(shell::kClubViewClub);
            for (std::size_t c = 0; c < clubs.items.size(); ++c) {
                if (shell::RefFromItemData(clubs.items[c].data) == club) {
                    clubs.selection = static_cast<std::int32_t>(c);
                    view.OnSelChange(shell::kClubViewClub);
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(ClubViewTest, TheUsersClubShowsHisManagerBalanceAndSquad) {
    Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    // Changed before the view is filled, so the grouped digits expected below can only come from
    // this club's balance.
    club->m_money = 1234567;
    UserManager* user = CurrentUserManager();
    user->wins = 7;
    shell::CClubView view;
    // The view is already the current one once constructed, before OnInitDialog runs.
    EXPECT_EQ(shell::CClubView::Current(), &view);
    ASSERT_TRUE(view.OnInitDialog());
    ASSERT_TRUE(Select(view, kUserClub));
    const platform::DialogModel& m = view.Model();
    EXPECT_EQ(m.Text(1125), "1,234,567");
    EXPECT_EQ(m.Text(1126), std::string(user->GetFirstName()) + " " + user->GetSurname());
    EXPECT_EQ(m.Text(1131), "7");
    EXPECT_EQ(m.Text(1141), std::to_string(club->AverageAttendance()));
    RefList squad;
    ASSERT_EQ(squad.Allocate(100), 1);
    club->GetRoster()->ListSquadPlayers(&squad);
    const platform::Control& list = *m.Find(shell::kClubViewSquad);
    ASSERT_EQ(static_cast<std::int32_t>(list.rows.size()), squad.Count());
    ASSERT_GT(squad.Count(), 0);
    // The rows keep the order of ListSquadPlayers, which is why row 0 can stand for squad.At(0) in
    // the double click below.
    EXPECT_EQ(shell::RefFromItemData(list.rows[0].data), *squad.At(0));
    // Every row names its kind (the language's name of the player type).
    for (const platform::ListRow& row : list.rows) EXPECT_EQ(row.cells[0], "Player");

    // A double click injures the row's player (kind 2, from now).
    Player* player = refs::ToPlayer(*squad.At(0));
    ASSERT_NE(player, nullptr);
    view.OnListDoubleClick(shell::kClubViewSquad, 0);
    EXPECT_EQ(player->GetInjury().kind, 2);
    EXPECT_TRUE(player->GetInjury().IsActiveAt(Now()));
}

TEST_F(ClubViewTest, HijackMovesTheUsersManagerToTheSelectedClub) {
    // Another club of the user's league table.
    shell::CClubView view;
    ASSERT_TRUE(view.OnInitDialog());
    // Choosing the user's own club first leaves the club combo filled with the clubs of his
    // league.
    ASSERT_TRUE(Select(view, kUserClub));
    const platform::Control& clubs = *view.Model().Find(shell::kClubViewClub);
    ObjectRef other;
    for (const platform::ComboItem& item : clubs.items) {
        const ObjectRef ref = shell::RefFromItemData(item.data);
        if (!ref.IsNull() && !(ref == kUserClub)) {
            other = ref;
            break;
        }
    }
    // `other` is still null if the league has no second club.
    ASSERT_FALSE(other.IsNull());
    ASSERT_TRUE(Select(view, other));
    EXPECT_NE(view.Model().Text(1126), "");
    view.OnCommand(shell::kClubViewHijack);
    EXPECT_EQ(CurrentUserManager()->GetClubRef(), other);
}

TEST_F(ClubViewTest, StandingsShowOpinionColumnsByPersonKind) {
    shell::cDlg_ShowStandings standings;
    ASSERT_TRUE(standings.OnInitDialog());
    platform::DialogModel& m = standings.Model();
    ASSERT_FALSE(m.Find(shell::kStandingsPlayers)->items.empty());
    const platform::Control& players = *m.Find(shell::kStandingsPlayerList);
    ASSERT_EQ(players.columns.size(), 10u);
    EXPECT_EQ(players.columns[5].title, "Respect for Manager");
    ASSERT_EQ(players.rows.size(), 1u);
    EXPECT_EQ(players.rows[0].cells.size(), 10u);
    EXPECT_NE(m.Text(shell::kStandingsAvailability), "");
    EXPECT_EQ(m.Find(shell::kStandingsKinds)->items.size(), 14u);

    // The chairman (kind 3) has six questions.
    platform::Control& kinds = *m.Find(shell::kStandingsKinds);
    // Selections count from 0, so index 2 is the third kind.
    kinds.selection = 2;
    standings.OnSelChange(shell::kStandingsKinds);
    ASSERT_EQ(m.Find(shell::kStandingsNames)->items.size(), 1u);
    EXPECT_EQ(shell::RefFromItemData(m.Find(shell::kStandingsNames)->items[0].data).type, 13);
    EXPECT_EQ(m.Find(shell::kStandingsPersonList)->columns.size(), 6u);

    // "Toggle Column Size": 30 wide becomes 200, then 30 again.
    standings.OnCommand(shell::kStandingsToggle2);
    // The first column is checked after widening and the last of the six after narrowing.
    EXPECT_EQ(m.Find(shell::kStandingsPersonList)->columns[0].width, 200);
    standings.OnCommand(shell::kStandingsToggle2);
    EXPECT_EQ(m.Find(shell::kStandingsPersonList)->columns[5].width, 30);

    // Coaches by role: 9, 4, 4, 4 questions; a role outside 0-3 none.
    Coach* coach = nullptr;
    for (const ObjectRef& member : refs::ToClub(kUserClub)->GetRoster()->Members()) {
        // ToCoach gives null for other members, so `coach` ends up null if the roster has none.
        if ((coach = refs::ToCoach(member)) != nullptr) break;
    }
    ASSERT_NE(coach, nullptr);
    const std::int32_t role = coach->role;
    const std::size_t expected[] = {9, 4, 4, 4, 0};
    for (std::int32_t r = 0; r <= 4; ++r) {
        // The fifth pass uses role 7 as the one out of range, with 0 columns expected.
        coach->role = r == 4 ? 7 : r;
        EXPECT_EQ(shell::cDlg_ShowStandings::ColumnsFor(coach->GetRef()).size(), expected[r]) << r;
    }
    // The coach belongs to the running world, so his own role is put back.
    coach->role = role;
    EXPECT_TRUE(shell::cDlg_ShowStandings::ColumnsFor(ObjectRef(1, 99)).empty());

    // The chosen club's manager reputation, or "No Manager".
    const std::string reputation = m.Text(shell::kStandingsReputation);
    // Either text is accepted; only an empty one fails.
    EXPECT_FALSE(reputation.empty());
}

// A plain TEST without the sample world fixture: the dialog must still open, with nothing to list.
TEST(StandingsWithoutWorld, CombosStayEmpty) {
    shell::cDlg_ShowStandings standings;
    ASSERT_TRUE(standings.OnInitDialog());
    EXPECT_TRUE(standings.Model().Find(shell::kStandingsPlayers)->items.empty());
    EXPECT_TRUE(standings.Model().Find(shell::kStandingsNames)->items.empty());
    EXPECT_TRUE(standings.Model().Find(shell::kStandingsLeague)->items.empty());
    EXPECT_TRUE(standings.Model().Find(shell::kStandingsPlayerList)->rows.empty());
}

}  // namespace
}  // namespace varnok::test
