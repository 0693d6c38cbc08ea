// The situation decision of an open-play step, case by case on the harness:
// the ball out of play, offside, restart sequences, the rolls after a foul,
// the loose ball, and the ball holder's choice. Every draw is taken only
// when its condition is reached, so each case pins the generator's state
// after it (the minimal-standard sequence from the seed, worked out apart
// from the engine).

#include <gtest/gtest.h>

#include <set>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

class DecisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        SetSimulating(true);
        M().Live().phase = kPhaseFirstHalf;
        M().Live().situation = kSituationLooseBallRace;
        // Home attacks toward z = 17,000 in the first half.
        ASSERT_EQ(M().Home().GetDirection(), 1);
        w_.LineUp(500.0f, 16500.0f);
        Ball(MatchVector(5500.0f, 0.0f, 8500.0f));
        SetGlobalRandomState(1);
    }
    void TearDown() override { SetSimulating(false); }
    LiveMatch& M() { return w_.Match(); }
    BallStateRecord& B() { return M().Ball().Live(); }
    MatchPlayer& Home(std::int32_t slot) { return M().Home().Player(slot); }
    MatchPlayer& Away(std::int32_t slot) { return M().Away().Player(slot); }
    static void Place(MatchPlayer& p, const MatchVector& at) { test::LiveMatchWorld::Place(p, at); }
    void Ball(const MatchVector& at) { w_.PlaceBall(at); }
    std::int32_t Decide(std::int32_t current) {
        M().Live().situation = current;
        M().DecideSituation();
        return M().Live().situation;
    }

    test::LiveMatchWorld w_;
};

TEST_F(DecisionTest, AThrowInOnlyAfterATouchLineExit) {
    M().Ball().SetOutOfPlay(1);
    B().restartPoint = MatchVector(0.0f, 30.0f, 6000.0f);
    EXPECT_EQ(Decide(53), 11);
    EXPECT_TRUE(B().flightEnd.Equals(MatchVector(0.0f, 0.0f, 6000.0f)));
    EXPECT_TRUE(B().flightStart.Equals(B().flightEnd));
    // Already in a restart sequence, or after a goal: no new throw-in.
    B().holder = &Home(3);
    EXPECT_EQ(Decide(12), 13);
    EXPECT_EQ(Decide(6), 7);
    B().holder = nullptr;
    EXPECT_EQ(Decide(61), 1);
    M().Ball().SetOutOfPlay(3);
    EXPECT_EQ(Decide(53), 61);
    EXPECT_EQ(GlobalRandomState(), 1u);
}

TEST_F(DecisionTest, GoalKickOrCornerByTheThreeWayParity) {
    struct Case {
        const char* name;
        std::int32_t possessionSide;
        float z;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"home touched it over the goal it attacks", 0, 17000.0f, 6},
        {"away touched it over the goal home attacks", 1, 17000.0f, 14},
        {"home touched it over its own goal line", 0, 0.0f, 14},
        {"away touched it over the goal it attacks", 1, 0.0f, 6},
        {"nobody (999) counts as the away side", 999, 17000.0f, 14},
    };
    for (const Case& c : cases) {
        SetGlobalRandomState(1);
        M().Ball().SetOutOfPlay(2);
        Ball(MatchVector(3000.0f, 0.0f, c.z));
        B().possessionSide = c.possessionSide;
        EXPECT_EQ(Decide(53), c.expected) << c.name;
        if (c.expected == 6) {
            // The goal kick's spot draws once: 16807 mod 166 = 41 from the
            // goal area's left corner.
            EXPECT_EQ(GlobalRandomState(), 16807u) << c.name;
            EXPECT_EQ(B().flightEnd.x, 5500.0f - 1666.67f + 41.0f) << c.name;
        } else {
            EXPECT_EQ(GlobalRandomState(), 1u) << c.name;
            EXPECT_EQ(B().flightEnd.x, 0.0f) << c.name;
            EXPECT_EQ(B().flightEnd.z, c.z) << c.name;
        }
    }
}

