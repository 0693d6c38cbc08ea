// The lofted balls forward, each run on a hand-placed step: the code-built
// world's league fixture set up, every player given run speed 20 and kick
// power 40, players and ball placed by hand, the generator state pinned and
// the handler called for the holder inside the engine's simulation flag.
// The step lasts 0 ticks while the control grid is built, so every player
// covers just the fine cell (333.33 square) his destination lies in.
// Expected draws are worked out from the pinned states (x 16807 mod
// 2^31 - 1) in the comments.

#include <gtest/gtest.h>

#include <cstring>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "match/live/open_play_handlers.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "tests/match/live_match_world.h"
#include "tests/match/scripted_match_test.h"

namespace varnok {
namespace {

constexpr float kFine = 11000.0f / 33.0f;

// The centre of fine cell (column, row).
MatchVector Cell(std::int32_t column, std::int32_t row) {
    return MatchVector(static_cast<float>(column) * kFine + kFine / 2.0f, 0.0f,
                       static_cast<float>(row) * kFine + kFine / 2.0f);
}

class IntoSpaceTest : public test::ScriptedMatchTest {
protected:
    void SetUp() override {
        StartScripted(w_.LeagueFixture());
        if (HasFatalFailure()) return;
        // Home at z = 1000, away at z = 16000 (rows 3 and 48), x from 500
        // by 1000 (columns 1, 4, 7 ... 31).
        w_.LineUp(1000.0f, 16000.0f);
        ASSERT_EQ(M().Home().GetDirection(), 1);
        Fresh();
    }

