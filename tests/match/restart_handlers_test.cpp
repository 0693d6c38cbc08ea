// The kick-off, break and restart handlers, each run on a scripted
// situation: the code-built world's league fixture set up, a 4-4-2
// formation record installed, players placed by hand, the generator state
// pinned, and the handler called for one player at a time inside the
// engine's simulation flag. Expected draws are worked out from the pinned
// states (x 16807 mod 2^31 - 1) in the comments.

#include "match/live/restart_handlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/random.h"
#include "match/live/handler_steps.h"
#include "match/live/match_codes.h"
#include "tests/match/live_match_world.h"
#include "tests/match/scripted_match_test.h"

namespace varnok {
namespace {

// Home cells of the 4-4-2 (attacking toward z = 17000), slots 1..10.
const PitchCell kCells[10] = {{2, 3, 0}, {4, 2, 0}, {6, 2, 0}, {8, 3, 0},  {1, 7, 0},
                              {4, 6, 0}, {6, 6, 0}, {9, 7, 0}, {4, 11, 0}, {6, 11, 0}};

class RestartTest : public test::ScriptedMatchTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        std::vector<FormationRecord> records(25);
        records[14].backLine = 4;
        records[14].midfield = 4;
        records[14].forwards = 2;
        for (std::size_t i = 0; i < 10; ++i) records[14].cells[i] = kCells[i];
        M().Formations().SetRecords(records);
        for (MatchSide* side : {&M().Home(), &M().Away()}) {
            side->InvalidateHomeCells();
            for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) {
                MatchPlayer& p = side->Player(s);
                PitchCell cell;
                p.GetHomeCell(&cell, false);
                p.runSpeed = kSpeed;
                p.kickPower = kKick;
            }
        }
        SetSimulating(true);
        M().Live().phase = kPhaseFirstHalf;
        M().Live().stepDuration = 0.0f;
        M().SetClock(1000.0f);
    }

    void Hold(MatchPlayer& p) { p.countersB = MatchPlayer::Held::Set(p.countersB, 1); }
    // Both the start of the player's step and its end at the point.
    void PlaceBall(const MatchVector& at) {
        Ball().Live().flightStart = Ball().Live().flightEnd = Ball().Live().restartPoint = at;
    }
    // The offsets a scatter of `factor` draws from `state`.
    static MatchVector ScatterFrom(std::uint32_t state, float factor) {
        SetGlobalRandomState(state);
        MatchVector v;
        Scatter(&v, factor);
        return v;
    }
};

using test::ExpectPoint;

// ------------------------------------------------------------- the contract

TEST_F(RestartTest, EveryRestartHandlerIsInstalledAndRefusesWithoutPlayerSideOrMatch) {
    struct Entry {
        std::int32_t situation;
        SituationHandler handler;
    };
    const Entry entries[] = {
        {1, KickOffLineUp},         {3, KickOffPass},          {4, WalkToTunnel},
        {6, GoalKickSetUp},         {7, GoalKickPause},        {8, GoalKickRunUp},
        {9, GoalKickRunToBall},     {10, GoalKickLongBall},    {11, ThrowInSetUp},
        {12, TakerHoldPause},       {13, ThrowInThrow},        {14, CornerSetUp},
        {15, CornerPause},          {16, CornerRunUp},         {17, CornerRunToBall},
        {18, CornerDelivery},       {19, DirectFreeKickSetUp}, {20, TakerHoldPause},
        {21, FreeKickRunUp},        {22, FreeKickRunToBall},   {23, DirectFreeKickShot},
        {24, CentralFreeKickSetUp}, {25, TakerHoldPause},      {26, FreeKickRunUp},
        {27, FreeKickRunToBall},    {28, CentralFreeKickPass}, {29, OwnHalfFreeKickSetUp},
        {30, TakerHoldPause},       {31, FreeKickRunUp},       {32, FreeKickRunToBall},
        {33, OwnHalfFreeKickPass},  {34, WideFreeKickSetUp},   {35, TakerHoldPause},
        {36, FreeKickRunUp},        {37, FreeKickRunToBall},   {38, WideFreeKickCross},
        {39, PenaltySetUp},         {40, TakerHoldPause},      {41, FreeKickRunUp},
        {42, FreeKickRunToBall},    {43, PenaltyKick},
    };
    MatchPlayer loose;  // no side
    for (const Entry& e : entries) {
        EXPECT_EQ(M().HandlerAt(e.situation), e.handler) << e.situation;
        EXPECT_EQ(e.handler(nullptr), -1) << e.situation;
        EXPECT_EQ(e.handler(&loose), -1) << e.situation;
    }
    EXPECT_STREQ(M().HandlerName(kSituationWideFreeKickSetUp), "WideFreeKickSetUp");
}

TEST_F(RestartTest, TheUpdateKeepsAHandlersPointOnThePitch) {
    // A direct free kick 1000 from the goal: the first wall member's point
    // lies 666.67 behind the goal line; the update brings it back onto it.
    M().SetRestartSide(1);
    M().Live().situation = kSituationDirectFreeKickSetUp;
    PlaceBall(MatchVector(5500, 0, 1000));
    MatchPlayer& p = H(6);
    p.SetDone(false);
    p.Update();
    ExpectPoint(p.live.destination, 5500, 0);
    EXPECT_TRUE(p.IsDone());
    // A handler that answers -1 (here: no side) leaves the point as it is.
    MatchPlayer loose;
    loose.live.destination = MatchVector(-50, 0, -50);
    EXPECT_EQ(M().CurrentHandler()(&loose), -1);
    ExpectPoint(loose.live.destination, -50, -50);
}

// ------------------------------------------------------------ shared steps

TEST_F(RestartTest, AMoveLastsDistanceOverSpeedAtLeastATickAndRaisesTheSituation) {
    MatchPlayer& p = H(5);
    M().Live().stepDuration = 30.0f;
    EXPECT_FLOAT_EQ(StartPlayerMove(p, {0, 0, 0}, {300, 0, 400}), 25.0f);  // 500 / 20
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 30.0f);
    EXPECT_FLOAT_EQ(StartPlayerMove(p, {0, 0, 0}, {600, 77, 800}), 50.0f);  // height ignored
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 50.0f);
    ExpectPoint(p.live.destination, 600, 800);
    EXPECT_FLOAT_EQ(p.live.moveTime, 50.0f);
    EXPECT_FLOAT_EQ(StartPlayerMove(p, {10, 0, 10}, {12, 0, 10}), 1.0f);
    EXPECT_FLOAT_EQ(StartUnboundedMove(p, {10, 0, 10}, {12, 0, 10}), 0.1f);
}

