/*
 * Answers from the world's present state on each call and keeps nothing itself. The fixture is
 * looked up in the fixture system's list for the clock's current minutes, so the same question can
 * get another answer once the clock moves on.
 */
#include "frontend/match_day.h"

#include "base/object_types.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "match/live/live_match.h"
#include "world/core_worker.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/user_table.h"
#include "world/world_tick.h"

namespace varnok::frontend {

Fixture* UserMatchToday() {
    GameWorld* world = CurrentWorld();
    const ObjectRef club = world ? world->Users().GetCurrentClubRef() : ObjectRef();
    if (!club.IsClub()) return nullptr;
    FixtureSystem* fixtures = world->Competitions().GetFixtureSystem();
    FixtureList* today = fixtures ? fixtures->GetDayListAtMinutes(world->Clock().GetMinutes()) : nullptr;
    return today ? today->FindClubFixture(club, ObjectRef(), false) : nullptr;
}

bool IsTheDaysMatch(ObjectRef fixture) {
    // Tested first, so an object of another type is turned away before either match is looked up.
    if (fixture.type != ObjectType::kFixture) return false;
    const LiveMatch* live = CurrentLiveMatch();
    const Fixture* watched = live ? live->GetFixture() : nullptr;
    // A watched match on another fixture does not settle the question; today's fixture is still
    // compared below.
    if (watched && watched->GetRef() == fixture) return true;
    const Fixture* today = UserMatchToday();
    return today && today->GetRef() == fixture;
}

bool KeptObjectIsCurrent(const ui::cFR_Node&, ObjectRef kept) {
    return kept.type != ObjectType::kFixture || IsTheDaysMatch(kept);
}

void PlayRestOfMatchDayNow(GameWorld& world) {
    // Posted before the tick, because the step that follows is what carries the request out.
    world.PostRequest(kRequestPlayOtherMatches);
    TickHoldingWorkerWord(world, 0, 0);
}

}  // namespace varnok::frontend
