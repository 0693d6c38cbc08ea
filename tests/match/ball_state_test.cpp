// The ball's possession state and its delay line, the history view of every
// accessor, and the pitch rules that read the players: ball paths, the
// offside line, players in the line of a shot and the control grid.

#include <gtest/gtest.h>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "match/live/pitch_constants.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

// Sets up a fresh match for each fixture test, writes live records by hand and compares what the
// accessors and pitch rules return. Results depend on the global simulating switch, which picks
// between the live records and the history, so a test sets it before reading. History is filled by
// explicit PushLive and PushTrack calls, which have to follow the writes they are meant to
// capture. The formation and touch-line tests at the end stand outside the fixture and build their
// own world.
class BallStateTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on both sides
    // being filled.
    void SetUp() override { ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture())); }
    // The switch is global and outlives the fixture. gtest runs TearDown after a failed test too,
    // so the switch cannot leak into the next one.
    void TearDown() override { SetSimulating(false); }
    LiveMatch& M() { return w_.Match(); }
    MatchBallState& B() { return M().Ball(); }
    // Every starter of the side stands (live and displayed) at the point.
    void StandAll(MatchSide& side, const MatchVector& at) {
        // Writes live records only and never the track. A test that reads positions with
        // simulating off has to call PushTrack afterwards.
        for (std::int32_t i = 0; i < 11; ++i)
            side.Player(i).live.position = side.Player(i).live.destination = at;
    }

    test::LiveMatchWorld w_;
};

TEST_F(BallStateTest, ResetAndBeginSituationValues) {
    EXPECT_EQ(B().Owner(), &M());
    SetSimulating(true);
    // Right after set-up the side is neither 0 (home) nor 1 (away), so it cannot be used as an
    // index before someone has had the ball.
    EXPECT_EQ(B().GetPossessionSide(), 999);
    EXPECT_EQ(B().GetBounceCount(), 1);
    EXPECT_EQ(B().GetArcPace(), 1.0f);
    EXPECT_EQ(B().GetFlightDuration(), 1.0f);
    B().SetFlightEnd(MatchVector(100, 50, 200));
    B().SetLofted(true);
    // The old flight's end becomes the new flight's start with its height kept, the loft is
    // cleared, and the arc pace goes from 1.0 to 1.2.
    B().BeginSituation();
    EXPECT_EQ(B().GetArcPace(), 1.2f);
    EXPECT_FALSE(B().IsLofted());
    EXPECT_TRUE(B().GetFlightStart().Equals(MatchVector(100, 50, 200)));
    // The last non-null of holder, pass target, taker and receiver decides.
    B().SetHolder(&M().Home().Player(3));
    // Written straight into the live record, so SetReceiver does not run. The expected side 1 has
    // to come from the player pointers, where the away receiver outranks the home holder.
    B().Live().receiver = &M().Away().Player(3);
    B().BeginSituation();
    EXPECT_EQ(B().GetPossessionSide(), 1);
    // Possession outlasts the pointers: neither removing the receiver nor clearing all players
    // takes the side back from 1.
    B().SetReceiver(nullptr);
    EXPECT_EQ(B().GetPossessionSide(), 1);
    B().ClearPlayers();
    EXPECT_EQ(B().GetHolder(), nullptr);
    EXPECT_EQ(B().GetPossessionSide(), 1);
}

