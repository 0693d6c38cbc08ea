// A user's club on the sample world, a new game of seed 8 (26 June 2006): what
// its season end posts and pays, what its books open with, and how the
// transfer market sees it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/player_contract.h"
#include "economy/sponsor_contract.h"
#include "economy/transfer_world.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "inbox/message_post_tally.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

// Runs a new game with the user at `userClub` for `days` days and calls
// `check` after the last one.
void RunThen(std::int32_t userClub, std::int32_t days, const std::function<void(GameWorld&)>& check) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = days;
    options.userClub = userClub;
    std::int32_t day = 0;
    bool checked = false;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        if (++day == days) {
            check(world);
            checked = true;
        }
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_TRUE(checked);
}

std::int32_t Posted(const GameWorld& world, std::int32_t id) {
    return world.Informer().PostTally().Of(id).posted;
}

// The user's club ends its league season below the top: the chairman
// reviews it (697, about the league) and the sponsor pays a tenth of a
// year's money with the next season's word (899), and one of the best
// players speaks (2196, about the league). The sponsor deal is the one the
// game made when the user took the club.
TEST(UserClubSeasonEnd, TheChairmanReviewsTheSeasonAndTheSponsorPaysItsBonus) {
    RunThen(3, 60, [](GameWorld& world) {
        UserManager* user = CurrentUserManager();
        Club* club = world.Clubs().GetItem(3);
        ASSERT_TRUE(user && club);
        const CompetitionDefinition* definition = nullptr;
        Competition* league = club->RunningLeague(&definition);
        ASSERT_TRUE(league && definition);
        ASSERT_NE(league->Table().GetClubRowIndex(club->m_ref), 1) << "the club must not lead its league";

        const ContractList::Node* node = world.Contracts().FindNextBySourceType(nullptr, 28);
        const SponsorContract* deal = nullptr;
        for (; node && !deal; node = world.Contracts().FindNextBySourceType(node, 28)) {
            if (node->item && node->item->holder == club->m_ref)
                deal = dynamic_cast<const SponsorContract*>(node->item);
        }
        ASSERT_NE(deal, nullptr) << "no sponsor deal for the user's club";
        ASSERT_GT(deal->years, 0);
        const std::int32_t bonus = deal->total / deal->years / 10;
        ASSERT_GT(bonus, 0);

        const FinanceLedger& ledger = user->ledger;
        const std::int32_t balance = ledger.balance;
        const std::int32_t bucket = FinanceLedger::BucketOfCategory(31);
        ASSERT_NE(bucket, FinanceLedger::kNoBucket);
        const std::int32_t booked = ledger.buckets[FinanceLedger::kThisMonth][bucket];
        const std::int32_t review = Posted(world, 697), word = Posted(world, 899),
                           player = Posted(world, 2196);

        const ObjectRef kept =
            definition->MainCompetition().IsNull() ? league->GetRef() : definition->MainCompetition();
        club->OnSeasonEnd(league, kept);

        EXPECT_EQ(Posted(world, 697), review + 1);
        EXPECT_EQ(Posted(world, 899), word + 1);
        EXPECT_EQ(Posted(world, 2196), player + 1);
        EXPECT_EQ(ledger.balance, balance + bonus);
        EXPECT_EQ(ledger.buckets[FinanceLedger::kThisMonth][bucket], booked + bonus);
    });
}

// The opening books estimate a month's wages (bucket 17) as four weeks of
// the squad's contracted wages, which the user's new contracts hold.
TEST(UserClubSeasonEnd, TheOpeningBooksEstimateTheSquadsWages) {
    RunThen(1, 1, [](GameWorld& world) {
        UserManager* user = CurrentUserManager();
        const Club* club = world.Clubs().GetItem(1);
        ASSERT_TRUE(user && club && club->GetRoster());
        RefList squad;
        ASSERT_GT(club->GetRoster()->ListSquadPlayers(&squad), 0);
        std::int64_t weekly = 0;
        for (const ObjectRef& player : squad) {
            if (player.IsNull()) continue;
            const auto* contract =
                dynamic_cast<const PlayerContract*>(world.Contracts().FindPlayerContract(player));
            ASSERT_NE(contract, nullptr);
            weekly += contract->GetWage();
        }
        ASSERT_GT(weekly, 0);
        EXPECT_EQ(user->ledger.buckets[FinanceLedger::kThisSeason][17], 4 * weekly);
    });
}