    static void Unmark(MatchPlayer& p) {
        p.countersB = MatchPlayer::Placed::Set(p.countersB, 0);
        p.SetDone(false);
    }
    // The holder with the ball at his feet, in situation `situation`.
    void Give(MatchPlayer& p, const MatchVector& at, std::int32_t situation) {
        Put(p, at);
        w_.PlaceBall(at);
        Ball().SetHolder(&p);
        M().Live().situation = situation;
    }
    // A new step: a 0-tick step and a control grid to be built again.
    void Fresh() {
        M().Live().stepDuration = 0.0f;
        M().Pitch().SetControlGridTime(0.0f);
    }
};

using test::ExpectPoint;

// ------------------------------------------------------------- the contract

TEST_F(IntoSpaceTest, TheThreeAreInstalledRefuseWithoutPlayerSideOrMatchAndLeaveOthersAlone) {
    struct Entry {
        std::int32_t situation;
        SituationHandler handler;
        const char* name;
    };
    const Entry entries[] = {{46, LongBallIntoSpace, "LongBallIntoSpace"},
                             {47, ThroughBallIntoSpace, "ThroughBallIntoSpace"},
                             {48, CrossIntoBox, "CrossIntoBox"}};
    MatchPlayer loose;
    Give(H(9), Cell(16, 20), 45);
    for (const Entry& e : entries) {
        EXPECT_EQ(M().HandlerAt(e.situation), e.handler) << e.name;
        EXPECT_STREQ(M().HandlerName(e.situation), e.name);
        EXPECT_EQ(e.handler(nullptr), -1) << e.name;
        EXPECT_EQ(e.handler(&loose), -1) << e.name;
        // Not the holder: his formation move follows, nothing drawn or set.
        Ball().SetPassTarget(&H(10));
        SetGlobalRandomState(77u);
        EXPECT_EQ(e.handler(&H(8)), 1) << e.name;
        EXPECT_EQ(GlobalRandomState(), 77u) << e.name;
        EXPECT_EQ(Ball().Live().passTarget, &H(10)) << e.name;
        EXPECT_EQ(Ball().Live().holder, &H(9)) << e.name;
        EXPECT_EQ(M().Live().situation, kSituationBallHolderDecision) << e.name;
    }
}

// ---------------------------------------------------------------- the cross

TEST_F(IntoSpaceTest, ACrossScattersByTheSkillRollAndTheSameRollPicksTheReceiver) {
    MatchPlayer& h = H(9);
    GiveSkill(h, 60, 60);
    ASSERT_EQ(h.SkillFor(7), 60);
    // Box list: H(8), H(10) (slot order), c = 2.
    const MatchVector at8(4500.0f, 0.0f, 14500.0f);
    const MatchVector at10(6500.0f, 0.0f, 15500.0f);
    struct Case {
        std::uint32_t state;
        std::int32_t roll;  // below 60: scale 1; below 85: 2; else 3
        std::int32_t receiver;
        float px, pz;  // the landing point
        float t;       // distance from (5500, 12000) / 65
        float needed;  // the receiver's distance to p / 20
        float rx, rz;  // his new destination
        std::int32_t bounces;
        std::uint32_t after;
    };
    const Case cases[] = {
        // q 1, offsets (232, 994) of 0..999: he reaches p in time (1..3
        // bounces: 1 + 1529841117 mod 3).
        {37u, 59, 10, 6268.0f, 16494.0f, 70.1408f, 51.0358f, 6268.0f, 16494.0f, 1, 1529841117u},
        // q 2, offsets (1020, 1348) of 0..1999; a share of 0.2097.
        {80u, 60, 8, 5520.0f, 13152.0f, 17.7257f, 84.5208f, 4713.92f, 14217.30f, 5, 1334401226u},
        // q 3, offsets (1201, 1992).
        {10u, 70, 8, 3299.0f, 12508.0f, 34.7517f, 116.3020f, 4141.13f, 13904.78f, 4, 703671065u},
        // q 2, offsets (1828, 1699).
        {112u, 84, 8, 6328.0f, 12801.0f, 17.7236f, 124.7817f, 4759.64f, 14258.68f, 6, 1438664987u},
        // q 3, offsets (2774, 2792) of 0..2999.
        {2255u, 85, 10, 3726.0f, 12708.0f, 29.3856f, 196.7888f, 6085.77f, 15083.08f, 6, 837777103u},
    };
    for (const Case& c : cases) {
        Give(h, MatchVector(5500.0f, 0.0f, 12000.0f), 48);
        Put(H(8), at8);
        Put(H(10), at10);
        Unmark(H(8));
        Unmark(H(10));
        Ball().SetFoulingPlayer(&A(3));
        SetGlobalRandomState(c.state);
        EXPECT_EQ(CrossIntoBox(&h), 1) << c.roll;
        MatchPlayer& r = H(c.receiver);
        EXPECT_EQ(Ball().Live().passTarget, &r) << c.roll;
        EXPECT_EQ(Ball().Live().possessionSide, 0);
        EXPECT_EQ(Ball().Live().fouling, nullptr);
        EXPECT_EQ(Ball().Live().holder, &h);
        ExpectPoint(Ball().Live().flightStart, 5500.0f, 12000.0f, "start");
        ExpectPoint(Ball().Live().flightEnd, c.px, c.pz, "landing");
        EXPECT_NEAR(Ball().Live().flightDuration, c.t, 0.001f) << c.roll;
        EXPECT_NEAR(M().Live().stepDuration, c.t, 0.001f) << c.roll;
        ExpectPoint(r.live.position, c.receiver == 8 ? 4500.0f : 6500.0f,
                    c.receiver == 8 ? 14500.0f : 15500.0f, "run start");
        ExpectPoint(r.live.destination, c.rx, c.rz, "run end");
        EXPECT_NEAR(r.live.moveTime, c.t, 0.001f);
        EXPECT_TRUE(Placed(r));
        EXPECT_TRUE(r.IsDone());
        // The holder stays where he is, for as long as the receiver needs.
        ExpectPoint(h.live.destination, 5500.0f, 12000.0f, "holder");
        EXPECT_NEAR(h.live.moveTime, c.needed, 0.001f) << c.roll;
        EXPECT_TRUE(Ball().Live().Lofted());
        EXPECT_EQ(Ball().Live().BounceCount(), c.bounces) << c.roll;
        EXPECT_EQ(GlobalRandomState(), c.after) << c.roll;
        EXPECT_EQ(M().Live().situation, kSituationCrossIntoBox);
    }
}

TEST_F(IntoSpaceTest, AShortCrossHasNoLeastDuration) {
    MatchPlayer& h = H(9);
    GiveSkill(h, 60, 60);
    struct Case {
        std::uint32_t state;
        float px, pz;
        float t;
        float rx, rz;
        std::int32_t bounces;
    };
    // The receiver H(10) 100 from the ball, alone in the box. State 14159:
    // roll 13 (scale 1), q 1, offsets (1, 4): 104.0 at 65 a tick. State 133:
    // roll 31, q 2, offsets (9, 47): 53.8 from the ball, under a tick.
    const Case cases[] = {{14159u, 5499.0f, 14504.0f, 1.60007f, 5499.0f, 14504.0f, 2},
                          {133u, 5509.0f, 14453.0f, 0.82706f, 5503.11f, 14483.75f, 1}};
    for (const Case& c : cases) {
        Give(h, MatchVector(5500.0f, 0.0f, 14400.0f), 48);
        Put(H(10), MatchVector(5500.0f, 0.0f, 14500.0f));
        SetGlobalRandomState(c.state);
        EXPECT_EQ(CrossIntoBox(&h), 1);
        EXPECT_EQ(Ball().Live().passTarget, &H(10));
        ExpectPoint(Ball().Live().flightEnd, c.px, c.pz);
        EXPECT_NEAR(M().Live().stepDuration, c.t, 0.0001f) << c.state;
        EXPECT_NEAR(Ball().Live().flightDuration, c.t, 0.0001f);
        ExpectPoint(H(10).live.destination, c.rx, c.rz);
        EXPECT_EQ(Ball().Live().BounceCount(), c.bounces);
    }
}

TEST_F(IntoSpaceTest, ACrossWithNobodyInTheBoxDribblesOrDecidesAgainAtEvenOdds) {
    MatchPlayer& h = H(9);
    // The box the home side attacks is empty: his team-mates stand at
    // z = 1000, in the box it defends, and are not counted.
    struct Case {
        std::uint32_t state;
        std::int32_t result;
        std::int32_t situation;
    };
    // State 100: even, the dribble (49). State 107: odd, the pass-or-run
    // choice (45), whose own draw is odd again with nobody within reach:
    // the run (44).
    for (const Case c : {Case{100u, 0, 49}, Case{107u, 0, 44}}) {
        Give(h, MatchVector(5500.0f, 0.0f, 12000.0f), 48);
        Ball().SetPassTarget(&H(10));
        SetGlobalRandomState(c.state);
        EXPECT_EQ(CrossIntoBox(&h), c.result) << c.state;
        EXPECT_EQ(M().Live().situation, c.situation) << c.state;
        EXPECT_EQ(Ball().Live().passTarget, nullptr);
        EXPECT_EQ(Ball().Live().holder, &h);
        EXPECT_FALSE(Ball().Live().Lofted());
        EXPECT_TRUE(Placed(h));
    }
}

// ------------------------------------------------------------ balls into space

// H(7) and A(4) share the fine cell (20, 20): control value 10 - 10 = 0, the
// most advanced cell the home side reaches, so the space; H(7) its runner
// and A(4) its defender. The first draw is the lead beyond the cell centre:
// state 1 draws 16807 (147 mod 1666); state 5 draws 84035 (735).
TEST_F(IntoSpaceTest, ALongBallsRunnerStopsATenthShortAThroughBallsRunnerReachesIt) {
    struct Case {
        const char* name;
        SituationHandler handler;
        std::int32_t situation;
        float holderZ;
        std::uint32_t state;
        float landingZ;
        float t;
        float runnerZ;  // H(7)'s new destination (x stays 6833.33)
        bool target;    // H(7) is the pass target
        float defenderX, defenderZ;
        std::int32_t bounces;
        std::uint32_t after;
    };
    const Case cases[] = {
        // 6833.33 + 1666.67 + 147; 2 x 40 a tick: 103.19 ticks; H(7) needs
        // 90.68: 0.9 of the way. Then q (282475249 mod 4 = 1, no keeper)
        // and the bounces: 3 + 1622650073 mod 4.
        {"long_ball", LongBallIntoSpace, 46, 500.0f, 1u, 8647.0f, 103.1923f, 8465.63f, false, 6833.33f,
         8647.0f, 4, 1622650073u},
        // 6833.33 + 666.67 + 147; 75 a tick: 96.94 ticks, H(7) needs 40.68:
        // he gets there. Bounces 3 + 282475249 mod 4.
        {"through_ball", ThroughBallIntoSpace, 47, 500.0f, 1u, 7647.0f, 96.9374f, 7647.0f, true, 6833.33f,
         7647.0f, 4, 282475249u},
        // From z = 4000: 59.20 ticks, H(7) needs 70.08: a share of 0.8447,
        // A(4) one of 0.8858.
        {"through_ball_short", ThroughBallIntoSpace, 47, 4000.0f, 5u, 8235.0f, 59.1991f, 8017.32f, false,
         6840.95f, 8082.51f, 4, 1412376245u},
    };
    for (const Case& c : cases) {
        Fresh();
        MatchPlayer& h = H(5);
        Give(h, MatchVector(5500.0f, 0.0f, c.holderZ), c.situation);
        const MatchVector runnerAt = Cell(20, 20);
        Put(H(7), runnerAt);
        Put(A(4), MatchVector(6900.0f, 0.0f, 6900.0f));
        Unmark(H(7));
        Unmark(A(4));
        Ball().SetTaker(&H(2));
        SetGlobalRandomState(c.state);
        EXPECT_EQ(c.handler(&h), 1) << c.name;
        EXPECT_EQ(M().Live().situation, c.situation) << c.name;
        EXPECT_EQ(Ball().Live().holder, nullptr) << c.name;
        EXPECT_EQ(Ball().Live().taker, nullptr) << c.name;
        EXPECT_EQ(Ball().Live().passTarget, c.target ? &H(7) : nullptr) << c.name;
        ExpectPoint(Ball().Live().flightStart, 5500.0f, c.holderZ, c.name);
        ExpectPoint(Ball().Live().flightEnd, 6833.33f, c.landingZ, c.name);
        EXPECT_NEAR(Ball().Live().flightDuration, c.t, 0.001f) << c.name;
        EXPECT_NEAR(M().Live().stepDuration, c.t, 0.001f) << c.name;
        EXPECT_TRUE(Ball().Live().Lofted()) << c.name;
        EXPECT_EQ(Ball().Live().BounceCount(), c.bounces) << c.name;

        ExpectPoint(H(7).live.position, runnerAt.x, runnerAt.z, c.name);
        ExpectPoint(H(7).live.destination, 6833.33f, c.runnerZ, c.name);
        EXPECT_NEAR(H(7).live.moveTime, c.t, 0.001f) << c.name;
        EXPECT_TRUE(Placed(H(7))) << c.name;
        EXPECT_TRUE(H(7).IsDone()) << c.name;
        ExpectPoint(A(4).live.position, 6900.0f, 6900.0f, c.name);
        ExpectPoint(A(4).live.destination, c.defenderX, c.defenderZ, c.name);
        EXPECT_NEAR(A(4).live.moveTime, c.t, 0.001f) << c.name;
        EXPECT_FALSE(Placed(A(4))) << c.name;
        EXPECT_TRUE(A(4).IsDone()) << c.name;
        EXPECT_EQ(GlobalRandomState(), c.after) << c.name;
    }
}

TEST_F(IntoSpaceTest, AKeepersLongBallIntoTheBoxIsPulledBackThreeTimesInFour) {
    // H(9) alone in cell (16, 40) at (5500, 13500), the space; nobody of the
    // away side covers it, so A(5), the away outfield player nearest the
    // landing point, runs for it. Draws: the lead (mod 1666), q (mod 4),
    // for a keeper with q not 0 the pull-back (mod 1666), the bounces.
    // H(9) goes 0.9 of the way (runnerZ); A(5) all of it.
    struct Case {
        std::int32_t holder;
        std::uint32_t state;
        float landingZ;
        float runnerZ;
        std::uint32_t after;
    };
    const Case cases[] = {
        {0, 1u, 14000.0f - 1059.0f, 12996.9f, 984943658u},  // q 1
        {0, 2u, 14000.0f - 801.0f, 13229.1f, 1969887316u},  // q 2
        {0, 3u, 14000.0f - 543.0f, 13461.3f, 807347327u},   // q 3
        {0, 4u, 15754.67f, 15529.2f, 48149351u},            // q 0: 13500 + 1666.67 + 588
        {1, 1u, 15313.67f, 15132.3f, 1622650073u},          // q 1, no keeper: 13500 + 1666.67 + 147
    };
    for (const Case& c : cases) {
        Fresh();
        w_.LineUp(1000.0f, 16000.0f);
        MatchPlayer& h = H(c.holder);
        Give(h, MatchVector(5500.0f, 0.0f, 500.0f), 46);
        Put(H(9), Cell(16, 40));
        SetGlobalRandomState(c.state);
        EXPECT_EQ(LongBallIntoSpace(&h), 1) << c.state;
        ExpectPoint(Ball().Live().flightEnd, 5500.0f, c.landingZ, "landing");
        EXPECT_EQ(GlobalRandomState(), c.after) << c.state << " " << c.holder;
        ExpectPoint(H(9).live.destination, 5500.0f, c.runnerZ, "runner");
        ExpectPoint(A(5).live.destination, 5500.0f, c.landingZ, "defender");
        EXPECT_EQ(Ball().Live().passTarget, nullptr);
    }
}

TEST_F(IntoSpaceTest, WithNobodyElseCoveringTheSpaceTheNearestOutfieldPlayersChaseTheBall) {
    // The holder H(5) is the home side's most advanced player: the space is
    // his own cell (16, 20) in his own half. The ball still goes forward by
    // 1666.67 + 147 from the cell centre. He is the nearest of his side to
    // it, so the runner is the next: H(4) and H(6) are level at z = 1000 and
    // shirt order puts H(4) first. The away side's nearest outfield player
    // is A(5); the keepers stay out of it.
    MatchPlayer& h = H(5);
    Give(h, Cell(16, 20), 46);
    SetGlobalRandomState(1u);
    EXPECT_EQ(LongBallIntoSpace(&h), 1);
    ExpectPoint(Ball().Live().flightEnd, 5500.0f, 8647.0f);
    // 1813.67 at 80 a tick.
    EXPECT_NEAR(M().Live().stepDuration, 22.6708f, 0.001f);
    ExpectPoint(H(4).live.position, 4500.0f, 1000.0f);
    ExpectPoint(H(4).live.destination, 4558.79f, 1449.59f);
    EXPECT_TRUE(Placed(H(4)));
    ExpectPoint(A(5).live.destination, 5500.0f, 15546.58f);
    EXPECT_TRUE(A(5).IsDone());
    for (MatchPlayer* p : {&H(0), &H(6), &A(0), &A(4)}) EXPECT_FALSE(p->IsDone());
    ExpectPoint(h.live.destination, 5500.0f, Cell(16, 20).z);
    EXPECT_EQ(Ball().Live().holder, nullptr);

    // The away keeper sharing the space with H(9) is no defender for it:
    // A(5), nearest of the outfield players to (5500, 14833.33 + 666.67 +
    // 147), runs instead.
    Fresh();
    w_.LineUp(1000.0f, 16000.0f);
    for (MatchSide* side : {&M().Home(), &M().Away()}) {
        for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) side->Player(s).SetDone(false);
    }
    Give(h, MatchVector(5500.0f, 0.0f, 500.0f), 47);
    Put(H(9), Cell(16, 44));
    Put(A(0), Cell(16, 44));
    SetGlobalRandomState(1u);
    EXPECT_EQ(ThroughBallIntoSpace(&h), 1);
    ExpectPoint(Ball().Live().flightEnd, 5500.0f, 15647.0f);
    EXPECT_EQ(Ball().Live().passTarget, &H(9));
    ExpectPoint(A(5).live.destination, 5500.0f, 15647.0f);
    EXPECT_TRUE(A(5).IsDone());
    EXPECT_FALSE(A(0).IsDone());
    ExpectPoint(A(0).live.destination, 5500.0f, Cell(16, 44).z);
}

TEST_F(IntoSpaceTest, TheSpaceSearchByDirectionOfPlay) {
    struct Case {
        const char* name;
        bool home;
        float landingX, landingZ;
        std::int32_t runner;  // of the holder's side, the pass target
        std::int32_t defender;
        float defenderX, defenderZ;
        float t;
    };
    const Case cases[] = {
        // Attacking up: row 35 is the highest the home side reaches; in it
        // (26, 35) with H(4) and H(6) (20) beats (8, 35) with H(3) (10);
        // the 20 of (5, 30) further back counts for nothing. Its covering
        // slot is the last of the two, H(6). A through ball to
        // (8833.33, 11833.33 + 666.67 + 147); A(8) nearest of the others.
        {"up", true, 8833.33f, 12647.0f, 6, 8, 8832.29f, 12657.53f, 167.9475f},
        // Attacking down (the away side, the holder A(9) in cell (16, 40)):
        // from row 50 down, (1, 48) is the first cell, (16, 40) the holder's
        // own, (10, 30) with A(7) and A(8) is stronger (20), and (22, 20)
        // with A(6) alone (10) still takes over as a cell the side controls
        // nearer the goal it attacks; the home cells in row 3 (-10) never
        // do. Landing 6833.33 - 666.67 - 147; H(7) nearest of the others.
        {"down", false, 7500.0f, 6019.67f, 6, 7, 7500.0f, 3064.82f, 103.2412f},
    };
    for (const Case& c : cases) {
        Fresh();
        w_.LineUp(1000.0f, 16000.0f);
        MatchSide& own = c.home ? M().Home() : M().Away();
        MatchSide& other = c.home ? M().Away() : M().Home();
        MatchPlayer* h = nullptr;
        if (c.home) {
            h = &H(5);
            Give(*h, MatchVector(5500.0f, 0.0f, 500.0f), 47);
            Put(H(1), Cell(5, 30));
            Put(H(2), Cell(5, 30));
            Put(H(3), Cell(8, 35));
            Put(H(4), Cell(26, 35));
            Put(H(6), Cell(26, 35));
        } else {
            h = &A(9);
            Give(*h, Cell(16, 40), 47);
            Put(A(7), Cell(10, 30));
            Put(A(8), Cell(10, 30));
            Put(A(6), Cell(22, 20));
        }
        SetGlobalRandomState(1u);
        EXPECT_EQ(ThroughBallIntoSpace(h), 1) << c.name;
        ExpectPoint(Ball().Live().flightEnd, c.landingX, c.landingZ, c.name);
        EXPECT_NEAR(M().Live().stepDuration, c.t, 0.001f) << c.name;
        MatchPlayer& r = own.Player(c.runner);
        EXPECT_EQ(Ball().Live().passTarget, &r) << c.name;
        EXPECT_EQ(Ball().Live().possessionSide, c.home ? 0 : 1) << c.name;
        ExpectPoint(r.live.destination, c.landingX, c.landingZ, c.name);
        ExpectPoint(other.Player(c.defender).live.destination, c.defenderX, c.defenderZ, c.name);
        EXPECT_TRUE(other.Player(c.defender).IsDone()) << c.name;
    }
}

// ------------------------------------------------------------ handing over

TEST_F(IntoSpaceTest, EachBallIntoSpaceHandsOverWhereItCannotBePlayed) {
    // In the attacking half (long ball) or third (through ball) the cross
    // is played instead; H(10) waits in the box at (6500, 15500). State 37
    // crosses to him (see the cross above; skill 100 here: scale 1).
    H(9).countersB = MatchPlayer::FullSkill::Set(H(9).countersB, 1);
    struct Gate {
        SituationHandler handler;
        std::int32_t situation;
        float z;
        std::int32_t after;
    };
    const Gate gates[] = {{LongBallIntoSpace, 46, 8501.0f, 48},
                          {ThroughBallIntoSpace, 47, 11334.0f, 48},
                          // The own half and short of the third: played.
                          {LongBallIntoSpace, 46, 8500.0f, 46},
                          {ThroughBallIntoSpace, 47, 11333.0f, 47}};
    for (const Gate& g : gates) {
        Fresh();
        Give(H(9), MatchVector(5500.0f, 0.0f, g.z), g.situation);
        Put(H(10), MatchVector(6500.0f, 0.0f, 15500.0f));
        SetGlobalRandomState(37u);
        EXPECT_EQ(g.handler(&H(9)), 1) << g.z;
        EXPECT_EQ(M().Live().situation, g.after) << g.z;
        if (g.after == 48) {
            EXPECT_EQ(Ball().Live().passTarget, &H(10)) << g.z;
        }
        EXPECT_TRUE(Ball().Live().Lofted());
    }

    // No open space anywhere (a fresh, empty control grid): the long ball
    // gives way to the through ball, that to the pass-or-run choice, which
    // with nobody within reach dribbles (state 100, even) or runs (101).
    struct Chain {
        std::uint32_t state;
        std::int32_t situation;
    };
    for (const Chain c : {Chain{100u, 49}, Chain{101u, 44}}) {
        Give(H(9), MatchVector(5500.0f, 0.0f, 5000.0f), 46);
        M().Pitch().ClearControlGrid();
        M().Pitch().SetControlGridTime(M().Clock());
        SetGlobalRandomState(c.state);
        EXPECT_EQ(LongBallIntoSpace(&H(9)), 0) << c.state;
        EXPECT_EQ(M().Live().situation, c.situation) << c.state;
        EXPECT_EQ(Ball().Live().holder, &H(9));
        EXPECT_FALSE(Ball().Live().Lofted());
    }
}

}  // namespace
}  // namespace varnok