TEST_F(DecisionTest, AnAttackerBeyondTheLineIsOffside) {
    // The previous step's flight went forward; the last defender but one
    // stands at z = 10,000.
    B().flightStart = MatchVector(5500.0f, 0.0f, 6000.0f);
    B().flightEnd = MatchVector(5500.0f, 0.0f, 12000.0f);
    M().Ball().PushLive();
    for (std::int32_t i = 1; i < MatchSide::kStarters; ++i) {
        Place(Away(i), MatchVector(500.0f + 1000.0f * static_cast<float>(i), 0.0f, 10000.0f));
    }
    Place(Home(9), MatchVector(5000.0f, 0.0f, 11000.0f));
    B().holder = &Home(4);
    B().passTarget = &Home(9);
    B().possessionSide = 0;
    EXPECT_EQ(Decide(47), 29);
    EXPECT_EQ(B().holder, nullptr);
    EXPECT_EQ(B().passTarget, nullptr);
    EXPECT_TRUE(B().flightEnd.Equals(MatchVector(5000.0f, 0.0f, 11000.0f)));
    EXPECT_TRUE(B().restartPoint.Equals(B().flightEnd));
    EXPECT_EQ(MatchPlayer::Offsides::Get(Home(9).countersA), 1u);
    EXPECT_EQ(M().RestartSide(), 1);
    EXPECT_NE(M().Status() & LiveMatch::kStatisticsChanged, 0);
    EXPECT_EQ(GlobalRandomState(), 1u);
}

TEST_F(DecisionTest, RestartSequencesMoveOneStepWithAHolder) {
    B().holder = &Home(3);
    for (std::int32_t c : {1, 2, 6, 9, 11, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39, 42}) {
        EXPECT_EQ(Decide(c), c + 1) << c;
    }
    EXPECT_EQ(Decide(56), 62);
    EXPECT_EQ(Decide(62), 46);
    EXPECT_EQ(Decide(63), 46);
    EXPECT_EQ(GlobalRandomState(), 1u);
}

TEST_F(DecisionTest, ALooseBall) {
    EXPECT_EQ(Decide(55), 61);
    EXPECT_EQ(Decide(61), 1);
    EXPECT_EQ(Decide(56), 53);
    EXPECT_EQ(Decide(53), 53);
    EXPECT_EQ(GlobalRandomState(), 1u);
    EXPECT_EQ(Decide(58), 6);
    EXPECT_EQ(GlobalRandomState(), 16807u);
    // A goalkeeper standing exactly on the ball in his own area picks it up.
    Ball(MatchVector(5500.0f, 0.0f, 1000.0f));
    Place(Home(0), MatchVector(5500.0f, 0.0f, 1000.0f));
    B().fouled = &Away(3);
    EXPECT_EQ(Decide(53), 63);
    EXPECT_EQ(B().holder, &Home(0));
    EXPECT_EQ(B().fouled, nullptr);
    // Not after a goal.
    B().holder = nullptr;
    EXPECT_EQ(Decide(61), 1);
}

class FoulTest : public DecisionTest {
protected:
    void SetUp() override {
        DecisionTest::SetUp();
        M().Home().GetClub()->m_strength_override = 100;
        M().Away().GetClub()->m_strength_override = 100;
        // The fouler's booking skill: ((99 + 100 - 1) / 2 + 100) / 2 = 99.
        Player& fouler = *Away(4).GetWorldPlayer();
        fouler.SetStoredAttribute(kAttributeAggression, 99);
        fouler.SetStoredAttribute(kAttributeTackling, 1);
        SetFitness(fouler, 100);
        // The fouled player's injury skill: ((200 + 99 - 2) / 12 + 100) / 2 = 62.
        Player& fouled = *Home(7).GetWorldPlayer();
        fouled.SetStoredAttribute(kAttributeWorkRate, 99);
        fouled.SetStoredAttribute(kAttributeStrength, 1);
        SetFitness(fouled, 100);
        B().holder = &Home(7);
        B().fouling = &Away(4);
        B().fouled = &Home(7);
        // The foul in the home side's own half: a free kick from there.
        Ball(MatchVector(4000.0f, 0.0f, 5000.0f));
    }
    void Book(MatchSide& side, std::int32_t n, MatchPlayer& p) {
        for (std::int32_t i = 0; i < n; ++i) ASSERT_TRUE(side.AddBooking(&p, 0));
    }
};

