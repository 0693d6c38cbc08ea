// The frame of a season: Start opens it on the calendar's start day, End
// closes it on the end day with promotion and relegation and freezes the
// final table as last year's, and the split day starts the second phase of
// the league that splits into halves.

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_log.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kStarLine = 113;
constexpr std::int32_t kSortStandings = 1;
constexpr std::int32_t kSortRandomInGroups = 7;
constexpr std::uint32_t kRoundPlayOffFinal = 4;

Club* ClubInSlot(const CompetitionTable& table, std::int32_t slot) {
    const CompetitionTableRow* row = table.RowAt(slot);
    return row ? refs::ToClub(row->Club()) : nullptr;
}

}  // namespace

std::int32_t Competition::Start(const DayEntry&) {
    if (IsActive()) {
        const PackedDate today = WorldToday();
        const PackedDate start = SeasonStart();
        CompLogRule('*', kStarLine, "\n");
        CompLog("****  %d-%d-%d --- STARTING COMPETITION %s-%s [%d]\n", today.Day(), today.Month(),
                today.Year(), GetName(), RoundTypeName(RoundType()), GetRef().index);
        CompLog("****  OFFICIAL STARTDATE ---- %d-%d-%d\n", start.Day(), start.Month(), start.Year());
        CompLogRule('*', kStarLine, "\n");
    }
    SetRules1(ClosedField::Set(Rules1(), 0));
    if (CompetitionDefinition* definition = GetDefinition()) definition->OnStart(this);
    return 1;
}

std::vector<ObjectRef> Competition::TieLosers() const {
    std::vector<ObjectRef> losers;
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!fixtures || RoundType() == kRoundLeague || PlayAmount() < 2) return losers;
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) {
            const Fixture& fixture = *node->item;
            if (fixture.GetCompetition() != this || !fixture.IsPlayed() || !fixture.IsMultiLegTie() ||
                fixture.Leg() != 1) {
                continue;
            }
            const ObjectRef winner = fixture.GetWinner();
            if (winner.IsNull()) continue;
            losers.push_back(winner.Equals(fixture.HomeRef()) ? fixture.AwayRef() : fixture.HomeRef());
        }
    }
    return losers;
}

std::int32_t Competition::End(const DayEntry&) {
    SetEndCounter(0, 0);
    SetEndCounter(1, 0);
    if (IsActive()) {
        const PackedDate today = WorldToday();
        CompLogRule('*', kStarLine, "\n");
        CompLog("****  %d-%d-%d --- ENDING COMPETITION %s-%s [%d]\n", today.Day(), today.Month(),
                today.Year(), GetName(), RoundTypeName(RoundType()), GetRef().index);
        CompLogRule('*', kStarLine, "\n");
    }
    if (IsClosed()) return 1;
    SetRules1(FinishedField::Set(ClosedField::Set(Rules1(), 1), 1));

    // Promotion and relegation follow the order of the table's last sort
    // (after every result). A stage without a definition moves nobody.
    if (const CompetitionDefinition* definition = GetDefinition()) {
        CompetitionTable& table = Table();
        // Every club of the table closes its season first, so that the
        // promotions and relegations below mark the clubs they move.
        const ObjectRef kept =
            definition->MainCompetition().IsNull() ? GetRef() : definition->MainCompetition();
        RefList clubs;
        table.ListClubs(clubs);
        for (const ObjectRef& ref : clubs) {
            if (Club* club = refs::ToClub(ref)) club->OnSeasonEnd(this, kept);
        }
        if (RoundType() == kRoundPlayOffFinal && PlayAmount() == 1) {
            if (Club* club = ClubInSlot(table, 1)) club->SetPromoted(*this, definition->FirstLink());
        }
        if (RoundType() == kRoundLeague) {
            for (std::int32_t p = 1; p <= definition->PromotionPlaces(); ++p) {
                if (Club* club = ClubInSlot(table, p)) club->SetPromoted(*this, definition->FirstLink());
            }
            const std::int32_t n = table.RowCount();
            for (std::int32_t i = 0; i < definition->RelegationPlaces() && n - i >= 1; ++i) {
                if (Club* club = ClubInSlot(table, n - i)) club->Relegate(*this, definition->SecondLink());
            }
        }
    }
    if (RoundType() == kRoundPool) {
        Table().Sort(kSortRandomInGroups);
    } else {
        // A tie of two legs won on away goals (or by a shoot-out worth no
        // more points) can leave both clubs level on every key of the
        // standings; the loser of each tie then sorts behind, so the rows the
        // next round draws hold the winners.
        Table().SortPuttingBehind(kSortStandings, TieLosers());
    }
    if (Table().RowCount() > 0) LastYearTable().CopyFrom(Table());
    if (CompetitionDefinition* definition = GetDefinition()) definition->OnCompetitionEnded(this);
    return 1;
}

std::int32_t Competition::OnSplitDay(const DayEntry&) {
    const CompetitionDefinition* definition = GetDefinition();
    if (!definition || definition->Id() != LeagueCompetition::kSplitDefinition) return 0;
    if (auto* league = dynamic_cast<LeagueCompetition*>(this)) league->SplitSecondPhase();
    return 1;
}

}  // namespace varnok
