// The match players and sides: counters in their widths, the offside mark,
// copies, roles, the goal and booking lists, scorer and statistics texts
// written into registered buffers, possession and the separation of
// players.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/random.h"
#include "match/live/history_ring.h"
#include "match/live/match_codes.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

class MatchSideTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture())); }
    LiveMatch& M() { return w_.Match(); }
    MatchSide& Home() { return M().Home(); }
    MatchSide& Away() { return M().Away(); }
    void RegisterTexts(MatchSide& side) {
        side.SetScoreTexts(TextTarget{goals_, sizeof(goals_)}, TextTarget{firstHalf_, sizeof(firstHalf_)});
        for (std::int32_t i = 0; i < 8; ++i) {
            side.SetScorerLine(i, TextTarget{lines_[i], sizeof(lines_[i])});
            side.SetStatisticText(i, TextTarget{stats_[i], sizeof(stats_[i])});
            side.SetStatisticBar(i, &bars_[i]);
        }
    }

    // The engine in `phase`, half-way through the minute `minute` (1 the
    // first): the moment an event of that minute is stamped. The engine's
    // own records are read from then on (TearDown ends that).
    void At(std::int32_t phase, std::int32_t minute) {
        SetSimulating(true);
        M().Live().phase = phase;
        M().SetClock((static_cast<float>(minute) - 0.5f) * 1500.0f);
    }
    void TearDown() override { SetSimulating(false); }

    test::LiveMatchWorld w_;
    char goals_[8] = {};
    char firstHalf_[8] = {};
    char lines_[8][64] = {};
    char stats_[8][8] = {};
    float bars_[8] = {};
};

TEST_F(MatchSideTest, CountersWrapWithinTheirWidths) {
    MatchPlayer& p = Home().Player(3);
    p.countersA = MatchPlayer::PassesPlayed::Set(p.countersA, 511);
    p.countersA = MatchPlayer::PassesPlayed::Add(p.countersA, 1);
    EXPECT_EQ(MatchPlayer::PassesPlayed::Get(p.countersA), 0u);
    EXPECT_EQ(MatchPlayer::PassesCompleted::Get(p.countersA), 0u);
    p.countersB = MatchPlayer::Shots::Set(p.countersB, 31);
    p.countersB = MatchPlayer::Shots::Add(p.countersB, 1);
    EXPECT_EQ(MatchPlayer::Shots::Get(p.countersB), 0u);
    EXPECT_EQ(MatchPlayer::Saves::Get(p.countersB), 0u);
    p.countersB = MatchPlayer::ShootoutKick::Set(p.countersB, 2);
    EXPECT_EQ(Home().CountShootoutGoals(), 1);
    EXPECT_EQ(Home().CountShootoutKicks(), 1);
    p.countersA = MatchPlayer::FoulsCommitted::Set(p.countersA, 31);
    Home().Player(5).countersA = MatchPlayer::FoulsCommitted::Set(0, 2);
    EXPECT_EQ(Home().CountFouls(), 33);
}

