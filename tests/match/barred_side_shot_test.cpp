// The open-play shot of the watched match in a fixture that bars one side
// from scoring: a domestic cup tie between a top-flight club and one from
// outside it bars the top-flight club. The barred side's shots on target are
// all saved, the other side's score as they would anywhere; a league match
// bars nobody. Shots are taken by hand on the code-built world's fixtures
// inside the engine's simulation flag, with pinned generator states.

#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_node.h"
#include "competitions/fixture.h"
#include "match/live/open_play_handlers.h"
#include "match/quick_projection.h"
#include "people/club.h"
#include "tests/match/live_match_world.h"
#include "tests/match/scripted_match_test.h"

namespace varnok {
namespace {

// Situations after a shot: a goal keeps 55, a save is 56.
constexpr std::int32_t kShot = 55;
constexpr std::int32_t kSaved = 56;

// Both clubs' league: definition 1.
constexpr ObjectRef kTopFlight{1, 21};

enum class OutOfTopFlight { kNone, kHome, kAway };

class BarredSideShotTest : public test::ScriptedMatchTest {
protected:
    void SetUp() override {
        // The league (definition 1) is the top flight of its competition.
        w_.World().Definitions().Find(1)->SetMainCompetition(
            ObjectRef(test::LiveMatchWorld::kLeagueSlot, ObjectType::kCompetitionNode));
    }

    // The match on `fixture`, one club taken out of the top flight.
    void Start(Fixture& fixture, OutOfTopFlight out) {
        SetSimulating(false);
        w_.HomeClub().m_league = kTopFlight;
        w_.AwayClub().m_league = kTopFlight;
        if (out == OutOfTopFlight::kHome) w_.HomeClub().m_league = ObjectRef();
        if (out == OutOfTopFlight::kAway) w_.AwayClub().m_league = ObjectRef();
        StartScripted(fixture);
        if (HasFatalFailure()) return;
        w_.LineUp(1000.0f, 16000.0f);
        ASSERT_EQ(M().Home().GetDirection(), 1);
    }

    // The side's number 9 shoots from 2,000 in front of the goal he attacks,
    // the opposing keeper 500 off his line; the situation that follows.
    std::int32_t Shoot(bool home, std::uint32_t state) {
        MatchSide& side = home ? M().Home() : M().Away();
        MatchSide& other = home ? M().Away() : M().Home();
        MatchPlayer& shooter = side.Player(9);
        MatchPlayer& keeper = other.Player(0);
        const float goalLine = home ? 17000.0f : 0.0f;
        const float toward = home ? 1.0f : -1.0f;
        test::LiveMatchWorld::Place(keeper, MatchVector(5500.0f, 0.0f, goalLine - toward * 500.0f));
        keeper.SetDone(false);
        test::LiveMatchWorld::Place(shooter, MatchVector(5500.0f, 0.0f, goalLine - toward * 2000.0f));
        w_.PlaceBall(MatchVector(5500.0f, 0.0f, goalLine - toward * 2000.0f));
        M().Ball().SetHolder(&shooter);
        M().Live().situation = kShot;
        SetGlobalRandomState(state);
        EXPECT_EQ(ShootAtGoal(&shooter), 0);
        return M().Live().situation;
    }
};

// State 2 from 2,000 out: minus, eighth 2; band 1, on target; RandomUnit
// 0.0655, below any keeper's table value: a goal for either side wherever
// nobody is barred.
TEST_F(BarredSideShotTest, OnlyTheBarredSideOfACupTieIsDeniedTheGoal) {
    struct Case {
        const char* name;
        bool cup;
        OutOfTopFlight out;
        std::int32_t barred;
        std::int32_t home, away;  // the situation after each side's shot
    };
    const Case cases[] = {
        {"league_match", false, OutOfTopFlight::kNone, 0, kShot, kShot},
        {"league_match_home_below_top_flight", false, OutOfTopFlight::kHome, 0, kShot, kShot},
        {"cup_tie_both_top_flight", true, OutOfTopFlight::kNone, 0, kShot, kShot},
        {"cup_tie_home_below_top_flight", true, OutOfTopFlight::kHome, 2, kShot, kSaved},
        {"cup_tie_away_below_top_flight", true, OutOfTopFlight::kAway, 1, kSaved, kShot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture& fixture = c.cup ? w_.CupFixture() : w_.LeagueFixture();
        Start(fixture, c.out);
        ASSERT_EQ(QuickProjection::BarredSide(&fixture), c.barred);
        for (const bool home : {true, false}) {
            const std::int32_t situation = Shoot(home, 2u);
            EXPECT_EQ(situation, home ? c.home : c.away) << (home ? "home" : "away");
            MatchPlayer& keeper = (home ? M().Away() : M().Home()).Player(0);
            if (situation == kSaved) {
                // Saved: the ball goes to the keeper, who moves to meet it.
                EXPECT_EQ(M().Ball().Live().passTarget, &keeper);
                EXPECT_TRUE(keeper.live.destination.Equals(M().Ball().Live().flightEnd));
            } else {
                // In: the ball flies to the aim, 100 beyond the line.
                EXPECT_NEAR(M().Ball().Live().flightEnd.x, 5333.3333f, 0.02f);
                EXPECT_NEAR(M().Ball().Live().flightEnd.z, home ? 17100.0f : -100.0f, 0.02f);
            }
            EXPECT_TRUE(keeper.IsDone());
        }
    }
}

// States 1..40 from 2,000 out: 17 shots on target, of which the states 2,
// 19 and 36 beat the keeper. In a cup tie that bars the away side, the home
// side still scores those three; the away side's 17 are all saved.
TEST_F(BarredSideShotTest, ABarredSideNeverScoresFromAShot) {
    Start(w_.CupFixture(), OutOfTopFlight::kHome);
    ASSERT_EQ(QuickProjection::BarredSide(&w_.CupFixture()), 2);
    std::vector<std::uint32_t> homeGoals;
    std::int32_t homeSaved = 0;
    std::int32_t awayGoals = 0;
    std::int32_t awaySaved = 0;
    for (std::uint32_t state = 1; state <= 40; ++state) {
        const std::int32_t home = Shoot(true, state);
        if (home == kShot) homeGoals.push_back(state);
        homeSaved += home == kSaved ? 1 : 0;
        const std::int32_t away = Shoot(false, state);
        awayGoals += away == kShot ? 1 : 0;
        awaySaved += away == kSaved ? 1 : 0;
    }
    EXPECT_EQ(homeGoals, (std::vector<std::uint32_t>{2, 19, 36}));
    EXPECT_EQ(homeSaved, 14);
    EXPECT_EQ(awayGoals, 0);
    EXPECT_EQ(awaySaved, 17);
}

}  // namespace
}  // namespace varnok
