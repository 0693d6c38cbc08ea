// A player's part of an engine step: the handler's answer, the default move
// (goalkeeper, chaser, formation target), the team-shape adjustment, the
// proximity lists, and the side's update of its eleven.

#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "match/live/formation_data.h"
#include "match/live/match_codes.h"
#include "people/injury.h"
#include "people/player.h"
#include "tests/match/live_match_world.h"
#include "tools/formation_design.h"

namespace varnok {
namespace {

constexpr std::int32_t kTestSituation = 44;

std::int32_t g_answer = 1;
std::int32_t g_calls = 0;

std::int32_t Answer(MatchPlayer* player) {
    if (!player) return -1;
    ++g_calls;
    return g_answer;
}

class PlayerMovementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        M().InstallHandler(kTestSituation, &Answer);
        g_answer = 1;
        g_calls = 0;
        SetSimulating(true);
        M().Live().phase = kPhaseFirstHalf;
        M().Live().situation = kTestSituation;
        M().Live().stepDuration = 250.0f;
        // Everybody well apart, far from the ball on the centre spot.
        w_.LineUp(1000.0f, 16000.0f);
        Ball(MatchVector(5500.0f, 0.0f, 8500.0f));
    }
    void TearDown() override {
        SetSimulating(false);
        M().InstallSituationHandlers();
    }
    LiveMatch& M() { return w_.Match(); }
    MatchPlayer& Home(std::int32_t slot) { return M().Home().Player(slot); }
    MatchPlayer& Away(std::int32_t slot) { return M().Away().Player(slot); }
    static void Place(MatchPlayer& p, const MatchVector& at) { test::LiveMatchWorld::Place(p, at); }
    void Ball(const MatchVector& at) { w_.PlaceBall(at); }
    // Every record a 4-4-2 with its home cells, and the sample position
    // table.
    void LoadSampleFormations() {
        std::vector<FormationRecord> records(FormationData::kRecordCount);
        const std::vector<std::uint8_t> file = formationdesign::FormationFile("442N");
        for (FormationRecord& r : records) ASSERT_TRUE(FormationData::ReadFormationFile(file, &r));
        M().Formations().SetRecords(records);
        ASSERT_TRUE(M().Formations().LoadPositionTable(formationdesign::PositionFile()));
        M().Home().InvalidateHomeCells();
        M().Away().InvalidateHomeCells();
    }

    test::LiveMatchWorld w_;
};

TEST_F(PlayerMovementTest, TheHandlersAnswerDecidesWhatFollows) {
    MatchPlayer& p = Home(4);
    Place(p, MatchVector(-500.0f, 0.0f, 1000.0f));
    // -1: no clamp, no playing time.
    g_answer = -1;
    p.Update();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(p.live.destination.x, -500.0f);
    EXPECT_EQ(p.playingTime, 0.0f);
    EXPECT_TRUE(p.IsDone());
    // A second update in the same step does nothing.
    p.Update();
    EXPECT_EQ(g_calls, 1);
    // 0: the handler's move, kept on the pitch, and the step's time.
    p.SetDone(false);
    g_answer = 0;
    p.live.moveTime = 7.0f;
    p.Update();
    EXPECT_EQ(p.live.destination.x, 0.0f);
    EXPECT_EQ(p.playingTime, 250.0f);
    EXPECT_EQ(p.live.moveTime, 1.0f);
    // In half-time nobody runs his handler.
    p.SetDone(false);
    M().Live().phase = kPhaseHalfTime;
    p.Update();
    EXPECT_EQ(g_calls, 2);
    EXPECT_TRUE(p.IsDone());
}

TEST_F(PlayerMovementTest, TheGoalkeeperKeepsToTheLineFromHisGoalToTheBall) {
    // The away side attacks toward z = 0 in the first half: its goal is at
    // z = 17,000 and its keeper stands 3000/17000 of the way to the ball.
    MatchPlayer& keeper = Away(0);
    ASSERT_EQ(M().Away().GetDirection(), 0);
    Place(keeper, MatchVector(5500.0f, 0.0f, 17000.0f));
    Ball(MatchVector(5500.0f, 0.0f, 0.0f));
    keeper.Update();
    EXPECT_EQ(keeper.live.destination.x, 5500.0f);
    EXPECT_NEAR(keeper.live.destination.z, 14000.0f, 0.01f);
    EXPECT_EQ(keeper.live.moveTime, 250.0f);
    // A step of no duration does not move him.
    keeper.SetDone(false);
    Place(keeper, MatchVector(5000.0f, 0.0f, 16000.0f));
    M().Live().stepDuration = 0.0f;
    keeper.Update();
    EXPECT_EQ(keeper.live.destination.x, 5000.0f);
    EXPECT_EQ(keeper.live.destination.z, 16000.0f);
    EXPECT_EQ(keeper.live.moveTime, 0.0f);
}

