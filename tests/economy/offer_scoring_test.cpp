#include <gtest/gtest.h>

#include "base/random.h"
#include "economy/transfer_record.h"
#include "fake_transfer_world.h"

namespace varnok::test {
namespace {

class OfferScoringTest : public ::testing::Test {
protected:
    OfferScoringTest() : installed_(world) {
        AddStandardPlayer(world);
        bid.SetPlayer(kPlayerA);
        bid.SetBuyer(kBuyerClub);
        bid.SetPaymentTerms(100, 0);
    }

    FakeTransferWorld world;
    FakeTransferWorldInstalled installed_;
    TransferRecord bid = TransferRecord::Empty();
};

TEST_F(OfferScoringTest, FeeAgainstTheValueBetweenComputerClubs) {
    struct Case {
        std::uint32_t fee;
        std::int32_t score;
    };
    // Basis: his value of 5,700,000 (fees are rounded to their steps).
    for (const Case& c :
         {Case{46000000, 150}, Case{45500000, 798}, Case{5700000, 100}, Case{4560000, 80}, Case{0, 0}}) {
        bid.SetFee(c.fee);
        EXPECT_EQ(bid.ScoreFee(), c.score) << c.fee;
    }
    // Basis: his set price of 5,000,000; eight times scores 150, seven 700.
    A(world).setPrice = 5000000;
    for (const Case& c : {Case{40000000, 150}, Case{35000000, 700}, Case{39500000, 790}}) {
        bid.SetFee(c.fee);
        EXPECT_EQ(bid.ScoreFee(), c.score) << c.fee;
    }
}

TEST_F(OfferScoringTest, HumanPartyMeasuresAgainstTheAskingPrice) {
    world.AddClub(kUserClub, 1, 50).humanManaged = true;
    world.seed = kSeedForFactor111 - (kUserClub.index - kBuyerClub.index);
    bid.SetBuyer(kUserClub);
    // The asking price of 7,900,000 is the basis: 4,000,000 scores 50.
    bid.SetFee(3950000);
    EXPECT_EQ(bid.GetFee(), 4000000u);
    EXPECT_EQ(bid.ScoreFee(), 50);
    // A contract ending within a month prices him at 0: any fee scores 150,
    // and so does no fee at all.
    A(world).monthsLeft = 0;
    EXPECT_EQ(bid.ScoreFee(), 150);
    bid.SetFee(0);
    EXPECT_EQ(bid.ScoreFee(), 150);
}

TEST_F(OfferScoringTest, ClublessPlayerScoresTopForAnyFee) {
    A(world).club = ObjectRef();
    bid.SetFee(500);
    EXPECT_EQ(bid.ScoreFee(), 150);
    bid.SetFee(0);
    EXPECT_EQ(bid.ScoreFee(), 0);
}

TEST_F(OfferScoringTest, PaymentTermsTable) {
    struct Case {
        std::uint8_t upfront, months;
        std::int32_t score;
    };
    for (const Case& c : {Case{50, 0, 0}, Case{50, 1, -5}, Case{60, 5, -5}, Case{60, 6, -6}, Case{80, 7, -2},
                          Case{90, 9, -4}, Case{70, 12, -8}, Case{100, 3, 0}}) {
        bid.SetPaymentTerms(c.upfront, c.months);
        EXPECT_EQ(bid.ScorePaymentTerms(), c.score) << int(c.upfront) << "/" << int(c.months);
    }
}

TEST_F(OfferScoringTest, ClauseScoresByAgeAndPosition) {
    struct Case {
        const char* name;
        std::int32_t group, age;
        std::uint8_t appTarget, appPercent, goalTarget, goalPercent, sellOn;
        std::int32_t appearance, goal, sellOnScore;
    };
    const Case cases[] = {
        // -(20 / 5) - 3 x 4.
        {"appearance_at_34", 2, 34, 30, 20, 0, 0, 0, -16, 0, 0},
        {"appearance_target_not_a_ten", 2, 25, 25, 20, 0, 0, 0, 0, 0, 0},
        // (4 / 2) x (-8 - 20).
        {"attacker_33_thirty_goals", 3, 33, 0, 0, 30, 20, 0, 0, -56, 0},
        // (2 / 2) x (-80 - 10).
        {"midfielder_fifty_goals", 2, 25, 0, 0, 50, 10, 0, 0, -90, 0},
        {"goalkeeper_goal_clause", 4, 25, 0, 0, 30, 20, 0, 0, 0, 0},
        {"sell_on_25_at_30", 2, 30, 0, 0, 0, 0, 25, 0, 0, 3},
        {"sell_on_25_at_26", 2, 26, 0, 0, 0, 0, 25, 0, 0, 10},
        {"sell_on_30_at_28", 2, 28, 0, 0, 0, 0, 30, 0, 0, 6},
        {"sell_on_25_at_32", 2, 32, 0, 0, 0, 0, 25, 0, 0, 2},
        {"sell_on_not_a_five", 2, 25, 0, 0, 0, 0, 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        A(world).group = c.group;
        A(world).age = c.age;
        bid.SetAppearanceTarget(c.appTarget);
        bid.SetAppearancePercent(c.appPercent);
        bid.SetGoalTarget(c.goalTarget);
        bid.SetGoalPercent(c.goalPercent);
        bid.SetSellOnPercent(c.sellOn);
        EXPECT_EQ(bid.ScoreAppearanceClause(), c.appearance) << c.name;
        EXPECT_EQ(bid.ScoreGoalClause(), c.goal) << c.name;
        EXPECT_EQ(bid.ScoreSellOnClause(), c.sellOnScore) << c.name;
    }
}

TEST_F(OfferScoringTest, OfferScoreIsTheSumAndIsStored) {
    bid.SetFee(5700000);
    bid.SetPaymentTerms(60, 6);
    bid.SetSellOnPercent(10);
    // 100 - 6 + 4.
    EXPECT_EQ(bid.ScoreOffer(), 98);
    EXPECT_EQ(bid.GetOfferScore(), 98);
}

TEST_F(OfferScoringTest, PreparedBidWithoutRandomTerms) {
    // State 6 draws 100842: the bid price is the value plus 5 tenths of the
    // gap to the asking price (see the price tests): 6,800,000.
    SetGlobalRandomState(6);
    bid.PrepareBid(0, false);
    EXPECT_EQ(bid.GetFee(), 6800000u);
    EXPECT_EQ(bid.GetUpfrontPercent(), 100);
    EXPECT_EQ(bid.GetInstalmentMonths(), 0);
    EXPECT_EQ(bid.GetAppearancePercent(), 0);
    // A human-managed party bids the value; a free move bids nothing.
    world.C(kBuyerClub).humanManaged = true;
    bid.PrepareBid(0, false);
    EXPECT_EQ(bid.GetFee(), 5700000u);
    bid.SetRecordFlags(TransferRecord::kFlagFreeMove);
    bid.PrepareBid(0, false);
    EXPECT_EQ(bid.GetFee(), 0u);
}

TEST_F(OfferScoringTest, PreparedBidWithRandomTerms) {
    // The pair generator is seeded with 301,989,900 and draws 1040391439
    // (% 3 = 1: clause terms), 1047061399 (% 4 + 1 = 4 target raises),
    // 1479929475 (% 6 + 1 = 4 percent raises), 1019086771 (% 4 = 3 fee
    // raises at most). Target 40 and 50 % leave 50 % up front; the fee of
    // 6,800,000 already scores 119 - 10 - 4 = 105.
    SetGlobalRandomState(6);
    bid.PrepareBid(0, true);
    EXPECT_EQ(bid.GetFee(), 6800000u);
    EXPECT_EQ(bid.GetAppearanceTarget(), 40);
    EXPECT_EQ(bid.GetAppearancePercent(), 50);
    EXPECT_EQ(bid.GetUpfrontPercent(), 50);
    EXPECT_EQ(bid.GetOfferScore(), 105);
}

TEST_F(OfferScoringTest, ComputerSellerCountersTowardsTheTarget) {
    bid.SetFee(4560000);  // 4,600,000 in fee steps
    EXPECT_EQ(bid.ScoreOffer(), 80);
    bid.SetTurnsLeft(2);
    // Target 80 + (20 >> 2) x (4 - 2) = 90: the fee rises in steps of
    // 100,000 to 5,200,000, which scores 91 (5,100,000 scores 89).
    bid.MakeCounterOffer();
    EXPECT_EQ(bid.GetFee(), 5200000u);
    EXPECT_EQ(bid.GetOfferScore(), 91);
    // With no turn left the fee goes on up to a score of 100.
    bid.SetTurnsLeft(0);
    bid.MakeCounterOffer();
    EXPECT_EQ(bid.GetFee(), 5700000u);
}

TEST_F(OfferScoringTest, CounterOfferStopsWhenNoFeeCanReachTheTarget) {
    // A score above 100 with three turns left: (100 - 103) as an unsigned
    // word shifted right by 2 is 1,073,741,823, a target no fee reaches. The
    // fee rises only until it scores the most a fee can (eight times the
    // value of 5,700,000 rounds to 46,000,000).
    bid.SetFee(5900000);
    EXPECT_EQ(bid.ScoreOffer(), 103);
    bid.SetTurnsLeft(3);
    bid.MakeCounterOffer();
    EXPECT_EQ(bid.GetFee(), 46000000u);
    EXPECT_EQ(bid.ScoreFee(), 150);
}

TEST_F(OfferScoringTest, HumanBuyerCounterAddsAShareOfTheAskingPricePerTurn) {
    world.AddClub(kUserClub, 1, 50).humanManaged = true;
    world.seed = kSeedForFactor111 - (kUserClub.index - kBuyerClub.index);
    bid.SetBuyer(kUserClub);
    bid.SetTurnsLeft(2);
    // Asking 7,900,000; 7,900,000 x 23 / 400 = 454,250 per turn left.
    bid.MakeCounterOffer();
    EXPECT_EQ(bid.GetFee(), 8800000u);
}

}  // namespace
}  // namespace varnok::test
