// The open-play handlers, each run on a hand-placed step: the code-built
// world's league fixture set up, every player given the same run speed and
// kick power, players and ball placed by hand, the generator state pinned
// and the handler called for one player at a time inside the engine's
// simulation flag. Expected draws are worked out from the pinned states
// (x 16807 mod 2^31 - 1) in the comments: "q" is the quadrant draw mod 4,
// then the x and z offsets.

#include "match/live/open_play_handlers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "match/live/pitch_constants.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "tests/match/live_match_world.h"
#include "tests/match/scripted_match_test.h"

namespace varnok {
namespace {

class OpenPlayTest : public test::ScriptedMatchTest {
protected:
    void SetUp() override {
        StartScripted(w_.LeagueFixture());
        if (HasFatalFailure()) return;
        // Home at z = 1000, away at z = 16000, far from the play below.
        w_.LineUp(1000.0f, 16000.0f);
        ASSERT_EQ(M().Home().GetDirection(), 1);
    }

    static void Going(MatchPlayer& p, const MatchVector& from, const MatchVector& to) {
        p.live.position = from;
        p.live.destination = to;
    }
    void Give(MatchPlayer& p) { Ball().SetHolder(&p); }
};

using test::ExpectPoint;

void ExpectRollingBall(const MatchBallState& ball, float x, float z, float duration) {
    ExpectPoint(ball.Live().flightEnd, x, z, "flight end");
    EXPECT_FLOAT_EQ(ball.Live().flightDuration, duration);
    EXPECT_EQ(ball.Live().BounceCount(), 1);
    EXPECT_FALSE(ball.Live().Lofted());
    EXPECT_FLOAT_EQ(ball.Live().arcPace, 1.2f);
    EXPECT_FLOAT_EQ(ball.ArcHeight(), 0.0f);
}

// ------------------------------------------------------------- the contract

TEST_F(OpenPlayTest, EveryOpenPlayHandlerIsInstalledAndRefusesWithoutPlayerSideOrMatch) {
    struct Entry {
        std::int32_t situation;
        SituationHandler handler;
    };
    const Entry entries[] = {{44, RunWithBall},          {45, BallHolderDecision},
                             {49, DribbleBall},          {50, TackleBall},
                             {51, FoulTackle},           {53, LooseBallRace},
                             {55, ShootAtGoal},          {61, GoalScoredPause},
                             {62, KeeperCarryAfterSave}, {63, KeeperCarryAfterPickUp},
                             {64, BookingPause},         {65, SentOffPlayerLeaves},
                             {66, InjuredPlayerLeaves},  {52, PressuredClearance},
                             {54, CarryBallToPosition}};
    MatchPlayer loose;
    for (const Entry& e : entries) {
        EXPECT_EQ(M().HandlerAt(e.situation), e.handler) << e.situation;
        EXPECT_EQ(e.handler(nullptr), -1) << e.situation;
        EXPECT_EQ(e.handler(&loose), -1) << e.situation;
    }
    SetSimulating(false);
    MatchPlayer& p = H(9);
    MatchSide* side = p.side;
    p.side = nullptr;
    EXPECT_EQ(RunWithBall(&p), -1);
    p.side = side;
}

// ------------------------------------------------------ running with the ball

TEST_F(OpenPlayTest, ARunKeepsOutOfTheGoalAreasBandOpenAtBothEnds) {
    struct Case {
        const char* name;
        std::uint32_t state;
        MatchVector before;  // the destination before the scatter
        float x, z;          // where the run ends
    };
    // State 1000: q 0, offsets (243, 15); state 163: q 0, offsets (0, 318).
    // The band is open at its edge, the goal area's side line.
    constexpr float kBandEdge = pitch::kGoalCentreX - pitch::kGoalAreaHalfWidth;
    const Case cases[] = {
        {"inside_the_band_near_z_0", 1000u, {4757.0f, 0.0f, 385.0f}, 5000.0f, 1000.0f},
        {"outside_the_band", 1000u, {2757.0f, 0.0f, 385.0f}, 3000.0f, 400.0f},
        {"inside_the_band_near_z_17000", 1000u, {5757.0f, 0.0f, 16585.0f}, 6000.0f, 16000.0f},
        {"on_the_bands_edge", 163u, {kBandEdge, 0.0f, 82.0f}, kBandEdge, 400.0f},
    };
    for (const Case& c : cases) {
        MatchPlayer& p = H(9);
        Going(p, MatchVector(c.x, 0.0f, 4000.0f), c.before);
        Give(p);
        Ball().Live().flightEnd = MatchVector(123.0f, 0.0f, 456.0f);
        SetGlobalRandomState(c.state);
        EXPECT_EQ(RunWithBall(&p), 0) << c.name;
        ExpectPoint(p.live.destination, c.x, c.z, c.name);
        const float duration = std::fabs(4000.0f - c.z) / kSpeed;
        EXPECT_FLOAT_EQ(p.live.moveTime, duration) << c.name;
        EXPECT_FLOAT_EQ(M().Live().stepDuration, duration) << c.name;
        // The ball starts where the previous flight ended.
        ExpectPoint(Ball().Live().flightStart, 123.0f, 456.0f, c.name);
        ExpectRollingBall(Ball(), c.x, c.z, duration);
        EXPECT_TRUE(Placed(p)) << c.name;
    }
}

TEST_F(OpenPlayTest, ARunOfNoDistanceLasts0ADribble1) {
    MatchPlayer& p = H(9);
    const MatchVector at(5000.0f, 0.0f, 6000.0f);
    Give(p);
    Ball().SetPassTarget(&H(8));
    Ball().SetFoulingPlayer(&A(3));
    // State 145523: offsets 0 and 0 for both factors (q 2).
    Put(p, at);
    M().Live().stepDuration = 77.0f;
    SetGlobalRandomState(145523u);
    EXPECT_EQ(RunWithBall(&p), 0);
    EXPECT_FLOAT_EQ(p.live.moveTime, 0.0f);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 0.0f);
    EXPECT_EQ(Ball().Live().passTarget, nullptr);
    EXPECT_EQ(Ball().Live().fouling, nullptr);
    EXPECT_EQ(Ball().Live().holder, &p);