TEST_F(BallStateTest, ZoneTestsForEachDirection) {
    // The flags are those seen by a home player, who attacks toward z = 17000; the away
    // expectations are derived from them below.
    struct Case {
        const char* name;
        MatchVector ball;
        bool ownHalf, attackingHalf, ownArea, opponentArea, nearOwnLine, defensiveThird, attackingThird, wide;
    };
    SetSimulating(true);
    const MatchPlayer* up = &M().Home().Player(5);
    const MatchPlayer* down = &M().Away().Player(5);
    for (const Case& c : {
             // The points sit on or near limits: 8500 is exactly half of 17000, and 11333.34 is
             // just past two thirds of it (11333.33).
             Case{"centre line", {5500, 0, 8500}, true, false, false, false, false, false, false, false},
             Case{"near area",
                  {pitch::kAreaLeft, 0, 3000},
                  true,
                  false,
                  true,
                  false,
                  true,
                  true,
                  false,
                  false},
             Case{"far third", {9500, 0, 11333.34f}, false, true, false, false, false, false, true, true},
         }) {
        // The zone tests go by the flight's end, so moving that alone is enough to place the ball
        // for each case.
        B().SetFlightEnd(c.ball);
        EXPECT_EQ(B().IsInOwnHalf(up), c.ownHalf) << c.name;
        EXPECT_EQ(B().IsInAttackingHalf(up), c.attackingHalf) << c.name;
        EXPECT_EQ(B().IsInOwnPenaltyArea(up), c.ownArea) << c.name;
        EXPECT_EQ(B().IsInOpponentPenaltyArea(up), c.opponentArea) << c.name;
        EXPECT_EQ(B().IsNearOwnGoalLine(up), c.nearOwnLine) << c.name;
        EXPECT_EQ(B().IsInDefensiveThird(up), c.defensiveThird) << c.name;
        EXPECT_EQ(B().IsInAttackingThird(up), c.attackingThird) << c.name;
        // Takes no player because width does not depend on the direction of attack.
        EXPECT_EQ(B().IsWide(), c.wide) << c.name;
        // The side attacking down sees the mirror of each half, area and
        // third (the centre line belongs to the half below it).
        EXPECT_EQ(B().IsInAttackingHalf(down), c.ownHalf) << c.name;
        EXPECT_EQ(B().IsInOpponentPenaltyArea(down), c.ownArea) << c.name;
        EXPECT_EQ(B().IsInAttackingThird(down), c.defensiveThird) << c.name;
    }
    // A null player is in no half, and the call answers false.
    EXPECT_FALSE(B().IsInOwnHalf(nullptr));
}

TEST_F(BallStateTest, RestartSpots) {
    SetSimulating(true);
    B().SetFlightEnd(MatchVector(5500, 0, 8500));
    B().SetRestartPoint(MatchVector(5500, 0, 8500));
    // From the exact middle no corner is nearer than another; the result is the one at the high
    // end of both axes. The display position follows at once, without a separate update.
    B().PlaceForCorner();
    EXPECT_TRUE(B().GetRestartPoint().Equals(MatchVector(11000, 0, 17000)));
    EXPECT_TRUE(B().DisplayPosition().Equals(MatchVector(11000, 0, 17000)));
    B().SetFlightEnd(MatchVector(5500, 0, 8500));
    // From the same middle point the goal kick goes to the end at z = 0, unlike the corner. Its z
    // is fixed, while x is only held to a band 165 wide.
    B().PlaceForGoalKick();
    EXPECT_GE(B().GetFlightEnd().x, 3833.33f);
    EXPECT_LE(B().GetFlightEnd().x, 3998.33f);
    EXPECT_EQ(B().GetFlightEnd().z, 1000.0f);
    B().PlaceAtCentreSpot();
    EXPECT_TRUE(B().GetFlightStart().Equals(MatchVector(5500, 0, 8500)));
    B().SetRestartPoint(MatchVector(0, 40, 6000));
    // Settling puts the ball on the ground: the x and z of the point are kept and the height of 40
    // becomes 0.
    B().SettleAtCurrentPosition();
    EXPECT_TRUE(B().GetFlightEnd().Equals(MatchVector(0, 0, 6000)));
    float overview[3] = {};
    // UpdateOverviewPoint takes no argument and its result is read from this array, so the array
    // has to stay alive while updates can run.
    B().SetOverviewPoint(overview);
    B().UpdateOverviewPoint();
    // The pitch's length maps to the first overview coordinate: 6000 / 17000 x 376 + 189 is about
    // 321.7. The touch line at x = 0 maps to 180 on the second.
    EXPECT_FLOAT_EQ(overview[0], 6000.0f / 17000.0f * 376.0f + 189.0f);
    EXPECT_FLOAT_EQ(overview[1], 180.0f);
    // A ball state built without a match accepts the call and still reports default points.
    MatchBallState loose;
    loose.PlaceAtCentreSpot();
    EXPECT_TRUE(loose.DisplayPosition().Equals(MatchVector()));
    EXPECT_TRUE(loose.OverviewPosition().Equals(MatchVector()));
}

