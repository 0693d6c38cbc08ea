#include "match/quick_team_sheet.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"

namespace varnok {
namespace {

using E = QuickSheetEntry;

constexpr std::uint8_t kKeeper = 5;
constexpr std::uint8_t kCentreBack = 8;
constexpr std::uint8_t kMidfield = 11;
constexpr std::uint8_t kForward = 6;

// A sheet of starters 1..11 (slot i holds player i + 1) and bench players
// 21..25, every figure word set to a recognisable value.
QuickTeamSheet NumberedSheet() {
    QuickTeamSheet sheet;
    sheet.Init(5, 3, 0);
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        QuickSheetEntry& e = sheet.Starter(i);
        e.position = i == 0 ? kKeeper : kMidfield;
        e.player = static_cast<std::uint16_t>(i + 1);
        e.w1 = E::Passes::Set(0, static_cast<std::uint32_t>(10 + i));
    }
    for (std::int32_t i = 0; i < QuickTeamSheet::kBench; ++i) {
        QuickSheetEntry& e = sheet.BenchEntry(i);
        e.position = kForward;
        e.player = static_cast<std::uint16_t>(21 + i);
        e.w2 = 0x200u + static_cast<std::uint32_t>(i);
    }
    return sheet;
}

TEST(QuickTeamSheet, SubstituteExchangesFiguresAndKeepsTheSlotsPositions) {
    QuickTeamSheet sheet = NumberedSheet();
    ASSERT_TRUE(sheet.Substitute(ObjectRef(4, 3), ObjectRef(22, 3), 61));
    const QuickSheetEntry& starter = sheet.Starter(3);
    const QuickSheetEntry& bench = sheet.BenchEntry(1);
    // The player brought on holds the starter slot with his own figures.
    EXPECT_EQ(starter.player, 22);
    EXPECT_EQ(starter.position, kMidfield);
    EXPECT_EQ(starter.w2, 0x201u);
    EXPECT_EQ(starter.w4, 0u);
    EXPECT_TRUE(starter.IsInPlay());
    // The one taken off sits in the bench slot with the substitution marks.
    EXPECT_EQ(bench.player, 4);
    EXPECT_EQ(bench.position, kForward);
    EXPECT_EQ(bench.w1, E::Passes::Set(0, 13));
    EXPECT_EQ(E::SubstitutionMinute::Get(bench.w4), 61u);
    EXPECT_EQ(E::SubstitutionPartner::Get(bench.w4), 22u);
    EXPECT_FALSE(bench.IsInPlay());
    EXPECT_EQ(sheet.substitutionsMade, 1);
    EXPECT_EQ(sheet.log[1].off, 4);
    EXPECT_EQ(sheet.log[1].on, 22);
    EXPECT_EQ(sheet.log[1].minute, 61);
    EXPECT_EQ(sheet.log[0].off, 0);
}

TEST(QuickTeamSheet, FourthSubstitutionIsRefusedAndChangesNothing) {
    QuickTeamSheet sheet = NumberedSheet();
    EXPECT_TRUE(sheet.Substitute(ObjectRef(2, 3), ObjectRef(21, 3), 50));
    EXPECT_TRUE(sheet.Substitute(ObjectRef(3, 3), ObjectRef(22, 3), 55));
    EXPECT_TRUE(sheet.Substitute(ObjectRef(5, 3), ObjectRef(23, 3), 60));
    const QuickTeamSheet before = sheet;
    EXPECT_FALSE(sheet.Substitute(ObjectRef(6, 3), ObjectRef(24, 3), 70));
    EXPECT_EQ(sheet.substitutionsMade, 3);
    for (std::int32_t i = 0; i < QuickTeamSheet::kEntries; ++i) {
        EXPECT_EQ(sheet.entries[i].player, before.entries[i].player) << i;
        EXPECT_EQ(sheet.entries[i].w4, before.entries[i].w4) << i;
    }
    // A player without an entry is refused below the limit as well.
    QuickTeamSheet fresh = NumberedSheet();
    EXPECT_FALSE(fresh.Substitute(ObjectRef(99, 3), ObjectRef(21, 3), 10));
    EXPECT_FALSE(fresh.Substitute(ObjectRef(2, 3), ObjectRef(98, 3), 10));
    EXPECT_EQ(fresh.substitutionsMade, 0);
}

TEST(QuickTeamSheet, PlayersLostCountAtMostThree) {
    QuickTeamSheet sheet = NumberedSheet();
    EXPECT_FALSE(sheet.MarkPlayerLost(ObjectRef(2, 0)));   // no reference type
    EXPECT_FALSE(sheet.MarkPlayerLost(ObjectRef(77, 3)));  // no entry
    EXPECT_TRUE(sheet.MarkPlayerLost(ObjectRef(2, 3)));
    EXPECT_TRUE(sheet.MarkPlayerLost(ObjectRef(3, 3)));
    EXPECT_TRUE(sheet.MarkPlayerLost(ObjectRef(21, 3)));
    EXPECT_FALSE(sheet.MarkPlayerLost(ObjectRef(4, 3)));
    EXPECT_EQ(sheet.playersLost, 3);
}

TEST(QuickTeamSheet, KeeperStartersBenchAndLookups) {
    QuickTeamSheet sheet = NumberedSheet();
    sheet.Starter(7).player = 0;
    sheet.BenchEntry(4).player = 0;
    EXPECT_EQ(sheet.CountStarters(), 10);
    EXPECT_EQ(sheet.CountBench(), 4);
    ASSERT_NE(sheet.FindKeeper(), nullptr);
    EXPECT_EQ(sheet.FindKeeper()->player, 1);
    EXPECT_EQ(sheet.FindEntry(ObjectRef(23, 0)), &sheet.BenchEntry(2));  // the type is not compared
    EXPECT_EQ(sheet.FindEntry(ObjectRef()), nullptr);
    QuickSheetEntry starters[QuickTeamSheet::kStarters];
    sheet.CopyStarters(starters);
    EXPECT_EQ(starters[10].player, 11);
    EXPECT_EQ(starters[10].w1, E::Passes::Set(0, 20));
    sheet.Starter(0).position = kCentreBack;
    EXPECT_EQ(sheet.FindKeeper(), nullptr);
}

// From state 12345 the global steps are 207482415, 1790989824, 2035175616:
// U = 50655/524288, 437254/524288, 496870/524288, so trunc(9 U) = 0, 7, 8 and
// the starters tried are 1, 8, 9.
TEST(QuickTeamSheet, RandomOutfielderRedrawsPastRedCards) {
    QuickTeamSheet sheet = NumberedSheet();
    sheet.Starter(1).w1 = E::RedCardMinute::Set(0, 30);
    SetGlobalRandomState(12345);
    QuickSheetEntry* picked = sheet.PickRandomOutfielder();
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked, &sheet.Starter(8));
    EXPECT_EQ(GlobalRandomState(), 1790989824u);