    Put(p, at);
    M().Live().stepDuration = 0.0f;
    SetGlobalRandomState(145523u);
    EXPECT_EQ(DribbleBall(&p), 0);
    EXPECT_FLOAT_EQ(p.live.moveTime, 1.0f);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 1.0f);
    ExpectRollingBall(Ball(), 5000.0f, 6000.0f, 1.0f);
    // Anyone else takes his formation position.
    EXPECT_EQ(RunWithBall(&H(8)), 1);
    EXPECT_EQ(DribbleBall(&A(8)), 1);
}

// ------------------------------------------------------------------ tackles

TEST_F(OpenPlayTest, TheTacklersTakeOverLastsAtLeast8Ticks) {
    MatchPlayer& holder = H(9);
    Put(holder, MatchVector(5000.0f, 0.0f, 6200.0f));
    Give(holder);
    MatchPlayer& t = A(4);
    // State 2000: q 0, offsets (339, 383): the run ends at (5060, 6080), 100
    // from where he stands (5 ticks at speed 20).
    Going(t, MatchVector(5000.0f, 0.0f, 6000.0f), MatchVector(4721.0f, 0.0f, 5697.0f));
    Ball().Live().flightEnd = MatchVector(5000.0f, 0.0f, 6200.0f);
    SetGlobalRandomState(2000u);
    EXPECT_EQ(TackleBall(&H(3)), 1);
    EXPECT_EQ(TackleBall(&holder), 0);
    EXPECT_EQ(Ball().Live().holder, &t);
    EXPECT_EQ(Ball().Live().possessionSide, 1);
    ExpectPoint(t.live.position, 5000.0f, 6000.0f);
    ExpectPoint(t.live.destination, 5060.0f, 6080.0f);
    EXPECT_FLOAT_EQ(t.live.moveTime, 8.0f);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 8.0f);
    ExpectPoint(Ball().Live().flightStart, 5000.0f, 6200.0f);
    ExpectRollingBall(Ball(), 5060.0f, 6080.0f, 8.0f);
    EXPECT_TRUE(Placed(t));
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(GlobalRandomState(), 452355383u);  // three draws
}

TEST_F(OpenPlayTest, AFoulRecordsBothPlayersAndGivesTheFreeKickToTheFouledSide) {
    MatchPlayer& holder = H(9);
    Put(holder, MatchVector(5000.0f, 0.0f, 6200.0f));
    Give(holder);
    MatchPlayer& f = A(4);
    // State 4000: q 0, offsets (78, 366) at factor 0.4: (6078, 7366), 1740.13
    // from (5000, 6000): 87.006 ticks.
    Going(f, MatchVector(5000.0f, 0.0f, 6000.0f), MatchVector(6000.0f, 0.0f, 7000.0f));
    M().SetRestartSide(1);
    SetGlobalRandomState(4000u);
    EXPECT_EQ(FoulTackle(&holder), 0);
    ExpectPoint(Ball().Live().restartPoint, 5000.0f, 6200.0f);
    EXPECT_EQ(M().RestartSide(), 0);
    EXPECT_EQ(Ball().Live().holder, &f);
    EXPECT_EQ(Ball().Live().fouled, &holder);
    EXPECT_EQ(Ball().Live().fouling, &f);
    ExpectPoint(f.live.destination, 6078.0f, 7366.0f);
    EXPECT_NEAR(f.live.moveTime, 87.0063f, 0.001f);
    EXPECT_NEAR(M().Live().stepDuration, 87.0063f, 0.001f);
    EXPECT_TRUE(Placed(f));
    EXPECT_TRUE(f.IsDone());

    // An away holder fouled: the restart side is the away side's.
    Put(f, MatchVector(5000.0f, 0.0f, 6000.0f));
    Ball().SetHolder(&f);
    FoulTackle(&f);
    EXPECT_EQ(M().RestartSide(), 1);
}

TEST_F(OpenPlayTest, WithNoOpponentToActATackleOrFoulLeavesTheSituationAsItWas) {
    for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) {
        A(s).countersB = MatchPlayer::Held::Set(A(s).countersB, 1);
    }
    MatchPlayer& holder = H(9);
    Put(holder, MatchVector(5000.0f, 0.0f, 6200.0f));
    Give(holder);
    M().SetRestartSide(1);
    M().Live().stepDuration = 33.0f;
    Ball().Live().restartPoint = MatchVector(1.0f, 0.0f, 2.0f);
    SetGlobalRandomState(4000u);
    for (SituationHandler h : {TackleBall, FoulTackle}) {
        EXPECT_EQ(h(&holder), 1);
        EXPECT_EQ(Ball().Live().holder, &holder);
        EXPECT_EQ(Ball().Live().fouled, nullptr);
        EXPECT_EQ(Ball().Live().fouling, nullptr);
        ExpectPoint(Ball().Live().restartPoint, 1.0f, 2.0f);
        EXPECT_EQ(M().RestartSide(), 1);
        EXPECT_FLOAT_EQ(M().Live().stepDuration, 33.0f);
        EXPECT_EQ(GlobalRandomState(), 4000u);
    }
}

// ----------------------------------------------------------- the loose ball

