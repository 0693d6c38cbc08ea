// The display motion of a player: the run along the displayed move (set up
// on the first frame into the step, with the player's own generator), the arrival
// at the run's time, the shuffle around the end on one-tick frames, the
// player panel, and the live match running it every frame.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "match/live/match_player.h"
#include "people/player.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

class DisplayMotionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture())); }
    void TearDown() override { SetSimulating(false); }
    LiveMatch& M() { return w_.Match(); }
    // Slot 4 of the home side: world player 5.
    MatchPlayer& Runner() { return M().Home().Player(4); }

    // A frame of the step that starts at tick 1000 and lasts 100, the move
    // from (1000, 0, 1000) to (1000, 0, 1400) at 10 units a tick: a run of
    // 40 ticks.
    static DisplayFrame Frame(float t, float frameStep, bool standStill = false) {
        DisplayFrame f;
        f.stepStart = 1000.0f;
        f.stepDuration = 100.0f;
        f.clock = 1000.0f + t;
        f.frameStep = frameStep;
        f.from = MatchVector(1000.0f, 0.0f, 1000.0f);
        f.to = MatchVector(1000.0f, 0.0f, 1400.0f);
        f.speed = 10.0f;
        f.standStill = standStill;
        return f;
    }

    test::LiveMatchWorld w_;
};

void ExpectAt(const MatchVector& v, float x, float z, const std::string& what) {
    EXPECT_NEAR(v.x, x, 1e-3f) << what;
    EXPECT_EQ(v.y, 0.0f) << what;
    EXPECT_NEAR(v.z, z, 1e-3f) << what;
}

TEST_F(DisplayMotionTest, TheRunSpeedsUpCruisesSlowsDownAndArrivesAtTheRunTime) {
    MatchPlayer& p = Runner();
    // a = 10, b = 30, cruise 400 / 30 a tick, start and end speed 0.9 of it.
    struct Case {
        float t;
        float z;
    };
    const Case cases[] = {{1.0f, 1006.0667f},  {5.0f, 1031.6667f},  {10.0f, 1066.6667f},
                          {20.0f, 1200.0f},    {30.0f, 1333.3333f}, {35.0f, 1368.3333f},
                          {39.0f, 1393.9333f}, {40.0f, 1400.0f},    {70.0f, 1400.0f}};
    for (const Case& c : cases) {
        p.AnimateDisplay(Frame(c.t, 2.0f));
        ExpectAt(p.displayPosition, 1000.0f, c.z, "t " + std::to_string(c.t));
    }
    EXPECT_EQ(p.segmentTime, 40.0f);
    EXPECT_EQ(p.accelerationEnd, 10.0f);
    EXPECT_EQ(p.decelerationStart, 30.0f);
    // Arrived exactly on the end.
    EXPECT_EQ(p.displayPosition.z, 1400.0f);
    // Before the step starts he stands on its start.
    p.AnimateDisplay(Frame(-5.0f, 2.0f));
    ExpectAt(p.displayPosition, 1000.0f, 1000.0f, "before the step");
}

