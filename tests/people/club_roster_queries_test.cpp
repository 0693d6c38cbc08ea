#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/dyn_array.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/player_contract.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/injuries.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_stats.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/game_world.h"

namespace varnok {
namespace {

constexpr std::uint32_t kNow = 100000 * kMinutesPerDay;

// Two clubs of five players each; club 1 plays in league 1, club 2 in league 2.
class RosterQueries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        world_.SetNow(kNow);
        for (std::uint16_t c = 1; c <= 2; ++c) {
            Club& club = test::AddTestClub(W(), c);
            club.m_league = ObjectRef(c, 21);
            for (std::uint16_t p = 1; p <= 5; ++p) {
                Player& player = test::AddTestPlayer(W(), static_cast<std::uint16_t>(c * 10 + p), 11, 50);
                club.GetRoster()->AddMember(player.GetRef());
            }
        }
    }
    GameWorld& W() { return world_.World(); }
    ClubRoster& Roster(std::uint16_t c) { return *W().Clubs().GetItem(c)->GetRoster(); }
    Player& P(std::uint16_t index) { return *W().Players().GetItem(index); }
    static ObjectRef ClubRef(std::uint16_t c) { return ObjectRef(c, ObjectType::kClub); }

    // A running loan of the player from his club to the borrower.
    void Lend(std::uint16_t player, std::uint16_t borrower, std::uint32_t state = Loan::kRunning) {
        Loan loan(P(player).GetRef(), ClubRef(borrower));
        loan.SetState(state);
        ASSERT_GE(W().Loans().Add(loan, true), 0);
    }
    // A contract of the player with the club that ends in `days` days.
    Contract* Sign(std::uint16_t player, std::uint16_t club, std::int32_t days) {
        auto contract = std::make_unique<PlayerContract>();
        contract->holder = P(player).GetRef();
        contract->club = ClubRef(club);
        contract->start = kNow - 100 * kMinutesPerDay;
        contract->end = kNow + static_cast<std::uint32_t>(days * static_cast<std::int32_t>(kMinutesPerDay));
        Contract* raw = contract.get();
        EXPECT_EQ(W().Contracts().Add(std::move(contract)), 1);
        return raw;
    }

    test::PeopleWorld world_{{}, {}};
};

TEST_F(RosterQueries, LoansOutAndInAreCountedOnlyWhileRunning) {
    Lend(11, 2);                  // club 1 lends player 11 to club 2
    Lend(12, 2, Loan::kMedical);  // not running yet
    Lend(21, 1);                  // club 2 (league 2) lends player 21 to club 1
    EXPECT_EQ(Roster(1).CountMembers(ObjectType::kPlayer), 5);
    EXPECT_EQ(Roster(1).CountMembers(ObjectType::kPlayer, true), 6);
    EXPECT_EQ(Roster(1).CountMembers(0, true), 5);  // only players count loans out
    EXPECT_EQ(Roster(2).CountMembers(ObjectType::kPlayer, true), 6);
    EXPECT_EQ(Roster(2).CountLoansIn(false), 1);
    EXPECT_EQ(Roster(2).CountLoansIn(true), 1);  // from club 1, of league 1
    EXPECT_EQ(Roster(1).CountLoansIn(false), 1);
    EXPECT_EQ(Roster(1).CountLoansIn(true), 0);  // from club 2, of league 2
}

TEST_F(RosterQueries, InjuriesAreCountedByTheirKindsGrade) {
    // Find one kind of grade A and one of grade C in the table.
    std::int32_t kindA = 0, kindC = 0;
    for (std::int32_t k = 1; k <= kInjuryKindCount; ++k) {
        if (!kindA && InjuryKindRow(k).grade == 'A') kindA = k;
        if (!kindC && InjuryKindRow(k).grade == 'C') kindC = k;
    }
    ASSERT_TRUE(kindA && kindC);
    const auto injure = [&](std::uint16_t player, std::int32_t kind, std::uint32_t startDaysAgo) {
        Injury& injury = P(player).GetInjury();
        injury.kind = kind;
        injury.start = kNow - startDaysAgo * kMinutesPerDay;
        injury.duration = 10 * kMinutesPerDay;
    };
    injure(11, kindA, 1);
    injure(12, kindA, 2);
    injure(13, kindC, 3);
    injure(14, kindA, 20);  // healed ten days ago
    EXPECT_EQ(Roster(1).CountInjuredByCategory('A'), 2);
    EXPECT_EQ(Roster(1).CountInjuredByCategory('C'), 1);
    EXPECT_EQ(Roster(1).CountInjuredByCategory('B'), 0);
    EXPECT_EQ(Roster(2).CountInjuredByCategory('A'), 0);
}

TEST_F(RosterQueries, ExpiringContractsWithinTheYearsIncludingOnesAlreadyPast) {
    Sign(11, 1, 365);      // exactly one year: in
    Sign(12, 1, 366);      // a day more: out for one year, in for two
    Sign(13, 1, -30);      // past its end: a negative count of days is in
    Sign(14, 2, 10);       // with another club: not his club's contract
    P(15).SetLoanClub(2);  // away on loan: does not play for club 1
    Sign(15, 1, 10);
    RefList list;
    ASSERT_TRUE(list.Allocate(10));
    EXPECT_EQ(Roster(1).ListExpiringContracts(list, 1), 2);
    EXPECT_EQ(*list.At(0), P(11).GetRef());
    EXPECT_EQ(*list.At(1), P(13).GetRef());
    EXPECT_EQ(Roster(1).ListExpiringContracts(list, 2), 3);
    // A full list stops the listing.
    RefList one;
    ASSERT_TRUE(one.Allocate(1));
    EXPECT_EQ(Roster(1).ListExpiringContracts(one, 2), 1);
}

TEST_F(RosterQueries, TheTopScorerIsTheFirstWithTheMostGoals) {
    EXPECT_TRUE(Roster(1).GetTopScorer().IsNull());  // nobody has scored
    const auto goals = [&](std::uint16_t player, std::int32_t kind, std::uint32_t n) {
        std::uint32_t& word = P(player).Stats().Bucket(kind).words[1];
        word = StatsBucket::Goals::Set(word, n);
    };
    goals(12, StatsKind::kLeague, 3);
    goals(13, StatsKind::kLeague, 2);
    goals(13, StatsKind::kDomesticCup, 1);  // 3 over all competitions: a tie
    goals(14, StatsKind::kLeague, 1);
    EXPECT_EQ(Roster(1).GetTopScorer(), P(12).GetRef());
    goals(13, StatsKind::kFirstEuropean, 1);
    EXPECT_EQ(Roster(1).GetTopScorer(), P(13).GetRef());
}

TEST_F(RosterQueries, RemovingAMemberEndsHisContractAndKeepingItDoesNot) {
    Contract* first = Sign(11, 1, 300);
    Contract* second = Sign(12, 1, 300);
    first->SetActive(false);
    EXPECT_EQ(Roster(1).RemoveMember(P(11).GetRef()), 1);
    EXPECT_TRUE(first->IsEnded());
    EXPECT_TRUE(first->IsActive());
    EXPECT_EQ(Roster(1).RemoveMemberKeepContract(P(12).GetRef()), 1);
    EXPECT_FALSE(second->IsEnded());
    // A non-member's contract is left alone.
    Contract* other = Sign(21, 2, 300);
    EXPECT_EQ(Roster(1).RemoveMember(P(21).GetRef()), 1);
    EXPECT_FALSE(other->IsEnded());
    EXPECT_EQ(P(21).GetClubRef(), ClubRef(2));
}

}  // namespace
}  // namespace varnok
