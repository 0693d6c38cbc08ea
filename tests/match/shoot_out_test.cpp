// The breaks before and inside extra time and the penalty shoot-out of the
// watched match: each club's fixed spot, the kick order, the fifth kicks that
// decide, a side barred from scoring, sudden death, a turn without a taker,
// the round cap, and a level cup tie played to its end and written back.
// Handlers run on the code-built world's cup fixture inside the engine's
// simulation flag, with pinned generator states; the shoot-out runs are
// driven step by step through the engine.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "match/live/match_codes.h"
#include "match/live/shoot_out_handlers.h"
#include "match/quick_projection.h"
#include "people/club.h"
#include "people/match_report.h"
#include "tests/match/live_match_world.h"
#include "tests/match/scripted_match_test.h"

namespace varnok {
namespace {

const MatchVector kSpot(5500.0f, 0.0f, 2000.0f);
const MatchVector kGoal(5500.0f, 0.0f, 0.0f);
constexpr std::int32_t kMaxSteps = 2000;

using KickOrder = MatchSide::KickOrder;
constexpr KickOrder kNoTakers{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr KickOrder kFullOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};

std::int32_t Result(const MatchPlayer& p) {
    return static_cast<std::int32_t>(MatchPlayer::ShootoutKick::Get(p.countersB));
}

class ShootOutTest : public test::ScriptedMatchTest {
protected:
    void SetUp() override {
        StartScripted(w_.CupFixture(), 27);
        if (HasFatalFailure()) return;
        for (MatchSide* side : {&M().Home(), &M().Away()})
            side->SetKickOrder(MatchSide::kPenaltyOrder, kFullOrder);
        M().Live().situation = kSituationShootoutLineUp;
    }

    // The record: the first kicks with their scored bits, and sudden death.
    static void Record(MatchSide& side, std::uint32_t kicks, std::uint32_t scored,
                       std::uint32_t suddenKicks = 0, std::uint32_t suddenScored = 0) {
        side.SetSetPieceWord(MatchSide::ShootoutScored::Set(
            MatchSide::ShootoutKicks::Set(MatchSide::kInitialSetPieceWord, kicks), scored));
        side.SetSuddenDeathWord(MatchSide::SuddenDeathScored::Set(
            MatchSide::SuddenDeathKicks::Set(0, suddenKicks), suddenScored));
    }
    // Every active starter runs the handler, home side first.
    void RunAll(SituationHandler handler) {
        for (MatchSide* side : {&M().Home(), &M().Away()}) {
            for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) {
                if (side->Player(s).IsActive()) handler(&side->Player(s));
            }
        }
    }
    // The taker on the spot, the opposing keeper on his line, the ball on
    // the spot; then his kick.
    void Kick(MatchPlayer& taker) {
        Put(taker, kSpot);
        Put(taker.GetOpponentSide()->Player(0), kGoal);
        BallStateRecord& b = M().Ball().Live();
        b.flightStart = b.flightEnd = b.restartPoint = kSpot;
        b.taker = &taker;
        M().Live().stepDuration = 0.0f;
        ShootoutKick(&taker);
    }
    static bool LatestScored(const MatchSide& side) {
        return ShootoutKickScored(side, ShootoutKicksTaken(side) - 1);
    }
    // Engine steps of the shoot-out until the match is over; the steps taken.
    std::int32_t RunShootout() {
        std::int32_t steps = 0;
        while (M().Live().phase != kPhaseMatchOver && steps < kMaxSteps) {
            M().SimulateStep();
            M().AdvanceClockPhase();
            const MatchPlayer* taker = M().Ball().Live().taker;
            if (taker && M().Live().situation >= kSituationShootoutRunUp &&
                M().Live().situation <= kSituationShootoutKick)
                takers.push_back(taker);
            ++steps;
        }
        return steps;
    }

