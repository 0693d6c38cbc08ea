// The ball between the ends of its flight: the display profile, a lofted
// ball's arcs and the ball at the carrier's feet. The clock, the step's
// start and duration are set by hand; only the bounce count draws.

#include <gtest/gtest.h>

#include "base/random.h"
#include "match/live/live_match.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

class BallFlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        SetSimulating(true);
        M().Live().phase = kPhaseFirstHalf;
        M().Live().situation = kSituationBallHolderDecision;
    }
    void TearDown() override { SetSimulating(false); }

    LiveMatch& M() { return w_.Match(); }
    MatchBallState& Ball() { return M().Ball(); }
    // A flight from s to e over a step of `total` ticks starting at 1000.
    void Fly(const MatchVector& s, const MatchVector& e, float total) {
        Ball().Live().flightStart = s;
        Ball().Live().flightEnd = e;
        M().Live().stepStart = 1000.0f;
        M().Live().stepDuration = total;
    }
    MatchVector At(float t) {
        M().SetClock(1000.0f + t);
        return Ball().UpdateDisplayPosition(false);
    }

    test::LiveMatchWorld w_;
};

TEST_F(BallFlightTest, TheProfileSpeedsUpCruisesAndSlowsToReachTheEndExactly) {
    // T = 40, 8000 long: a = 4, c = 28, w = 32, v = 250 a tick.
    Fly(MatchVector(0.0f, 0.0f, 0.0f), MatchVector(0.0f, 0.0f, 8000.0f), 40.0f);
    struct Case {
        float t, z;
    };
    const Case cases[] = {{0.0f, 0.0f},     {2.0f, 125.0f},   {4.0f, 500.0f},
                          {28.0f, 6500.0f}, {34.0f, 7625.0f}, {40.0f, 8000.0f}};
    for (const Case& c : cases) {
        const MatchVector p = At(c.t);
        EXPECT_NEAR(p.z, c.z, 0.01f) << c.t;
        EXPECT_FLOAT_EQ(p.y, 0.0f) << c.t;
    }
}

TEST_F(BallFlightTest, ALoftedBall6000LongPeaksAt1000AndLandsByItsArcPace) {
    Fly(MatchVector(0.0f, 0.0f, 0.0f), MatchVector(0.0f, 0.0f, 6000.0f), 60.0f);
    Ball().SetLofted(true);
    Ball().StoreBounceCount(1);
    Ball().Live().arcPace = 1.0f;
    struct Case {
        float pace, t, height;
    };
    const Case cases[] = {{1.0f, 30.0f, 1000.0f}, {1.0f, 60.0f, 0.0f}, {1.0f, 15.0f, 750.0f},
                          {1.2f, 25.0f, 1000.0f}, {1.2f, 51.0f, 0.0f}, {1.2f, 55.0f, 0.0f}};
    for (const Case& c : cases) {
        Ball().Live().arcPace = c.pace;
        M().SetClock(1000.0f + c.t);
        MatchVector p(1.0f, 7.0f, 2.0f);
        EXPECT_NEAR(Ball().BallHeight(&p), c.height, 0.5f) << c.pace << " " << c.t;
        EXPECT_NEAR(p.y, c.height, 0.5f);
    }
    EXPECT_NEAR(Ball().ArcHeight(), 1000.0f, 0.01f);
    // At the step's start the point is left as it was.
    M().SetClock(1000.0f);
    MatchVector p(1.0f, 7.0f, 2.0f);
    EXPECT_FLOAT_EQ(Ball().BallHeight(&p), 0.0f);
    EXPECT_FLOAT_EQ(p.y, 7.0f);
}

TEST_F(BallFlightTest, TheSecondOfTwoArcsPeaksInProportionToItsLength) {
    Fly(MatchVector(0.0f, 0.0f, 0.0f), MatchVector(0.0f, 0.0f, 6000.0f), 80.0f);
    Ball().SetLofted(true);
    Ball().StoreBounceCount(2);
    Ball().Live().arcPace = 1.0f;
    // Arcs 0..0.875 and 0.875..1; the second's middle at 0.9375 of 80 = 75.
    M().SetClock(1075.0f);
    MatchVector p;
    EXPECT_NEAR(Ball().BallHeight(&p), 1000.0f * 0.125f / 0.875f, 0.5f);
    // The first arc's middle at 0.4375 of 80 = 35 is the full 1000.
    M().SetClock(1035.0f);
    EXPECT_NEAR(Ball().BallHeight(&p), 1000.0f, 0.5f);
}

TEST_F(BallFlightTest, TheBounceCountIsDrawnByHowNearTheTargetWaits) {
    // State 1 draws 16807: 1 + 16807 mod 3 = 2 to a player's feet, else
    // 3 + 16807 mod 4 = 6.
    MatchPlayer& target = M().Home().Player(9);
    struct Case {
        const char* name;
        bool withTarget;
        float targetZ;  // the flight ends at (0, 0, 8000)
        std::int32_t situation;
        std::int32_t flag;
        std::int32_t count;
        std::uint32_t after;
    };
    const Case cases[] = {
        {"target_99_away", true, 8099.0f, 45, 1, 2, 16807u},
        {"target_100_away", true, 8100.0f, 45, 1, 6, 16807u},
        {"no_target", false, 8000.0f, 45, 1, 6, 16807u},
        {"over_the_bar_drawn_all_the_same", false, 8000.0f, 58, 1, 1, 16807u},
        {"flag_0_no_draw", true, 8000.0f, 45, 0, 0, 1u},
    };
    for (const Case& c : cases) {
        Fly(MatchVector(0.0f, 0.0f, 0.0f), MatchVector(0.0f, 0.0f, 8000.0f), 40.0f);
        M().Live().situation = c.situation;
        target.live.destination = MatchVector(0.0f, 0.0f, c.targetZ);
        Ball().Live().passTarget = c.withTarget ? &target : nullptr;
        Ball().SetLofted(true);
        SetGlobalRandomState(1u);
        EXPECT_EQ(Ball().SetBounceCount(c.flag), c.count) << c.name;
        EXPECT_EQ(Ball().Live().BounceCount(), c.count) << c.name;
        EXPECT_TRUE(Ball().IsLofted()) << c.name;
        EXPECT_EQ(GlobalRandomState(), c.after) << c.name;
    }
}

TEST_F(BallFlightTest, ACarriedBallIsAtTheHoldersFeet) {
    MatchPlayer& h = M().Home().Player(9);
    h.displayPosition = MatchVector(1234.0f, 0.0f, 4321.0f);
    Ball().SetHolder(&h);
    Fly(MatchVector(0.0f, 0.0f, 0.0f), MatchVector(0.0f, 0.0f, 8000.0f), 40.0f);
    for (std::int32_t s : {44, 49, 54, 62, 63}) {
        M().Live().situation = s;
        const MatchVector p = At(20.0f);
        EXPECT_FLOAT_EQ(p.x, 1234.0f) << s;
        EXPECT_FLOAT_EQ(p.z, 4321.0f) << s;
    }
    M().Live().situation = kSituationBallHolderDecision;
    EXPECT_NEAR(At(20.0f).z, 4500.0f, 0.01f);  // 500 + 250 x (20 - 4)
    Ball().UpdateDisplayPosition(true);
    EXPECT_NEAR(Ball().DisplayPosition().z, 4500.0f, 0.01f);
}

}  // namespace
}  // namespace varnok