TEST_F(FoulTest, TheRollsAfterAFoul) {
    ASSERT_EQ(Away(4).SkillFor(10), 99);
    ASSERT_EQ(Home(7).SkillFor(11), 62);
    struct Case {
        const char* name;
        std::uint32_t seed;
        std::int32_t expected;
        std::uint32_t after;
    };
    // The draws in order: k = r mod 100, r mod 5, r mod 15, r mod 50.
    const Case cases[] = {
        // 2016840 -> k 40; 1684775175 mod 5 = 0; 1444480530 mod 15 = 0.
        {"sent off", 120, 65, 1444480530u},
        // 84035 -> k 35; 1412376245 mod 5 = 0; 1670799424 mod 15 = 4.
        {"booked", 5, 64, 1670799424u},
        // 100842 -> k 42; 1694851494 mod 5 = 4 (no card); 42 < 62 and
        // 1145965850 mod 50 = 0.
        {"injured", 6, 66, 1145965850u},
        // 957999 -> k 99: neither roll; the free kick in his own half.
        {"neither", 57, 29, 957999u},
    };
    for (const Case& c : cases) {
        SetGlobalRandomState(c.seed);
        B().holder = &Home(7);
        EXPECT_EQ(Decide(51), c.expected) << c.name;
        EXPECT_EQ(GlobalRandomState(), c.after) << c.name;
    }
    // After the free kick is decided the ball waits at the foul's place.
    EXPECT_EQ(B().holder, nullptr);
    EXPECT_TRUE(B().flightEnd.Equals(MatchVector(4000.0f, 0.0f, 5000.0f)));
    EXPECT_EQ(B().flightDuration, 1.0f);
}

TEST_F(FoulTest, NoCardAndNoInjuryAtTenBookings) {
    Book(M().Away(), 10, Away(2));
    SetGlobalRandomState(120);
    EXPECT_EQ(Decide(51), 29);
    EXPECT_EQ(GlobalRandomState(), 2016840u);
}

TEST_F(FoulTest, ASecondYellowNeedsTwoFreeEntries) {
    Book(M().Away(), 1, Away(4));
    Book(M().Away(), 8, Away(2));
    // Seed 5 would book him (see above); with nine bookings nothing is set
    // and the injury roll follows with k 35: 629750996 mod 50 = 46.
    SetGlobalRandomState(5);
    EXPECT_EQ(Decide(51), 29);
    EXPECT_EQ(GlobalRandomState(), 629750996u);
}

TEST_F(FoulTest, AnInjuryAfterACard) {
    // 1344560 -> k 60 < 62; 1123183450 mod 50 = 0.
    SetGlobalRandomState(80);
    EXPECT_EQ(Decide(64), 66);
    EXPECT_EQ(GlobalRandomState(), 1123183450u);
    // Seed 6: k 42; 1694851494 mod 50 = 44: the free kick.
    SetGlobalRandomState(6);
    B().holder = &Home(7);
    EXPECT_EQ(Decide(65), 29);
    EXPECT_EQ(GlobalRandomState(), 1694851494u);
    // Without a fouled player no roll is made.
    B().holder = &Home(7);
    B().fouled = nullptr;
    SetGlobalRandomState(1);
    EXPECT_EQ(Decide(66), 66);
    EXPECT_EQ(GlobalRandomState(), 1u);
}

TEST_F(FoulTest, TheFreeKickByThePlaceOfTheFoul) {
    struct Case {
        const char* name;
        float x, z;
        std::int32_t expected;
    };
    // The home side attacks toward z = 17,000; its penalty spot there is
    // at z = 15,000.
    const Case cases[] = {
        {"in his attacking area", 5500.0f, 15500.0f, 39},
        {"in his own half", 5500.0f, 8500.0f, 29},
        {"wide, just inside 2,750", 2749.9f, 10000.0f, 34},
        {"wide on the right", 8250.1f, 10000.0f, 34},
        {"central, attacking half", 2750.0f, 10000.0f, 24},
        {"central, attacking third", 2750.0f, 12000.0f, 19},
    };
    for (const Case& c : cases) {
        Ball(MatchVector(c.x, 0.0f, c.z));
        M().DecideFoulRestart();
        EXPECT_EQ(M().Live().situation, c.expected) << c.name;
        if (c.expected == 39) {
            EXPECT_TRUE(B().flightEnd.Equals(MatchVector(5500.0f, 0.0f, 15000.0f))) << c.name;
            EXPECT_TRUE(B().restartPoint.Equals(B().flightEnd)) << c.name;
        }
    }
}