TEST_F(PlayerMovementTest, TheDefendingSidesNearestPlayerChasesTheBall) {
    MatchPlayer& chaser = Home(7);
    Place(chaser, MatchVector(5500.0f, 40.0f, 3500.0f));
    const float speed = chaser.RunSpeed();
    chaser.Update();
    // 250 ticks of running toward the ball, on the ground.
    EXPECT_EQ(chaser.live.destination.x, 5500.0f);
    EXPECT_NEAR(chaser.live.destination.z, 3500.0f + 250.0f * speed, 0.01f);
    EXPECT_EQ(chaser.live.destination.y, 0.0f);
    EXPECT_EQ(chaser.live.position.y, 0.0f);
    EXPECT_EQ(chaser.live.moveTime, 250.0f);
    // A step of no duration still runs three ticks, in no time.
    chaser.SetDone(false);
    Place(chaser, MatchVector(5500.0f, 0.0f, 3500.0f));
    M().Live().stepDuration = 0.0f;
    chaser.Update();
    EXPECT_NEAR(chaser.live.destination.z, 3500.0f + 3.0f * speed, 0.01f);
    EXPECT_EQ(chaser.live.moveTime, 0.0f);
    // Within one step of the ball he reaches it early.
    chaser.SetDone(false);
    Place(chaser, MatchVector(5500.0f, 0.0f, 8400.0f));
    M().Live().stepDuration = 250.0f;
    chaser.Update();
    EXPECT_EQ(chaser.live.destination.z, 8500.0f);
    EXPECT_NEAR(chaser.live.moveTime, 100.0f / speed, 0.001f);
}

TEST_F(PlayerMovementTest, WhenCarryingToPositionTheNearestChasesOneTimeInFour) {
    M().Live().situation = kSituationCarryBallToPosition;
    M().InstallHandler(kSituationCarryBallToPosition, &Answer);
    MatchPlayer& chaser = Home(7);
    Place(chaser, MatchVector(5500.0f, 0.0f, 7500.0f));
    // 16807 mod 4 = 3: he keeps his target (no formation data gives none).
    SetGlobalRandomState(1);
    chaser.Update();
    EXPECT_EQ(chaser.live.destination.z, 7500.0f);
    EXPECT_EQ(GlobalRandomState(), 16807u);
    // 470211272 mod 4 = 0: he chases.
    chaser.SetDone(false);
    SetGlobalRandomState(1144108930u);
    chaser.Update();
    EXPECT_GT(chaser.live.destination.z, 7500.0f);
}

TEST_F(PlayerMovementTest, WithoutATargetCellAPlayerKeepsHisTarget) {
    // No formation data: no home cell, no table entry, no draw.
    MatchPlayer& p = Home(3);
    SetGlobalRandomState(1);
    p.Update();
    EXPECT_EQ(p.live.destination.x, 3500.0f);
    EXPECT_EQ(p.live.destination.z, 1000.0f);
    EXPECT_EQ(GlobalRandomState(), 1u);
}

TEST_F(PlayerMovementTest, TheOthersRunTowardThePositionTablesTarget) {
    LoadSampleFormations();
    TeamShape& shape = M().Home().Shape();
    shape.levels[0] = 0.5f;  // width unchanged
    shape.levels[2] = 0.0f;  // no depth step
    shape.marking = 1;
    // Slot 3 of a 4-4-2 lives in cell (6, 3); without the ball and the ball
    // in cell (5, 8) the sample table sends him to (6 - 0, 3 + 1) = (6, 4),
    // whose centre is (6500, 4500). The scatter of seed 1: quadrant 16807
    // mod 4 = 3 (both subtracted), 282475249 mod 500 = 249 in x,
    // 1622650073 mod 500 = 73 in z.
    MatchPlayer& p = Home(3);
    PitchCell home;
    p.GetHomeCell(&home, false);
    EXPECT_EQ(home, (PitchCell{6, 3, 0}));
    SetGlobalRandomState(1);
    M().Live().stepDuration = 1000.0f;
    p.Update();
    EXPECT_EQ(p.live.destination.x, 6251.0f);
    EXPECT_EQ(p.live.destination.z, 4427.0f);
    EXPECT_EQ(GlobalRandomState(), 1622650073u);
}