    std::vector<const MatchPlayer*> takers;
};

TEST_F(ShootOutTest, ClubSpotsComeFromPrivateGeneratorsAndStayTheSame) {
    // One step of the generator from club id + 543543 (home) or + 74845
    // (away), mod 3000.
    EXPECT_EQ(ClubSpotOffset(1, true), 420);
    EXPECT_EQ(ClubSpotOffset(1, false), 722);
    EXPECT_EQ(ClubSpotOffset(2, true), 2227);
    EXPECT_EQ(ClubSpotOffset(2, false), 2529);
    SetGlobalRandomState(777u);
    EXPECT_EQ(ClubSpotX(M().Home()), 5080.0f);
    EXPECT_EQ(ClubSpotX(M().Away()), 8029.0f);
    EXPECT_EQ(GlobalRandomState(), 777u);

    // The extra-time break: home players scatter around (5080, 8920), away
    // players around (8029, 5971), in every break alike.
    M().Live().phase = kPhaseExtraTimeSetUp;
    for (std::uint32_t state : {1000u, 99999u}) {
        SetGlobalRandomState(state);
        M().Live().stepDuration = 0.0f;
        RunAll(ExtraTimeBreak);
        for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) {
            const MatchVector h = H(s).live.destination;
            const MatchVector a = A(s).live.destination;
            EXPECT_LE(std::abs(h.x - 5080.0f), 999.0f) << s;
            EXPECT_LE(std::abs(h.z - 8920.0f), 999.0f) << s;
            EXPECT_LE(std::abs(a.x - 8029.0f), 999.0f) << s;
            EXPECT_LE(std::abs(a.z - 5971.0f), 999.0f) << s;
        }
    }
    // From state 1000 the scatter draws quadrant 0 (plus x, plus z), then
    // 243 across and 515 along.
    SetGlobalRandomState(1000u);
    Put(H(0), MatchVector(5323.0f, 0.0f, 9435.0f));
    M().Live().stepDuration = 0.0f;
    ExtraTimeBreak(&H(0));
    EXPECT_EQ(H(0).live.destination.x, 5323.0f);
    EXPECT_EQ(H(0).live.destination.z, 9435.0f);
    EXPECT_EQ(H(0).live.moveTime, 0.0f);
    // A walk of 0 is not longer than the step: duration and phase end stay.
    EXPECT_EQ(M().Live().stepDuration, 0.0f);
    Put(A(0), MatchVector(8029.0f, 0.0f, 5971.0f - 2000.0f));
    SetGlobalRandomState(1000u);
    M().Live().phaseEnd = 0.0f;
    ExtraTimeBreak(&A(0));
    // (8272, 6486) lies 243 across and 2,515 along: 2526.7 units at 20 a
    // tick, and 50 more.
    EXPECT_EQ(A(0).live.destination.x, 8272.0f);
    EXPECT_EQ(A(0).live.destination.z, 6486.0f);
    EXPECT_NEAR(M().Live().stepDuration, 176.34f, 0.01f);
    EXPECT_NEAR(M().Live().phaseEnd, 1176.34f, 0.01f);
}