TEST_F(BallStateTest, NearestPlayersRankByDistanceAndKeepShirtOrderOnTies) {
    SetSimulating(true);
    StandAll(M().Home(), MatchVector(0, 0, 0));
    StandAll(M().Away(), MatchVector(0, 0, 0));
    B().SetFlightEnd(MatchVector(5000, 0, 5000));
    // Only slots 3 and 7 of the home side are active.
    for (std::int32_t i = 0; i < 11; ++i) {
        MatchPlayer& p = M().Home().Player(i);
        // The held flag takes a player out of the ranking without removing him from the side.
        if (i != 3 && i != 7) p.countersB = MatchPlayer::Held::Set(p.countersB, 1);
    }
    // Only destinations change, so the ranking goes by where players are heading. Slot 7 ends 100
    // from the ball, while slot 3 stays at the origin, about 7071 away.
    M().Home().Player(7).live.destination = MatchVector(5000, 0, 4900);
    M().Away().Player(0).live.destination = MatchVector(5000, 0, 5000);
    // The arrays have one entry more than the three asked for. The last 9 must survive, and home's
    // unused third place is filled with -1.
    std::int32_t home[4] = {9, 9, 9, 9};
    std::int32_t away[4] = {9, 9, 9, 9};
    B().NearestPlayers(home, away, 3, false);
    EXPECT_EQ(home[0], 7);
    EXPECT_EQ(home[1], 3);
    EXPECT_EQ(home[2], -1);
    EXPECT_EQ(home[3], 9);
    EXPECT_EQ(away[0], 1);  // the keeper is left out; equal distances in shirt order
    EXPECT_EQ(away[2], 3);
    // With the last argument true the keeper competes as well, and standing on the ball he comes
    // first.
    B().NearestPlayers(home, away, 1, true);
    EXPECT_EQ(away[0], 0);
    home[0] = 42;
    // Twelve is more than the eleven starters, so the call is refused and writes nothing. The
    // four-entry arrays depend on that refusal.
    B().NearestPlayers(home, away, 12, true);
    EXPECT_EQ(home[0], 42);
}

// A push shifts every record one slot up and puts the newest at slot 0, so the displayed record is
// the one at count - 1. With capacity 25, the 26th push drives record 1 out and leaves record 2 as
// the oldest.
TEST_F(BallStateTest, RingsKeep25RecordsAndClearTheSlotBeyond) {
    BallStateRing ring;
    ring.Clear(25);
    for (std::int32_t i = 1; i <= 26; ++i) {
        BallStateRecord r;
        r.possessionSide = i;
        ring.Push(r);
        EXPECT_EQ(ring.count, std::min(i, 25));
    }
    EXPECT_EQ(ring.slots[0].possessionSide, 26);
    EXPECT_EQ(ring.slots[24].possessionSide, 2);
    // Record 1 would have been shifted here; the slot past the capacity is wiped instead, so no
    // stale record remains.
    EXPECT_EQ(ring.slots[25].possessionSide, 0);
    EXPECT_EQ(ring.Displayed().possessionSide, 2);
    // Pop drops the oldest record, so the display moves on from 2 to 3 while the newest stays at
    // slot 0.
    ring.Pop();
    EXPECT_EQ(ring.Displayed().possessionSide, 3);
    // A phase ring that was never given a size keeps a single record, so the second push replaces
    // the first.
    PhaseRing phases;
    EXPECT_EQ(phases.capacity, 1);
    phases.Push(PhaseRecord{4, 5, 6, 1, 2, 3});
    phases.Push(PhaseRecord{7, 8, 9, 1, 2, 3});
    EXPECT_EQ(phases.count, 1);
    EXPECT_EQ(phases.slots[0].phase, kPhaseHalfTime);
    EXPECT_EQ(phases.slots[1].phase, kPhaseNone);
    // Popping an empty ring does nothing; the count stops at 0 and does not turn negative.
    for (std::int32_t i = 0; i < 5; ++i) phases.Pop();
    EXPECT_EQ(phases.count, 0);
}