// The position code reads the zone table as for a side playing up the pitch.
// A side playing down had its mirrored home cell coded, so its back four
// counted as forwards and their skills fell to a tenth of their worth in
// every half they played down.
TEST_F(PlayerMovementTest, ASidePlayingDownKeepsThePositionCodesOfItsFormation) {
    LoadSampleFormations();
    ASSERT_EQ(M().Home().GetDirection(), 1);
    ASSERT_EQ(M().Away().GetDirection(), 0);
    M().Home().InvalidateHomeCells();
    M().Away().InvalidateHomeCells();
    PitchCell home;
    PitchCell away;
    Home(3).GetHomeCell(&home, false);
    Away(3).GetHomeCell(&away, false);
    EXPECT_EQ(home, (PitchCell{6, 3, 0}));
    EXPECT_EQ(away, (PitchCell{4, 13, 0}));
    // Cell (6, 3) is a centre back's zone (7); the mirrored (4, 13) would
    // read as a forward's (6).
    EXPECT_EQ(Home(3).positionCode, 7);
    EXPECT_EQ(Away(3).positionCode, 7);
    for (std::int32_t slot = 1; slot < MatchSide::kStarters; ++slot) {
        EXPECT_EQ(Away(slot).positionCode, Home(slot).positionCode) << slot;
    }
}

TEST_F(PlayerMovementTest, WidthAndDepthMoveATarget) {
    struct Case {
        const char* name;
        float width, depth;
        bool up;
        MatchVector in, out;
    };
    const Case cases[] = {
        {"wide on the right half", 1.0f, 0.0f, true, {6000, 0, 9000}, {7000, 0, 9000}},
        {"the half width counts as the left", 1.0f, 0.0f, true, {5500, 0, 9000}, {4500, 0, 9000}},
        {"narrow", 0.0f, 0.0f, true, {9000, 0, 9000}, {8000, 0, 9000}},
        {"kept on the pitch", 1.0f, 0.0f, true, {10500, 0, 9000}, {11000, 0, 9000}},
        {"the halfway line is the upward side's half", 0.5f, 0.5f, true, {5000, 0, 8500}, {5000, 0, 9000}},
        {"not in the downward side's half", 0.5f, 0.5f, false, {5000, 0, 8500}, {5000, 0, 8500}},
        {"the downward side's half", 0.5f, 1.0f, false, {5000, 0, 8600}, {5000, 0, 7600}},
        {"not in the upward side's attacking half", 0.5f, 1.0f, true, {5000, 0, 8600}, {5000, 0, 8600}},
    };
    for (const Case& c : cases) {
        TeamShape shape;
        shape.marking = 1;
        shape.levels[0] = c.width;
        shape.levels[2] = c.depth;
        MatchVector p = c.in;
        AdjustFormationTarget(&p, shape, c.up, &Home(3));
        EXPECT_EQ(p.x, c.out.x) << c.name;
        EXPECT_EQ(p.z, c.out.z) << c.name;
    }
}

TEST_F(PlayerMovementTest, AMarkerTakesTheTargetOfTheOpponentCoveringHisPlace) {
    // The home side has the ball; its slot 6 alone covers the cells around
    // (3000, 3000).
    M().Ball().SetHolder(&Home(9));
    Place(Home(6), MatchVector(3000.0f, 0.0f, 3000.0f));
    Place(Away(4), MatchVector(3600.0f, 0.0f, 3600.0f));
    TeamShape shape;
    shape.levels[2] = 0.0f;
    MatchVector p(3200.0f, 0.0f, 3100.0f);
    AdjustFormationTarget(&p, shape, false, &Away(4));
    EXPECT_EQ(p.x, 3000.0f);
    EXPECT_EQ(p.z, 3000.0f);
    // Too far from him (2,000 or more between the targets): no marking.
    Place(Away(4), MatchVector(3000.0f, 0.0f, 5000.0f));
    p = MatchVector(3200.0f, 0.0f, 3100.0f);
    AdjustFormationTarget(&p, shape, false, &Away(4));
    EXPECT_EQ(p.x, 3200.0f);
    // The ball holder marks nobody; nor does a side with marking setting 1.
    p = MatchVector(3200.0f, 0.0f, 3100.0f);
    AdjustFormationTarget(&p, shape, true, &Home(9));
    EXPECT_EQ(p.x, 3200.0f);
    Place(Away(4), MatchVector(3600.0f, 0.0f, 3600.0f));
    shape.marking = 1;
    AdjustFormationTarget(&p, shape, false, &Away(4));
    EXPECT_EQ(p.x, 3200.0f);
}

