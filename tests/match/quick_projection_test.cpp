#include "match/quick_projection.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "match/quick_side.h"
#include "people/player.h"
#include "tests/people/people_world.h"

namespace varnok {
namespace {

using B = QuickSideBlock;
using E = QuickSheetEntry;

// A 4-4-2 by slot: keeper, four defenders, four midfielders, two attackers.
constexpr std::uint8_t kShape[11] = {5, 1, 8, 8, 3, 9, 11, 11, 10, 6, 15};

// From state 12345 the global steps are 207482415, 1790989824, 2035175616,
// ...; the uniform draws U = (r >> 12 + 1) / 524288 are 0.0966167,
// 0.8339958, 0.9477043, and the fourteenth step is 1702319868.
constexpr std::uint32_t kSeed = 12345;

class Projection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Players().Create(), 0);
        for (QuickSide* side : {&a_, &b_}) side->CreateSheets(5, 3);
        SetGlobalRandomState(kSeed);
    }
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    GameWorld& W() { return world_.World(); }

    // Fills a side of the working state with eleven players whose every
    // attribute is `value`; players are numbered from `base`.
    void FillSide(std::int32_t side, std::uint16_t base, std::int32_t value) {
        QuickTeamSheet& sheet = *b_.GetSheet(side);
        for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
            const auto index = static_cast<std::uint16_t>(base + i);
            Player& p = test::AddTestPlayer(W(), index, kShape[i], 50);
            for (std::int32_t k = 0; k < 28; ++k) p.SetStoredAttribute(k, value);
            sheet.Starter(i).player = index;
            sheet.Starter(i).position = kShape[i];
        }
        // Making players draws; the step under test starts from the seed.
        SetGlobalRandomState(kSeed);
    }
    QuickSheetEntry& Starter(std::int32_t side, std::int32_t i) { return b_.GetSheet(side)->Starter(i); }
    // Leaves the keeper and one player of each line (slots 1, 5, 9), so that
    // every line strength is the same single player's figure.
    void OnePerLine(std::int32_t side) {
        for (std::int32_t i : {2, 3, 4, 6, 7, 8, 10}) Starter(side, i).player = 0;
    }
    void Balance(std::int32_t home, std::int32_t away) {
        FillSide(0, 1, home);
        FillSide(1, 31, away);
        OnePerLine(0);
        OnePerLine(1);
        b_.balance.Compute(*b_.GetSheet(0), *b_.GetSheet(1));
    }

    test::PeopleWorld world_{{{1, "Kestrow"}}, {}};
    QuickSide a_;
    QuickSide b_;
    QuickProjection projection_{a_, b_};
};

TEST_F(Projection, InPlayNeedsAnActiveUninjuredPlayerOnThePitch) {
    FillSide(0, 1, 50);
    EXPECT_TRUE(projection_.IsInPlay(ObjectRef(2, 3)));
    EXPECT_FALSE(projection_.IsInPlay(ObjectRef(2, 0)));
    EXPECT_FALSE(projection_.IsInPlay(ObjectRef(60, 3)));  // no such player
    Starter(0, 1).w4 = E::SubstitutionMinute::Set(0, 50);
    EXPECT_FALSE(projection_.IsInPlay(ObjectRef(2, 3)));
    Starter(0, 2).w4 = E::OffPitch::Set(0, 1);
    EXPECT_FALSE(projection_.IsInPlay(ObjectRef(3, 3)));
    W().Players().GetItem(4)->SetActive(0);
    EXPECT_FALSE(projection_.IsInPlay(ObjectRef(4, 3)));
}

// Equal teams: both overall strengths equal, so no shift (K = 0); every
// control 50; Mid = 50 gives N = 0. The one draw U = 0.0966 makes the middle
// share trunc(45.97) = 45, then 27 and 28 for the ends.
TEST_F(Projection, EqualTeamsBalanceEvenly) {
    Balance(60, 60);
    const std::int8_t expected[11] = {50, 50, 50, 50, 50, 50, 50, 50, 27, 45, 28};
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(b_.balance.bytes[i], expected[i]) << "byte " << i;
    EXPECT_EQ(GlobalRandomState(), 207482415u);
}

// Every line 0.81 at home and 0.30 away: controls trunc(0.51 x 50 + 50) = 75;
// the overall lead moves K = trunc(0.51 x 27) = 13 from third 0 to third 2,
// and Mid = 75 another N = trunc(25 x 0.5) = 12.
TEST_F(Projection, StrongerHomeSidePushesPlayForward) {
    Balance(81, 30);
    const std::int8_t expected[11] = {75, 25, 75, 75, 75, 25, 25, 25, 2, 45, 53};
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(b_.balance.bytes[i], expected[i]) << "byte " << i;
    EXPECT_EQ(b_.balance.Control(1, 1), 25);
    EXPECT_EQ(b_.balance.Share(2), 53);
}

// The mirror: Mid = trunc(-0.51 x 50 + 50) = 24 gives N = trunc(24 x 0.52)
// = 12 toward the home goal; K = trunc(0.51 x 28) = 14.
TEST_F(Projection, StrongerAwaySidePushesPlayBack) {
    Balance(30, 81);
    const std::int8_t expected[11] = {24, 76, 24, 24, 24, 76, 76, 76, 53, 45, 2};
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(b_.balance.bytes[i], expected[i]) << "byte " << i;
}