TEST_F(RestartTest, AnchoringPauseMarksAndTheShootoutRecord) {
    Ball().Live().flightStart = {1, 0, 1};
    Ball().Live().flightEnd = {2, 0, 2};
    Ball().Live().restartPoint = {3, 0, 3};
    AnchorBall(Ball());
    ExpectPoint(Ball().Live().flightStart, 2, 2);
    ExpectPoint(Ball().Live().flightEnd, 3, 3);

    // 912973047 mod 125 = 47: the clock moves on 172 ticks.
    SetGlobalRandomState(kInitialGlobalRandomState);
    RestartPause(M());
    EXPECT_FLOAT_EQ(M().Clock(), 1172.0f);
    EXPECT_FLOAT_EQ(M().Live().stepStart, 1172.0f);

    MatchPlayer& r = H(7);
    MarkReceiver(r);
    EXPECT_TRUE(Placed(r));
    EXPECT_TRUE(r.IsDone());

    MatchSide& side = M().Away();
    side.SetSetPieceWord(MatchSide::kInitialSetPieceWord);
    for (std::int32_t k = 0; k < 7; ++k) CountShootoutKick(side);
    EXPECT_EQ(MatchSide::ShootoutKicks::Get(side.SetPieceWord()), 7u);
    CountShootoutKick(side);
    EXPECT_EQ(MatchSide::ShootoutKicks::Get(side.SetPieceWord()), 0u);
    MarkShootoutKick(side, 2, 1);
    MarkShootoutKick(side, 3, 0);
    EXPECT_EQ(side.SetPieceWord(), MatchSide::kInitialSetPieceWord | (1u << 29));
    EXPECT_EQ(side.SetPieceWord() & 0x00FFFFFFu, MatchSide::kInitialSetPieceWord);
}

TEST(YawMatrixTest, TurnsAboutTheVerticalAxisAndResetsToTheIdentity) {
    YawMatrix m = YawMatrix::Rotation(static_cast<float>(std::numbers::pi / 2.0));
    const MatchVector v = m.Apply(MatchVector(1, 5, 0));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v.y, 5.0f);
    EXPECT_NEAR(v.z, -1.0f, 1e-6f);
    m.Reset();
    const MatchVector same = m.Apply(MatchVector(3, 4, 5));
    EXPECT_TRUE(same.Equals(MatchVector(3, 4, 5)));
}

TEST_F(RestartTest, APointPushedOffTheBallLandsOnTheCircleOrGoesBackTowardItsOwnGoal) {
    const MatchVector centre(5500, 0, 8500);
    MatchVector p(5500 + 600, 0, 8500 + 800);  // 1000 away
    PushOffPoint(H(3), &p, centre, 1666.67f);
    ExpectPoint(p, 5500 + 1000.0f, 8500 + 1333.34f);
    MatchVector far(9000, 0, 8500);
    PushOffPoint(H(3), &far, centre, 1666.67f);
    ExpectPoint(far, 9000, 8500);
    // Exactly on the centre: back toward the own goal (z = 0 for the home
    // side in the first half, z = 17000 for the away side).
    MatchVector on = centre;
    PushOffPoint(H(3), &on, centre, 1666.67f);
    ExpectPoint(on, 5500, 8500 - 1666.67f);
    on = centre;
    PushOffPoint(A(3), &on, centre, 1666.67f);
    ExpectPoint(on, 5500, 8500 + 1666.67f);
}

// ---------------------------------------------------------------- kick-off

TEST_F(RestartTest, TheKickOffPairSkipsPlayersWhoCannotAct) {
    // A new match names the home side for the first kick-off.
    EXPECT_EQ(M().RestartSide(), 1);
    M().Live().phase = kPhaseFirstHalfKickOffWait;
    Hold(H(8));
    Hold(H(9));
    for (std::int32_t s = 0; s < 11; ++s) EXPECT_EQ(KickOffLineUp(&H(s)), 0) << s;
    // Slot 10 (home column 6) is first: a quarter column left of the spot.
    ExpectPoint(H(10).live.destination, 5250, 8500);
    EXPECT_EQ(Ball().Live().holder, &H(6));
    EXPECT_EQ(Ball().Live().receiver, &H(6));
    ExpectPoint(H(6).live.destination, 5500, 8500);
    ExpectPoint(Ball().Live().flightEnd, 5500, 8500);
    EXPECT_TRUE(Placed(H(6)));
    EXPECT_EQ(Ball().Live().possessionSide, 0);
    // In the kick-off wait the players come from the touch line at the
    // halfway line, and the wait lasts as long as the longest walk.
    ExpectPoint(H(6).live.position, 0, 8500);
    EXPECT_GT(M().Live().stepDuration, 1.0f);
    EXPECT_FLOAT_EQ(M().Live().phaseEnd, 1000.0f + M().Live().stepDuration);
}

TEST_F(RestartTest, TheSideNotKickingOffStaysOutsideTheCentreCircle) {
    M().SetRestartSide(1);
    // An away player whose spot is 1000 from the centre spot: cell (5, 9)
    // centre (5500, 9500), a code that keeps its spot. The draws from 54321
    // are quadrant 3 (both minus), 114 and 318: (5386, 9182), 691.5 from the
    // centre, then pushed out along that line to 1666.67.
    MatchPlayer& p = A(7);
    p.homeCell = PitchCell{5, 9, 0};
    p.homeCellDirty = 0;
    p.positionCode = 7;
    SetGlobalRandomState(kInitialGlobalRandomState);
    EXPECT_EQ(KickOffLineUp(&p), 0);
    const MatchVector d = p.live.destination.Subtract(MatchVector(5500, 0, 8500));
    EXPECT_NEAR(d.GroundLength(), 1666.67f, 0.05f);
    EXPECT_NEAR(d.x / d.z, -114.0f / 682.0f, 1e-4f);
    // Every other away player keeps out of the circle too.
    for (std::int32_t s = 0; s < 11; ++s) {
        KickOffLineUp(&A(s));
        EXPECT_GE(A(s).live.destination.Subtract(MatchVector(5500, 0, 8500)).GroundLength(), 1666.6f) << s;
        EXPECT_GE(A(s).live.destination.z, 8500.0f) << s;
    }
    EXPECT_EQ(Ball().Live().holder, nullptr);
}