TEST_F(DecisionTest, TheHoldersChoice) {
    // The home goalkeeper holding the ball in open play carries it.
    B().holder = &Home(0);
    EXPECT_EQ(Decide(53), 63);
    EXPECT_EQ(GlobalRandomState(), 1u);
    // A shot from 1,000 is always taken (after one draw); from 4,250 the
    // holder does not shoot and chooses an action instead.
    B().holder = &Home(9);
    Place(Home(9), MatchVector(5500.0f, 0.0f, 16000.0f));
    SetGlobalRandomState(1);
    EXPECT_EQ(Decide(53), 55);
    EXPECT_EQ(GlobalRandomState(), 16807u);
    Place(Home(9), MatchVector(5500.0f, 0.0f, 12750.0f));
    SetGlobalRandomState(1);
    const std::int32_t action = Decide(53);
    EXPECT_NE(action, 55);
    // Nobody within 3,000: the action draw, then pass (49) or carry (54).
    EXPECT_TRUE(action == 49 || action == 54);
    EXPECT_EQ(GlobalRandomState(), 282475249u);
}

TEST_F(DecisionTest, Beyond3000TheHolderPassesOrCarriesAt3000TheTableApplies) {
    B().holder = &Home(6);
    Place(Home(6), MatchVector(5500.0f, 0.0f, 9000.0f));
    std::set<std::int32_t> far;
    std::set<std::int32_t> near;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Place(Away(5), MatchVector(5500.0f, 0.0f, 12000.5f));
        SetGlobalRandomState(seed);
        far.insert(Decide(53));
        Place(Away(5), MatchVector(5500.0f, 0.0f, 12000.0f));
        SetGlobalRandomState(seed);
        near.insert(Decide(53));
    }
    EXPECT_EQ(far, (std::set<std::int32_t>{49, 54}));
    // Style 1 with attribute 13 at 50 (not above): 44, 45, 46, 47 and 54.
    EXPECT_EQ(near, (std::set<std::int32_t>{44, 45, 46, 47, 54}));
}

TEST_F(DecisionTest, AddedTimeNeverGivesAFoulFromACloseChallenge) {
    // The holder in his attacking third, an opponent 100 away.
    B().holder = &Home(9);
    for (std::int32_t phase : {4, 5, 11, 19, 25}) {
        std::set<std::int32_t> seen;
        M().Live().phase = phase;
        for (std::uint32_t seed = 1; seed <= 400; ++seed) {
            for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) Away(i).SetDone(false);
            // States spread over the generator's range: the unit draw of a
            // small state is small.
            Place(Home(9), MatchVector(3000.0f, 0.0f, 12000.0f));
            Ball(MatchVector(3000.0f, 0.0f, 12000.0f));
            Place(Away(5), MatchVector(3000.0f, 0.0f, 12100.0f));
            SetGlobalRandomState(seed * 5368709u);
            seen.insert(Decide(53));
        }
        EXPECT_EQ(seen.count(kSituationFoulTackle), phase == kPhaseFirstHalf ? 1u : 0u) << phase;
        EXPECT_EQ(seen.count(kSituationTackleBall), 1u) << phase;
    }
}

TEST_F(DecisionTest, PressedInHisOwnThirdTheHolderClears) {
    B().holder = &Home(3);
    Place(Home(3), MatchVector(3000.0f, 0.0f, 3000.0f));
    Ball(MatchVector(3000.0f, 0.0f, 3000.0f));
    Place(Away(5), MatchVector(3000.0f, 0.0f, 3500.0f));
    SetGlobalRandomState(1);
    EXPECT_EQ(Decide(53), 52);
    EXPECT_EQ(GlobalRandomState(), 1u);
}

}  // namespace
}  // namespace varnok