TEST_F(OpenPlayTest, ALevelRaceGoesToTheAwaySideAndTheHomePlayerReachesTheBall) {
    const MatchVector ball(5500.0f, 0.0f, 8500.0f);
    w_.PlaceBall(ball);
    Ball().Live().flightDuration = 40.0f;
    Ball().SetPassTarget(&H(2));
    Put(H(7), MatchVector(5500.0f, 0.0f, 8000.0f));
    Put(A(7), MatchVector(5500.0f, 0.0f, 9000.0f));
    // The first player to run the handler (not a racer) runs the race.
    EXPECT_EQ(LooseBallRace(&H(0)), 1);
    EXPECT_EQ(Ball().Live().holder, &A(7));
    EXPECT_EQ(Ball().Live().possessionSide, 1);
    EXPECT_EQ(Ball().Live().passTarget, nullptr);
    EXPECT_FLOAT_EQ(Ball().Live().flightDuration, 0.0f);
    ExpectPoint(Ball().Live().flightStart, 5500.0f, 8500.0f);
    ExpectPoint(Ball().Live().flightEnd, 5500.0f, 8500.0f);
    ExpectPoint(A(7).live.position, 5500.0f, 9000.0f);
    ExpectPoint(A(7).live.destination, 5500.0f, 8500.0f);
    ExpectPoint(H(7).live.destination, 5500.0f, 8500.0f);  // f = 1
    EXPECT_FLOAT_EQ(A(7).live.moveTime, 25.0f);
    EXPECT_FLOAT_EQ(H(7).live.moveTime, 25.0f);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 25.0f);
    EXPECT_TRUE(Placed(A(7)));
    EXPECT_FALSE(Placed(H(7)));
    // Later players see the done marks: only the two racers moved.
    for (MatchPlayer* p : {&H(7), &A(7), &H(5), &A(0)}) EXPECT_EQ(LooseBallRace(p), 1);
    ExpectPoint(H(5).live.destination, 5500.0f, 1000.0f);
    EXPECT_FALSE(H(5).IsDone());
}

// With his keeper off the pitch an outfield player runs first, already
// carrying the done mark his update gives him: his own mark must not count
// as "the race has been run", or the loose ball never finds a holder.
TEST_F(OpenPlayTest, AnOutfieldPlayerRunningFirstStillRunsTheRace) {
    w_.PlaceBall(MatchVector(5500.0f, 0.0f, 8500.0f));
    Put(H(7), MatchVector(5500.0f, 0.0f, 8100.0f));
    Put(A(7), MatchVector(5500.0f, 0.0f, 9300.0f));
    H(3).SetDone(true);
    EXPECT_EQ(LooseBallRace(&H(3)), 1);
    EXPECT_EQ(Ball().Live().holder, &H(7));
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 20.0f);
    // Another player's mark still means the race has been run.
    Ball().SetHolder(nullptr);
    H(4).SetDone(true);
    EXPECT_EQ(LooseBallRace(&H(4)), 1);
    EXPECT_EQ(Ball().Live().holder, nullptr);
}

TEST_F(OpenPlayTest, TheLoserOfARaceGetsAsFarAsTheWinnersTimeAllows) {
    w_.PlaceBall(MatchVector(5500.0f, 0.0f, 8500.0f));
    Put(H(7), MatchVector(5500.0f, 0.0f, 8100.0f));  // 20 ticks
    Put(A(7), MatchVector(5500.0f, 0.0f, 9300.0f));  // 40 ticks
    EXPECT_EQ(LooseBallRace(&H(7)), 0);
    EXPECT_EQ(Ball().Live().holder, &H(7));
    EXPECT_EQ(Ball().Live().possessionSide, 0);
    ExpectPoint(A(7).live.destination, 5500.0f, 8900.0f);  // half way
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 20.0f);

    // Both within the 5-tick minimum: a tie, the away player wins.
    for (MatchSide* side : {&M().Home(), &M().Away()})
        for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) side->Player(s).SetDone(false);
    Put(H(7), MatchVector(5500.0f, 0.0f, 8450.0f));
    Put(A(7), MatchVector(5500.0f, 0.0f, 8590.0f));
    EXPECT_EQ(LooseBallRace(&A(7)), 0);
    EXPECT_EQ(Ball().Live().holder, &A(7));
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 5.0f);
}

// ------------------------------------------------------ the holder's choice

TEST_F(OpenPlayTest, WithNobodyWithinReachTheHolderDribblesOrRunsAtEvenOdds) {
    MatchPlayer& p = H(9);
    struct Case {
        std::uint32_t state;
        std::int32_t situation;
    };
    // State 100: the first draw is even (dribble); 101: odd (run).
    for (const Case c : {Case{100u, 49}, Case{101u, 44}}) {
        Put(p, MatchVector(5500.0f, 0.0f, 8500.0f));
        Give(p);
        M().Live().situation = kSituationBallHolderDecision;
        SetGlobalRandomState(c.state);
        EXPECT_EQ(BallHolderDecision(&p), 0);
        EXPECT_EQ(M().Live().situation, c.situation);
        EXPECT_EQ(Ball().Live().passTarget, nullptr);
        EXPECT_TRUE(Placed(p));
    }
}