TEST_F(RestartTest, AfterAScoredPenaltyTheConcedingSideKicksOff) {
    // A home penalty goes in; the restart side names the scorers' side (0),
    // and the kick-off then belongs to the away side.
    MatchPlayer& taker = H(9);
    taker.countersB = MatchPlayer::FullSkill::Set(taker.countersB, 1);
    A(0).player = ObjectRef();  // a keeper of skill 0
    PlaceBall(MatchVector(5500, 0, 15000));
    Put(taker, MatchVector(5500, 0, 15000));
    Ball().SetHolder(&taker);
    M().Live().situation = kSituationPenaltyKick;
    SetGlobalRandomState(8442);
    EXPECT_EQ(PenaltyKick(&taker), 0);
    EXPECT_EQ(M().Live().situation, kSituationPenaltyKick);  // unchanged: neither saved nor missed
    EXPECT_EQ(M().RestartSide(), 0);

    Ball().Live().holder = nullptr;
    M().Live().phase = kPhaseSecondHalfKickOffWait;
    for (std::int32_t s = 0; s < 11; ++s) {
        KickOffLineUp(&H(s));
        KickOffLineUp(&A(s));
    }
    EXPECT_EQ(Ball().Live().holder, &A(9));
    ExpectPoint(A(8).live.destination, 5250, 8500);
}

TEST_F(RestartTest, ExtraTimeKickOffsStartFromThePresentDestinationsAndStillSetTheWait) {
    M().Live().phase = kPhaseExtraFirstKickOffWait;
    Put(H(2), MatchVector(3000, 0, 4000));
    KickOffLineUp(&H(2));
    ExpectPoint(H(2).live.position, 3000, 4000);
    EXPECT_FLOAT_EQ(M().Live().phaseEnd, 1000.0f + M().Live().stepDuration);
}

TEST_F(RestartTest, TheKickOffPassFliesAtLeastTenTicksToTheNearestTeamMate) {
    MatchPlayer& taker = H(9);
    Put(taker, MatchVector(5500, 0, 8500));
    for (std::int32_t s = 0; s < 11; ++s) {
        if (s != 9) Put(H(s), MatchVector(1000 + 300 * s, 0, 2000));
    }
    Put(H(10), MatchVector(5450, 0, 8500));  // 50 away
    taker.kickPower = 10.0f;
    Ball().SetHolder(&taker);
    EXPECT_EQ(KickOffPass(&taker), 1);
    EXPECT_EQ(Ball().Live().passTarget, &H(10));
    EXPECT_TRUE(H(10).IsDone());
    EXPECT_TRUE(Placed(H(10)));
    EXPECT_FLOAT_EQ(Ball().Live().flightDuration, 10.0f);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, 10.0f);
    ExpectPoint(Ball().Live().flightStart, 5500, 8500);
    ExpectPoint(Ball().Live().flightEnd, 5450, 8500);
    EXPECT_EQ(KickOffPass(&H(3)), 1);
}

TEST_F(RestartTest, AtABreakEveryoneWalksToTheHalfwayTouchLine) {
    M().Live().phase = kPhaseHalfTimeWhistle;
    Put(H(4), MatchVector(6000, 12, 8500));
    EXPECT_EQ(WalkToTunnel(&H(4)), 0);
    ExpectPoint(H(4).live.destination, 0, 8500);
    EXPECT_FLOAT_EQ(H(4).live.destination.y, 12.0f);
    EXPECT_FLOAT_EQ(H(4).live.moveTime, 300.0f);
    EXPECT_FLOAT_EQ(M().Live().phaseEnd, 1300.0f);
}

// ---------------------------------------------------------------- goal kick

TEST_F(RestartTest, TheKeeperOfTheBallsHalfTakesTheGoalKick) {
    PlaceBall(MatchVector(4000, 0, 16000));
    GoalKickSetUp(&H(0));
    GoalKickSetUp(&A(0));
    EXPECT_EQ(Ball().Live().receiver, &A(0));  // the away side defends z = 17000
    ExpectPoint(A(0).live.destination, 4000, 16000);
    ExpectPoint(H(0).live.destination, 5500, 500);
    PlaceBall(MatchVector(4000, 0, 8500));
    GoalKickSetUp(&H(0));
    EXPECT_EQ(Ball().Live().receiver, &H(0));
}

TEST_F(RestartTest, GoalKickLinesMoveTowardHalfwayAndShiftToTheBallsSide) {
    PlaceBall(MatchVector(5500, 0, 1000));
    // Defender, slot 1, home (2500, 3500): z halfway to 8500 = 6000, x +
    // 666.67 for a ball at exactly 5500, then the scatter.
    const MatchVector off = ScatterFrom(kInitialGlobalRandomState, 1.0f);
    SetGlobalRandomState(kInitialGlobalRandomState);
    GoalKickSetUp(&H(1));
    ExpectPoint(H(1).live.destination, 3166.67f + off.x, 6000 + off.z);
    // Midfielder, slot 6: the halfway line.
    SetGlobalRandomState(kInitialGlobalRandomState);
    GoalKickSetUp(&H(6));
    ExpectPoint(H(6).live.destination, 4500 + 666.67f + off.x, 8500 + off.z);
}

TEST_F(RestartTest, TheLongBallGoesToTheFartherHalfOfTheList) {
    MatchPlayer& keeper = H(0);
    Put(keeper, MatchVector(5500, 0, 1000));
    for (std::int32_t s = 1; s < 11; ++s) Put(H(s), MatchVector(5500, 0, 1000 + 100.0f * s));
    PlaceBall(MatchVector(5500, 0, 1000));
    Ball().SetHolder(&keeper);
    keeper.kickPower = 10.0f;
    // Ten mates, h = 5: entry 5 + 912973047 mod 5 = entry 7, slot 8.
    SetGlobalRandomState(kInitialGlobalRandomState);
    EXPECT_EQ(GoalKickLongBall(&keeper), 1);
    EXPECT_EQ(Ball().Live().passTarget, &H(8));
    EXPECT_TRUE(Ball().IsLofted());
    EXPECT_FLOAT_EQ(Ball().Live().flightDuration, 800.0f / 60.0f);
    // Three mates: always entry 1, whatever the draw.
    for (std::int32_t s = 4; s < 11; ++s) Hold(H(s));
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SetGlobalRandomState(seed);
        GoalKickLongBall(&keeper);
        EXPECT_EQ(Ball().Live().passTarget, &H(2)) << seed;
    }
    // A flight of 100 units lasts 10 ticks, not 1.67.
    Hold(H(2));
    Hold(H(3));
    SetGlobalRandomState(5);
    GoalKickLongBall(&keeper);
    // The only mate, no draw for him; one for the bounce count (5 x 16807).
    EXPECT_EQ(Ball().Live().passTarget, &H(1));
    EXPECT_EQ(GlobalRandomState(), 84035u);
    EXPECT_FLOAT_EQ(Ball().Live().flightDuration, 10.0f);
    // Nobody to pass to: no pass, no draw.
    Hold(H(1));
    Ball().Live().passTarget = nullptr;
    EXPECT_EQ(GoalKickLongBall(&keeper), 1);
    EXPECT_EQ(Ball().Live().passTarget, nullptr);
    EXPECT_EQ(GlobalRandomState(), 84035u);
}