// The first two offsides always count; from a side total of 3 a draw
// decides (odd: 3-6; multiple of 4: 7-10; of 8: above 10). The draws after
// state 1 are 16807 (odd), 282475249 (odd), 1622650073 (odd), 984943658
// (even), 1144108930 (even).
TEST_F(MatchSideTest, OffsideMarksThinOutAndStopAt15) {
    MatchPlayer& p = Home().Player(9);
    SetGlobalRandomState(1);
    p.AddReceiverMark();
    p.AddReceiverMark();
    p.AddReceiverMark();  // total 2: raised without a draw
    EXPECT_EQ(GlobalRandomState(), 1u);
    EXPECT_EQ(Home().CountReceiverMarks(), 3);
    p.AddReceiverMark();  // 16807 odd
    p.AddReceiverMark();  // 282475249 odd
    p.AddReceiverMark();  // 1622650073 odd
    p.AddReceiverMark();  // 984943658 even
    EXPECT_EQ(Home().CountReceiverMarks(), 6);
    p.AddReceiverMark();  // 1144108930 even
    EXPECT_EQ(Home().CountReceiverMarks(), 6);
    p.countersA = MatchPlayer::Offsides::Set(p.countersA, 15);
    SetGlobalRandomState(8);  // 8 x 16807 = 134456, a multiple of 8
    p.AddReceiverMark();
    EXPECT_EQ(MatchPlayer::Offsides::Get(p.countersA), 15u);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

TEST_F(MatchSideTest, ACopyRecomputesItsCachesAndABenchPlayerHasSlot0) {
    MatchPlayer& source = Home().Player(6);
    source.runSpeed = 20.0f;
    source.kickPower = 30.0f;
    source.SetDone(true);
    source.countersA = 77;
    MatchPlayer copy(source);
    EXPECT_EQ(copy.player, source.player);
    EXPECT_EQ(copy.countersA, 77u);
    EXPECT_FALSE(copy.IsDone());
    EXPECT_EQ(copy.runSpeed, 0.0f);
    EXPECT_EQ(copy.kickPower, 0.0f);
    EXPECT_EQ(copy.homeCellDirty, 1u);
    EXPECT_EQ(copy.copyFlag & 1u, 1u);
    // Onto itself nothing changes.
    source.CopyTo(source, source);
    EXPECT_EQ(source.runSpeed, 20.0f);
    MatchPlayer* clone = source.Clone();
    EXPECT_EQ(clone->player, source.player);
    delete clone;
    EXPECT_TRUE(Home().Player(12).IsGoalkeeper());
    // Formation data starts empty: no line counts, nobody is a defender.
    EXPECT_EQ(Home().BackLineCount(), 0);
    EXPECT_FALSE(Home().Player(2).IsDefender());
    EXPECT_TRUE(Home().Player(2).IsForward());
}

TEST_F(MatchSideTest, APlayerWithoutAPlayerRecordIsNotOnThePitch) {
    MatchPlayer& p = Home().Player(7);
    EXPECT_TRUE(p.IsOnPitch());
    EXPECT_TRUE(p.IsActive());
    p.countersB = MatchPlayer::Held::Set(p.countersB, 1);
    EXPECT_FALSE(p.IsActive());
    p.player = ObjectRef(999, 3);
    EXPECT_FALSE(p.IsOnPitch());
    // With an empty track the history view reads slot 0.
    EXPECT_FALSE(IsSimulating());
    EXPECT_EQ(p.track.count, 0);
    p.track.slots[0].destination = MatchVector(1, 2, 3);
    EXPECT_TRUE(p.GetDestination().Equals(MatchVector(1, 2, 3)));
    EXPECT_EQ(p.GetMoveTime(), 0.0f);
}

TEST_F(MatchSideTest, DirectionsFollowTheEndsFlag) {
    EXPECT_EQ(Home().GetDirection(), 1);
    EXPECT_EQ(Away().GetDirection(), 0);
    EXPECT_TRUE(Home().TakesPeriodKickOff());
    EXPECT_FALSE(Away().TakesPeriodKickOff());
    EXPECT_EQ(Home().GetClubRef(), ObjectRef(1, 15));
    EXPECT_EQ(Away().GetOpponentSide(), &Home());
    MatchSide lone;
    EXPECT_EQ(lone.GetDirection(), 0);
    EXPECT_EQ(lone.GetKitColour(), 9);
    EXPECT_EQ(lone.GetPossessionPercent(), 50);
    EXPECT_TRUE(lone.GetClubRef().IsNull());
    EXPECT_EQ(lone.GetTacticRef(), ObjectRef(1, 22));
}

// Goals and bookings are entered at the minute their events are stamped
// with, the minute under way (a goal half a minute in is the 1st minute's):
// the scorer lines name the minute the goal's pop-up names. A goal in the
// first half's added time is entered at 45 and counts in the first half.
TEST_F(MatchSideTest, EightGoalsByOneScorerMakeOneLineAndANinthIsNotRecorded) {
    RegisterTexts(Home());
    MatchPlayer& scorer = Home().Player(9);
    for (std::int32_t g = 0; g < 8; ++g) {
        // The 5th, 15th ... 35th minute, a minute into the first half's
        // added time, then the 55th, 65th and 75th.
        const std::int32_t minute = g == 4 ? 47 : g * 10 + 5;
        At(g <= 4 ? kPhaseFirstHalf : kPhaseSecondHalf, minute);
        EXPECT_TRUE(Home().AddGoal(&scorer, 0));
    }
    EXPECT_FALSE(Home().AddGoal(&scorer, 0));
    EXPECT_FALSE(Home().AddGoal(nullptr, 0));
    EXPECT_EQ(Home().CountGoals(-1, -1), 8);
    EXPECT_EQ(Home().CountGoals(-1, 25), 3);
    EXPECT_EQ(Home().CountGoals(50, -1), 3);
    EXPECT_EQ(Home().CountGoals(20, 40), 2);
    EXPECT_EQ(Home().CountFirstHalfGoals(), 5);
    EXPECT_EQ(scorer.CountGoals(), 8);
    EXPECT_EQ(M().EventCount(), 8);
    EXPECT_EQ(M().Event(0).Code(), 55);
    for (std::int32_t g = 0; g < 8; ++g)
        EXPECT_EQ(static_cast<std::int32_t>(MatchSide::EntryMinute::Get(Home().GoalEntry(g))),
                  M().Event(g).Minute())
            << g;
    const std::string surname = w_.World().Players().GetItem(scorer.player.index)->GetSurname();
    EXPECT_EQ(std::string(lines_[0]), surname + " 5, 15, 25, 35, 45, 55, 65, 75");
    EXPECT_STREQ(goals_, "8");
    EXPECT_STREQ(firstHalf_, "5");
    EXPECT_STREQ(lines_[1], " ");
}

TEST_F(MatchSideTest, ScorerLinesFollowFirstGoalsAndSendingsOffFollowThem) {
    RegisterTexts(Home());
    MatchPlayer& a = Home().Player(9);
    MatchPlayer& b = Home().Player(10);
    At(kPhaseFirstHalf, 12);
    Home().AddGoal(&b, 0);
    At(kPhaseFirstHalf, 30);
    Home().AddGoal(&a, 0);
    At(kPhaseFirstHalf, 45);
    Home().AddGoal(&b, 0);
    At(kPhaseSecondHalf, 60);
    EXPECT_TRUE(Home().AddBooking(&a, 1));
    EXPECT_FALSE(Home().AddBooking(&a, 2));
    const std::string sa = w_.World().Players().GetItem(a.player.index)->GetSurname();
    const std::string sb = w_.World().Players().GetItem(b.player.index)->GetSurname();
    EXPECT_EQ(std::string(lines_[0]), sb + " 12, 45");
    EXPECT_EQ(std::string(lines_[1]), sa + " 30");
    EXPECT_EQ(std::string(lines_[2]), sa + " sent off 60");
    EXPECT_EQ(a.IsSentOff(), 1);
    EXPECT_FALSE(a.IsOnPitch());
    EXPECT_EQ(M().Event(3).Code(), 65);
    EXPECT_EQ(M().Event(3).Minute(), 60);
}

TEST_F(MatchSideTest, AnEleventhBookingIsNotRecorded) {
    for (std::int32_t i = 0; i < 10; ++i) EXPECT_TRUE(Home().AddBooking(&Home().Player(i), 0)) << i;
    EXPECT_FALSE(Home().AddBooking(&Home().Player(10), 0));
    EXPECT_EQ(Home().CountCards(0), 10);
    EXPECT_EQ(Home().CountCards(1), 0);
    EXPECT_EQ(Home().CountCards(2), 10);
    EXPECT_EQ(Home().Player(3).CountYellowCards(), 1);
    EXPECT_EQ(M().Event(9).Code(), 64);
}

TEST_F(MatchSideTest, TextsAreCutToTheCapacityTheScreenRegistered) {
    char goals[2] = {};
    char half[2] = {};
    char line[6] = {};
    Home().SetScoreTexts(TextTarget{goals, sizeof(goals)}, TextTarget{half, sizeof(half)});
    Home().SetScorerLine(0, TextTarget{line, sizeof(line)});
    MatchPlayer& scorer = Home().Player(9);
    for (std::int32_t g = 0; g < 3; ++g) {
        M().SetClock(static_cast<float>(10 + g) * 1500.0f);
        Home().AddGoal(&scorer, 0);
    }
    EXPECT_EQ(std::strlen(line), 5u);
    EXPECT_EQ(std::strlen(goals), 1u);
}

TEST_F(MatchSideTest, TheStatisticsPanelDividesSafelyAndShowsPossession) {
    RegisterTexts(Home());
    Home().UpdateStatisticsPanel();
    EXPECT_EQ(bars_[4], 0.0f);  // no fouls on either side
    EXPECT_STREQ(stats_[4], "0");
    EXPECT_STREQ(stats_[7], "50");
    EXPECT_EQ(bars_[7], 0.5f);
    Home().Player(2).countersA = MatchPlayer::FoulsCommitted::Set(0, 3);
    Away().Player(2).countersA = MatchPlayer::FoulsCommitted::Set(0, 1);
    Home().UpdateStatisticsPanel();
    EXPECT_EQ(bars_[4], 0.75f);
    EXPECT_STREQ(stats_[4], "3");
    // 1,000 ticks elapsed, the home side held the ball 600, the away side
    // 100: the 300 nobody held are shared, 750 of 1,000.
    SetSimulating(true);
    M().Live().phase = kPhaseFirstHalf;
    Home().AddPossessionTime(MatchVector(0, 0, 100), 600.0f);
    Away().AddPossessionTime(MatchVector(0, 0, 16000), 100.0f);
    SetSimulating(false);
    M().SetClock(1000.0f);
    EXPECT_EQ(Home().GetPossessionPercent(), 75);
    EXPECT_EQ(Away().GetPossessionPercent(), 25);
    EXPECT_EQ(Home().PossessionInThird(0), 600.0f);
    EXPECT_EQ(Away().PossessionInThird(2), 100.0f);
    // Before phase 4 nothing is credited.
    EXPECT_EQ(Home().AddPossessionTime(MatchVector(0, 0, 9000), 50.0f), 1);
    EXPECT_EQ(Home().PossessionTotal(), 600.0f);
}

TEST_F(MatchSideTest, SeparationMovesCloseDestinationsApartAndItsRestartsAreCapped) {
    SetSimulating(true);
    for (std::int32_t i = 0; i < 11; ++i) {
        Home().Player(i).live.destination = MatchVector(1000.0f + 500.0f * static_cast<float>(i), 0, 4000);
        Away().Player(i).live.destination = MatchVector(1000.0f + 500.0f * static_cast<float>(i), 0, 12000);
    }
    EXPECT_EQ(Home().SeparatePlayers(), 0);
    Home().Player(4).live.destination = Away().Player(4).live.destination;
    SetGlobalRandomState(1);
    const std::int32_t restarts = Home().SeparatePlayers();
    EXPECT_GE(restarts, 1);
    EXPECT_GT(Home().Player(4).live.destination.Subtract(Away().Player(4).live.destination).GroundLength(),
              10.0f);
    // Everybody on one spot needs more restarts than a cap of 3 allows:
    // the separation stops there and keeps the destinations it has.
    for (std::int32_t i = 0; i < 11; ++i) {
        Home().Player(i).live.destination = MatchVector(5000, 0, 5000);
        Away().Player(i).live.destination = MatchVector(5000, 0, 5000);
    }
    EXPECT_EQ(Home().SeparatePlayers(3), 3);
    EXPECT_TRUE(Home().Player(10).live.destination.Equals(MatchVector(5000, 0, 5000)));
    EXPECT_LT(Home().SeparatePlayers(), MatchSide::kMaxSeparationRestarts);
    SetSimulating(false);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

// Snapping a side puts each starter on his destination at once: his live
// position and destination take it, with a whole move time; the bench is
// left as it was.
TEST_F(MatchSideTest, SnappingPutsEachStarterOnHisDestination) {
    SetSimulating(true);
    for (std::int32_t i = 0; i <= MatchSide::kStarters; ++i) {
        MatchPlayer& p = Home().Player(i);
        p.live.position = MatchVector(100.0f * static_cast<float>(i), 0, 200);
        p.live.destination = MatchVector(3000.0f + 100.0f * static_cast<float>(i), 0, 5000);
        p.live.moveTime = 0.25f;
    }
    Home().SnapToDestinations();
    for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
        SCOPED_TRACE(i);
        const MatchPlayer& p = Home().Player(i);
        const MatchVector destination(3000.0f + 100.0f * static_cast<float>(i), 0, 5000);
        EXPECT_TRUE(p.live.position.Equals(destination));
        EXPECT_TRUE(p.live.destination.Equals(destination));
        EXPECT_EQ(p.live.moveTime, 1.0f);
    }
    const MatchPlayer& bench = Home().Player(MatchSide::kStarters);
    EXPECT_TRUE(bench.live.position.Equals(MatchVector(1100, 0, 200)));
    EXPECT_EQ(bench.live.moveTime, 0.25f);
    SetSimulating(false);
}

}  // namespace
}  // namespace varnok