TEST_F(PlayerMovementTest, ProximityListsKeepOrderAndSkipWhoCannotPlay) {
    MatchPlayer& me = Home(5);
    Place(me, MatchVector(5000.0f, 0.0f, 5000.0f));
    // Slots 2 and 8 at equal distance, 4 nearer, 9 held, 10 injured.
    Place(Home(2), MatchVector(5000.0f, 0.0f, 6000.0f));
    Place(Home(8), MatchVector(6000.0f, 0.0f, 5000.0f));
    Place(Home(4), MatchVector(5100.0f, 0.0f, 5000.0f));
    Place(Home(9), MatchVector(5001.0f, 0.0f, 5000.0f));
    Place(Home(10), MatchVector(5002.0f, 0.0f, 5000.0f));
    Home(9).countersB = MatchPlayer::Held::Set(Home(9).countersB, 1);
    Injury injury;
    injury.Clear();
    injury.kind = 1;
    injury.duration = 100000;
    Home(10).GetWorldPlayer()->GetInjury() = injury;
    std::int32_t slots[11] = {};
    float distances[11] = {};
    ASSERT_EQ(me.NearestTeamMates(slots, distances, 3), 3);
    EXPECT_EQ(slots[0], 4);
    EXPECT_EQ(slots[1], 2);
    EXPECT_EQ(slots[2], 8);
    EXPECT_EQ(distances[0], 100.0f);
    EXPECT_EQ(distances[1], 1000.0f);
    // Nine team-mates can play.
    EXPECT_EQ(me.NearestTeamMates(slots, nullptr, 11), 8);
    EXPECT_EQ(me.NearestTeamMates(nullptr, distances, 3), -1);
    EXPECT_EQ(me.NearestTeamMates(slots, distances, 0), -1);
    // Ahead by 1,000 or more toward z = 17,000: slot 2 only (6000 - 1000 >=
    // 5000); the away side's are all ahead of him in the other list.
    EXPECT_EQ(me.TeamMatesAhead(slots, distances, 1000.0f), 1);
    EXPECT_EQ(slots[0], 2);
    EXPECT_EQ(me.TeamMatesAhead(slots, distances, -1.0f), 0);
    ASSERT_EQ(me.NearestOpponents(slots, distances, 2), 2);
    EXPECT_EQ(slots[0], 4);  // (4500, 16000) is the nearest of the away line
    EXPECT_EQ(slots[1], 5);
}

TEST_F(PlayerMovementTest, TheSideRunsItsActiveStartersOnce) {
    // The holder runs first; his side's turn passes him over.
    MatchPlayer& holder = Home(6);
    M().Ball().SetHolder(&holder);
    holder.Update();
    EXPECT_EQ(g_calls, 1);
    M().Home().RunPlayers();
    EXPECT_EQ(g_calls, 11);
    // A held starter and a substitute are never moved.
    g_calls = 0;
    for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) M().Away().Player(i).SetDone(false);
    Away(3).countersB = MatchPlayer::Held::Set(Away(3).countersB, 1);
    MatchPlayer& bench = M().Away().Player(12);
    const MatchVector before = bench.live.destination;
    M().Away().RunPlayers();
    EXPECT_EQ(g_calls, 10);
    EXPECT_FALSE(Away(3).IsDone());
    EXPECT_FALSE(bench.IsDone());
    EXPECT_TRUE(bench.live.destination.Equals(before));
    // A side of which nobody can act still finishes its step.
    g_calls = 0;
    for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
        Away(i).SetDone(false);
        Away(i).countersB = MatchPlayer::Held::Set(Away(i).countersB, 1);
    }
    M().Away().RunPlayers();
    EXPECT_EQ(g_calls, 0);
}

TEST(MatchVectors, AWalkOfOneCellAndMirroringNoCell) {
    const PitchCell corner{4, 7, 1};
    const PitchCell first = PitchCell::NextInRect(corner, corner, PitchCell{-1, -1, 1});
    EXPECT_EQ(first, corner);
    EXPECT_EQ(PitchCell::NextInRect(corner, corner, first), (PitchCell{-1, -1, 1}));
    EXPECT_EQ((PitchCell{-1, -1, 0}).Mirrored(true), (PitchCell{-1, -1, 0}));
    EXPECT_EQ((PitchCell{33, 0, 1}).Mirrored(true), (PitchCell{33, 0, 1}));
}

TEST(MatchVectors, InPlaceOperationsAndNormalising) {
    MatchVector v(1.0f, 2.0f, 2.0f);
    v.AddInPlace(MatchVector(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(v.Equals(MatchVector(3.0f, 4.0f, 4.0f)));
    v.ScaleInPlace(0.5f);
    EXPECT_TRUE(v.Equals(MatchVector(1.5f, 2.0f, 2.0f)));
    MatchVector out;
    v.Scaled(&out, 2.0f);
    EXPECT_TRUE(out.Equals(MatchVector(3.0f, 4.0f, 4.0f)));
    MatchVector n(0.0f, 3.0f, 4.0f);
    n.Normalize();
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    MatchVector zero;
    zero.Normalize();
    EXPECT_TRUE(zero.Equals(MatchVector()));
}

}  // namespace
}  // namespace varnok