TEST_F(RestartTest, GoalKickPauseRunUpAndRunToTheBall) {
    MatchPlayer& keeper = H(0);
    Put(keeper, MatchVector(4000, 0, 1000));
    PlaceBall(MatchVector(4000, 0, 1000));
    Ball().SetHolder(&keeper);
    SetGlobalRandomState(kInitialGlobalRandomState);
    EXPECT_EQ(GoalKickPause(&keeper), 0);
    EXPECT_FLOAT_EQ(M().Clock(), 1172.0f);
    EXPECT_EQ(GoalKickPause(&H(3)), 0);
    EXPECT_FLOAT_EQ(M().Clock(), 1172.0f);
    EXPECT_EQ(GoalKickRunUp(&keeper), 0);
    ExpectPoint(keeper.live.destination, 4000, 500);
    EXPECT_EQ(GoalKickRunToBall(&keeper), 0);
    ExpectPoint(keeper.live.destination, 4000, 1000);
    EXPECT_TRUE(Placed(keeper));
}

// ----------------------------------------------------------------- throw-in

TEST_F(RestartTest, TheThrowerIsSearchedUpOrDownTheBackLine) {
    struct Case {
        const char* name;
        std::int32_t flag;
        std::vector<std::int32_t> held;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"x 11000, all able", 0, {}, 1},
        {"x 11000, slot 1 unable", 0, {1}, 2},
        {"x 0, all able", 1, {}, 4},
        {"x 0, back line unable", 1, {1, 2, 3, 4}, 5},
        {"nobody", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
    };
    for (const Case& c : cases) {
        for (std::int32_t s = 1; s < 11; ++s) H(s).countersB = 0;
        for (std::int32_t s : c.held) Hold(H(s));
        EXPECT_EQ(FindThrowInTaker(&H(3), c.flag), c.expected) << c.name;
    }
    // The away side attacks the other way: at x = 0 it searches upward.
    EXPECT_EQ(FindThrowInTaker(&A(3), 1), 1);
}

TEST_F(RestartTest, ThrowInPlacesByLine) {
    Ball().Live().possessionSide = 1;  // the away side put it out: home throws
    const MatchVector off = ScatterFrom(kInitialGlobalRandomState, 1.0f);
    struct Case {
        float ballZ;
        float midfieldZ;
    };
    for (const Case& c : {Case{17000, 14000}, Case{0, 3000}, Case{8500, 8500}}) {
        PlaceBall(MatchVector(11000, 0, c.ballZ));
        SetGlobalRandomState(kInitialGlobalRandomState);
        EXPECT_EQ(ThrowInSetUp(&H(6)), 0);
        float z = c.midfieldZ + off.z;
        ExpectPoint(H(6).live.destination, 4500 + off.x, z, "midfielder");
    }
    // An away defender, the ball at z = 1000: 1000 + 2000 = 3000, clamped
    // into his half (8500..17000).
    PlaceBall(MatchVector(11000, 0, 1000));
    SetGlobalRandomState(kInitialGlobalRandomState);
    ThrowInSetUp(&A(2));
    ExpectPoint(A(2).live.destination, 6500 + off.x, 8500 + off.z, "away defender");
    // The thrower, slot 1 for x = 11000, walks to the ball.
    ThrowInSetUp(&H(1));
    EXPECT_EQ(Ball().Live().receiver, &H(1));
    ExpectPoint(H(1).live.destination, 11000, 1000);
    EXPECT_EQ(ThrowInSetUp(&H(0)), 1);
}

TEST_F(RestartTest, AShortThrowLastsTenTicks) {
    MatchPlayer& thrower = H(1);
    Put(thrower, MatchVector(11000, 0, 5000));
    for (std::int32_t s = 0; s < 11; ++s) {
        if (s != 1) Put(H(s), MatchVector(1000, 0, 1000 + 500.0f * s));
    }
    Put(H(5), MatchVector(10960, 0, 5000));
    PlaceBall(MatchVector(11000, 0, 5000));
    Ball().SetHolder(&thrower);
    EXPECT_EQ(TakerHoldPause(&thrower), 0);
    EXPECT_EQ(Ball().Live().receiver, &thrower);
    EXPECT_EQ(ThrowInThrow(&thrower), 1);
    EXPECT_EQ(Ball().Live().passTarget, &H(5));
    EXPECT_FLOAT_EQ(Ball().Live().flightDuration, 10.0f);
}

// ------------------------------------------------------------------- corner

TEST_F(RestartTest, DefaultCornerPlaces) {
    // A corner at the z = 17000 end, x = 11000: home attacks, away defends.
    PlaceBall(MatchVector(11000, 0, 17000));
    Ball().Live().possessionSide = 1;
    MatchSide& home = M().Home();
    home.SetCornerTaker(1, 4);
    home.SetKickOrder(1, {9, 10, 8, 7, 6, 5, 1, 2, 3, 0, -1});
    Put(A(0), MatchVector(5500, 0, 16500));
    const MatchVector spot(5500, 0, 15000);
    const MatchVector nearPost(6166.67f, 0, 17000);
    const MatchVector farPost(4833.33f, 0, 17000);
    const MatchVector edge(5500, 0, 14000);
    const MatchVector off = ScatterFrom(kInitialGlobalRandomState, 2.0f);
    struct Case {
        const char* name;
        MatchPlayer* player;
        MatchVector place;
    };
    const Case cases[] = {
        {"order 0: penalty spot", &H(9), spot},
        {"order 1: near post", &H(10), nearPost},
        {"order 2: far post", &H(8), farPost},
        {"order 3: on the keeper", &H(7), MatchVector(5500, 0, 16500)},
        {"order 4: edge", &H(6), edge},
        {"order 6: edge", &H(1), edge},
        {"away 1: spot zone", &A(1), spot},
        {"away 4: spot zone", &A(4), spot},
        {"away 5: near post", &A(5), nearPost},
        {"away 6: far post", &A(6), farPost},
        {"away 8: edge", &A(8), edge},
    };
    for (const Case& c : cases) {
        SetGlobalRandomState(kInitialGlobalRandomState);
        EXPECT_EQ(CornerSetUp(c.player), 0) << c.name;
        MatchVector expected(c.place.x + off.x, 0, c.place.z + off.z);
        M().Pitch().ClampToPitch(&expected, false, false);
        ExpectPoint(c.player->live.destination, expected.x, expected.z, c.name);
    }
    // Past the counts: around the centre spot (two scatters of 2.0), the
    // defenders in their own half.
    for (MatchPlayer* p : {&H(2), &H(3), &A(9), &A(10)}) {
        CornerSetUp(p);
        EXPECT_LT(std::fabs(p->live.destination.x - 5500), 4000.0f);
        EXPECT_LT(std::fabs(p->live.destination.z - 8500), 4000.0f);
    }
    EXPECT_GE(A(9).live.destination.z, 8500.0f - 2000.0f);
    // The taker for x >= 5500 walks to the ball; the keepers.
    CornerSetUp(&H(4));
    EXPECT_EQ(Ball().Live().receiver, &H(4));
    ExpectPoint(H(4).live.destination, 11000, 17000);
    CornerSetUp(&A(0));
    ExpectPoint(A(0).live.destination, 5500, 16750);
    Put(H(0), MatchVector(5500, 0, 3000));
    CornerSetUp(&H(0));
    ExpectPoint(H(0).live.destination, 5500, 3000);
}