// The first frame into a step sets its segment up, also a frame of more
// than one tick that jumps over the step's first tick (every match speed
// but the slowest); the frames after it keep the values.
TEST_F(DisplayMotionTest, TheFirstFrameIntoTheStepSetsTheSegmentUp) {
    MatchPlayer& p = Runner();
    p.AnimateDisplay(Frame(1.0f, 1.0f));
    ASSERT_EQ(p.segmentTime, 40.0f);
    // The next step (from tick 2000, a move of 800 at 10 a tick) is first
    // shown two ticks in: its own run of 80 ticks is set up.
    p.newSegment = 0;
    DisplayFrame f = Frame(0.0f, 2.0f);
    f.stepStart = 2000.0f;
    f.from = MatchVector(2000.0f, 0.0f, 2000.0f);
    f.to = MatchVector(2000.0f, 0.0f, 2800.0f);
    f.clock = 2002.0f;
    p.AnimateDisplay(f);
    EXPECT_EQ(p.segmentTime, 80.0f);
    EXPECT_EQ(p.newSegment, 1);
    // The frames after it run that move: a = 20, b = 60, cruise 800 / 60 a
    // tick; half-way (t 40) it is at 2000 + 800/60 x (10 + 20).
    p.newSegment = 0;
    for (const float t : {4.0f, 20.0f, 40.0f}) {
        f.clock = 2000.0f + t;
        p.AnimateDisplay(f);
    }
    EXPECT_EQ(p.newSegment, 0);
    ExpectAt(p.displayPosition, 2000.0f, 2400.0f, "half-way");
    // Not yet at the end before the run's time.
    f.clock = 2070.0f;
    p.AnimateDisplay(f);
    EXPECT_LT(p.displayPosition.z, 2800.0f);
    EXPECT_GT(p.displayPosition.z, 2700.0f);
    // A frame of the step before its start sets nothing up.
    p.AnimateDisplay(Frame(-1.0f, 2.0f));
    EXPECT_EQ(p.segmentTime, 80.0f);
}