    // An empty entry is passed over the same way.
    sheet.Starter(8).player = 0;
    SetGlobalRandomState(12345);
    EXPECT_EQ(sheet.PickRandomOutfielder(), &sheet.Starter(9));
    EXPECT_EQ(GlobalRandomState(), 2035175616u);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

TEST(QuickTeamSheet, RandomOutfielderWithoutCandidateAnswersNoneWithoutDrawing) {
    QuickTeamSheet sheet = NumberedSheet();
    for (std::int32_t i = 1; i <= 9; ++i) sheet.Starter(i).w1 = E::RedCardMinute::Set(0, 10 + i);
    // Entry 10 alone would come up only on the very top draw.
    SetGlobalRandomState(12345);
    EXPECT_EQ(sheet.PickRandomOutfielder(), nullptr);
    EXPECT_EQ(GlobalRandomState(), 12345u);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

TEST(QuickTeamSheet, SpreadOfTheWholeMatchCopiesTheFigures) {
    QuickTeamSheet projected = NumberedSheet();
    QuickSheetEntry& p = projected.Starter(2);
    p.w1 = E::Passes::Set(E::PassCompletion::Set(E::W1Spare::Set(0, 3), 81), 40);
    p.w2 = E::Tackles::Set(E::Shots::Set(E::ShotsOnTarget::Set(E::W2Spare::Set(0, 9), 2), 4), 6);
    p.w3 = E::Saves::Set(
        E::Fouls::Set(E::SecondaryShots::Set(E::DeadShots::Set(E::W3Spare::Set(0, 5), 1), 2), 3), 0);
    // Goals, bookings and marks are carried by the commit, not spread.
    p.w3 = E::Goals::Set(E::Bookings::Set(p.w3, 1), 2);
    p.w1 = E::BookingMinute::Set(p.w1, 44);
    projected.BenchEntry(0).w1 = E::Passes::Set(0, 12);

    QuickTeamSheet committed = NumberedSheet();
    for (QuickSheetEntry& e : committed.entries) e.w1 = e.w2 = e.w3 = e.w4 = 0;
    committed.Spread(projected, 0, 90, 90);
    const QuickSheetEntry& c = committed.Starter(2);
    EXPECT_EQ(E::Passes::Get(c.w1), 40u);
    EXPECT_EQ(E::PassCompletion::Get(c.w1), 81u);
    EXPECT_EQ(E::W1Spare::Get(c.w1), 3u);
    EXPECT_EQ(E::BookingMinute::Get(c.w1), 0u);
    EXPECT_EQ(E::Tackles::Get(c.w2), 6u);
    EXPECT_EQ(E::Shots::Get(c.w2), 4u);
    EXPECT_EQ(E::ShotsOnTarget::Get(c.w2), 2u);
    EXPECT_EQ(E::W2Spare::Get(c.w2), 9u);
    EXPECT_EQ(E::MinutesPlayed::Get(c.w2), 90u);
    EXPECT_EQ(E::Fouls::Get(c.w3), 3u);
    EXPECT_EQ(E::SecondaryShots::Get(c.w3), 2u);
    EXPECT_EQ(E::DeadShots::Get(c.w3), 1u);
    EXPECT_EQ(E::W3Spare::Get(c.w3), 5u);
    EXPECT_EQ(E::Goals::Get(c.w3), 0u);
    EXPECT_EQ(E::Bookings::Get(c.w3), 0u);
    // Every starter plays 90 minutes; the bench gets its figures, no minutes.
    EXPECT_EQ(E::MinutesPlayed::Get(committed.Starter(10).w2), 90u);
    EXPECT_EQ(E::Passes::Get(committed.BenchEntry(0).w1), 12u);
    EXPECT_EQ(E::MinutesPlayed::Get(committed.BenchEntry(0).w2), 0u);
}

// Window 0-30 of 90: x = 1/3. Rounded figures: 10 passes -> trunc(3.33 + 0.5)
// = 3, 5 fouls -> trunc(1.67 + 0.5) = 2; truncated: completion 80 -> 26;
// minutes + 30. Passes are 7 bits: 120 + 10 x 1 wraps to 2.
TEST(QuickTeamSheet, SpreadOfAWindowRoundsTruncatesAndWraps) {
    QuickTeamSheet projected = NumberedSheet();
    projected.Starter(5).w1 = E::Passes::Set(E::PassCompletion::Set(0, 80), 10);
    projected.Starter(5).w3 = E::Fouls::Set(0, 5);
    QuickTeamSheet committed = NumberedSheet();
    QuickSheetEntry& c = committed.Starter(5);
    c.w1 = c.w2 = c.w3 = 0;
    c.w2 = E::MinutesPlayed::Set(0, 20);
    committed.Spread(projected, 0, 30, 90);
    EXPECT_EQ(E::Passes::Get(c.w1), 3u);
    EXPECT_EQ(E::Fouls::Get(c.w3), 2u);
    EXPECT_EQ(E::PassCompletion::Get(c.w1), 26u);
    EXPECT_EQ(E::MinutesPlayed::Get(c.w2), 50u);

    c.w1 = E::Passes::Set(0, 120);
    committed.Spread(projected, 30, 120, 90);  // x = 1
    EXPECT_EQ(E::Passes::Get(c.w1), 2u);
    // A player missing from the projection gets nothing.
    committed.Starter(6).player = 77;
    const std::uint32_t before = committed.Starter(6).w2;
    committed.Spread(projected, 0, 90, 90);
    EXPECT_EQ(committed.Starter(6).w2, before);
}

class QuickSheetPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        club_ = &test::AddTestClub(W(), 7);
    }