TEST_F(RestartTest, AnEmptyCornerTakerSlotSendsNobodyToTheBall) {
    PlaceBall(MatchVector(0, 0, 0));
    Ball().Live().possessionSide = 0;  // the away side attacks
    M().Away().SetCornerTaker(0, -1);
    M().Away().SetCornerTaker(1, -1);
    for (std::int32_t s = 0; s < 11; ++s) CornerSetUp(&A(s));
    EXPECT_EQ(Ball().Live().receiver, nullptr);
}

TEST_F(RestartTest, TheCornerSidesHoldAfterTheTakerMovedThePossessionSide) {
    // The taker acts first and, made receiver, moves the possession side to
    // his own; the players after him still see his side as the attackers.
    PlaceBall(MatchVector(0, 0, 0));
    Ball().Live().possessionSide = 0;  // the home side put it out
    M().Away().SetCornerTaker(0, 8);
    EXPECT_EQ(CornerSetUp(&A(8)), 0);
    EXPECT_EQ(Ball().Live().possessionSide, 1);
    EXPECT_EQ(CornerSetUp(&H(0)), 0);
    ExpectPoint(H(0).live.destination, 5500, 250);  // the defending keeper on his line
    Put(A(0), MatchVector(5500, 0, 12000));
    EXPECT_EQ(CornerSetUp(&A(0)), 0);
    ExpectPoint(A(0).live.destination, 5500, 12000);  // the attacking keeper stays
}

TEST(CornerAccuracy, FactorByTheTakerSkillLessARoll) {
    struct Case {
        std::int32_t s;
        float factor;
    };
    for (const Case& c : {Case{1, 0.8f}, Case{0, 1.0f}, Case{-20, 1.0f}, Case{-21, 1.2f}, Case{-30, 1.2f},
                          Case{-31, 1.4f}, Case{-41, 1.6f}, Case{-50, 1.6f}, Case{-51, 2.0f}}) {
        EXPECT_FLOAT_EQ(CornerAccuracyFactor(c.s), c.factor) << c.s;
    }
}

TEST_F(RestartTest, ANearPostCornerIsKeptOffTheGoalLineAndReachedExactly) {
    MatchPlayer& taker = A(4);
    taker.countersB = MatchPlayer::FullSkill::Set(taker.countersB, 1);
    PlaceBall(MatchVector(0, 0, 0));
    Put(taker, MatchVector(0, 0, 0));
    Ball().SetHolder(&taker);
    M().Away().SetCornerKind(0);
    for (std::int32_t s = 1; s < 11; ++s) {
        if (s != 4) Put(A(s), MatchVector(4800, 0, 400 + 200.0f * s));
    }
    // From 54321: 912973047 mod 5 = 2 keeps the near post (4833.33, 100);
    // roll 14, s = 86, factor 0.8; quadrant 2 (+x, -z), 716864860 mod 800 =
    // 60, 964442350 mod 800 = 750: (4893.33, -650), kept at 166.67; the
    // receiver draw 176008894 mod 3 = 1, the second nearest (slot 2).
    SetGlobalRandomState(kInitialGlobalRandomState);
    EXPECT_EQ(CornerDelivery(&taker), 0);
    ExpectPoint(Ball().Live().flightEnd, 4893.33f, 166.67f);
    const float flight = 4896.17f / (kKick + 25.0f);  // the ground distance from the corner flag
    EXPECT_NEAR(Ball().Live().flightDuration, flight, 0.01f);
    EXPECT_EQ(Ball().Live().passTarget, &A(2));
    EXPECT_TRUE(A(2).live.destination.Equals(Ball().Live().flightEnd));
    EXPECT_TRUE(A(2).IsDone());
    EXPECT_TRUE(Ball().IsLofted());
    // Everyone else holds his place near where he was, for the flight.
    EXPECT_EQ(CornerDelivery(&A(7)), 0);
    EXPECT_NEAR(A(7).live.moveTime, flight, 0.01f);
    EXPECT_EQ(CornerDelivery(&A(0)), 1);
}

TEST_F(RestartTest, TheCornerRunUpStepsBackDiagonally) {
    // Slot 1 plays left back (left-sided), slot 4 right back.
    for (std::int32_t slot : {1, 4}) {
        MatchPlayer& taker = H(slot);
        PlaceBall(MatchVector(0, 0, 17000));
        Put(taker, MatchVector(0, 0, 17000));
        Ball().SetHolder(&taker);
        EXPECT_EQ(CornerRunUp(&taker), 0);
        ExpectPoint(taker.live.destination, -500, slot == 1 ? 16500 : 17500);
        EXPECT_EQ(CornerRunToBall(&taker), 0);
        ExpectPoint(taker.live.destination, 0, 17000);
    }
}

// --------------------------------------------------------------- free kicks

TEST_F(RestartTest, OwnHalfFreeKickFromTheOwnGoalLine) {
    M().SetRestartSide(0);  // the home side takes it
    PlaceBall(MatchVector(5499, 0, 0));
    const MatchVector off = ScatterFrom(kInitialGlobalRandomState, 0.5f);
    // Slot 1 (2500): + 3666.67 x 2999 / 11000, - 1666.67 x 5499 / 5500:
    // 1833.30; slot 9 (4500): + 3666.67 x 999 / 11000, the same shift.
    SetGlobalRandomState(kInitialGlobalRandomState);
    EXPECT_EQ(OwnHalfFreeKickSetUp(&H(1)), 0);
    ExpectPoint(H(1).live.destination, 1833.30f + off.x, 8833.33f + off.z);
    SetGlobalRandomState(kInitialGlobalRandomState);
    OwnHalfFreeKickSetUp(&H(9));
    ExpectPoint(H(9).live.destination, 3166.63f + off.x, 10166.67f + off.z);
    // At 5500 the second shift turns: 2500 + 1000 + 1666.67.
    PlaceBall(MatchVector(5500, 0, 0));
    SetGlobalRandomState(kInitialGlobalRandomState);
    OwnHalfFreeKickSetUp(&H(1));
    ExpectPoint(H(1).live.destination, 5166.67f + off.x, 8833.33f + off.z);
    EXPECT_EQ(OwnHalfFreeKickSetUp(&H(0)), 1);
}

