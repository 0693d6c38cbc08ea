/*
 * Prepares a fixture for the quick match, decides what follows a finished phase and carries the
 * result out to the clubs and the fixture. Setup fills the committed state and copies it to the
 * working one; DecideOutcome and WriteBack read only the committed state. The fixture pointer
 * stored by Setup ties the calls together until WriteBack clears it.
 */
#include "match/quick_match.h"

#include "base/random.h"
#include "competitions/fixture.h"
#include "people/club.h"
#include "people/match_report.h"
#include "people/stats_key_library.h"
#include "people/team_sheet.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// The fixture reference a quick match state is prepared with: its 13-bit id.
constexpr std::uint16_t kFixtureIdMask = 0x1FFF;
constexpr std::int32_t kStartersNeeded = 11;

bool FieldsEleven(const Club& club) {
    const TeamSheet* sheet = club.GetTeamSheet();
    // A club without a team sheet counts as not fielding eleven.
    return sheet && sheet->CountActiveStarters() >= kStartersNeeded;
}

}  // namespace

// The projection is built on both states, which must therefore stay declared before it in the
// class.
QuickMatch::QuickMatch(GameWorld* world) : world_(world), projection_(a_, b_) {
    a_.Reset();
    b_.Reset();
}

QuickMatch::~QuickMatch() {
    a_.Reset();
    b_.Reset();
}

std::int32_t QuickMatch::Setup(Fixture& fixture) {
    fixture_ = &fixture;
    Club* home = fixture.GetHomeClub();
    Club* away = fixture.GetAwayClub();
    if (!home || !away) return kSetupNotPlayable;
    for (Club* club : {home, away}) {
        // Human-managed clubs keep the role holders they have; the others get theirs picked afresh
        // for each match.
        if (club->IsHumanManaged()) continue;
        club->ClearRoleHolders();
        club->PickRoleHolders();
    }
    // Only the low 13 bits of the id are kept, so 8200 becomes 8.
    const ObjectRef ref(static_cast<std::uint16_t>(fixture.Id() & kFixtureIdMask), Fixture::kType);
    a_.Init(ref, fixture, 1);
    b_.Assign(a_);
    return FieldsEleven(*home) && FieldsEleven(*away) ? kSetupOk : kSetupNotPlayable;
}

std::int32_t QuickMatch::DecideOutcome() {
    if ((a_.flags & QuickSide::kNormalTimeOver) == 0) return kGoOn;
    // The value is dropped, but the step moves the shared generator; removing it would change all
    // later results.
    NextGlobalRandom();
    if (!fixture_) return kMatchOver;
    const std::int32_t home = a_.HomeBlock().GoalCount();
    const std::int32_t away = a_.AwayBlock().GoalCount();
    const bool extraTimePlayed = (a_.flags & QuickSide::kExtraTime) != 0;
    if (!extraTimePlayed && fixture_->NeedsExtraTime(home, away)) return kExtraTimeDue;
    if (fixture_->NeedsPenalties(home, away, extraTimePlayed)) return kPenaltiesDue;
    // No replay fixture is ever made: a tie that would be replayed is
    // settled on the day, by extra time and then a shoot-out.
    if (fixture_->NeedsReplay(home, away)) {
        return (a_.flags & QuickSide::kExtraTime) == 0 ? kExtraTimeDue : kPenaltiesDue;
    }
    return kMatchOver;
}

// The order matters: BuildPlayerEntries has to run before the statistics and ratings, which look
// players up in those entries. The states are reset and the lineups freed only after the report
// and both clubs have read them.
void QuickMatch::WriteBack() {
    CreditCleanSheetClauses();
    CreditGoals();
    CreditDiscipline();
    b_.Assign(a_);
    SetAttendance();
    a_.BuildPlayerEntries();
    AddSeasonStatistics();
    RatePlayers();
    a_.TotalsFromPlayers();
    if (world_) world_->StatsKeys().AssignStatsKeys(a_);
    if (fixture_) fixture_->Report().BuildFromMatch(a_);
    const std::int32_t homeCount = a_.record.EntryCount(0);
    const std::int32_t awayCount = a_.record.EntryCount(1);
    if (fixture_) {
        if (Club* home = fixture_->GetHomeClub(); home && homeCount > 0)
            home->AfterMatch(homeCount, a_.homeLineup.data());
        if (Club* away = fixture_->GetAwayClub(); away && awayCount > 0)
            away->AfterMatch(awayCount, a_.awayLineup.data());
    }
    a_.Reset();
    b_.Reset();
    a_.FreeLineups();
    b_.FreeLineups();
    fixture_ = nullptr;
}

}  // namespace varnok