TEST_F(OpenPlayTest, AnOpenMateAheadIsPreferredToANearerOneBehind) {
    MatchPlayer& p = H(9);
    p.countersB = MatchPlayer::FullSkill::Set(p.countersB, 1);
    Put(p, MatchVector(5500.0f, 0.0f, 8500.0f));
    Put(H(6), MatchVector(5500.0f, 0.0f, 7500.0f));
    Put(H(10), MatchVector(5500.0f, 0.0f, 10500.0f));
    Give(p);
    w_.PlaceBall(MatchVector(5500.0f, 0.0f, 8500.0f));
    // State 42: roll 94 (accurate at skill 100), then q 3, offsets (9, 343):
    // the receiver runs to (5491, 10157), 1657.02 away: 41.43 ticks.
    SetGlobalRandomState(42u);
    EXPECT_EQ(BallHolderDecision(&p), 1);
    MatchPlayer& r = H(10);
    EXPECT_EQ(Ball().Live().passTarget, &r);
    EXPECT_EQ(Ball().Live().possessionSide, 0);
    ExpectPoint(r.live.destination, 5491.0f, 10157.0f);
    ExpectPoint(Ball().Live().flightStart, 5500.0f, 8500.0f);
    ExpectPoint(Ball().Live().flightEnd, 5491.0f, 10157.0f);
    EXPECT_NEAR(Ball().Live().flightDuration, 41.4256f, 0.001f);
    EXPECT_NEAR(M().Live().stepDuration, 41.4256f, 0.001f);
    EXPECT_NEAR(r.live.moveTime, 41.4256f, 0.001f);
    EXPECT_NEAR(p.live.moveTime, 41.4256f, 0.001f);
    ExpectPoint(p.live.destination, 5500.0f, 8500.0f);
    EXPECT_TRUE(Placed(r));
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(GlobalRandomState(), 565444343u);  // four draws, no target scatter
}

TEST_F(OpenPlayTest, AtSkill100ARollOf95IsInaccurateAndScatteredAfterTheClamp) {
    MatchPlayer& p = H(9);
    p.countersB = MatchPlayer::FullSkill::Set(p.countersB, 1);
    Put(p, MatchVector(5500.0f, 0.0f, 8500.0f));
    Put(H(10), MatchVector(5500.0f, 0.0f, 10500.0f));
    Give(p);
    w_.PlaceBall(MatchVector(5500.0f, 0.0f, 8500.0f));
    // State 85: roll 95; q 0, offsets (297, 344): the receiver runs to
    // (5797, 10844), 2362.74 from the holder: 59.07 ticks; the target
    // scatter of 0.96 (range 960) draws q 3, offsets (314, 699).
    SetGlobalRandomState(85u);
    EXPECT_EQ(BallHolderDecision(&p), 1);
    ExpectPoint(H(10).live.destination, 5797.0f, 10844.0f);
    ExpectPoint(Ball().Live().flightEnd, 5483.0f, 10145.0f);
    EXPECT_NEAR(M().Live().stepDuration, 59.0685f, 0.001f);
    EXPECT_EQ(GlobalRandomState(), 2144890299u);
}

TEST_F(OpenPlayTest, AtSkill0ARollOf54IsAccurateAnd55IsNot) {
    MatchPlayer& p = H(9);
    // Attribute 18 at 1 in a position that suits him a tenth: 0, averaged
    // with a club strength of 1: 0.
    GiveSkill(p, 1, 1);
    p.GetWorldPlayer()->SetPositionCode(1);
    p.positionCode = 5;
    ASSERT_EQ(p.SkillFor(3), 0);
    struct Case {
        std::uint32_t state;
        float runX, runZ;  // the receiver's run: offsets of 0..499
        float endX, endZ;  // the flight end
        float t;
        std::uint32_t after;
    };
    const Case cases[] = {
        // Roll 54; q 0, offsets (254, 6): the ball goes to his feet.
        {22u, 5754.0f, 10506.0f, 5754.0f, 10506.0f, 50.5504f, 193924006u},
        // Roll 55; q 1, offsets (42, 7); the target scatter of 0.56 (range
        // 560) draws q 0, offsets (502, 379).
        {65u, 5458.0f, 10507.0f, 5960.0f, 10886.0f, 50.1860f, 124339419u},
    };
    for (const Case& c : cases) {
        Put(p, MatchVector(5500.0f, 0.0f, 8500.0f));
        Put(H(10), MatchVector(5500.0f, 0.0f, 10500.0f));
        Give(p);
        w_.PlaceBall(MatchVector(5500.0f, 0.0f, 8500.0f));
        SetGlobalRandomState(c.state);
        EXPECT_EQ(BallHolderDecision(&p), 1) << c.state;
        EXPECT_EQ(Ball().Live().passTarget, &H(10));
        ExpectPoint(H(10).live.destination, c.runX, c.runZ, "run");
        ExpectPoint(Ball().Live().flightEnd, c.endX, c.endZ, "flight end");
        EXPECT_NEAR(M().Live().stepDuration, c.t, 0.001f) << c.state;
        EXPECT_EQ(GlobalRandomState(), c.after) << c.state;
    }
}

TEST_F(OpenPlayTest, AGoalkeeperIsNeverOpenButReceivesWhenOnlyHeIsWithin3000) {
    MatchPlayer& p = H(9);
    Put(p, MatchVector(5500.0f, 0.0f, 8500.0f));
    Put(H(0), MatchVector(5500.0f, 0.0f, 8600.0f));  // 100 away: 10 ticks
    Give(p);
    w_.PlaceBall(MatchVector(5500.0f, 0.0f, 8500.0f));
    SetGlobalRandomState(42u);
    EXPECT_EQ(BallHolderDecision(&p), 1);
    EXPECT_EQ(Ball().Live().passTarget, &H(0));
    EXPECT_GE(M().Live().stepDuration, 10.0f);
}

