// The match player's live record on a watched match of the user's club in a
// new game on the sample data: what the engine writes into it is what the
// engine reads back while it simulates, and what the display reads once the
// side has pushed it into the player's track.
#include "match/live/match_player.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "competitions/fixture.h"
#include "match/live/handler_steps.h"
#include "match/live/history_ring.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "tests/support/sample_world_test.h"
#include "tests/support/user_live_match.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

class SampleMatchPlayerTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        const Club* club = refs::ToClub(kUserClub);
        ASSERT_NE(club, nullptr);
        side_ = test::UserHomeLiveMatch(*world_, *club, fixture_).GetUserSide();
        ASSERT_NE(side_, nullptr);
    }
    void TearDown() override {
        SetSimulating(false);
        world_->GetLiveMatch().Reset();
        SampleWorldTest::TearDown();
    }
    static bool Same(const MatchVector& a, const MatchVector& b) { return a.Equals(b); }

    Fixture fixture_;
    MatchSide* side_ = nullptr;
};

TEST_F(SampleMatchPlayerTest, TheLiveRecordsWritersFeedTheEngineAndThenTheDisplay) {
    MatchPlayer& p = side_->Player(5);
    const MatchVector a(1200.0f, 0.0f, 3400.0f);
    const MatchVector b(5600.0f, 0.0f, 7800.0f);
    const MatchVector c(900.0f, 0.0f, 16000.0f);

    SetSimulating(true);
    p.SetLivePosition(a);
    p.SetLiveDestination(b);
    EXPECT_TRUE(Same(p.GetPosition(), a));
    EXPECT_TRUE(Same(p.GetDestination(), b));

    // The display reads the track: the written record once it is pushed.
    SetSimulating(false);
    p.ClearHistory();
    SetSimulating(true);
    p.SetLivePosition(a);
    p.SetLiveDestination(b);
    side_->PushHistories();
    SetSimulating(false);
    EXPECT_TRUE(Same(p.GetPosition(), a));
    EXPECT_TRUE(Same(p.GetDestination(), b));

    // The engine's own moves and snap write the record through them.
    SetSimulating(true);
    StartPlayerMove(p, b, c);
    EXPECT_TRUE(Same(p.GetPosition(), b));
    EXPECT_TRUE(Same(p.GetDestination(), c));
    p.SnapToDestination();
    EXPECT_TRUE(Same(p.GetPosition(), c));
    EXPECT_TRUE(Same(p.GetDestination(), c));
}

}  // namespace
}  // namespace varnok