// The market sees a user club's place in its running league: started, its
// row and the number of teams, as the league table holds them.
TEST(UserClubSeasonEnd, TheMarketSeesTheUserClubsLeaguePlace) {
    RunThen(1, 60, [](GameWorld& world) {
        const Club* club = world.Clubs().GetItem(1);
        ASSERT_NE(club, nullptr);
        const Competition* league = club->RunningLeague();
        ASSERT_NE(league, nullptr);
        TransferClubFacts facts;
        ASSERT_TRUE(GetTransferWorld().GetClub(club->m_ref, &facts));
        EXPECT_TRUE(facts.leagueStarted);
        EXPECT_EQ(facts.leagueRow, league->GetCurrentTable().GetClubRowIndex(club->m_ref));
        EXPECT_GE(facts.leagueRow, 1);
        EXPECT_EQ(facts.leagueTeams, league->GetCurrentTable().RowCount());
        EXPECT_GT(facts.leagueTeams, 1);
        // A computer club's place is not the market's concern.
        TransferClubFacts other;
        ASSERT_TRUE(GetTransferWorld().GetClub(ObjectRef(2, ObjectType::kClub), &other));
        EXPECT_FALSE(other.leagueStarted);
    });
}

// A new signing counts among a club's three best by the club's own scan:
// of two players on the third place's rating, the one listed later is not.
TEST(UserClubSeasonEnd, ATieForThirdPlaceKeepsTheEarlierPlayer) {
    RunThen(1, 1, [](GameWorld& world) {
        bool found = false;
        for (std::int32_t i = 1; i < world.Clubs().SlotCount() && !found; ++i) {
            const Club* club = world.Clubs().GetItem(i);
            if (!club || !club->GetRoster()) continue;
            const Club::TopThree best = club->ListTopThreePlayers();
            const Player* third = refs::ToPlayer(best[2]);
            if (!third) continue;
            RefList squad;
            club->GetRoster()->ListSquadPlayers(&squad);
            for (const ObjectRef& ref : squad) {
                const Player* p = ref.IsPlayer() ? refs::ToPlayer(ref) : nullptr;
                if (!p || ref == best[0] || ref == best[1] || ref == best[2]) continue;
                if (p->CurrentRating() != third->CurrentRating()) continue;
                found = true;
                EXPECT_TRUE(GetTransferWorld().IsTopThreePlayer(club->m_ref, best[2]));
                EXPECT_FALSE(GetTransferWorld().IsTopThreePlayer(club->m_ref, ref)) << "club " << i;
                break;
            }
        }
        ASSERT_TRUE(found) << "no club of the sample has a tie for its third place";
    });
}

// A human club's strength rank is its place by team strength in last
// season's table of its league (the sample world brings one), set on the
// user's first day.
TEST(UserClubSeasonEnd, TheStrengthRankComesFromLastSeasonsTable) {
    std::int32_t day = 0, rankedOn = 0, rank = 0, expected = -1;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = 1;
    options.userClub = 1;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        ++day;
        const Club* club = world.Clubs().GetItem(1);
        if (!club || rankedOn != 0) return std::string();
        rank = static_cast<std::int32_t>(Club::StrengthRank::Get(club->m_level_word));
        if (rank == 0) return std::string();
        rankedOn = day;
        const Competition* league = world.Competitions().FindByDefinitionId(club->m_league.index);
        if (!league) return std::string("no league");
        CompetitionTable sorted;
        league->LastYearTable().CopyTo(sorted, 8);
        expected = sorted.GetClubRowIndex(club->m_ref);
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(rankedOn, 1);
    EXPECT_GE(rank, 1);
    EXPECT_EQ(rank, expected);
}

// The clubs' transfer windows on the sample world: Division One's club 1
// has the summer and the winter window of the clock, a Division Two club
// one window up to the lower leagues' end; no output, no dates.
TEST(UserClubSeasonEnd, AClubsWindowsFollowItsLeague) {
    RunThen(1, 1, [](GameWorld& world) {
        const GameClock& clock = world.Clock();
        const Club* top = world.Clubs().GetItem(1);
        const Club* lower = nullptr;
        for (std::int32_t i = 1; i < world.Clubs().SlotCount() && !lower; ++i) {
            const Club* club = world.Clubs().GetItem(i);
            if (club && club->m_league.index == 3) lower = club;
        }
        ASSERT_TRUE(top && lower);
        ASSERT_EQ(top->m_league.index, 1);
        std::uint32_t d[4] = {1, 1, 1, 1};
        top->GetWindowDates(&d[0], &d[1], &d[2], &d[3]);
        EXPECT_EQ(d[0], clock.SummerWindowOpen());
        EXPECT_EQ(d[1], clock.SummerWindowClose());
        EXPECT_EQ(d[2], clock.WinterWindowOpen());
        EXPECT_EQ(d[3], clock.WinterWindowClose());
        lower->GetWindowDates(&d[0], &d[1], &d[2], &d[3]);
        EXPECT_EQ(d[0], clock.SummerWindowOpen());
        EXPECT_EQ(d[1], clock.LowerLeagueWindowEnd());
        EXPECT_EQ(d[2], 0u);
        EXPECT_EQ(d[3], 0u);
        std::uint32_t untouched = 7;
        top->GetWindowDates(&untouched, nullptr, &d[2], &d[3]);
        EXPECT_EQ(untouched, 7u);
    });
}

}  // namespace
}  // namespace varnok
