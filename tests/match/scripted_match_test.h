#pragma once
// Scripted situations on the harness: a fixture set up with every starter at
// one run speed and kick power, the match simulating in a phase at clock
// 1,000 with a step of no length, so a test places the ball and the players,
// pins the generator and runs one handler.

#include <gtest/gtest.h>

#include <cstdint>

#include "match/live/live_match.h"
#include "match/live/match_ball_state.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "tests/match/live_match_world.h"

namespace varnok::test {

class ScriptedMatchTest : public ::testing::Test {
protected:
    static constexpr float kSpeed = 20.0f;
    static constexpr float kKick = 40.0f;

    // Sets the fixture up and starts simulating in `phase`.
    void StartScripted(Fixture& fixture, std::int32_t phase = kPhaseFirstHalf) {
        ASSERT_TRUE(M().SetupFixture(&fixture));
        for (MatchSide* side : {&M().Home(), &M().Away()}) {
            for (std::int32_t s = 0; s < MatchSide::kStarters; ++s) {
                side->Player(s).runSpeed = kSpeed;
                side->Player(s).kickPower = kKick;
            }
        }
        SetSimulating(true);
        M().Live().phase = phase;
        M().Live().stepDuration = 0.0f;
        M().SetClock(1000.0f);
    }
    void TearDown() override { SetSimulating(false); }

    LiveMatch& M() { return w_.Match(); }
    MatchPlayer& H(std::int32_t slot) { return M().Home().Player(slot); }
    MatchPlayer& A(std::int32_t slot) { return M().Away().Player(slot); }
    MatchBallState& Ball() { return M().Ball(); }
    static bool Placed(const MatchPlayer& p) { return MatchPlayer::Placed::Get(p.countersB) != 0; }
    // Both the start of the player's step and its end at the point.
    static void Put(MatchPlayer& p, const MatchVector& at) { LiveMatchWorld::Place(p, at); }
    // Every action skill of the player from attributes all at `value`, in
    // his natural position and full condition, averaged with a club
    // strength of `strength`.
    void GiveSkill(MatchPlayer& p, std::int32_t value, std::int32_t strength) {
        Player& w = *p.GetWorldPlayer();
        for (std::int32_t k = kFirstSkillAttribute; k <= kLastSkillAttribute; ++k)
            w.SetStoredAttribute(k, value);
        p.positionCode = w.GetPosition().Code();
        SetFitness(w, 100);
        p.side->GetClub()->m_strength_override = static_cast<std::uint8_t>(strength);
    }

    LiveMatchWorld w_;
};

inline void ExpectPoint(const MatchVector& got, float x, float z, const char* what = "") {
    EXPECT_NEAR(got.x, x, 0.02f) << what;
    EXPECT_NEAR(got.z, z, 0.02f) << what;
}

}  // namespace varnok::test
