/*
 * Fills one row by listing the league's fixtures of the current day, walking the list to the
 * wanted one among those IsShown accepts, and counting the goals in its report up to the live
 * match's minute. Nothing is kept between calls: each row lists and filters afresh, so the rows
 * fit together only as long as the list keeps its order. The user, world, live match and fixture
 * system are looked up on each call, and a missing one leaves the row blank.
 */
#include "match/live/latest_scores.h"

#include "base/dyn_array.h"
#include "base/object_ref_kinds.h"
#include "base/time_units.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player_services.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The side's goals of the report (0 home, 1 away) up to and including the
// minute.
std::int32_t GoalsUpTo(const MatchReport& report, std::int32_t side, std::int32_t minute) {
    std::int32_t n = 0;
    for (std::int32_t slot = 0; slot < MatchReport::kGoalSlots; ++slot) {
        std::uint32_t goal = 0;
        // Bits 16-22 of a goal word hold its minute: 0x002D0000 gives 45, counted at minute 45 but
        // not at 44. All slots are read, so gaps and order do not matter.
        if (report.GetGoal(side, slot, goal) == 1 &&
            static_cast<std::int32_t>((goal >> 16) & 0x7Fu) <= minute)
            ++n;
    }
    return n;
}

// A fixture the rows may show: both clubs exist, neither is the user's club
// nor managed by another human player.
bool IsShown(const Fixture& fixture, ObjectRef userClub) {
    const Club* home = fixture.GetHomeClub();
    const Club* away = fixture.GetAwayClub();
    if (!home || !away) return false;
    if (fixture.HasClub(userClub)) return false;
    return !home->IsHumanManaged() && !away->IsHumanManaged();
}

}  // namespace

void ScoresElsewhereRow(std::int32_t row, const TextTarget& homeName, const TextTarget& homeGoals,
                        const TextTarget& awayName, const TextTarget& awayGoals) {
    if (!homeName.IsSet() || !homeGoals.IsSet() || !awayName.IsSet() || !awayGoals.IsSet()) return;
    // Blanked first, so that every later return leaves an empty row and not an older result.
    for (const TextTarget* text : {&homeName, &homeGoals, &awayName, &awayGoals}) text->Write(" ");

    const UserTable* users = CurrentUsers();
    const Person* user = users ? refs::ToPerson(users->GetCurrentUserRef()) : nullptr;
    if (!user) return;
    const ObjectRef clubRef = user->GetClubRef();
    const Club* club = refs::ToClub(clubRef);
    // A club of no league would otherwise list every competition's fixtures.
    if (!club || !IsDefinitionRef(club->m_league)) return;
    const GameWorld* world = CurrentWorld();
    const LiveMatch* match = CurrentLiveMatch();
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!world || !match || !fixtures || row < 0) return;

    // The division drops the time of day: with 1440 minutes a day, 3000 becomes 2880, and the
    // filter runs to 4319, the day's last minute.
    const std::uint32_t today = world->Clock().GetMinutes() / kMinutesPerDay * kMinutesPerDay;
    RefList list;
    FixtureFilter filter;
    filter.out = &list;
    filter.competition = club->m_league;
    filter.from = today;
    filter.to = today + kMinutesPerDay - 1;
    fixtures->ListFixtures(filter);

    const Fixture* chosen = nullptr;
    std::int32_t shown = 0;
    for (const ObjectRef ref : list) {
        const Fixture* fixture = fixtures->GetFixture(ref);
        if (!fixture || !IsShown(*fixture, clubRef)) continue;
        // Only shown fixtures advance the count, so row 2 is the third accepted one, however many
        // were skipped before it.
        if (shown++ == row) {
            chosen = fixture;
            break;
        }
    }
    if (!chosen) return;

    const std::int32_t minute = match->EventMinute();
    // IsShown has already established that both clubs exist; only the names may still be null.
    const char* home = chosen->GetHomeClub()->GetName();
    const char* away = chosen->GetAwayClub()->GetName();
    homeName.Write("%s", home ? home : "");
    homeGoals.Write("%d", GoalsUpTo(chosen->Report(), Fixture::kHome, minute));
    awayName.Write("%s", away ? away : "");
    awayGoals.Write("%d", GoalsUpTo(chosen->Report(), Fixture::kAway, minute));
}

}  // namespace varnok