TEST_F(ShootOutTest, TheKickOrderNamesTheTakerAndATurnPastItHasNone) {
    // Home: two takers (n = 2), so every third turn has no taker; away: the
    // full order, whose twelfth turn lies past its eleven entries.
    M().Home().SetKickOrder(MatchSide::kPenaltyOrder, KickOrder{3, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    struct Case {
        std::uint32_t homeKicks, homeSudden, awayKicks, awaySudden;
        MatchPlayer* taker;
        bool homeTurn;
    };
    const Case cases[] = {
        {0, 0, 0, 0, &H(3), true},    {1, 0, 0, 0, &A(1), false}, {1, 0, 1, 0, &H(7), true},
        {2, 0, 2, 0, nullptr, true},  {3, 0, 2, 0, &A(3), false}, {3, 0, 3, 0, &H(3), true},
        {5, 7, 5, 6, nullptr, false},  // the away side's twelfth kick
        {5, 6, 5, 5, &A(0), false},    // its eleventh: the keeper's
        {5, 5, 5, 5, &H(7), true},     // the home side's eleventh: 10 mod 3 = 1
    };
    for (const Case& c : cases) {
        Record(M().Home(), c.homeKicks, 0, c.homeSudden);
        Record(M().Away(), c.awayKicks, 0, c.awaySudden);
        for (MatchSide* side : {&M().Home(), &M().Away()}) {
            for (std::int32_t s = 0; s < MatchSide::kStarters; ++s)
                Put(side->Player(s), MatchVector(5000.0f, 0.0f, 8500.0f));
        }
        // A taker left from the previous kick is not kept.
        M().Ball().Live().taker = &A(5);
        M().Live().stepDuration = 0.0f;
        RunAll(ShootoutKickSetup);
        EXPECT_EQ(M().Ball().Live().taker, c.taker) << c.homeKicks << "/" << c.awayKicks;
        MatchSide& kicking = c.homeTurn ? M().Home() : M().Away();
        EXPECT_EQ(MatchSide::TurnWithoutTaker::Get(kicking.SuddenDeathWord()), c.taker ? 0u : 1u);
        if (c.taker) {
            EXPECT_TRUE(c.taker->live.destination.Equals(kSpot));
            EXPECT_TRUE(M().Ball().Live().flightEnd.Equals(kSpot));
        }
        // The kicking side's keeper waits aside; the other one keeps goal.
        MatchPlayer& waiting = kicking.Player(0);
        MatchPlayer& keeping = kicking.GetOpponentSide()->Player(0);
        if (c.taker != &waiting) {
            EXPECT_TRUE(waiting.live.destination.Equals(MatchVector(8500.0f, 0.0f, 1000.0f)));
        }
        EXPECT_TRUE(keeping.live.destination.Equals(kGoal));
        EXPECT_TRUE(M().Ball().Live().restartPoint.Equals(kSpot));
    }
    // An outfield player near the goal walks back to his club's spot on the
    // halfway line (5080 for the home club), scattered by up to 499.
    Put(H(5), kSpot);
    M().Live().stepDuration = 0.0f;
    ShootoutKickSetup(&H(5));
    const MatchVector back = H(5).live.destination;
    EXPECT_LE(std::abs(back.x - 5080.0f), 499.0f);
    EXPECT_LE(std::abs(back.z - 8500.0f), 499.0f);
    EXPECT_FLOAT_EQ(H(5).live.moveTime, back.Subtract(kSpot).GroundLength() / kSpeed);
    EXPECT_FLOAT_EQ(M().Live().stepDuration, H(5).live.moveTime + 50.0f);
}

TEST_F(ShootOutTest, TheFifthKicksDecideTheShootOut) {
    // The away side's fifth kick: level after the home side's fifth it
    // always scores; one behind it never does (saved on target, else wide
    // or over).
    std::int32_t saved = 0;
    std::int32_t missed = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Record(M().Home(), 5, 0b01111);
        Record(M().Away(), 5, 0b1111);
        SetGlobalRandomState(seed);
        Kick(A(9));
        EXPECT_TRUE(LatestScored(M().Away())) << seed;
        EXPECT_TRUE(M().IsShootoutDecided()) << seed;

        Record(M().Home(), 5, 0b11111);
        Record(M().Away(), 5, 0b1111);
        SetGlobalRandomState(seed);
        Kick(A(9));
        EXPECT_FALSE(LatestScored(M().Away())) << seed;
        EXPECT_TRUE(M().IsShootoutDecided()) << seed;
        const MatchVector end = M().Ball().Live().flightEnd;
        if (end.z < 0.0f) {
            ++missed;
        } else {
            ++saved;
            EXPECT_TRUE(H(0).live.destination.Equals(end)) << seed;
            EXPECT_GT(end.z, 0.0f) << seed;
        }
    }
    EXPECT_EQ(saved, 39);
    EXPECT_EQ(missed, 1);
    // Before the fifth kicks nothing is forced: from this state the home
    // side's fourth kick is saved.
    Record(M().Home(), 4, 0b111);
    Record(M().Away(), 3, 0b111);
    SetGlobalRandomState(5u);
    Kick(H(9));
    EXPECT_FALSE(LatestScored(M().Home()));
    EXPECT_GT(M().Ball().Live().flightEnd.z, 0.0f);
}

TEST_F(ShootOutTest, ASideBarredInTheFixtureNeverScores) {
    // A domestic cup tie against a club outside the top flight bars the
    // top-flight club, here the away side.
    w_.World().Definitions().Find(1)->SetMainCompetition(
        ObjectRef(test::LiveMatchWorld::kLeagueSlot, ObjectType::kCompetitionNode));
    w_.HomeClub().m_league = ObjectRef();
    ASSERT_EQ(QuickProjection::BarredSide(&w_.CupFixture()), 2);
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // Level at the fifth kick it is on target, and saved.
        Record(M().Home(), 5, 0b01111);
        Record(M().Away(), 5, 0b1111);
        SetGlobalRandomState(seed);
        Kick(A(9));
        EXPECT_FALSE(LatestScored(M().Away())) << seed;
        EXPECT_GT(M().Ball().Live().flightEnd.z, 0.0f) << seed;
        EXPECT_FALSE(M().IsShootoutDecided()) << seed;
        // Any other kick of its own misses or is saved.
        Record(M().Away(), 2, 0);
        Record(M().Home(), 2, 0);
        SetGlobalRandomState(seed);
        Kick(A(9));
        EXPECT_FALSE(LatestScored(M().Away())) << seed;
    }
}