// Each accessor reads the live record inside the engine and the displayed
// (oldest kept) record outside it.
TEST_F(BallStateTest, EveryAccessorAppliesTheHistoryView) {
    MatchPlayer* a = &M().Home().Player(2);
    MatchPlayer* b = &M().Away().Player(2);
    B().SetHolder(a);
    B().SetPassTarget(a);
    B().SetReceiver(a);
    B().SetTaker(a);
    B().SetFouledPlayer(a);
    B().SetFoulingPlayer(a);
    B().SetFlightStart(MatchVector(1, 1, 1));
    B().SetFlightEnd(MatchVector(2, 2, 2));
    B().SetRestartPoint(MatchVector(3, 3, 3));
    B().SetFlightDuration(40.0f);
    B().SetLofted(true);
    M().Live() = PhaseRecord{4, 44, 43, 100.0f, 60.0f, 67500.0f};
    a->live.position = MatchVector(5, 5, 5);
    a->live.destination = MatchVector(6, 6, 6);
    a->live.moveTime = 60.0f;
    // From here the ring and the track hold copies of player a's version. The pushes must come
    // before the second round of writes, or both views would show player b.
    B().PushLive();
    a->PushTrack();
    M().SetClock(0);
    // The live records change after the push.
    B().SetHolder(b);
    B().SetPassTarget(b);
    B().SetReceiver(b);
    B().SetTaker(b);
    B().SetFouledPlayer(b);
    B().SetFoulingPlayer(b);
    B().SetFlightStart(MatchVector(7, 7, 7));
    B().SetFlightEnd(MatchVector(8, 8, 8));
    B().SetRestartPoint(MatchVector(9, 9, 9));
    B().SetFlightDuration(10.0f);
    B().SetLofted(false);
    a->live = TrackPoint{{11, 11, 11}, {12, 12, 12}, 13.0f};
    // Nothing is written between the two passes, so the switch alone accounts for each difference.
    for (const bool simulating : {false, true}) {
        SetSimulating(simulating);
        MatchPlayer* who = simulating ? b : a;
        EXPECT_EQ(B().GetHolder(), who);
        EXPECT_EQ(B().GetPassTarget(), who);
        EXPECT_EQ(B().GetReceiver(), who);
        EXPECT_EQ(B().GetTaker(), who);
        EXPECT_EQ(B().GetFouledPlayer(), who);
        EXPECT_EQ(B().GetFoulingPlayer(), who);
        EXPECT_EQ(B().GetPossessionSide(), simulating ? 1 : 0);
        EXPECT_EQ(B().GetFlightStart().x, simulating ? 7.0f : 1.0f);
        EXPECT_EQ(B().GetFlightEnd().x, simulating ? 8.0f : 2.0f);
        EXPECT_EQ(B().GetRestartPoint().x, simulating ? 9.0f : 3.0f);
        EXPECT_EQ(B().GetFlightDuration(), simulating ? 10.0f : 40.0f);
        EXPECT_EQ(B().IsLofted(), !simulating);
        EXPECT_EQ(a->GetPosition().x, simulating ? 11.0f : 5.0f);
        EXPECT_EQ(a->GetDestination().x, simulating ? 12.0f : 6.0f);
        EXPECT_EQ(a->GetMoveTime(), simulating ? 13.0f : 60.0f);
        EXPECT_EQ(b->HasBall(), simulating);
        EXPECT_EQ(M().Home().HasBall(), !simulating);
        // The phase ring is empty after set-up: the display reads slot 0.
        EXPECT_EQ(M().CurrentPlayState(), simulating ? 4 : 0);
        EXPECT_EQ(M().CurrentSituation(), simulating ? 44 : 0);
        EXPECT_EQ(M().CurrentStepDuration(), simulating ? 60.0f : 0.0f);
        // The handler follows the situation seen through the same view: live situation 44 selects
        // the run-with-ball handler, and the empty phase ring selects handler 0.
        EXPECT_EQ(M().CurrentHandler(), M().HandlerAt(simulating ? kSituationRunWithBall : 0));
        EXPECT_EQ(M().IsRunning(), simulating);
    }
    SetSimulating(false);
}

