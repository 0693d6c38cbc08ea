#pragma once
// The world's live match on a home fixture of the user's club: for tests of
// the pages and fields that act on the match the user is about to watch.

#include <gtest/gtest.h>

#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "world/game_world.h"

namespace varnok::test {

// Sets `fixture` up as a league match of `club` at home to club 2 (gate
// category 2) and the world's live match on it; the match reads the fixture,
// which must outlive it. A failure of the caller when the club has no
// running league or the match has no user side.
inline LiveMatch& UserHomeLiveMatch(GameWorld& world, const Club& club, Fixture& fixture) {
    Competition* league = world.Competitions().FindByDefinitionId(club.m_league.index);
    EXPECT_NE(league, nullptr);
    fixture.SetCompetitionIndex(league ? league->GetRef().index : 0);
    fixture.SetHomeId(club.m_ref.index);
    fixture.SetAwayId(2);
    fixture.SetGateCategory(2);
    LiveMatch& live = world.GetLiveMatch();
    EXPECT_TRUE(live.SetupFixture(&fixture));
    EXPECT_NE(live.GetUserSide(), nullptr);
    return live;
}

}  // namespace varnok::test