TEST_F(ShootOutTest, LevelAfterFiveKicksEachGoesToSuddenDeath) {
    struct Case {
        std::uint32_t homeSudden, homeSuddenScored, awaySudden, awaySuddenScored;
        bool decided;
        bool homeWins;
    };
    // Both sides 3 of 5; then sudden-death rounds.
    for (const Case& c : {Case{0, 0, 0, 0, false, true}, Case{1, 0b1, 0, 0, false, true},
                          Case{1, 0b1, 1, 0b1, false, true}, Case{1, 0b1, 1, 0, true, true},
                          Case{2, 0b01, 2, 0b11, true, false}, Case{5, 0b11111, 5, 0b11111, false, true},
                          Case{6, 0, 6, 0, true, true}, Case{6, 0b101010, 6, 0b101010, true, true}}) {
        Record(M().Home(), 5, 0b10101, c.homeSudden, c.homeSuddenScored);
        Record(M().Away(), 5, 0b01110, c.awaySudden, c.awaySuddenScored);
        EXPECT_EQ(M().IsShootoutDecided(), c.decided) << c.homeSudden << "/" << c.awaySudden;
        EXPECT_EQ(&ShootoutWinner(M().Home(), M().Away()) == &M().Home(), c.homeWins) << c.homeSudden;
    }

    // A sudden-death kick is counted beside the first five and marked there.
    Record(M().Home(), 5, 0b10101, 0, 0);
    Record(M().Away(), 5, 0b01110, 0, 0);
    CountShootoutTurn(M().Home());
    EXPECT_EQ(MatchSide::ShootoutKicks::Get(M().Home().SetPieceWord()), 5u);
    EXPECT_EQ(ShootoutKicksTaken(M().Home()), 6);
    MarkLatestShootoutKick(M().Home());
    EXPECT_EQ(M().Home().SuddenDeathWord(), 0x11u);
    EXPECT_EQ(MatchSide::ShootoutScored::Get(M().Home().SetPieceWord()), 0b10101u);
    EXPECT_EQ(ShootoutRecordGoals(M().Home()), 4);

    // The engine plays it out: level at 3-3 after five each, the eighth
    // round decides.
    Record(M().Home(), 5, 0b10101);
    Record(M().Away(), 5, 0b01110);
    SetGlobalRandomState(4242u);
    const std::int32_t steps = RunShootout();
    EXPECT_EQ(M().Live().phase, kPhaseMatchOver);
    EXPECT_EQ(M().Live().situation, kSituationWalkToTunnel);
    EXPECT_EQ(steps, 30);
    EXPECT_EQ(ShootoutKicksTaken(M().Home()), 8);
    EXPECT_EQ(ShootoutKicksTaken(M().Away()), 8);
    EXPECT_EQ(ShootoutRecordGoals(M().Home()), 5);
    EXPECT_EQ(ShootoutRecordGoals(M().Away()), 6);
    EXPECT_EQ(&ShootoutWinner(M().Home(), M().Away()), &M().Away());
    // The sixth kick came from the sixth entry of the order, the last from
    // the eighth.
    ASSERT_FALSE(takers.empty());
    EXPECT_EQ(takers.front(), &H(6));
    EXPECT_EQ(takers.back(), &A(8));
}

TEST_F(ShootOutTest, ASideWithoutATakerMissesItsTurns) {
    M().Home().SetKickOrder(MatchSide::kPenaltyOrder, kNoTakers);
    SetGlobalRandomState(31u);
    RunShootout();
    EXPECT_EQ(M().Live().phase, kPhaseMatchOver);
    // Every home turn was counted as a miss and no home player took one.
    EXPECT_EQ(ShootoutRecordGoals(M().Home()), 0);
    for (const MatchPlayer* taker : takers) EXPECT_EQ(taker->side, &M().Away());
    EXPECT_EQ(ShootoutKicksTaken(M().Home()), 4);
    EXPECT_EQ(ShootoutKicksTaken(M().Away()), 3);
    EXPECT_EQ(ShootoutRecordGoals(M().Away()), 2);
    EXPECT_EQ(&ShootoutWinner(M().Home(), M().Away()), &M().Away());
}