// The codes are 0 for a path that stays in, 1 over a touch line, 2 over a goal line and 3 for a
// goal. The height is 0 in each case, so the loft flag alone turns the goal into a ball over the
// bar, and situations 57 and 52 turn it into code 2 as well.
TEST_F(BallStateTest, BallPaths) {
    SetSimulating(true);
    M().Live().situation = kSituationLooseBallRace;
    MatchBall& p = M().Pitch();
    struct Case {
        const char* name;
        MatchVector from, to;
        bool lofted;
        std::int32_t situation;
        std::int32_t code;
        MatchVector crossing;
    };
    for (const Case& c : {
             // The path ends exactly on the far corner and is still in play: a line has to be
             // passed, not just reached.
             Case{"in play", {100, 0, 100}, {11000, 0, 17000}, false, 53, 0, {}},
             Case{"goal on the ground", {5500, 0, 16900}, {5500, 0, 17100}, false, 53, 3, {5500, 0, 17000}},
             Case{"lofted over the bar", {5500, 0, 16900}, {5500, 0, 17100}, true, 53, 2, {5500, 0, 17000}},
             Case{
                 "a wide shot stays out", {5500, 0, 16900}, {5500, 0, 17100}, false, 57, 2, {5500, 0, 17000}},
             Case{"a clearance stays out", {5500, 0, 100}, {5500, 0, -100}, false, 52, 2, {5500, 0, 0}},
             Case{"touch line first", {10900, 0, 16900}, {11100, 0, 17100}, false, 53, 1, {11000, 0, 17000}},
             Case{"touch line", {100, 0, 5000}, {-100, 0, 5200}, false, 53, 1, {0, 0, 5100}},
             Case{"beside the post", {4000, 0, 200}, {4000, 0, -200}, false, 53, 2, {4000, 0, 0}},
         }) {
        M().Live().situation = c.situation;
        B().SetLofted(c.lofted);
        // A point off the pitch, which no crossing can equal, shows whether the call wrote the
        // restart point. It is set again each time because the previous case may have overwritten
        // it.
        B().SetRestartPoint(MatchVector(-1, -1, -1));
        MatchVector crossing(-5, -5, -5);
        EXPECT_EQ(p.ClassifyBallPath(c.from, c.to, &crossing), c.code) << c.name;
        if (c.code != 0) {
            EXPECT_FLOAT_EQ(crossing.x, c.crossing.x) << c.name;
            EXPECT_FLOAT_EQ(crossing.z, c.crossing.z) << c.name;
            // A goal leaves the restart point alone.
            EXPECT_EQ(B().GetRestartPoint().x == -1.0f, c.code == 3) << c.name;
        }
    }
    B().SetLofted(false);
}

TEST_F(BallStateTest, TheOffsideLineIsTheSecondLastDefender) {
    SetSimulating(true);
    StandAll(M().Away(), MatchVector(5000, 0, 9000));
    M().Away().Player(0).live.position = MatchVector(5500, 0, 16500);
    M().Away().Player(4).live.position = MatchVector(5500, 0, 14000);
    M().Away().Player(5).live.position = MatchVector(5500, 0, 13000);
    SetSimulating(false);
    // The away side defends z = 17000 in the first half; the display reads
    // the positions through the track.
    for (std::int32_t i = 0; i < 11; ++i) M().Away().Player(i).PushTrack();
    // The home side attacks toward 17000. Ranked from that end the defenders stand at 16500, 14000
    // and 13000, and the second one gives the line.
    EXPECT_EQ(M().Pitch().OffsideLine(&M().Home()), 14000.0f);
    // With one opponent on the pitch the start value stays: nobody offside.
    for (std::int32_t i = 1; i < 11; ++i) {
        // This reference resolves to no player, so the slot counts as empty. Only slot 0 remains
        // on each side.
        M().Away().Player(i).player = ObjectRef(999, 3);
        M().Home().Player(i).player = ObjectRef(999, 3);
    }
    // Both start values lie outside the pitch's 0 to 17000, one for each direction of attack, so
    // neither can be mistaken for a defender's z.
    EXPECT_EQ(M().Pitch().OffsideLine(&M().Home()), -1.0f);
    EXPECT_EQ(M().Pitch().OffsideLine(&M().Away()), 99999.0f);
}

