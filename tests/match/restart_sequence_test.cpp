// Whole restart sequences through the engine step on the code-built world's
// league fixture: the ball laid for a restart, the sequence's first
// situation set, then one engine step after another, moving on by one
// situation whenever a step ends with somebody holding the ball (the rule
// the open-play decision keeps for restart sequences). Each sequence must
// pass through its situations one step each, its taker holding the ball
// from the set-up on, and end with the ball played away from the restart
// spot.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "match/live/restart_handlers.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

// Home cells of a 4-4-2 record for the world's tactic 1 (record 14).
const PitchCell kCells[10] = {{2, 3, 0}, {4, 2, 0}, {6, 2, 0}, {8, 3, 0},  {1, 7, 0},
                              {4, 6, 0}, {6, 6, 0}, {9, 7, 0}, {4, 11, 0}, {6, 11, 0}};

struct Sequence {
    const char* name;
    std::int32_t first;
    std::int32_t last;
    // Lays the ball and names the takers; answers the expected taker.
    std::function<MatchPlayer*(LiveMatch&)> setUp;
};

void Lay(LiveMatch& m, const MatchVector& spot) {
    BallStateRecord& b = m.Ball().Live();
    b.holder = b.passTarget = b.receiver = b.taker = nullptr;
    b.flightStart = b.flightEnd = b.restartPoint = spot;
}

const Sequence kSequences[] = {
    {"kick-off after a home goal", 1, 3,
     [](LiveMatch& m) {
         Lay(m, MatchVector(5000, 0, 12000));
         m.SetRestartSide(0);  // the scorers' side: the other side kicks off
         return &m.Away().Player(9);
     }},
    {"goal kick", 6, 10,
     [](LiveMatch& m) {
         Lay(m, MatchVector(4000, 0, 17000));
         m.Ball().PlaceForGoalKick();
         return &m.Away().Player(0);
     }},
    {"throw-in", 11, 13,
     [](LiveMatch& m) {
         Lay(m, MatchVector(11000, 0, 6000));
         m.Ball().SettleAtCurrentPosition();
         m.Ball().Live().possessionSide = 1;
         return &m.Home().Player(1);
     }},
    {"corner", 14, 18,
     [](LiveMatch& m) {
         Lay(m, MatchVector(11000, 0, 17000));
         m.Ball().PlaceForCorner();
         m.Ball().Live().possessionSide = 1;
         m.Home().SetCornerTaker(1, 7);
         return &m.Home().Player(7);
     }},
    {"direct free kick", 19, 23,
     [](LiveMatch& m) {
         Lay(m, MatchVector(5500, 0, 13000));
         m.SetRestartSide(0);
         m.Home().SetRoleSlot(MatchSide::kDirectFreeKick, 10);
         return &m.Home().Player(10);
     }},
    {"central free kick", 24, 28,
     [](LiveMatch& m) {
         Lay(m, MatchVector(4000, 0, 10500));
         m.SetRestartSide(0);
         m.Home().SetRoleSlot(MatchSide::kOwnHalfFreeKick, 2);
         return &m.Home().Player(2);
     }},
    {"own-half free kick", 29, 33,
     [](LiveMatch& m) {
         Lay(m, MatchVector(3000, 0, 5000));
         m.SetRestartSide(1);
         m.Away().SetRoleSlot(MatchSide::kOwnHalfFreeKick, 3);
         return &m.Away().Player(3);
     }},
    {"wide free kick", 34, 38,
     [](LiveMatch& m) {
         Lay(m, MatchVector(1000, 0, 12000));
         m.Ball().Live().fouled = &m.Home().Player(9);
         m.Home().SetRoleSlot(MatchSide::kWideFreeKick1, 5);
         m.Home().SetKickOrder(1, {9, 10, 8, 7, 6, 4, 3, 2, 1, 0, -1});
         return &m.Home().Player(5);
     }},
    {"penalty", 39, 43,
     [](LiveMatch& m) {
         Lay(m, MatchVector(5500, 0, 15000));
         m.SetRestartSide(0);
         m.Home().SetRoleSlot(MatchSide::kPenaltyTaker, 9);
         return &m.Home().Player(9);
     }},
};

class RestartSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(RestartSequence, MovesOneSituationPerStepAndPlaysTheBall) {
    const Sequence& c = GetParam();
    test::LiveMatchWorld w;
    LiveMatch& m = w.Match();
    ASSERT_TRUE(m.SetupFixture(&w.LeagueFixture()));
    std::vector<FormationRecord> records(25);
    records[14].backLine = 4;
    records[14].midfield = 4;
    records[14].forwards = 2;
    for (std::size_t i = 0; i < 10; ++i) records[14].cells[i] = kCells[i];
    m.Formations().SetRecords(records);
    m.Home().InvalidateHomeCells();
    m.Away().InvalidateHomeCells();
    SetGlobalRandomState(20061);

    // Engine steps in a phase whose steps run the players without an
    // open-play decision (the first extra-time kick-off), its end out of
    // reach; between steps the test applies the decision's rule for restart
    // sequences: the next situation when a step ended with a ball holder.
    SetSimulating(true);
    m.Live().phase = kPhaseExtraFirstKickOff;
    m.Live().phaseEnd = 1.0e9f;
    MatchPlayer* taker = c.setUp(m);
    const MatchVector spot = m.Ball().Live().restartPoint;
    std::vector<std::int32_t> seen;
    std::vector<const MatchPlayer*> holders;
    m.Live().situation = c.first;
    for (std::int32_t step = 0; step < 2 * (c.last - c.first + 1); ++step) {
        const std::int32_t situation = m.Live().situation;
        seen.push_back(situation);
        m.SimulateStep();
        m.AdvanceClockPhase();
        holders.push_back(m.Ball().Live().holder);
        if (situation == c.last) break;
        if (m.Ball().Live().holder) m.Live().situation = situation + 1;
    }
    const MatchVector played = m.Ball().Live().flightEnd;
    SetSimulating(false);

    std::vector<std::int32_t> expected;
    for (std::int32_t s = c.first; s <= c.last; ++s) expected.push_back(s);
    EXPECT_EQ(seen, expected) << c.name;
    ASSERT_EQ(holders.size(), expected.size()) << c.name;
    // From the end of the set-up on, the taker holds the ball until he
    // plays it.
    for (std::size_t i = 0; i + 1 < holders.size(); ++i)
        EXPECT_EQ(holders[i], taker) << c.name << " step " << i;
    EXPECT_GT(played.Subtract(spot).GroundLength(), 100.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Restarts, RestartSequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ' || ch == '-') ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace varnok