TEST_F(ShootOutTest, AfterTheRoundCapTheHomeSideWins) {
    // Nobody on either side can take a kick: eleven rounds of misses.
    M().Home().SetKickOrder(MatchSide::kPenaltyOrder, kNoTakers);
    M().Away().SetKickOrder(MatchSide::kPenaltyOrder, kNoTakers);
    SetGlobalRandomState(31u);
    RunShootout();
    EXPECT_EQ(M().Live().phase, kPhaseMatchOver);
    EXPECT_EQ(ShootoutKicksTaken(M().Home()), kShootoutRounds);
    EXPECT_EQ(ShootoutKicksTaken(M().Away()), kShootoutRounds);
    EXPECT_TRUE(M().IsShootoutDecided());
    EXPECT_EQ(&ShootoutWinner(M().Home(), M().Away()), &M().Home());
    // Nobody took a kick, so the home side's last starter is marked scored.
    SettleShootoutMarks(M().Home(), M().Away());
    EXPECT_EQ(Result(H(10)), 2);
    EXPECT_EQ(M().Home().CountShootoutGoals(), 1);
    EXPECT_EQ(M().Away().CountShootoutGoals(), 0);
}

TEST_F(ShootOutTest, ThePlayersResultsAreSettledToTheWinner) {
    struct Case {
        std::uint32_t homeSudden, awaySudden;
        std::array<std::int32_t, 11> home, away, wantHome, wantAway;
    };
    const std::uint32_t level = 6;
    // The record: 2-2 after five, then level to the cap (home wins), or the
    // away side winning its sixth round.
    const Case cases[] = {
        // Level 0-0 in the players' results: the last missed home kick counts.
        {level,
         level,
         {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        // Level 2-2: the away side's last scorer is marked missed.
        {level,
         level,
         {0, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0},
         {0, 2, 1, 2, 1, 0, 0, 0, 0, 0, 0},
         {0, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0},
         {0, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        // Results that already favour the winner stay.
        {1,
         1,
         {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Record(M().Home(), 5, 0b00011, c.homeSudden, 0);
        Record(M().Away(), 5, 0b00011, c.awaySudden, c.awaySudden == 1 ? 1u : 0u);
        for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) {
            H(s).countersB =
                MatchPlayer::ShootoutKick::Set(H(s).countersB, static_cast<std::uint32_t>(c.home[s]));
            A(s).countersB =
                MatchPlayer::ShootoutKick::Set(A(s).countersB, static_cast<std::uint32_t>(c.away[s]));
        }
        SettleShootoutMarks(M().Home(), M().Away());
        for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) {
            EXPECT_EQ(Result(H(s)), c.wantHome[s]) << "home " << s;
            EXPECT_EQ(Result(A(s)), c.wantAway[s]) << "away " << s;
        }
    }
}

// A level cup tie on the harness: open play scripted so it stays 0-0, the
// breaks and the shoot-out by the real handlers, the generator pinned and
// the kick orders set when the shoot-out begins; then the write-back. The
// screen books each kick's result on its taker, and the write-back's
// player lines carry those results to the fixture's winner.
struct CupTieCase {
    const char* name;
    bool homeTakers, awayTakers;
    std::int32_t kicks[2], record[2], resultKicks[2], resultGoals[2], events[2];
    std::uint16_t winner;
};

class ShootOutMatch : public ::testing::TestWithParam<CupTieCase> {};

TEST_P(ShootOutMatch, ALevelCupTieGoesThroughExtraTimeAndAShootOutToTheEnd) {
    const CupTieCase& c = GetParam();
    test::LiveMatchWorld w;
    LiveMatch& m = w.Match();
    w.SetScript(test::LiveMatchWorld::TimedSteps());
    const SituationHandler real[] = {ExtraTimeBreak,   ShootoutLineUp, ShootoutKickSetup,    ShootoutRunUp,
                                     ShootoutApproach, ShootoutKick,   ShootoutScoredReturn, ShootoutFinish};
    for (std::int32_t s = 68; s <= 75; ++s) m.InstallHandler(s, real[s - 68]);
    Fixture& cup = w.CupFixture();
    ASSERT_TRUE(m.SetupFixture(&cup));
    m.SetDisplayMode(1);
    ASSERT_EQ(m.KickOff(256.0f), 1);
    std::set<std::int32_t> situations;
    std::set<std::int32_t> phases;
    std::int32_t frame = 0;
    for (; frame < 20000 && m.Live().phase != kPhaseShootout; ++frame) {
        situations.insert(m.CurrentSituation());
        phases.insert(m.CurrentPlayState());
        m.Update(256.0f);
    }
    ASSERT_EQ(m.Live().phase, kPhaseShootout);
    SetGlobalRandomState(2026u);
    if (!c.homeTakers) m.Home().SetKickOrder(MatchSide::kPenaltyOrder, kNoTakers);
    if (!c.awayTakers) m.Away().SetKickOrder(MatchSide::kPenaltyOrder, kNoTakers);
    for (; frame < 40000 && m.CurrentPlayState() != kPhaseMatchOver; ++frame) {
        situations.insert(m.CurrentSituation());
        phases.insert(m.CurrentPlayState());
        m.Update(256.0f);
    }
    ASSERT_EQ(m.CurrentPlayState(), kPhaseMatchOver);
    EXPECT_EQ(situations.count(68), 1u);
    for (std::int32_t s = 69; s <= 73; ++s) EXPECT_EQ(situations.count(s), 1u) << s;
    EXPECT_EQ(situations.count(75), 1u);
    EXPECT_EQ(phases.count(20), 1u);
    EXPECT_EQ(phases.count(27), 1u);
    EXPECT_NE(m.Status() & LiveMatch::kExtraTimePlayed, 0);
    EXPECT_NE(m.Status() & LiveMatch::kShootoutPlayed, 0);
    const MatchSide* sides[2] = {&m.Home(), &m.Away()};
    std::int32_t events[2] = {0, 0};
    for (std::int32_t e = 0; e < m.EventCount(); ++e) {
        if (m.Event(e).Code() == 55) ++events[m.Event(e).IsAway() ? 1 : 0];
    }
    for (std::int32_t s = 0; s < 2; ++s) {
        EXPECT_EQ(ShootoutKicksTaken(*sides[s]), c.kicks[s]) << s;
        EXPECT_EQ(ShootoutRecordGoals(*sides[s]), c.record[s]) << s;
        EXPECT_EQ(sides[s]->CountShootoutKicks(), c.resultKicks[s]) << s;
        EXPECT_EQ(sides[s]->CountShootoutGoals(), c.resultGoals[s]) << s;
        EXPECT_EQ(events[s], c.events[s]) << s;
    }

    ASSERT_EQ(w.LeaveFinishedMatch(), 1);
    EXPECT_TRUE(cup.Report().ShootoutPlayed());
    EXPECT_TRUE(cup.Report().ExtraTimePlayed());
    EXPECT_EQ(cup.Report().CountShootoutScorers(0), c.resultGoals[0]);
    EXPECT_EQ(cup.Report().CountShootoutScorers(1), c.resultGoals[1]);
    EXPECT_EQ(cup.GetWinner().index, c.winner);
}

INSTANTIATE_TEST_SUITE_P(Orders, ShootOutMatch,
                         ::testing::Values(
                             // Kick orders as the sides built them: one result per kick.
                             CupTieCase{"built_orders",
                                        true,
                                        true,
                                        {5, 5},
                                        {1, 3},
                                        {5, 5},
                                        {1, 3},
                                        {1, 3},
                                        test::LiveMatchWorld::kAwayClub},
                             // The home side's turns find no taker: misses nobody carries; level
                             // at the away side's fifth kick, it scores.
                             CupTieCase{"no_home_takers",
                                        false,
                                        true,
                                        {5, 5},
                                        {0, 1},
                                        {0, 5},
                                        {0, 1},
                                        {0, 1},
                                        test::LiveMatchWorld::kAwayClub},
                             // Nobody can kick: eleven rounds, then the home side wins, its last
                             // starter marked as scoring.
                             CupTieCase{"round_cap",
                                        false,
                                        false,
                                        {11, 11},
                                        {0, 0},
                                        {1, 0},
                                        {1, 0},
                                        {0, 0},
                                        test::LiveMatchWorld::kHomeClub}),
                         [](const ::testing::TestParamInfo<CupTieCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace varnok