TEST_F(BallStateTest, AnAttackerBeyondTheLineNearTheBallIsOffside) {
    SetSimulating(true);
    StandAll(M().Home(), MatchVector(5000, 0, 8000));
    StandAll(M().Away(), MatchVector(5000, 0, 15000));
    M().Away().Player(0).live.position = MatchVector(5500, 0, 16800);
    // The line is at 15000, since the keeper at 16800 is the last man and the others share 15000.
    // This attacker is 500 beyond it and about 1581 from the flight's end at (6500, 14000).
    M().Home().Player(10).live.position = MatchVector(6000, 0, 15500);
    // The flight of the previous step, read from the newest history slot.
    B().SetFlightStart(MatchVector(5000, 0, 8000));
    B().SetFlightEnd(MatchVector(6500, 0, 14000));
    // Changing the live flight is not enough, because the rule looks at the newest history slot;
    // each new flight has to be pushed before asking.
    B().PushLive();
    EXPECT_EQ(M().Pitch().FindOffsidePlayer(&M().Home()), &M().Home().Player(10));
    // A flight back toward the own goal catches nobody.
    B().SetFlightEnd(MatchVector(5000, 0, 6000));
    B().PushLive();
    EXPECT_EQ(M().Pitch().FindOffsidePlayer(&M().Home()), nullptr);
}

TEST_F(BallStateTest, ShotBlockers) {
    SetSimulating(true);
    StandAll(M().Home(), MatchVector(1000, 0, 1000));
    StandAll(M().Away(), MatchVector(1000, 0, 1000));
    for (std::int32_t i = 0; i < 11; ++i) {
        // Everyone's destination is moved far behind the ball at z = 15000, so only the players
        // placed below can be in the way.
        M().Home().Player(i).live.destination = MatchVector(100.0f * i, 0, 2000);
        M().Away().Player(i).live.destination = MatchVector(100.0f * i, 0, 2000);
    }
    const MatchVector from(8000, 0, 15000);
    const MatchVector to(5500, 0, 17000);
    const MatchVector along = to.Subtract(from);
    // The away keeper stands on the line of the shot, beyond the ball.
    M().Away().Player(0).live.destination = from.Add(along.Scaled(0.5f));
    // With nobody to count the answer is -1 and not 0, and a keeper on the line of the shot is not
    // counted.
    EXPECT_EQ(M().Pitch().CountShotBlockers(from, to), -1);
    // Four fifths along the shot is (6000, 16600); the shift of 50 in x puts the defender about 31
    // off the line, near enough to count.
    M().Away().Player(3).live.destination = from.Add(along.Scaled(0.8f)).Add(MatchVector(50, 0, 0));
    EXPECT_EQ(M().Pitch().CountShotBlockers(from, to), 1);
    // A player standing exactly on the aim point is not counted.
    M().Away().Player(3).live.destination = to;
    EXPECT_EQ(M().Pitch().CountShotBlockers(from, to), -1);
}