TEST_F(RestartTest, TheFreeKickTakerGoesToTheBallAndTheOthersKeepTheirDistance) {
    M().SetRestartSide(1);  // the away side takes it
    M().Away().SetRoleSlot(MatchSide::kOwnHalfFreeKick, 3);
    PlaceBall(MatchVector(3500, 0, 9000));
    for (std::int32_t s = 0; s < 11; ++s) {
        CentralFreeKickSetUp(&A(s));
        CentralFreeKickSetUp(&H(s));
    }
    EXPECT_EQ(Ball().Live().receiver, &A(3));
    ExpectPoint(A(3).live.destination, 3500, 9000);
    for (std::int32_t s = 1; s < 11; ++s) {
        EXPECT_GE(H(s).live.destination.Subtract(MatchVector(3500, 0, 9000)).GroundLength(), 1666.6f) << s;
    }
}

TEST_F(RestartTest, DirectFreeKickWallsByDistance) {
    M().SetRestartSide(1);  // away attacks z = 0; home defends it
    // 3600 from the goal centre: a wall of five, slots 6-10; the ball at
    // x = 5500 puts the anchors on the right half of the goal.
    PlaceBall(MatchVector(5500, 0, 3600));
    for (std::int32_t s = 6; s <= 10; ++s) {
        DirectFreeKickSetUp(&H(s));
        const float anchorX = 5500 + 666.67f * static_cast<float>(s - 6) / 5.0f;
        const MatchVector toAnchor(anchorX - 5500, 0, -3600);
        const MatchVector at =
            MatchVector(5500, 0, 3600).Add(toAnchor.Scaled(1666.67f / toAnchor.GroundLength()));
        ExpectPoint(H(s).live.destination, at.x, at.z, "wall");
    }
    // 1000 from the goal: the first member stands 666.67 behind his anchor.
    PlaceBall(MatchVector(5500, 0, 1000));
    DirectFreeKickSetUp(&H(6));
    ExpectPoint(H(6).live.destination, 5500, -666.67f);
    // 5400 from it: no wall; slot 10 stands by his line (a forward, 8500).
    PlaceBall(MatchVector(5500, 0, 5400));
    DirectFreeKickSetUp(&H(10));
    EXPECT_NEAR(H(10).live.destination.z, 8500.0f, 1000.0f);
}

TEST_F(RestartTest, AWideFreeKickNearTheGoalLineLinesEveryoneUpAtTheSameDepth) {
    PlaceBall(MatchVector(800, 0, 1500));
    Ball().Live().fouled = &A(5);  // the away side takes it toward z = 0
    M().Away().SetRoleSlot(MatchSide::kWideFreeKick1, 7);
    M().Away().SetKickOrder(1, {9, 10, 8, 6, 5, 4, 3, 2, 1, 7, 0});
    for (std::int32_t s = 0; s < 11; ++s) {
        EXPECT_EQ(WideFreeKickSetUp(&A(s)), 0);
        EXPECT_EQ(WideFreeKickSetUp(&H(s)), 0);
    }
    // 1000 + 1666.67 x 1500 / 3000 from the goal line, for every player.
    for (std::int32_t s = 0; s < 11; ++s) {
        EXPECT_NEAR(A(s).live.destination.z, 1833.33f, 0.02f) << s;
        EXPECT_NEAR(H(s).live.destination.z, 1833.33f, 0.02f) << s;
    }
    EXPECT_EQ(Ball().Live().receiver, &A(7));
}

TEST_F(RestartTest, AWideFreeKickMarkerIsAStarterEvenWithCountsAboveTen) {
    PlaceBall(MatchVector(800, 0, 5000));
    Ball().Live().fouled = &A(5);
    M().Away().SetSetPieceWord(0x3FF000u);  // five attacking counts of 3
    M().Away().SetKickOrder(1, {9, 10, 8, 6, 5, 4, 3, 2, 1, 7, 0});
    M().Away().SetRoleSlot(MatchSide::kWideFreeKick1, 5);
    // Slot 7 is tenth in the order (index 9): marked by home slot 10.
    WideFreeKickSetUp(&A(7));
    EXPECT_TRUE(H(10).IsDone());
    EXPECT_TRUE(H(10).live.destination.Equals(A(7).live.destination));
    // Slot 0 is eleventh (index 10) but the keeper keeps his point; a field
    // player there would need slot 11, which is no starter: no marker.
    M().Away().SetKickOrder(1, {9, 10, 8, 6, 5, 4, 3, 2, 0, 1, 7});
    MatchPlayer& bench = M().Home().Player(11);
    const TrackPoint before = bench.live;
    WideFreeKickSetUp(&A(7));
    EXPECT_FALSE(bench.IsDone());
    EXPECT_TRUE(bench.live.destination.Equals(before.destination));
    EXPECT_FLOAT_EQ(bench.live.moveTime, before.moveTime);
}

// A side that could not field eleven has an empty starter slot: it marks
// nobody, and no move of a player without a run speed makes the step
// endless (which stopped a whole match's clock).
TEST_F(RestartTest, AnEmptyMarkerSlotMarksNobodyAndTheStepStaysFinite) {
    PlaceBall(MatchVector(800, 0, 5000));
    Ball().Live().fouled = &A(5);
    M().Away().SetKickOrder(1, {9, 10, 8, 6, 5, 4, 3, 2, 1, 7, 0});
    M().Away().SetRoleSlot(MatchSide::kWideFreeKick1, 5);
    M().Live().stepDuration = 0.0f;
    MatchPlayer& empty = H(10);
    empty.player = ObjectRef();
    empty.runSpeed = 0.0f;     // no cached speed: a slot never filled
    WideFreeKickSetUp(&A(7));  // tenth in the order: home slot 10 would mark him
    EXPECT_FALSE(empty.IsDone());
    EXPECT_TRUE(std::isfinite(M().Live().stepDuration));
    // Moving the empty slot itself takes the minimum time.
    EXPECT_FLOAT_EQ(StartPlayerMove(empty, MatchVector(0, 0, 0), MatchVector(5000, 0, 5000)), 1.0f);
    EXPECT_FLOAT_EQ(StartUnboundedMove(empty, MatchVector(0, 0, 0), MatchVector(5000, 0, 5000)), 0.0f);
    EXPECT_TRUE(std::isfinite(M().Live().stepDuration));
}