    GameWorld& W() { return world_.World(); }

    Player& AddPlayer(std::uint16_t index, std::uint8_t position, std::int32_t rating) {
        Player& p = test::AddTestPlayer(W(), index, position, rating);
        p.SetClub(club_->m_ref);
        club_->GetRoster()->AddMember(p.GetRef());
        return p;
    }

    QuickTeamSheet Sheet() {
        QuickTeamSheet sheet;
        sheet.Init(5, 3, 0);
        sheet.header[0] = club_->m_ref;
        return sheet;
    }

    test::PeopleWorld world_{{{1, "Kestrow"}}, {}};
    Club* club_ = nullptr;
};

// Scores for a centre back's slot (8): suitability x rating, truncated.
TEST_F(QuickSheetPlayers, ReplacementIsTheBestFreshEligibleBenchPlayer) {
    QuickTeamSheet sheet = Sheet();
    sheet.Starter(3).position = kCentreBack;
    sheet.Starter(3).player = 1;
    AddPlayer(1, kCentreBack, 70);
    struct Bench {
        std::uint16_t index;
        std::uint8_t position;
        std::int32_t rating;
    };
    const Bench bench[5] = {
        {21, kCentreBack, 60},  // 1.1 x 60 = 66, but already substituted
        {22, kMidfield, 80},    // 0.5 x 80 = 40
        {23, kCentreBack, 90},  // 99, but sent off
        {24, 1, 50},            // 0.9 x 50 = 45: the choice
        {25, kForward, 9},      // 0.1 x 9 = 0.9 -> 0
    };
    for (std::int32_t i = 0; i < 5; ++i) {
        AddPlayer(bench[i].index, bench[i].position, bench[i].rating);
        sheet.BenchEntry(i).player = bench[i].index;
    }
    sheet.BenchEntry(0).w4 = E::SubstitutionMinute::Set(0, 40);
    sheet.BenchEntry(2).w4 = E::SendingOffKind::Set(0, 1);
    EXPECT_EQ(sheet.PickReplacement(sheet.Starter(3)), ObjectRef(24, 3));

    // With 24 inactive, 22 is next; with only the weak forward left, none.
    W().Players().GetItem(24)->SetActive(0);
    EXPECT_EQ(sheet.PickReplacement(sheet.Starter(3)), ObjectRef(22, 3));
    sheet.BenchEntry(1).player = 0;
    EXPECT_TRUE(sheet.PickReplacement(sheet.Starter(3)).IsNull());

    // Only the bench size is looked at.
    W().Players().GetItem(24)->SetActive(1);
    sheet.benchSize = 3;
    EXPECT_TRUE(sheet.PickReplacement(sheet.Starter(3)).IsNull());
    // A sheet whose club does not exist picks nobody.
    sheet.benchSize = 5;
    sheet.header[0] = ObjectRef(9, ObjectType::kClub);
    EXPECT_TRUE(sheet.PickReplacement(sheet.Starter(3)).IsNull());
}