TEST_F(BallStateTest, TheControlGridAndADefenderOnThePath) {
    SetSimulating(true);
    StandAll(M().Home(), MatchVector(1000, 0, 1000));
    StandAll(M().Away(), MatchVector(10000, 0, 16000));
    M().Home().Player(0).player = ObjectRef(999, 3);  // off the pitch
    // Starts at 1 to leave the away keeper as the only player on the pitch; home slot 0 is emptied
    // separately above.
    for (std::int32_t i = 1; i < 11; ++i) {
        M().Home().Player(i).player = ObjectRef(999, 3);
        M().Away().Player(i).player = ObjectRef(999, 3);
    }
    // One defender (the away keeper) covers the middle; the home side holds
    // the ball with nobody on the pitch, so the away side is the side not in
    // possession (kind 1).
    B().SetHolder(&M().Home().Player(5));
    M().Away().Player(0).live.destination = MatchVector(5500, 0, 8500);
    M().Live().stepDuration = 100.0f;
    // The control grid is stamped with the clock at which it was worked out, so the clock is set
    // before the first query and read back below as 10.
    M().SetClock(10.0f);
    const PitchCell centre = M().Pitch().FineCellOf(5500, 8500);
    EXPECT_LT(M().Pitch().ControlValue(centre, 1), 0);
    EXPECT_EQ(M().Pitch().ControlValue(centre, 2), -1);
    EXPECT_EQ(M().Pitch().ControlValue(PitchCell{0, 0, 1}, 1), 1);
    EXPECT_EQ(M().Pitch().ControlValue(PitchCell{0, 0, 1}, 3), -1);
    EXPECT_EQ(M().Pitch().ControlValue(PitchCell{40, 0, 1}, 1), 0);
    EXPECT_EQ(M().Pitch().ControlGridTime(), 10.0f);
    // Slot 0 is a real answer, the keeper, and -1 means nobody, so callers have to compare with -1
    // and not test for zero. The home side has no one left to cover the cell.
    EXPECT_EQ(M().Pitch().CoveringDefenderSlot(centre), 0);
    EXPECT_EQ(M().Pitch().CoveringSlot(centre), -1);
    EXPECT_EQ(M().Pitch().FindDefenderOnPath(MatchVector(5500, 0, 2000), MatchVector(5500, 0, 15000)),
              &M().Away().Player(0));
    // A parallel path 5000 to the side of the defender meets no one.
    EXPECT_EQ(M().Pitch().FindDefenderOnPath(MatchVector(500, 0, 2000), MatchVector(500, 0, 15000)), nullptr);
}

