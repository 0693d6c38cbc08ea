#include "match/quick_projection.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/random.h"
#include "match/quick_side.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"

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
    // Both clubs set up with sixteen fit players counted, so that the
    // discipline step runs.
    void AddClubs() {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        for (std::uint16_t c : {1, 2}) {
            Club& club = test::AddTestClub(W(), c);
            club.m_group_counts = {2, 6, 5, 3, 0};
            b_.record.Block(c - 1).club = club.m_ref;
        }
    }
    // Two sides of eleven whose every attribute is `value`, with clubs.
    void TwoSides(std::int32_t value, std::uint32_t seed) {
        FillSide(0, 1, value);
        FillSide(1, 31, value);
        AddClubs();
        SetGlobalRandomState(seed);
    }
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

// ---- Discipline and injuries ----

std::int32_t Fouls(const QuickSheetEntry& e) {
    return static_cast<std::int32_t>(E::Fouls::Get(e.w3));
}

// a26 = 50 everywhere: avg 0.5, so F = 12 + trunc(3) = 15 and weight 2.
// U1 = 0.0966, U2 = 0.834 gives Y = 1.668, above 1.65, so 2: bookings
// trunc(4 + 0.386 + 0.5) = 4. U3 = 0.9477 > 0.9: one sending-off. R =
// trunc(0.386) = 0 cards in the first pass, so the second pass sends one
// player off. The fouls per entry, the player and minute follow the seed's
// draws worked through the rules by hand (63 steps in all).
TEST_F(Projection, DisciplineTotalsFoulsAndASendingOff) {
    TwoSides(50, kSeed);
    projection_.SimulateDiscipline(0);
    EXPECT_EQ(B::Fouls::Get(b_.HomeBlock().word2), 15u);
    EXPECT_EQ(B::Bookings::Get(b_.HomeBlock().word1), 4u);
    EXPECT_EQ(B::SendingsOff::Get(b_.HomeBlock().word2), 1u);
    const std::int32_t expected[11] = {8, 1, 2, 0, 3, 0, 0, 0, 0, 0, 1};
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(Fouls(Starter(0, i)), expected[i]) << "entry " << i;
    EXPECT_EQ(E::SendingOffKind::Get(Starter(0, 4).w4), 1u);
    EXPECT_EQ(E::RedCardMinute::Get(Starter(0, 4).w1), 22u);
    ASSERT_EQ(b_.Events().size(), 1u);
    const QuickEvent& off = b_.Events()[0];
    EXPECT_EQ(off.type, QuickEvent::kSendingOff);
    EXPECT_EQ(off.minute, 22);
    EXPECT_EQ(off.player, Starter(0, 4).PlayerRef());
    EXPECT_EQ(off.side, 0);
    EXPECT_EQ(off.value, 1);
    // The away side and the first-pass cards are untouched.
    EXPECT_EQ(B::Fouls::Get(b_.AwayBlock().word2), 0u);
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(E::Bookings::Get(Starter(0, i).w3), 0u);
    EXPECT_EQ(GlobalRandomState(), 1340655074u);
}

// Calm players (a26 = 1) still commit 12 fouls, players of 99 commit 17;
// every foul goes to some player.
TEST_F(Projection, FoulTotalsRunFromTwelveToSeventeen) {
    struct Case {
        std::int32_t aggression;
        std::int32_t fouls;
    };
    TwoSides(50, kSeed);
    for (const Case c : {Case{1, 12}, Case{99, 17}}) {
        SCOPED_TRACE(c.aggression);
        b_.Reset();
        for (std::int32_t i = 0; i < 11; ++i) {
            QuickSheetEntry& e = Starter(0, i);
            e.w1 = e.w2 = e.w3 = e.w4 = 0;
        }
        for (std::uint16_t p = 1; p <= 11; ++p)
            W().Players().GetItem(p)->SetStoredAttribute(kAttributeAggression, c.aggression);
        SetGlobalRandomState(kSeed);
        projection_.SimulateDiscipline(0);
        EXPECT_EQ(static_cast<std::int32_t>(B::Fouls::Get(b_.HomeBlock().word2)), c.fouls);
        std::int32_t given = 0;
        for (std::int32_t i = 0; i < 11; ++i) given += Fouls(Starter(0, i));
        EXPECT_EQ(given, c.fouls);
    }
}