// Attribute 21 values, age factor 255 (effective = stored): the designated
// taker (player 6) comes first, then the best four by the attribute, the
// earlier starter winning the tie between players 3 and 9.
TEST_F(QuickSheetPlayers, ShootOutTakersDesignatedFirstThenBestByAttribute21) {
    QuickTeamSheet sheet = Sheet();
    const std::int32_t kicking[11] = {20, 55, 71, 40, 64, 30, 80, 45, 71, 50, 66};
    for (std::int32_t i = 0; i < 11; ++i) {
        const auto index = static_cast<std::uint16_t>(i + 1);
        Player& p = AddPlayer(index, i == 0 ? kKeeper : kMidfield, 60);
        p.SetStoredAttribute(QuickTeamSheet::kShootOutAttribute, kicking[i]);
        sheet.Starter(i).player = index;
    }
    club_->m_role_holders[Club::kRolePenaltyTaker] = ObjectRef(6, 3);
    ObjectRef takers[5];
    ASSERT_EQ(sheet.PickShootOutTakers(5, takers), 5);
    EXPECT_EQ(takers[0], ObjectRef(6, 3));
    EXPECT_EQ(takers[1], ObjectRef(7, 3));   // 80
    EXPECT_EQ(takers[2], ObjectRef(3, 3));   // 71, earlier
    EXPECT_EQ(takers[3], ObjectRef(9, 3));   // 71
    EXPECT_EQ(takers[4], ObjectRef(11, 3));  // 66

    // More takers than starters: every starter once, and no more.
    ObjectRef all[14];
    sheet.Starter(4).player = 0;
    EXPECT_EQ(sheet.PickShootOutTakers(14, all), 10);
}

}  // namespace
}  // namespace varnok