TEST(FormationSlots, TheKeeperStandsAt50AndOutfieldSlotsNeedFormationRecords) {
    // The lookup takes no match, yet it finds the records set on this one further down, so the
    // world has to exist before the calls.
    test::LiveMatchWorld w;
    PitchCell cell;
    // The keeper's cell needs no formation records. The flag turns the pitch round, moving him
    // from row 0 to row 16.
    GetFormationSlotPosition(ObjectRef(1, 22), 0, true, &cell);
    EXPECT_EQ(cell, (PitchCell{5, 16, 0}));
    GetFormationSlotPosition(ObjectRef(1, 22), 0, false, &cell);
    EXPECT_EQ(cell, (PitchCell{5, 0, 0}));
    cell = PitchCell{};
    // Without records an outfield slot is reported as -1, -1. The cell was reset just before, so
    // these values must come from the call.
    GetFormationSlotPosition(ObjectRef(1, 22), 4, false, &cell);
    EXPECT_EQ(cell, (PitchCell{-1, -1, 0}));
    // Tactic 26 is refused even for the keeper's slot, and so is slot 11 below, as the slots run
    // from 0 to 10.
    GetFormationSlotPosition(ObjectRef(26, 22), 0, false, &cell);
    EXPECT_EQ(cell, (PitchCell{-1, -1, 0}));
    GetFormationSlotPosition(ObjectRef(1, 22), 11, false, &cell);
    EXPECT_EQ(cell, (PitchCell{-1, -1, 0}));
    // Tactic 1 is a 4-4-2 in its first variant: record 14.
    std::vector<FormationRecord> records(25);
    records[14].backLine = 4;
    // The keeper has no cell in the record, so slot 4 reads cells[3]. Turned round, {2, 3} becomes
    // {10 - 2, 16 - 3} = {8, 13}.
    records[14].cells[3] = PitchCell{2, 3, 0};
    w.Match().Formations().SetRecords(records);
    GetFormationSlotPosition(ObjectRef(1, 22), 4, true, &cell);
    EXPECT_EQ(cell, (PitchCell{8, 13, 0}));
    EXPECT_EQ(w.Match().Formations().BackLineCount(ObjectRef(1, 22)), 4);
    // A reference with 21 instead of 22 as its second part is not looked up as a tactic and gives
    // index 0.
    EXPECT_EQ(FormationData::RecordIndexOfTactic(ObjectRef(1, 21)), 0);
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// A flight that crosses the touch line halfway is cut at the line: the
// step lasts half as long (at least a tick) and every move is halved.
TEST(BallFlight, AFlightOverTheTouchLineEndsOnTheLine) {
    test::LiveMatchWorld w;
    LiveMatch& m = w.Match();
    ASSERT_TRUE(m.SetupFixture(&w.LeagueFixture()));
    SetSimulating(true);
    m.Live().phase = kPhaseFirstHalf;
    m.Live().situation = kSituationLooseBallRace;
    MatchBallState& ball = m.Ball();
    struct Case {
        const char* name;
        float duration;
        bool lofted;
        float expectedDuration;
    };
    // The first flight is cut from 100 to 50 ticks. The second would last 0.75 and is raised to
    // the minimum of 1.
    for (const Case& c : {Case{"rolling", 100.0f, false, 50.0f}, Case{"short", 1.5f, true, 1.0f}}) {
        // The code left by the previous round would make the update skip the flight, so it is
        // cleared first.
        ball.SetOutOfPlay(0);
        ball.SetFlightStart(MatchVector(500, 0, 4000));
        ball.SetFlightEnd(MatchVector(-500, 0, 4000));
        ball.SetFlightDuration(c.duration);
        ball.SetLofted(c.lofted);
        MatchPlayer& p = m.Home().Player(6);
        p.live = TrackPoint{{1000, 0, 1000}, {1000, 0, 3000}, 80.0f};
        m.UpdateBallFlight();
        EXPECT_EQ(ball.OutOfPlay(), 1) << c.name;
        EXPECT_FLOAT_EQ(ball.Live().flightDuration, c.expectedDuration) << c.name;
        EXPECT_FLOAT_EQ(m.Live().stepDuration, c.expectedDuration) << c.name;
        EXPECT_FLOAT_EQ(ball.GetFlightEnd().x, 0.0f) << c.name;
        // The player's move from z = 1000 to 3000 in 80 ticks becomes 1000 to 2000 in 40. This
        // holds for the short flight too: moves are cut by the crossing's share of one half, not
        // by the raised duration.
        EXPECT_FLOAT_EQ(p.live.destination.z, 2000.0f) << c.name;
        EXPECT_FLOAT_EQ(p.live.moveTime, 40.0f) << c.name;
        // A lofted ball's pace is halved with the duration, so its arc advances as much per tick
        // as before, apart from the one-tick minimum. A rolling ball has no arc and keeps its
        // pace.
        EXPECT_FLOAT_EQ(ball.GetArcPace(), c.lofted ? 0.5f : 1.0f) << c.name;
    }
    // Once out, a further step changes nothing but the code.
    ball.SetFlightEnd(MatchVector(-900, 0, 4000));
    m.UpdateBallFlight();
    EXPECT_FLOAT_EQ(ball.GetFlightEnd().x, -900.0f);
    // The kick-off waits and the breaks leave the code alone.
    m.Live().phase = kPhaseFirstHalfKickOffWait;
    // The flight's end is still at x = -900, beyond the line, so a code that stays 0 shows that
    // the phase alone stops the check.
    ball.SetOutOfPlay(0);
    m.UpdateBallFlight();
    EXPECT_EQ(ball.OutOfPlay(), 0);
    // No fixture tears this test down, so the global switch has to be turned off by hand.
    SetSimulating(false);
}

}  // namespace
}  // namespace varnok