// From state 12 the fouls reach an injuring one (r mod 100 = 0): entry 4
// (code 3, a right back) commits the second foul: 14 of 15 left, ratio
// 0.933, not pushed later: minute 84. His line fouls midfielders and attackers, his side the
// left and the centre: opponents 5 (code 9), 6, 7 (11), 9 (6) and 10 (15);
// the draw picks entry 6. Worked by hand from the seed's steps.
TEST_F(Projection, InjuringFoulCreatesTheFoulAndInjuryEvents) {
    TwoSides(50, 12);
    projection_.SimulateDiscipline(0);
    ASSERT_EQ(b_.Events().size(), 2u);
    const QuickEvent& foul = b_.Events()[0];
    const QuickEvent& hurt = b_.Events()[1];
    EXPECT_EQ(foul.type, QuickEvent::kInjuryFoul);
    EXPECT_EQ(foul.minute, 84);
    EXPECT_EQ(foul.player, Starter(0, 4).PlayerRef());
    EXPECT_EQ(foul.side, 0);
    EXPECT_EQ(foul.value, 4);
    EXPECT_EQ(hurt.type, QuickEvent::kInjured);
    EXPECT_EQ(hurt.minute, 84);
    EXPECT_EQ(hurt.player, Starter(1, 6).PlayerRef());
    EXPECT_EQ(hurt.side, 1);
    EXPECT_EQ(hurt.value, 4);
    const std::int32_t expected[11] = {3, 1, 2, 3, 4, 0, 1, 0, 0, 0, 1};
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(Fouls(Starter(0, i)), expected[i]) << "entry " << i;
    EXPECT_EQ(GlobalRandomState(), 520667205u);
}

// State 31977 gives three sendings-off (U3 > 0.99) and one first-pass card:
// entry 2 is booked at 16; the second pass then sends off entries 5 (24), 2
// (28) and 7 (11), each when U >= a26 / 100 = 0.5. Worked by hand.
TEST_F(Projection, SecondPassGivesTheSendingsOffTheFirstDidNot) {
    TwoSides(50, 31977);
    projection_.SimulateDiscipline(0);
    EXPECT_EQ(B::SendingsOff::Get(b_.HomeBlock().word2), 3u);
    EXPECT_EQ(E::Bookings::Get(Starter(0, 2).w3), 1u);
    EXPECT_EQ(E::BookingMinute::Get(Starter(0, 2).w1), 16u);
    const std::int32_t red[11] = {0, 0, 28, 0, 0, 24, 0, 11, 0, 0, 0};
    for (std::int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(static_cast<std::int32_t>(E::RedCardMinute::Get(Starter(0, i).w1)), red[i])
            << "entry " << i;
        EXPECT_EQ(E::SendingOffKind::Get(Starter(0, i).w4), red[i] != 0 ? 1u : 0u) << "entry " << i;
    }
    EXPECT_EQ(b_.CountEvents(QuickEvent::kSendingOff, 0), 3);
    // The list runs from the latest minute down.
    ASSERT_EQ(b_.Events().size(), 3u);
    EXPECT_EQ(b_.Events()[0].minute, 28);
    EXPECT_EQ(b_.Events()[2].minute, 11);
    EXPECT_EQ(GlobalRandomState(), 1284184897u);
}

// The card pass with every player the pick can return booked (entries 2 to
// 10) and no sending-off to give ends instead of picking for ever, even
// though entry 11 is still free. From state 100000: R = 3, S = 0; the one
// pick lands on a booked player and the pass ends (91 steps in all).
TEST_F(Projection, CardPassEndsWhenNoPickablePlayerCanTakeACard) {
    TwoSides(50, 100000);
    for (std::int32_t i = 1; i <= 9; ++i) {
        Starter(0, i).w3 = E::Bookings::Set(Starter(0, i).w3, 1);
        Starter(0, i).w1 = E::BookingMinute::Set(Starter(0, i).w1, 5);
    }
    projection_.SimulateDiscipline(0);
    for (std::int32_t i = 1; i <= 9; ++i) EXPECT_EQ(E::BookingMinute::Get(Starter(0, i).w1), 5u);
    EXPECT_EQ(E::Bookings::Get(Starter(0, 10).w3), 0u);
    EXPECT_TRUE(b_.Events().empty());
    EXPECT_EQ(GlobalRandomState(), 1047635607u);
}