// Attributes 24-26 of 50: C = 0.5. Draws 0.0966, 0.8340, 0.9477 for the
// defender (5U + 1.5 = 1.98), the midfielder (3U + 2.5 = 5.002) and the
// attacker (2U + 1.5 = 3.395); the keeper draws nothing.
TEST_F(Projection, TacklesByPositionGroupFromOneDrawEach) {
    FillSide(0, 1, 50);
    for (std::int32_t i : {2, 3, 4, 6, 7, 8, 10}) Starter(0, i).w4 = E::SubstitutionMinute::Set(0, 1);
    projection_.DistributeTackles(0);
    EXPECT_EQ(E::Tackles::Get(Starter(0, 1).w2), 1u);
    EXPECT_EQ(E::Tackles::Get(Starter(0, 5).w2), 5u);
    EXPECT_EQ(E::Tackles::Get(Starter(0, 9).w2), 3u);
    EXPECT_EQ(E::Tackles::Get(Starter(0, 0).w2), 0u);
    EXPECT_EQ(B::Tackles::Get(b_.HomeBlock().word2), 9u);
    EXPECT_EQ(GlobalRandomState(), 2035175616u);
}

TEST_F(Projection, PassingQualityOfOneOutfielderAndOfNone) {
    FillSide(0, 1, 50);
    for (std::int32_t i = 2; i < 11; ++i) Starter(0, i).w4 = E::OffPitch::Set(0, 1);
    EXPECT_FLOAT_EQ(projection_.TeamPassingQuality(0), 0.51f);  // (1 + 50) / 1 / 100
    Starter(0, 1).w4 = E::OffPitch::Set(0, 1);
    EXPECT_EQ(projection_.TeamPassingQuality(0), 1.0f);
}

// Equal quality: home trunc((0.1 x 0.0966 + 1) x 225) = 227, away
// trunc((0.1 x 0.8340 + 1) x 225) = 243.
TEST_F(Projection, PassTotalsAroundTwoHundredAndTwentyFive) {
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    projection_.ComputePassTotals();
    EXPECT_EQ(B::Passes::Get(b_.HomeBlock().word1), 227u);
    EXPECT_EQ(B::Passes::Get(b_.AwayBlock().word1), 243u);
    EXPECT_EQ(GlobalRandomState(), 1790989824u);
}

// 225 passes at shares 25/50/25: thirds 56, 113, 56; then attackers 34,
// midfielders 108, defenders 77 and the keeper 6. The two attackers get 17
// each and settle V = +0.834 (first step odd in bit 16): X = trunc(7.09) = 7.
TEST_F(Projection, PassesSharedByThirdAndGroup) {
    FillSide(0, 1, 50);
    b_.HomeBlock().word1 = B::Passes::Set(0, 225);
    b_.balance.Share(0) = 25;
    b_.balance.Share(1) = 50;
    b_.balance.Share(2) = 25;
    projection_.DistributePasses(0);
    auto passes = [&](std::int32_t i) { return static_cast<std::int32_t>(E::Passes::Get(Starter(0, i).w1)); };
    EXPECT_EQ(passes(0), 6);
    EXPECT_EQ(passes(9), 24);
    EXPECT_EQ(passes(10), 10);
    EXPECT_EQ(passes(5) + passes(6) + passes(7) + passes(8), 108);
    EXPECT_EQ(passes(1) + passes(2) + passes(3) + passes(4), 76);  // 4 x trunc(77 / 4)
    // One signed draw (two steps) for each player after the first of a group:
    // 1 + 3 + 3 settlements.
    EXPECT_EQ(GlobalRandomState(), 1702319868u);
}

// a18 = 50: v = 4U + 70.5. The first player passed (U = 0.0966, 70.886),
// the second did not (the draw is still taken), the third did (U = 0.9477,
// 74.29): average trunc(145.18 / 2) = 72.
TEST_F(Projection, PassCompletionOfThePlayersWhoPassed) {
    FillSide(0, 1, 50);
    for (std::int32_t i = 3; i < 11; ++i) Starter(0, i).w4 = E::OffPitch::Set(0, 1);
    Starter(0, 0).w1 = E::Passes::Set(0, 6);
    Starter(0, 2).w1 = E::Passes::Set(0, 20);
    projection_.ComputePassCompletion(0);
    EXPECT_EQ(E::PassCompletion::Get(Starter(0, 0).w1), 70u);
    EXPECT_EQ(E::PassCompletion::Get(Starter(0, 1).w1), 0u);
    EXPECT_EQ(E::PassCompletion::Get(Starter(0, 2).w1), 74u);
    EXPECT_EQ(B::PassCompletion::Get(b_.HomeBlock().word1), 72u);
    EXPECT_EQ(GlobalRandomState(), 2035175616u);
}

TEST_F(Projection, SideWithNobodyInPlayGetsNothing) {
    FillSide(0, 1, 50);
    for (std::int32_t i = 0; i < 11; ++i) Starter(0, i).w4 = E::OffPitch::Set(0, 1);
    b_.HomeBlock().word1 = B::Passes::Set(0, 225);
    b_.balance.Share(0) = 25;
    b_.balance.Share(1) = 50;
    b_.balance.Share(2) = 25;
    projection_.DistributeTackles(0);
    projection_.DistributePasses(0);
    projection_.ComputePassCompletion(0);
    for (std::int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(E::Tackles::Get(Starter(0, i).w2), 0u);
        EXPECT_EQ(E::Passes::Get(Starter(0, i).w1), 0u);
    }
    EXPECT_EQ(B::Tackles::Get(b_.HomeBlock().word2), 0u);
    EXPECT_EQ(B::PassCompletion::Get(b_.HomeBlock().word1), 0u);
    EXPECT_EQ(GlobalRandomState(), kSeed);
}

}  // namespace
}  // namespace varnok