TEST_F(OpenPlayTest, WithEveryLaneCoveredTheHolderPassesToARandomMateCloseBy) {
    MatchPlayer& p = H(9);
    Put(p, MatchVector(5500.0f, 0.0f, 8500.0f));
    Put(H(10), MatchVector(5500.0f, 0.0f, 10500.0f));
    Put(A(5), MatchVector(5500.0f, 0.0f, 9500.0f));
    Put(H(8), MatchVector(3500.0f, 0.0f, 8500.0f));
    Put(A(6), MatchVector(4500.0f, 0.0f, 8500.0f));
    Give(p);
    w_.PlaceBall(MatchVector(5500.0f, 0.0f, 8500.0f));
    M().Pitch().BuildControlGrid(1);
    ASSERT_NE(M().Pitch().FindDefenderOnPath(p.GetDestination(), H(10).GetDestination()), nullptr);
    ASSERT_NE(M().Pitch().FindDefenderOnPath(p.GetDestination(), H(8).GetDestination()), nullptr);
    // The list is H(8) then H(10) (2000 each, shirt order); state 7 draws 1
    // (the second), state 8 draws 0 (the first).
    struct Case {
        std::uint32_t state;
        std::int32_t slot;
    };
    for (const Case c : {Case{7u, 10}, Case{8u, 8}}) {
        M().Live().situation = kSituationBallHolderDecision;
        Give(p);
        SetGlobalRandomState(c.state);
        EXPECT_EQ(BallHolderDecision(&p), 1);
        EXPECT_EQ(M().Live().situation, kSituationBallHolderDecision);
        EXPECT_EQ(Ball().Live().passTarget, &H(c.slot)) << c.state;
        Put(H(10), MatchVector(5500.0f, 0.0f, 10500.0f));
        Put(H(8), MatchVector(3500.0f, 0.0f, 8500.0f));
        H(10).SetDone(false);
        H(8).SetDone(false);
    }
}

// --------------------------------------------------------------- the shot
// Draws of a shot: side bit, aim eighth (mod 8), chance (mod 31), roll
// (mod 100), then RandomUnit ((r >> 12) + 1) / 2^19 on target or the wide/
// over bit off target.

TEST_F(OpenPlayTest, AShotFrom4500IsInBand2AndFrom5000InBand3) {
    // State 2: minus, eighth 2: aim (5333.33, 17100); chance draw 14: 22
    // percent in band 2, 14 in band 3; roll 16.
    struct Case {
        float distance;
        bool onTarget;
    };
    for (const Case c : {Case{4500.0f, true}, Case{5000.0f, false}}) {
        MatchPlayer& p = H(9);
        Put(p, MatchVector(5333.3333f, 0.0f, 17100.0f - c.distance));
        Give(p);
        M().Live().situation = kSituationShootAtGoal;
        SetGlobalRandomState(2u);
        EXPECT_EQ(ShootAtGoal(&p), 0);
        EXPECT_EQ(
            M().Live().situation == kSituationShotSaved || M().Live().situation == kSituationShootAtGoal,
            c.onTarget)
            << c.distance;
        EXPECT_EQ(Ball().Live().taker, &p);
        EXPECT_EQ(Ball().Live().holder, nullptr);
        EXPECT_EQ(M().RestartSide(), 0);
    }
}

TEST_F(OpenPlayTest, ASideOn8GoalsNeverScores) {
    // State 2 from (5500, 15000): band 1, roll 16 below 44: on target;
    // RandomUnit 0.0655, below any table value (0.1 at least): a goal; the
    // keeper's draw 1 takes him to the aim's x at his own depth.
    MatchPlayer& p = H(9);
    MatchPlayer& k = A(0);
    Put(k, MatchVector(5500.0f, 0.0f, 16500.0f));
    Put(p, MatchVector(5500.0f, 0.0f, 15000.0f));
    Give(p);
    M().Live().situation = kSituationShootAtGoal;
    SetGlobalRandomState(2u);
    EXPECT_EQ(ShootAtGoal(&p), 0);
    EXPECT_EQ(M().Live().situation, kSituationShootAtGoal);
    ExpectPoint(Ball().Live().flightEnd, 5333.3333f, 17100.0f);
    ExpectPoint(k.live.destination, 5333.3333f, 16500.0f);
    EXPECT_TRUE(k.IsDone());

    for (std::int32_t i = 0; i < 8; ++i) ASSERT_TRUE(M().Home().AddGoal(&H(10), 0));
    Put(k, MatchVector(5500.0f, 0.0f, 16500.0f));
    k.SetDone(false);
    Put(p, MatchVector(5500.0f, 0.0f, 15000.0f));
    Give(p);
    M().Live().situation = kSituationShootAtGoal;
    SetGlobalRandomState(2u);
    EXPECT_EQ(ShootAtGoal(&p), 0);
    EXPECT_EQ(M().Live().situation, kSituationShotSaved);
    EXPECT_EQ(Ball().Live().passTarget, &k);
}

TEST_F(OpenPlayTest, AShotSavedFrom12000MeetsTheKeeper980OffHisLine) {
    // State 11: plus, eighth 4: aim (5833.33, 17100); band 3, chance 13,
    // roll 3: on target; RandomUnit 0.86: saved. b = 5000 / 8500: keeper z
    // 17000 - 980.39, x 5833.33 + b x 333.33 = 6029.41; the flight 4054.33
    // at 2.5 x 40: 40.54 ticks.
    MatchPlayer& p = H(9);
    MatchPlayer& k = A(0);
    Put(k, MatchVector(5500.0f, 0.0f, 16500.0f));
    Put(p, MatchVector(5500.0f, 0.0f, 12000.0f));
    w_.PlaceBall(MatchVector(5500.0f, 0.0f, 12000.0f));
    Give(p);
    M().Live().situation = kSituationShootAtGoal;
    SetGlobalRandomState(11u);
    EXPECT_EQ(ShootAtGoal(&p), 0);
    EXPECT_EQ(M().Live().situation, kSituationShotSaved);
    ExpectPoint(k.live.position, 5500.0f, 16500.0f);
    ExpectPoint(k.live.destination, 6029.41f, 16019.61f);
    ExpectPoint(Ball().Live().flightEnd, 6029.41f, 16019.61f);
    EXPECT_NEAR(M().Live().stepDuration, 40.543f, 0.01f);
    EXPECT_NEAR(k.live.moveTime, 40.543f, 0.01f);
    EXPECT_NEAR(p.live.moveTime, 40.543f, 0.01f);
    EXPECT_TRUE(Placed(p));
}