// Without both clubs set up, or with one unable to field a team, the step
// does nothing and draws nothing.
TEST_F(Projection, DisciplineNeedsBothClubsReady) {
    TwoSides(50, kSeed);
    Club& away = *W().Clubs().GetItem(2);
    away.m_first_kit_word = Club::SetUp::Set(away.m_first_kit_word, 0);
    projection_.SimulateDiscipline(0);
    EXPECT_EQ(B::Fouls::Get(b_.HomeBlock().word2), 0u);
    EXPECT_EQ(GlobalRandomState(), kSeed);
    away.m_first_kit_word = Club::SetUp::Set(away.m_first_kit_word, 1);
    away.m_group_counts = {2, 6, 5, 2, 0};  // 15 players: not enough
    projection_.SimulateDiscipline(1);
    EXPECT_EQ(B::Fouls::Get(b_.AwayBlock().word2), 0u);
    EXPECT_EQ(GlobalRandomState(), kSeed);
}

// The line and side rules of the victim choice, one opponent in play at a
// time (entry 2 of the other side): the answer is that opponent or nobody.
TEST_F(Projection, FoulVictimByLineAndSide) {
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    struct Case {
        std::uint8_t fouler;
        std::uint8_t victim;
        bool fouled;
    };
    const Case cases[] = {
        {1, 13, true},                                  // left back: a right midfielder
        {1, 12, false},                                 // ... not a left one
        {1, 6, true},                                   // ... a central attacker
        {1, 3, false},                                  // ... never a defender
        {11, 15, true},                                 // central midfielder: any attacker
        {11, 7, false},                                 // ... no defender
        {11, 9, true},                                  // ... a wide midfielder
        {6, 1, true},                                   // attacker: a defender
        {6, 11, false},                                 // ... no midfielder
        {5, 2, true},                                   // keeper: positions 2 and 4
        {5, 4, true},    {5, 1, false}, {5, 16, true},  // ... and midfielders
        {5, 6, false},   {10, 9, true},                 // right midfielder: the left
        {10, 17, false},                                // ... not his own flank
        {10, 14, true},                                 // ... the centre
        {0, 2, false},                                  // no side class: nobody
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.fouler) << " on " << int(c.victim));
        QuickSheetEntry opponents[11];
        b_.GetSheet(1)->CopyStarters(opponents);
        for (std::int32_t i = 2; i < 11; ++i) opponents[i].player = 0;
        opponents[0].player = 0;
        opponents[1].position = c.victim;
        QuickSheetEntry fouler = Starter(0, 3);
        fouler.position = c.fouler;
        SetGlobalRandomState(kSeed);
        const ObjectRef victim = projection_.PickFoulVictim(fouler, opponents);
        EXPECT_EQ(victim, c.fouled ? opponents[1].PlayerRef() : ObjectRef());
        EXPECT_EQ(GlobalRandomState(), c.fouled ? 207482415u : kSeed);
    }
    // The first entry of the other side is never fouled.
    QuickSheetEntry opponents[11];
    b_.GetSheet(1)->CopyStarters(opponents);
    for (std::int32_t i = 1; i < 11; ++i) opponents[i].player = 0;
    opponents[0].position = 13;
    QuickSheetEntry fouler = Starter(0, 3);
    fouler.position = 1;
    EXPECT_EQ(projection_.PickFoulVictim(fouler, opponents), ObjectRef());
}

// Sent-off home starters get 3 + trunc(87 U) minutes: U = 0.0966 gives 11.
TEST_F(Projection, SentOffHomeStartersGetDrawnMinutes) {
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    Starter(0, 4).w4 = E::SendingOffKind::Set(0, 1);
    Starter(1, 4).w4 = E::SendingOffKind::Set(0, 1);
    projection_.DrawSentOffMinutes();
    EXPECT_EQ(E::MinutesPlayed::Get(Starter(0, 4).w2), 11u);
    EXPECT_EQ(E::MinutesPlayed::Get(Starter(1, 4).w2), 0u);
    EXPECT_EQ(E::MinutesPlayed::Get(Starter(0, 3).w2), 0u);
    EXPECT_EQ(GlobalRandomState(), 207482415u);
}

// ---- Corners, penalties, shots and goals ----