TEST_F(RestartTest, TheFreeKickRunUpTurnsAnEighthOfACircleByTheTakersSide) {
    for (std::int32_t slot : {1, 4}) {
        MatchPlayer& taker = H(slot);
        PlaceBall(MatchVector(5500, 0, 10000));
        Put(taker, MatchVector(5500, 0, 10000));
        Ball().SetHolder(&taker);
        EXPECT_EQ(FreeKickRunUp(&taker), 0);
        EXPECT_EQ(Ball().Live().receiver, &taker);
        // 500 straight back from the goal at z = 17000, turned by 45 degrees
        // (minus 45 for the left-sided slot 1).
        ExpectPoint(taker.live.destination, slot == 1 ? 5500 + 353.55f : 5500 - 353.55f, 10000 - 353.55f);
        EXPECT_EQ(FreeKickRunToBall(&taker), 0);
        ExpectPoint(taker.live.destination, 5500, 10000);
    }
}

TEST_F(RestartTest, TheDirectFreeKickShootsWithinRangeAndPassesBeyond) {
    MatchPlayer& taker = H(9);
    taker.countersB = MatchPlayer::FullSkill::Set(taker.countersB, 1);
    for (std::int32_t s = 1; s < 11; ++s) Put(H(s), MatchVector(1000.0f * s, 0, 9000));
    Put(A(0), MatchVector(5500, 0, 16500));
    A(0).player = ObjectRef();  // keeper skill 0: challenge index 199
    Ball().SetHolder(&taker);
    // 3000 out, full skill: c = 100 / 4 + 25 = 50. From state 1: roll 16807
    // mod 100 = 7, on target, odd: x = 4833.33 + 70; the keeper's test
    // (skill index 199, t = 0.25) is passed by RandomUnit 0.1315: a goal.
    PlaceBall(MatchVector(5500, 0, 14000));
    Put(taker, MatchVector(5500, 0, 14000));
    SetGlobalRandomState(1);
    EXPECT_EQ(DirectFreeKickShot(&taker), 1);
    ExpectPoint(Ball().Live().flightEnd, 4903.33f, 17100);
    EXPECT_EQ(Ball().Live().passTarget, nullptr);
    EXPECT_EQ(Ball().Live().taker, &taker);
    EXPECT_TRUE(A(0).IsDone());
    EXPECT_NEAR(
        M().Live().stepDuration,
        Ball().Live().flightEnd.Subtract(MatchVector(5500, 0, 14000)).GroundLength() / (kKick + 75.0f),
        0.01f);
    // The same shot with eight goals already scored is stopped at the
    // keeper's depth, 1666.67 x 3000 / 8500 = 588.24 from his line.
    for (std::int32_t g = 0; g < 8; ++g) M().Home().AddGoal(&taker, 0);
    PlaceBall(MatchVector(5500, 0, 14000));
    SetGlobalRandomState(1);
    DirectFreeKickShot(&taker);
    EXPECT_EQ(Ball().Live().passTarget, &A(0));
    EXPECT_NEAR(Ball().Live().flightEnd.z, 17000 - 588.24f, 0.05f);
    EXPECT_NEAR(Ball().Live().flightEnd.x, 5500 + (4903.33f - 5500) * (2411.76f / 3100.0f), 0.05f);
    EXPECT_TRUE(A(0).live.destination.Equals(Ball().Live().flightEnd));
    // From 6666.67 exactly the taker passes instead.
    PlaceBall(MatchVector(5500, 0, 17000 - 6666.67f));
    Ball().Live().passTarget = nullptr;
    DirectFreeKickShot(&taker);
    ASSERT_NE(Ball().Live().passTarget, nullptr);
    EXPECT_EQ(Ball().Live().passTarget->side, &M().Home());
}

TEST_F(RestartTest, TheDirectFreeKicksChanceFallsWithDistance) {
    MatchPlayer& taker = H(9);
    taker.countersB = MatchPlayer::FullSkill::Set(taker.countersB, 1);  // A = 100
    A(0).player = ObjectRef();
    Put(A(0), MatchVector(5500, 0, 16500));
    // c = 25 + 25 within 3666.67, 25 + 15 within 4666.67, 25 + 5 within
    // 5666.67, else 25; the roll is the first draw: from state 18 it is 26,
    // from 48 it is 36, from 35 it is 45.
    struct Case {
        float distance;
        std::uint32_t seed;
        bool onTarget;
    };
    const Case cases[] = {{3000, 35, true}, {4000, 35, false}, {4000, 48, true},    {5000, 48, false},
                          {5000, 18, true}, {6000, 18, false}, {6000, 54321, false}};
    for (const Case& c : cases) {
        PlaceBall(MatchVector(5500, 0, 17000 - c.distance));
        Put(taker, MatchVector(5500, 0, 17000 - c.distance));
        Ball().SetHolder(&taker);
        SetGlobalRandomState(c.seed);
        EXPECT_EQ(DirectFreeKickShot(&taker), 1);
        const float x = Ball().Live().flightEnd.x;
        EXPECT_EQ(std::fabs(x - 5500) < 666.67f, c.onTarget) << c.distance << " from state " << c.seed;
    }
}

TEST_F(RestartTest, FreeKickPassesWithoutATeamMatePlayNoPass) {
    MatchPlayer& taker = H(3);
    for (std::int32_t s = 0; s < 11; ++s) {
        if (s != 3) Hold(H(s));
    }
    PlaceBall(MatchVector(3000, 0, 5000));
    Put(taker, MatchVector(3000, 0, 5000));
    for (SituationHandler h :
         {CentralFreeKickPass, OwnHalfFreeKickPass, WideFreeKickCross, DirectFreeKickShot}) {
        Ball().SetHolder(&taker);
        SetGlobalRandomState(77);
        EXPECT_EQ(h(&taker), 1);
        EXPECT_EQ(Ball().Live().passTarget, nullptr);
        EXPECT_EQ(GlobalRandomState(), 77u);
    }
}