TEST_F(OpenPlayTest, ShotsOffTargetTowardZ0GoWideToMinus100OrOverToMinus120) {
    ASSERT_EQ(M().Away().GetDirection(), 0);
    struct Case {
        std::uint32_t state;
        std::int32_t situation;
        float x, z;
        bool lofted;
    };
    // State 1: roll above the chance, even bit: wide; even bit: left post,
    // 366 + 10 beyond it. State 6: odd bit: over, 473 from the left post,
    // then x and z x 1.2.
    const Case cases[] = {{1u, 57, 4833.3333f - 376.0f, -100.0f, false},
                          {6u, 58, (4833.3333f + 473.0f) * 1.2f, -120.0f, true}};
    for (const Case& c : cases) {
        MatchPlayer& p = A(9);
        Put(p, MatchVector(5500.0f, 0.0f, 2000.0f));
        Give(p);
        M().Live().situation = kSituationShootAtGoal;
        SetGlobalRandomState(c.state);
        EXPECT_EQ(ShootAtGoal(&p), 0);
        EXPECT_EQ(M().Live().situation, c.situation);
        ExpectPoint(Ball().Live().flightEnd, c.x, c.z, "target");
        EXPECT_EQ(Ball().Live().Lofted(), c.lofted);
        EXPECT_EQ(Ball().Live().BounceCount(), 1);
        EXPECT_EQ(Ball().Live().passTarget, nullptr);
        EXPECT_EQ(M().RestartSide(), 1);
        EXPECT_FALSE(H(0).IsDone());
    }
}

// ------------------------------------------------ clearances and carrying

TEST_F(OpenPlayTest, APressuredClearanceBySkillRollAndPlace) {
    // Skill 100 (the full-skill mark). Near his own goal line with an
    // opponent 100 away v = 25: rolls 0..24 clear, 25..49 go over the touch
    // line, 50..99 over his own goal line; at midfield v = 100: every roll
    // clears. States: 32 roll 24 (then 380 and 2308 mod 5500), 75 roll 25
    // (3852 mod 8500), 7 roll 49 (5743 mod 8500), 50 roll 50 (7568 mod
    // 11000), 57 roll 99 (4164 and 3840 mod 5500).
    struct Case {
        const char* name;
        std::uint32_t state;
        float ballZ;
        float x, z;
        bool holderKept;
    };
    const Case cases[] = {
        {"roll_24_clears", 32u, 500.0f, 2308.0f, 14000.0f - 380.0f, false},
        {"roll_25_over_the_touch_line", 75u, 500.0f, -1000.0f, 8500.0f - 3852.0f, true},
        {"roll_49_over_the_touch_line", 7u, 500.0f, -1000.0f, 8500.0f - 5743.0f, true},
        {"roll_50_over_the_own_goal_line", 50u, 500.0f, 7568.0f, -1000.0f, true},
        {"roll_99_at_midfield_clears", 57u, 8500.0f, 3840.0f, 14000.0f - 4164.0f, false},
    };
    for (const Case& c : cases) {
        MatchPlayer& p = H(2);
        p.countersB = MatchPlayer::FullSkill::Set(p.countersB, 1);
        Put(p, MatchVector(3000.0f, 0.0f, c.ballZ));
        Put(A(4), MatchVector(3000.0f, 0.0f, c.ballZ + 100.0f));
        w_.PlaceBall(MatchVector(3000.0f, 0.0f, c.ballZ));
        Give(p);
        Ball().SetPassTarget(&H(5));
        M().Live().stepDuration = 1.0f;
        SetGlobalRandomState(c.state);
        EXPECT_EQ(PressuredClearance(&p), 1) << c.name;
        ExpectPoint(Ball().Live().flightEnd, c.x, c.z, c.name);
        ExpectPoint(Ball().Live().flightStart, 3000.0f, c.ballZ, c.name);
        EXPECT_EQ(Ball().Live().holder == &p, c.holderKept) << c.name;
        EXPECT_EQ(Ball().Live().passTarget, nullptr) << c.name;
        EXPECT_TRUE(Ball().Live().Lofted()) << c.name;
        const float t = std::hypot(c.x - 3000.0f, c.z - c.ballZ) / (kKick + 25.0f);
        EXPECT_NEAR(Ball().Live().flightDuration, t, 0.01f) << c.name;
        EXPECT_NEAR(M().Live().stepDuration, t, 0.01f) << c.name;
        EXPECT_TRUE(Placed(p)) << c.name;
    }
}