TEST_F(Projection, ChanceConversionReadsTheTableAsAPercentage) {
    struct Case {
        float x;
        float p;
    };
    const Case cases[] = {
        {0.0f, 0.20f},     // i = 100
        {-0.4f, 0.10f},    // i = 60
        {0.5f, 0.37f},     // i = 150: 10 + 81 div 3
        {0.88f, 0.49f},    // i = 188
        {0.89f, 0.50f},    // i = 189
        {1.5f, 0.50f},     // held at 0.99
        {-1.0f, 0.10f},    // held at -0.99: i = 1
        {-0.005f, 0.20f},  // trunc toward zero: i = 100
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(QuickProjection::ChanceConversion(c.x), c.p) << c.x;
}

// A domestic cup bars the side whose club alone plays in a top-flight
// league; every other combination bars nobody.
TEST_F(Projection, BarredSideRule) {
    struct Case {
        bool cup;
        bool home;
        bool away;
        std::int32_t barred;
    };
    const Case cases[] = {
        {true, true, false, 1},  {true, false, true, 2},  {true, true, true, 0},
        {true, false, false, 0}, {false, true, false, 0}, {false, false, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuickProjection::BarredSideRule(c.cup, c.home, c.away), c.barred)
            << c.cup << c.home << c.away;
    }
    // Outside a fixture nobody is barred.
    EXPECT_EQ(projection_.BarredSide(), 0);
}

// Home x = (0.6 x 30) / 2 - 2 + 4 V with V = +0.834: trunc(10.34) = 10;
// away x = (0.5 x 30) / 2 - 2 + 4 V with V = -0.0359: trunc(5.36) = 5.
TEST_F(Projection, CornersFromControlOfTheFarThird) {
    b_.balance.Control(0, 2) = 60;
    b_.balance.Control(1, 0) = 50;
    b_.balance.Share(0) = 30;
    b_.balance.Share(2) = 30;
    projection_.ComputeCorners();
    EXPECT_EQ(B::Corners::Get(b_.HomeBlock().word1), 10u);
    EXPECT_EQ(B::Corners::Get(b_.AwayBlock().word1), 5u);
    EXPECT_EQ(GlobalRandomState(), 77048696u);
}

// P = (share x control) x (share x control / 100) on each side; the lead d
// picks the leader's multiplier.
TEST_F(Projection, ShotTotalsByTheLeadInPlay) {
    struct Case {
        std::int8_t shares[3];
        std::int8_t own, middle, far;  // home control of thirds 0, 1, 2
        std::uint32_t home, away;
    };
    const Case cases[] = {
        // Equal: P = 15 x 0.2 = 3 each, both x 3.
        {{30, 40, 30}, 50, 50, 50, 9, 9},
        // d = 0.56: home x 3.375 (P 3.76), away x 3 (P 2.64).
        {{30, 40, 30}, 50, 56, 56, 12, 7},
        // d = 6.28: home 4.125 x 12.96 / 2, away 3 x 4 x 0.4.
        {{20, 40, 40}, 50, 90, 90, 26, 4},
    };
    for (const Case& c : cases) {
        for (std::int32_t t = 0; t < 3; ++t) b_.balance.Share(t) = c.shares[t];
        const std::int8_t home[3] = {c.own, c.middle, c.far};
        for (std::int32_t t = 0; t < 3; ++t) {
            b_.balance.Control(0, t) = home[t];
            b_.balance.Control(1, t) = static_cast<std::int8_t>(100 - home[t]);
        }
        projection_.ComputeShotTotals();
        EXPECT_EQ(B::Shots::Get(b_.HomeBlock().word0), c.home);
        EXPECT_EQ(B::Shots::Get(b_.AwayBlock().word0), c.away);
    }
    EXPECT_EQ(GlobalRandomState(), kSeed);
}

// With 127 fouls a side in full control of the penalty areas, the home side
// concedes 3 and stops; the away side concedes 1 more and the fourth award
// ends everything. No starter holds a player, so no kick is taken (a pick
// among no takers would divide by zero). 100 draws, worked from the seed.
TEST_F(Projection, PenaltyAwardsStopAtThreeASideAndFourInAll) {
    b_.balance.Control(0, 0) = 100;
    b_.balance.Control(1, 2) = 100;
    b_.HomeBlock().word2 = B::Fouls::Set(0, 127);
    b_.AwayBlock().word2 = B::Fouls::Set(0, 127);
    projection_.SimulatePenalties();
    EXPECT_EQ(B::PenaltiesConceded::Get(b_.HomeBlock().word0), 3u);
    EXPECT_EQ(B::PenaltiesConceded::Get(b_.AwayBlock().word0), 1u);
    EXPECT_EQ(B::Shots::Get(b_.HomeBlock().word0), 3u);
    EXPECT_EQ(B::ShotsOnTarget::Get(b_.AwayBlock().word0), 1u);
    EXPECT_EQ(b_.HomeBlock().penalties[0].minute, 0);
    EXPECT_EQ(b_.AwayBlock().penalties[0].minute, 0);
    EXPECT_EQ(GlobalRandomState(), 99920864u);
}

// 20 fouls at a control of 50: ten trials, two of them awards.
TEST_F(Projection, PenaltyTrialsAreControlTimesFouls) {
    b_.balance.Control(0, 0) = 50;
    b_.HomeBlock().word2 = B::Fouls::Set(0, 20);
    projection_.SimulatePenalties();
    EXPECT_EQ(B::PenaltiesConceded::Get(b_.HomeBlock().word0), 2u);
    EXPECT_EQ(GlobalRandomState(), 1683198519u);
}

// One kick against the away side: no designated taker, so the first of the
// best finishers (entry 2) takes it at trunc(90 x 0.0966) = 8. T = 0.5 +
// 0.2 V1 = 0.493 beats G = 0.10 + 0.2 V2 = 0.090 against a keeper of 10s.
TEST_F(Projection, PenaltyKickIsTakenAndScoredAtOnce) {
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    for (std::int32_t k = 0; k < 28; ++k) W().Players().GetItem(31)->SetStoredAttribute(k, 10);
    b_.AwayBlock().word0 = B::PenaltiesConceded::Set(0, 1);
    SetGlobalRandomState(kSeed);
    projection_.SimulatePenalties();
    const QuickSheetEntry& taker = Starter(0, 1);
    EXPECT_EQ(E::Shots::Get(taker.w2), 1u);
    EXPECT_EQ(E::ShotsOnTarget::Get(taker.w2), 1u);
    EXPECT_EQ(b_.HomeBlock().penalties[0].taker, taker.player);
    EXPECT_EQ(b_.HomeBlock().penalties[0].minute, 8);
    const B::Goal& goal = b_.HomeBlock().goals[0];
    EXPECT_EQ(goal.scorer, taker.PlayerRef());
    EXPECT_EQ(goal.minute, 8);
    EXPECT_EQ(goal.penalty, 1);
    EXPECT_EQ(b_.HomeBlock().GoalCount(), 0);  // raised when committed
    EXPECT_EQ(GlobalRandomState(), 109854999u);
}

// Six shots for the home side, all given in the first pass by position
// share; a21 = 50 makes about half of them on target. Worked by hand from
// the seed's 48 steps.
TEST_F(Projection, ShotsSharedByPosition) {
    FillSide(0, 1, 50);
    b_.HomeBlock().word0 = B::Shots::Set(0, 6);
    projection_.DistributeShots(0);
    const std::uint32_t shots[11] = {0, 2, 0, 1, 0, 0, 0, 0, 1, 1, 1};
    const std::uint32_t onTarget[11] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const std::uint32_t secondary[11] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (std::int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(E::Shots::Get(Starter(0, i).w2), shots[i]) << i;
        EXPECT_EQ(E::ShotsOnTarget::Get(Starter(0, i).w2), onTarget[i]) << i;
        EXPECT_EQ(E::SecondaryShots::Get(Starter(0, i).w3), secondary[i]) << i;
    }
    EXPECT_EQ(B::ShotsOnTarget::Get(b_.HomeBlock().word0), 2u);
    EXPECT_EQ(B::DeadShots::Get(b_.HomeBlock().word0), 0u);
    EXPECT_EQ(GlobalRandomState(), 1523644508u);
}

// Shots left for the second pass while no player the pick can return is in
// play: the pass ends instead of picking for ever, with no draw.
TEST_F(Projection, SecondShotPassEndsWithNobodyInPlay) {
    FillSide(0, 1, 50);
    for (std::int32_t i = 1; i < 11; ++i) {
        Starter(0, i).w4 = E::SendingOffKind::Set(E::OffPitch::Set(0, 1), 1);
    }
    b_.HomeBlock().word0 = B::Shots::Set(0, 6);
    projection_.DistributeShots(0);
    for (std::int32_t i = 0; i < 11; ++i) EXPECT_EQ(E::Shots::Get(Starter(0, i).w2), 0u);
    EXPECT_EQ(GlobalRandomState(), kSeed);
}

// Entry 10 has 3 shots on target, 1 dead: 2 chances at x = (50 - 50) / 100,
// p = 0.20. The first (minute 8, U = 0.834) is saved by the away keeper,
// the second (minute 85, U = 0.0359) is a goal.
TEST_F(Projection, ChancesBecomeGoalsOrSaves) {
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    QuickSheetEntry& striker = Starter(0, 9);
    striker.w2 = E::ShotsOnTarget::Set(0, 3);
    striker.w3 = E::DeadShots::Set(0, 1);
    projection_.ResolveChances();
    EXPECT_EQ(E::Saves::Get(Starter(1, 0).w3), 1u);
    EXPECT_EQ(b_.HomeBlock().GoalCount(), 1);
    EXPECT_EQ(b_.HomeBlock().goals[0].scorer, striker.PlayerRef());
    EXPECT_EQ(b_.HomeBlock().goals[0].minute, 85);
    EXPECT_EQ(b_.HomeBlock().goals[0].penalty, 0);
    EXPECT_EQ(E::Goals::Get(striker.w3), 1u);
    EXPECT_EQ(GlobalRandomState(), 77048696u);
}

// With no away defender in play the rating is the keeper's own 70 (not an
// average over nobody): x = -0.2, p = 0.13, so U = 0.195 is a save. (0.7 x
// the keeper alone would give p = 0.20 and a goal.)
TEST_F(Projection, NoDefenderInPlayRatesTheDefenceByTheKeeper) {
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    for (std::int32_t k = 0; k < 28; ++k) W().Players().GetItem(31)->SetStoredAttribute(k, 70);
    for (std::int32_t i = 1; i <= 4; ++i) Starter(1, i).w4 = E::OffPitch::Set(0, 1);
    Starter(0, 9).w2 = E::ShotsOnTarget::Set(0, 1);
    SetGlobalRandomState(1683198519u);
    projection_.ResolveChances();
    EXPECT_EQ(E::Saves::Get(Starter(1, 0).w3), 1u);
    EXPECT_EQ(b_.HomeBlock().GoalCount(), 0);
    EXPECT_EQ(GlobalRandomState(), 419002361u);
}

// Each side's chances meet the other side's defence, rated with that
// defence's own weights: the home defence 0.75 x its defenders' average +
// 0.25 x its keeper, the away defence 0.3 x defenders + 0.7 x keeper. The
// striker (finishing 50) has 12 chances; the defending keeper and the four
// defenders carry the values of the case. From the seed the chances' second
// draws are 0.834, 0.036, 0.051, 0.585, 0.784, 0.195, 0.793, 0.149, 0.034,
// 0.167, 0.209, 0.239, so p = 0.14 scores 3, 0.15 scores 4, 0.25 and 0.27
// score 8 (and reading the attacker's own defence of 50s, p = 0.20, 6).
struct DefenceCase {
    std::int32_t attacking;
    std::int32_t keeper;
    std::int32_t defenders;
    std::uint32_t goals;
};

class ChancesAgainstDefence : public Projection, public ::testing::WithParamInterface<DefenceCase> {};

TEST_P(ChancesAgainstDefence, MeetTheOtherSidesDefenceWithItsOwnWeights) {
    const DefenceCase& c = GetParam();
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    const std::int32_t defending = 1 - c.attacking;
    const std::uint16_t base = defending == 0 ? 1 : 31;
    for (std::int32_t i = 0; i <= 4; ++i) {
        Player& p = *W().Players().GetItem(static_cast<std::uint16_t>(base + i));
        for (std::int32_t k = 0; k < 28; ++k) p.SetStoredAttribute(k, i == 0 ? c.keeper : c.defenders);
    }
    Starter(c.attacking, 9).w2 = E::ShotsOnTarget::Set(0, 12);
    projection_.ResolveChances();
    EXPECT_EQ(static_cast<std::uint32_t>(b_.record.Block(c.attacking).GoalCount()), c.goals);
    EXPECT_EQ(E::Goals::Get(Starter(c.attacking, 9).w3), c.goals);
    EXPECT_EQ(E::Saves::Get(Starter(defending, 0).w3), 12u - c.goals);
    EXPECT_EQ(b_.record.Block(defending).GoalCount(), 0);
    EXPECT_EQ(GlobalRandomState(), 512233723u);  // two draws a chance
}

// x = (50 - rating) / 100 for the defending side's rating.
INSTANTIATE_TEST_SUITE_P(Cases, ChancesAgainstDefence,
                         ::testing::Values(DefenceCase{0, 89, 10, 4},   // away 65.3: x = -0.153, p = 0.15
                                           DefenceCase{1, 89, 10, 8},   // home 29.75: x = 0.2025, p = 0.27
                                           DefenceCase{0, 10, 89, 8},   // away 33.7: x = 0.163, p = 0.25
                                           DefenceCase{1, 10, 89, 3}),  // home 69.25: x = -0.1925, p = 0.14
                         [](const ::testing::TestParamInfo<DefenceCase>& info) {
                             return std::string(info.param.attacking == 0 ? "Home" : "Away") +
                                    (info.param.keeper > info.param.defenders ? "AgainstStrongKeeper"
                                                                              : "AgainstStrongDefenders");
                         });

// An inactive home keeper ends the step before any chance is played.
TEST_F(Projection, InactiveHomeKeeperPlaysNoChances) {
    FillSide(0, 1, 50);
    FillSide(1, 31, 50);
    W().Players().GetItem(1)->SetActive(0);
    Starter(0, 9).w2 = E::ShotsOnTarget::Set(0, 2);
    Starter(1, 9).w2 = E::ShotsOnTarget::Set(0, 2);
    projection_.ResolveChances();
    EXPECT_EQ(b_.HomeBlock().GoalCount() + b_.AwayBlock().GoalCount(), 0);
    EXPECT_EQ(E::Saves::Get(Starter(1, 0).w3), 0u);
    EXPECT_EQ(GlobalRandomState(), kSeed);
}

// A whole projection: the same seed gives the same state, and the totals
// agree with what the players were given.
TEST_F(Projection, WholeProjectionIsRepeatableAndConsistent) {
    TwoSides(60, kSeed);
    projection_.SimulateMinute();
    const std::uint32_t after = GlobalRandomState();
    EXPECT_NE(after, kSeed);
    std::array<std::int32_t, 2> goals{};
    for (std::int32_t side = 0; side < 2; ++side) {
        std::uint32_t given = 0;
        for (std::int32_t i = 0; i < 11; ++i) given += E::Fouls::Get(Starter(side, i).w3);
        EXPECT_EQ(given, B::Fouls::Get(b_.record.Block(side).word2));
        goals[static_cast<std::size_t>(side)] = b_.record.Block(side).GoalCount();
        EXPECT_LE(B::Shots::Get(b_.record.Block(side).word0), 38u);
        EXPECT_LE(B::Corners::Get(b_.record.Block(side).word1), 15u);
    }
    // Replay from the same start.
    std::array<std::uint32_t, 4> firstWords{B::Passes::Get(b_.HomeBlock().word1),
                                            B::Passes::Get(b_.AwayBlock().word1), b_.HomeBlock().word0,
                                            b_.AwayBlock().word0};
    const std::size_t events = b_.Events().size();
    b_.Reset();
    for (std::int32_t side = 0; side < 2; ++side) {
        for (std::int32_t i = 0; i < 11; ++i) {
            QuickSheetEntry& e = Starter(side, i);
            e.w1 = e.w2 = e.w3 = e.w4 = 0;
        }
        b_.record.Block(side).goals = {};
        b_.record.Block(side).penalties = {};
    }
    SetGlobalRandomState(kSeed);
    projection_.SimulateMinute();
    EXPECT_EQ(GlobalRandomState(), after);
    EXPECT_EQ(b_.Events().size(), events);
    EXPECT_EQ(B::Passes::Get(b_.HomeBlock().word1), firstWords[0]);
    EXPECT_EQ(B::Passes::Get(b_.AwayBlock().word1), firstWords[1]);
    EXPECT_EQ(b_.HomeBlock().word0, firstWords[2]);
    EXPECT_EQ(b_.AwayBlock().word0, firstWords[3]);
    EXPECT_EQ(b_.HomeBlock().GoalCount(), goals[0]);
}

}  // namespace
}  // namespace varnok