TEST_F(RestartTest, TheWideCrossDrawsAtMostFiftyTwoTimes) {
    MatchPlayer& taker = H(3);
    PlaceBall(MatchVector(800, 0, 12000));
    Put(taker, MatchVector(800, 0, 12000));
    for (std::int32_t s = 0; s < 11; ++s) {
        if (s != 3) Put(H(s), MatchVector(1000.0f + 300 * s, 0, 9000));  // none deep enough
    }
    Ball().SetHolder(&taker);
    SetGlobalRandomState(kInitialGlobalRandomState);
    EXPECT_EQ(WideFreeKickCross(&taker), 1);
    // 52 draws for the receiver, then one for the bounce count.
    std::uint32_t state = kInitialGlobalRandomState;
    for (std::int32_t i = 0; i < 53; ++i) state = MinStdStep(state);
    EXPECT_EQ(GlobalRandomState(), state);
    EXPECT_NE(Ball().Live().passTarget, nullptr);
    // One mate deep enough among the eight nearest is found, with fewer draws.
    Put(H(10), MatchVector(1200, 0, 12500));
    SetGlobalRandomState(kInitialGlobalRandomState);
    WideFreeKickCross(&taker);
    EXPECT_EQ(Ball().Live().passTarget, &H(10));
}

// ------------------------------------------------------------------ penalty

TEST_F(RestartTest, PenaltySetUp) {
    M().SetRestartSide(0);  // the home side takes it at z = 17000
    M().Home().SetRoleSlot(MatchSide::kPenaltyTaker, 9);
    PlaceBall(MatchVector(5500, 0, 15000));
    for (std::int32_t s = 0; s < 11; ++s) {
        PenaltySetUp(&H(s));
        PenaltySetUp(&A(s));
    }
    EXPECT_EQ(Ball().Live().receiver, &H(9));
    ExpectPoint(H(9).live.destination, 5500, 15000);
    ExpectPoint(A(0).live.destination, 5500, 17000);
    // The away side has two forwards: home slots 1-2 on halfway, slot 3 at
    // depth 12750, the rest 3000 from the attacked goal line.
    for (std::int32_t s : {1, 2}) EXPECT_FLOAT_EQ(H(s).live.destination.z, 8500.0f) << s;
    EXPECT_FLOAT_EQ(H(3).live.destination.z, 12750.0f);
    for (std::int32_t s : {4, 5, 10}) EXPECT_FLOAT_EQ(H(s).live.destination.z, 14000.0f) << s;
    // Away midfielders on their own area's edge, forwards on halfway.
    EXPECT_FLOAT_EQ(A(6).live.destination.z, 14000.0f);
    EXPECT_FLOAT_EQ(A(10).live.destination.z, 8500.0f);
    for (std::int32_t s : {4, 6, 10}) {
        EXPECT_LE(std::fabs(H(s).live.destination.x - 5500), 3665.0f) << s;
    }
}

// The penalty taker may be any starter; a goalkeeper chosen for it walks to
// the spot and takes the ball like any other taker, and draws nothing on the
// way (an outfield taker's line point is drawn before he is sent to the spot).
TEST_F(RestartTest, AGoalkeeperWhoTakesThePenaltyWalksToTheSpotAndReceivesTheBall) {
    M().SetRestartSide(1);  // the away side takes it at z = 0
    M().Away().SetRoleSlot(MatchSide::kPenaltyTaker, 0);
    PlaceBall(MatchVector(5500, 0, 2000));
    Put(A(0), MatchVector(5500, 0, 16000));
    SetGlobalRandomState(77);
    EXPECT_EQ(PenaltySetUp(&A(0)), 0);
    EXPECT_EQ(GlobalRandomState(), 77u);
    EXPECT_EQ(Ball().Live().receiver, &A(0));
    EXPECT_TRUE(Placed(A(0)));
    ExpectPoint(A(0).live.destination, 5500, 2000);
    EXPECT_FLOAT_EQ(A(0).live.moveTime, 14000.0f / kSpeed);
    // The other keeper still goes to the middle of his goal line.
    EXPECT_EQ(PenaltySetUp(&H(0)), 0);
    ExpectPoint(H(0).live.destination, 5500, 0);
    // Without the role the away keeper keeps his place for the positioning.
    Ball().Live().receiver = nullptr;
    M().Away().SetRoleSlot(MatchSide::kPenaltyTaker, 9);
    EXPECT_EQ(PenaltySetUp(&A(0)), 1);
    EXPECT_EQ(Ball().Live().receiver, nullptr);
}

TEST_F(RestartTest, AFullSkillPenaltyIsAlwaysOnTargetAndTheChallengeReaches200) {
    MatchPlayer& taker = H(9);
    taker.countersB = MatchPlayer::FullSkill::Set(taker.countersB, 1);
    A(0).player = ObjectRef();  // a keeper of skill 0: index 100 - 0 + 100 = 200
    Put(A(0), MatchVector(5500, 0, 17000));
    for (std::uint32_t seed : {2u, 3u, 8442u}) {
        PlaceBall(MatchVector(5500, 0, 15000));
        Put(taker, MatchVector(5500, 0, 15000));
        Ball().SetHolder(&taker);
        M().Live().situation = kSituationPenaltyKick;
        SetGlobalRandomState(seed);
        EXPECT_EQ(PenaltyKick(&taker), 0);
        // From 8442 the goal roll is 99: below 200 / 4 + 50, not 199 / 4 + 50.
        EXPECT_EQ(M().Live().situation, kSituationPenaltyKick) << seed;
        EXPECT_EQ(Ball().Live().holder, nullptr);
        EXPECT_NEAR(Ball().Live().flightEnd.z, 17100.0f, 0.01f);
        EXPECT_LE(std::fabs(Ball().Live().flightEnd.x - 5500), 583.34f);
        EXPECT_EQ(Ball().Live().passTarget, &A(0));
    }
}

TEST_F(RestartTest, AWidePenaltyAtTheLowGoalFliesToMinus120) {
    MatchPlayer& taker = A(9);  // the away side attacks z = 0
    PlaceBall(MatchVector(5500, 0, 2000));
    Put(taker, MatchVector(5500, 0, 2000));
    Ball().SetHolder(&taker);
    ASSERT_LT(taker.SkillFor(2), 100);
    // From state 2 the on-target roll is 99 (missed below skill 100), the
    // next draw is even: wide, situation 57.
    SetGlobalRandomState(2);
    EXPECT_EQ(PenaltyKick(&taker), 0);
    EXPECT_EQ(M().Live().situation, kSituationShotWide);
    EXPECT_FLOAT_EQ(Ball().Live().flightEnd.z, -120.0f);
    EXPECT_GT(std::fabs(Ball().Live().flightEnd.x - 5500 * 1.2f), 666.67f * 1.2f);
    EXPECT_EQ(Ball().Live().passTarget, nullptr);
    EXPECT_EQ(M().RestartSide(), 1);
}

}  // namespace
}  // namespace varnok