TEST_F(OpenPlayTest, AClearanceAtSkill80And40ByRollNearTheGoalLineAndAtMidfield) {
    // Skill 80: attributes at 51 give 60 + 51 x 40 / 100 = 80, averaged
    // with a club strength of 80. Skill 40: attributes at 1 give 60, with a
    // strength of 20. On his own goal line with an opponent 100 away v = 20;
    // at midfield v = the skill. The roll is the first draw; a clearance
    // then draws its depth and its width (mod 5500), a touch-line miskick
    // its depth (mod 8500), an own-goal-line miskick its width (mod 11000);
    // last the bounces, 3 + draw mod 4, with nobody to aim at.
    struct Case {
        const char* name;
        std::int32_t attributes, strength;
        float ballZ;
        std::uint32_t state;
        float x, z;
        bool holderKept;
        std::int32_t bounces;
    };
    const Case cases[] = {
        {"80_at_the_line_roll_19_clears", 51, 80, 500.0f, 17u, 5477.0f, 14000.0f - 939.0f, false, 4},
        {"80_at_the_line_roll_20_touch_line", 51, 80, 500.0f, 60u, -1000.0f, 8500.0f - 8411.0f, true, 4},
        {"80_at_the_line_roll_39_touch_line", 51, 80, 500.0f, 77u, -1000.0f, 8500.0f - 703.0f, true, 6},
        {"80_at_the_line_roll_40_own_goal_line", 51, 80, 500.0f, 20u, 8686.0f, -1000.0f, true, 6},
        {"80_at_midfield_roll_79_clears", 51, 80, 8500.0f, 97u, 5350.0f, 14000.0f - 1889.0f, false, 5},
        {"80_at_midfield_roll_80_touch_line", 51, 80, 8500.0f, 40u, -1000.0f, 8500.0f - 5225.0f, true, 5},
        {"80_at_midfield_roll_99_touch_line", 51, 80, 8500.0f, 57u, -1000.0f, 8500.0f - 7164.0f, true, 3},
        {"40_at_midfield_roll_39_clears", 1, 20, 8500.0f, 77u, 4595.0f, 14000.0f - 4203.0f, false, 4},
        {"40_at_midfield_roll_40_touch_line", 1, 20, 8500.0f, 20u, -1000.0f, 8500.0f - 3186.0f, true, 6},
        {"40_at_midfield_roll_79_touch_line", 1, 20, 8500.0f, 97u, -1000.0f, 8500.0f - 3889.0f, true, 5},
        {"40_at_midfield_roll_80_own_goal_line", 1, 20, 8500.0f, 40u, 8725.0f, -1000.0f, true, 5},
    };
    for (const Case& c : cases) {
        MatchPlayer& p = H(2);
        GiveSkill(p, c.attributes, c.strength);
        ASSERT_EQ(p.SkillFor(4), c.attributes == 51 ? 80 : 40) << c.name;
        Put(p, MatchVector(3000.0f, 0.0f, c.ballZ));
        Put(A(4), MatchVector(3000.0f, 0.0f, c.ballZ + 100.0f));
        w_.PlaceBall(MatchVector(3000.0f, 0.0f, c.ballZ));
        Give(p);
        Ball().SetPassTarget(&H(5));
        SetGlobalRandomState(c.state);
        EXPECT_EQ(PressuredClearance(&p), 1) << c.name;
        ExpectPoint(Ball().Live().flightEnd, c.x, c.z, c.name);
        EXPECT_EQ(Ball().Live().holder == &p, c.holderKept) << c.name;
        EXPECT_EQ(Ball().Live().passTarget, nullptr) << c.name;
        EXPECT_TRUE(Ball().Live().Lofted()) << c.name;
        EXPECT_EQ(Ball().Live().BounceCount(), c.bounces) << c.name;
    }
}

TEST_F(OpenPlayTest, AOneTickCarryLasts16AndKeepsOutOfTheGoalArea) {
    MatchPlayer& p = H(9);
    // State 300: q 0, offsets (67, 78) at scale 0.1: the carry ends 20 from
    // where he stands, 1 tick at speed 20: 1, 2, 4, 8, 16.
    Going(p, MatchVector(5000.0f, 0.0f, 5000.0f), MatchVector(4953.0f, 0.0f, 4922.0f));
    Give(p);
    w_.PlaceBall(MatchVector(5000.0f, 0.0f, 5000.0f));
    SetGlobalRandomState(300u);
    EXPECT_EQ(CarryBallToPosition(&p), 0);
    ExpectPoint(p.live.destination, 5020.0f, 5000.0f);
    EXPECT_FLOAT_EQ(p.live.moveTime, 1.0f);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 16.0f);
    ExpectRollingBall(Ball(), 5020.0f, 5000.0f, 16.0f);
    EXPECT_TRUE(Placed(p));
    EXPECT_EQ(CarryBallToPosition(&H(8)), 1);

    // State 301: q 3, offsets (16, 4): a carry to 500 from the goal line ends
    // at 1000 inside the goal-area width and at 500 outside it.
    struct Case {
        float x, z;
    };
    for (const Case c : {Case{5500.0f, 1000.0f}, Case{3000.0f, 500.0f}}) {
        Going(p, MatchVector(c.x, 0.0f, 3000.0f), MatchVector(c.x + 16.0f, 0.0f, 504.0f));
        Give(p);
        SetGlobalRandomState(301u);
        EXPECT_EQ(CarryBallToPosition(&p), 0);
        ExpectPoint(p.live.destination, c.x, c.z);
    }
}

// ---------------------------------------------------------- the stoppages

TEST_F(OpenPlayTest, AfterAGoalEverybodyStopsFor50TicksAndTheTakerStaysRecorded) {
    Going(H(5), MatchVector(1000.0f, 0.0f, 1000.0f), MatchVector(2000.0f, 0.0f, 3000.0f));
    Ball().SetTaker(&H(9));
    Ball().SetHolder(&H(9));
    Ball().SetPassTarget(&H(8));
    Ball().Live().flightEnd = MatchVector(5400.0f, 0.0f, 17100.0f);
    EXPECT_EQ(GoalScoredPause(&H(5)), 1);
    EXPECT_EQ(Ball().Live().taker, &H(9));
    EXPECT_EQ(Ball().Live().holder, nullptr);
    EXPECT_EQ(Ball().Live().passTarget, nullptr);
    ExpectPoint(Ball().Live().flightStart, 5400.0f, 17100.0f);
    EXPECT_FLOAT_EQ(Ball().Live().flightDuration, 50.0f);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 50.0f);
    ExpectPoint(H(5).live.position, 2000.0f, 3000.0f);
    EXPECT_FLOAT_EQ(H(5).live.moveTime, 50.0f);
    EXPECT_TRUE(Placed(H(5)));
}