TEST_F(DisplayMotionTest, TheShuffleDrawsFromThePlayersOwnGenerator) {
    MatchPlayer& p = Runner();
    // A move of no length: both heading parts come from the player's
    // generator, seeded with 3 x 2^24 + 5 + 1001 = 50332654 (draws
    // 1979842507 and 2101388531).
    SetGlobalRandomState(777u);
    DisplayFrame f = Frame(1.0f, 2.0f);
    f.to = f.from;
    p.AnimateDisplay(f);
    EXPECT_EQ(GlobalRandomState(), 777u);
    EXPECT_FLOAT_EQ(p.heading.x, 3.0f);
    EXPECT_EQ(p.heading.y, 0.0f);
    EXPECT_FLOAT_EQ(p.heading.z, 1.4f);
    // A run of no time: he counts as arrived at once and stands on the
    // spot; the first one-tick frame moves him by that heading.
    ExpectAt(p.displayPosition, 1000.0f, 1000.0f, "no move");
    f.clock = 1002.0f;
    f.frameStep = 1.0f;
    p.AnimateDisplay(f);
    ExpectAt(p.displayPosition, 1003.0f, 1001.4f, "first shuffle");
    EXPECT_EQ(GlobalRandomState(), 777u);

    // The straight move only needs the x part. Player 6's generator (seed
    // 50332655) draws 1979859314 first: (4 + 1) / 10 x 10 = 5; z is the
    // run's direction, 7.
    MatchPlayer& q = M().Home().Player(5);
    q.AnimateDisplay(Frame(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(q.heading.x, 5.0f);
    EXPECT_FLOAT_EQ(q.heading.z, 7.0f);
    EXPECT_EQ(GlobalRandomState(), 777u);
}

TEST_F(DisplayMotionTest, AnArrivedPlayerShufflesOnlyOnOneTickFrames) {
    MatchPlayer& p = Runner();
    p.track.Clear(PlayerTrack::kFullCapacity);
    p.track.Push(TrackPoint::Fresh());
    p.track.Push(TrackPoint::Fresh());
    p.AnimateDisplay(Frame(1.0f, 1.0f));
    p.AnimateDisplay(Frame(39.0f, 1.0f));
    ExpectAt(p.displayPosition, 1000.0f, 1393.9333f, "t 39");
    // The first arrived frame: the set-up heading (3, 0, 7), no pull back.
    p.AnimateDisplay(Frame(40.0f, 1.0f));
    ExpectAt(p.displayPosition, 1003.0f, 1400.9333f, "t 40");
    EXPECT_EQ(p.newSegment, 0);
    // Then the heading turns toward the end, one unit a frame.
    p.AnimateDisplay(Frame(41.0f, 1.0f));
    ExpectAt(p.displayPosition, 1005.0451f, 1407.6363f, "t 41");
    p.AnimateDisplay(Frame(42.0f, 1.0f));
    ExpectAt(p.displayPosition, 1006.5390f, 1413.5049f, "t 42");
    // The next step's move starts where he stands.
    EXPECT_TRUE(p.track.slots[0].position.Equals(p.displayPosition));
    ExpectAt(p.previousDisplayPosition, 1005.0451f, 1407.6363f, "previous");
    // A frame of any other advance puts him on the end.
    for (const float step : {2.0f, 0.5f, 8.0f}) {
        p.AnimateDisplay(Frame(43.0f, step));
        ExpectAt(p.displayPosition, 1000.0f, 1400.0f, "step " + std::to_string(step));
    }
}

TEST_F(DisplayMotionTest, TheHeadingIsHeldToTheRunSpeed) {
    MatchPlayer& p = Runner();
    DisplayFrame f = Frame(1.0f, 1.0f);
    f.speed = 5.0f;  // a run of 80 ticks, cut to the step's 100
    p.AnimateDisplay(f);
    f.clock = 1080.0f;
    p.AnimateDisplay(f);
    // The set-up heading (3, 0, 7) is longer than 5: scaled to length 5.
    EXPECT_NEAR(p.heading.Length(), 5.0f, 1e-4f);
    EXPECT_NEAR(p.heading.x / p.heading.z, 3.0f / 7.0f, 1e-5f);
}

TEST_F(DisplayMotionTest, TheGoalkeeperAndAFreeKickTakerKeepStillOnceArrived) {
    MatchPlayer& p = Runner();
    p.track.Clear(PlayerTrack::kFullCapacity);
    p.track.Push(TrackPoint::Fresh());
    p.track.Push(TrackPoint::Fresh());
    p.AnimateDisplay(Frame(1.0f, 1.0f, true));
    p.AnimateDisplay(Frame(39.0f, 1.0f, true));
    for (const float t : {40.0f, 41.0f, 50.0f}) {
        p.AnimateDisplay(Frame(t, 1.0f, true));
        ExpectAt(p.displayPosition, 1000.0f, 1393.9333f, "t " + std::to_string(t));
        EXPECT_EQ(p.heading.Length(), 0.0f);
    }
    EXPECT_TRUE(p.track.slots[0].position.Equals(p.displayPosition));
    p.AnimateDisplay(Frame(51.0f, 4.0f, true));
    ExpectAt(p.displayPosition, 1000.0f, 1400.0f, "four ticks");
}

// What the live match hands the motion: on a one-tick frame the goalkeeper,
// and the ball holder while a free kick is prepared, stay on the spot they
// arrived at; everybody else shuffles. The test's step stands in the live
// records, read while the simulation flag is set.
TEST_F(DisplayMotionTest, TheBallHolderKeepsStillWhileAFreeKickIsPrepared) {
    ASSERT_EQ(M().KickOff(1.0f), 1);
    ASSERT_EQ(M().Step(), 1.0f);
    MatchPlayer& keeper = M().Home().Player(0);
    MatchPlayer& taker = Runner();
    MatchPlayer& other = M().Home().Player(5);
    const MatchVector spot(3000.0f, 0.0f, 5000.0f);
    SetSimulating(true);
    M().Ball().SetHolder(&taker);
    struct Case {
        std::int32_t situation;
        bool takerStill;
    };
    const Case cases[] = {{19, true}, {20, true}, {24, true}, {25, true},  {29, true},
                          {30, true}, {34, true}, {35, true}, {21, false}, {12, false}};
    for (const Case& c : cases) {
        M().Live().situation = c.situation;
        M().Live().stepStart = 5000.0f;
        M().Live().stepDuration = 100.0f;
        // A move of no length: arrived on the first frame of the step.
        for (MatchPlayer* p : {&keeper, &taker, &other}) {
            test::LiveMatchWorld::Place(*p, spot);
            p->displayPosition = spot;
        }
        M().SetClock(5001.0f);
        for (MatchPlayer* p : {&keeper, &taker, &other}) p->AnimateDisplay();
        EXPECT_TRUE(keeper.displayPosition.Equals(spot)) << c.situation;
        EXPECT_EQ(taker.displayPosition.Equals(spot), c.takerStill) << c.situation;
        EXPECT_FALSE(other.displayPosition.Equals(spot)) << c.situation;
    }
}

// A zero-length step set the run up with no acceleration or deceleration
// time; a later step shown with those values must not turn the display
// position into infinities.
TEST_F(DisplayMotionTest, ARunSetUpInAStepOfNoTimeStaysFinite) {
    MatchPlayer& p = Runner();
    // The run is set up in a step of no time; the frames after it (two
    // ticks each) stay finite and put him on the end.
    DisplayFrame f = Frame(1.0f, 1.0f);
    f.stepDuration = 0.0f;
    p.AnimateDisplay(f);
    EXPECT_EQ(p.segmentTime, 40.0f);
    f.frameStep = 2.0f;
    for (const float t : {3.0f, 5.0f, 21.0f}) {
        f.clock = 1000.0f + t;
        p.AnimateDisplay(f);
        EXPECT_TRUE(std::isfinite(p.displayPosition.x) && std::isfinite(p.displayPosition.z)) << t;
    }
    ExpectAt(p.displayPosition, 1000.0f, 1400.0f, "no time");
}

TEST_F(DisplayMotionTest, ThePanelGetsTheCellAndThePlayersFiguresCutToFit) {
    MatchPlayer& p = Runner();
    Player& world = *p.GetWorldPlayer();
    world.SetSurnameId(1);  // "Kestrow"
    world.SetStoredAttribute(Player::kAttributeFitness, 87);
    for (int i = 0; i < 2; ++i) p.AddTackleWon();
    p.AddFoul();
    for (int i = 0; i < 13; ++i) p.AddPassPlayed();
    for (int i = 0; i < 4; ++i) p.AddShot();
    ASSERT_TRUE(M().Home().AddGoal(&p, 0));
    p.displayPosition = MatchVector(3500.0f, 0.0f, 12200.0f);

    PlayerInfoPanel panel{-7, -7, -7};
    char texts[MatchPlayer::kInfoTexts][16] = {};
    // Nothing before a panel is attached.
    p.FillInfoPanel();
    EXPECT_EQ(texts[0][0], '\0');
    p.AttachInfoPanel(&panel);
    // Without all eight texts only the cell is written.
    for (std::int32_t i = 0; i < MatchPlayer::kInfoTexts - 1; ++i) p.SetInfoText(i, TextTarget{texts[i], 16});
    p.FillInfoPanel();
    EXPECT_EQ(panel.column, 3);
    EXPECT_EQ(panel.row, 12);
    EXPECT_EQ(texts[0][0], '\0');
    p.SetInfoText(7, TextTarget{texts[7], 16});
    p.FillInfoPanel();
    const char* expected[MatchPlayer::kInfoTexts] = {"Kestrow", "87", "8", "2", "1", "13", "4", "1"};
    for (std::int32_t i = 0; i < MatchPlayer::kInfoTexts; ++i) EXPECT_STREQ(texts[i], expected[i]) << i;

    // Short buffers: the name and the passes cut to fit, terminated.
    char name[4] = {'x', 'x', 'x', 'x'};
    char passes[2] = {'x', 'x'};
    char guard[8] = "guard";
    p.SetInfoText(0, TextTarget{name, sizeof name});
    p.SetInfoText(5, TextTarget{passes, sizeof passes});
    p.FillInfoPanel();
    EXPECT_STREQ(name, "Kes");
    EXPECT_STREQ(passes, "1");
    EXPECT_STREQ(guard, "guard");

    // A copy or reset forgets the panel.
    p.Reset();
    EXPECT_EQ(p.infoPanel, nullptr);
    EXPECT_FALSE(p.infoTexts[0].IsSet());
}

// The live match runs the motion for every starter on the pitch on each
// frame of a full history: the run is set up on the frame one tick into the
// displayed step, the players move between the engine's steps, and the
// world's generator is not drawn while no step is computed.
TEST_F(DisplayMotionTest, TheLiveMatchAnimatesTheStartersEveryFrame) {
    auto run = [this](float step) {
        EXPECT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        M().SetDisplayMode(1);
        EXPECT_EQ(M().KickOff(step), 1);
        for (MatchSide* side : {&M().Home(), &M().Away()}) {
            for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) side->Player(i).segmentTime = -1.0f;
        }
    };
    auto setUp = [this]() {
        std::int32_t n = 0;
        for (MatchSide* side : {&M().Home(), &M().Away()}) {
            for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
                n += side->Player(i).segmentTime >= 0.0f ? 1 : 0;
            }
        }
        return n;
    };

    // The displayed step is the kick-off step from tick 0, longer than the
    // 45 frames watched here.
    run(2.0f);
    ASSERT_EQ(M().CurrentStepStart(), 0.0f);
    ASSERT_GT(M().CurrentStepDuration(), 50.0f);
    // A frame of two ticks jumps over the step's first tick and sets every
    // starter's run up all the same.
    M().Update(2.0f);
    EXPECT_EQ(M().Clock(), 2.0f);
    EXPECT_EQ(setUp(), 2 * MatchSide::kStarters);

    run(1.0f);
    const std::uint32_t state = GlobalRandomState();
    MatchVector at[2][MatchSide::kStarters];
    M().Update(1.0f);
    EXPECT_EQ(setUp(), 2 * MatchSide::kStarters);
    for (std::int32_t frame = 2; frame <= 45; ++frame) {
        if (frame == 5) {
            for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
                at[0][i] = M().Home().Player(i).displayPosition;
                at[1][i] = M().Away().Player(i).displayPosition;
            }
        }
        M().Update(1.0f);
    }
    EXPECT_EQ(M().Clock(), 45.0f);
    EXPECT_EQ(GlobalRandomState(), state);
    std::int32_t moved = 0;
    for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
        moved += M().Home().Player(i).displayPosition.Equals(at[0][i]) ? 0 : 1;
        moved += M().Away().Player(i).displayPosition.Equals(at[1][i]) ? 0 : 1;
    }
    EXPECT_GT(moved, 0);
}

// A whole watched match on the harness world at the fastest speed and at
// one tick a frame: every starter's display position stays a finite point
// near the pitch on every frame.
TEST_F(DisplayMotionTest, AWholeMatchKeepsEveryDisplayPositionOnThePitch) {
    for (const float step : {8.0f, 1.0f}) {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        ASSERT_EQ(M().KickOff(step), 1);
        std::int32_t frames = 0;
        std::int32_t bad = 0;
        for (; frames < 400000 && M().CurrentPlayState() != kPhaseMatchOver; ++frames) {
            M().Update(step);
            for (const MatchSide* side : {&M().Home(), &M().Away()}) {
                for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
                    const MatchVector& v = side->Player(i).GetDisplayPosition();
                    const bool near = std::isfinite(v.x) && std::isfinite(v.z) && v.x > -3000.0f &&
                                      v.x < 14000.0f && v.z > -3000.0f && v.z < 20000.0f;
                    bad += near ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(M().CurrentPlayState(), kPhaseMatchOver) << step;
        EXPECT_EQ(bad, 0) << step;
        RecordProperty("frames_at_" + std::to_string(static_cast<int>(step)), frames);
    }
}

}  // namespace
}  // namespace varnok