TEST_F(OpenPlayTest, TheKeeperCarriesTheBallToTheEdgeOfHisArea) {
    // State 50: 62 draws 125 ticks, depth 568, width 1051; 63 draws 175
    // ticks, depth 1310, width 1051.
    struct Case {
        SituationHandler handler;
        float ticks, z;
    };
    for (const Case c : {Case{KeeperCarryAfterSave, 125.0f, 1666.6667f + 568.0f},
                         Case{KeeperCarryAfterPickUp, 175.0f, 1666.6667f + 1310.0f}}) {
        MatchPlayer& k = H(0);
        Put(k, MatchVector(5500.0f, 0.0f, 500.0f));
        Give(k);
        w_.PlaceBall(MatchVector(5500.0f, 0.0f, 500.0f));
        SetGlobalRandomState(50u);
        EXPECT_EQ(c.handler(&k), 0);
        ExpectPoint(k.live.position, 5500.0f, 500.0f);
        ExpectPoint(k.live.destination, 4833.3333f + 1051.0f, c.z);
        EXPECT_FLOAT_EQ(k.live.moveTime, c.ticks);
        EXPECT_FLOAT_EQ(M().Live().stepDuration, c.ticks);
        EXPECT_FLOAT_EQ(Ball().Live().flightDuration, c.ticks);
        ExpectPoint(Ball().Live().flightEnd, 4833.3333f + 1051.0f, c.z);
        EXPECT_FALSE(Ball().Live().Lofted());
    }
    // At the z = 17000 end the depth is taken from that line.
    MatchPlayer& k = A(0);
    Put(k, MatchVector(5500.0f, 0.0f, 16800.0f));
    Give(k);
    SetGlobalRandomState(50u);
    EXPECT_EQ(KeeperCarryAfterSave(&k), 0);
    EXPECT_NEAR(k.live.destination.z, 17000.0f - 1666.6667f - 568.0f, 0.02f);
}

TEST_F(OpenPlayTest, DuringTheKeepersCarryALongGoalKickRunIsCutToTheCarrysTime) {
    MatchPlayer& p = H(5);
    M().Live().stepDuration = 10.0f;
    Put(p, MatchVector(500.0f, 0.0f, 16000.0f));
    EXPECT_EQ(KeeperCarryAfterPickUp(&p), 0);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 10.0f);
    // His run to a goal-kick position from the far end is far longer than 10
    // ticks: it is cut to exactly the carry.
    EXPECT_FLOAT_EQ(p.live.moveTime, 10.0f);
}

TEST_F(OpenPlayTest, InABookingNobodyMovesAndOnlyThePlayerConcernedWalksOff) {
    Give(H(9));
    Ball().SetFoulingPlayer(&A(4));
    Ball().SetFouledPlayer(&H(9));
    for (MatchPlayer* p : {&H(9), &A(4), &H(0)}) EXPECT_EQ(BookingPause(p), 0);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 5.0f);
    EXPECT_EQ(Ball().Live().possessionSide, 0);

    Put(A(4), MatchVector(3000.0f, 0.0f, 8500.0f));
    Put(H(9), MatchVector(2000.0f, 0.0f, 8500.0f));
    EXPECT_EQ(SentOffPlayerLeaves(&H(9)), 0);
    EXPECT_FALSE(MatchPlayer::Held::Get(H(9).countersB));
    EXPECT_EQ(SentOffPlayerLeaves(&A(4)), 0);
    ExpectPoint(A(4).live.destination, 0.0f, 8500.0f);
    EXPECT_FLOAT_EQ(A(4).live.moveTime, 3000.0f / kSpeed);
    EXPECT_TRUE(MatchPlayer::Held::Get(A(4).countersB));
    EXPECT_EQ(InjuredPlayerLeaves(&H(9)), 0);
    EXPECT_TRUE(MatchPlayer::Held::Get(H(9).countersB));
    EXPECT_FLOAT_EQ(H(9).live.moveTime, 2000.0f / kSpeed);
}

// ------------------------------------------------------------ the scatter

TEST_F(OpenPlayTest, ATargetScatterDrawsOffsetsBelowItsRangeAndNoneForRange0) {
    // Scale 0.56: range 560; state 5000 draws 84035000 (q 0), 1479488921
    // (mod 560 = 281) and 57146634 (mod 560 = 314).
    w_.PlaceBall(MatchVector(5000.0f, 0.0f, 5000.0f));
    SetGlobalRandomState(5000u);
    Ball().ScatterTarget(0.56f);
    EXPECT_EQ(GlobalRandomState(), 57146634u);
    ExpectPoint(Ball().Live().flightEnd, 5281.0f, 5314.0f);

    // Range 0: the quadrant is drawn, no offset, no modulo by 0.
    w_.PlaceBall(MatchVector(5000.0f, 0.0f, 5000.0f));
    SetGlobalRandomState(5000u);
    Ball().ScatterTarget(0.0f);
    ExpectPoint(Ball().Live().flightEnd, 5000.0f, 5000.0f);
    EXPECT_EQ(GlobalRandomState(), 84035000u);
}

}  // namespace
}  // namespace varnok
