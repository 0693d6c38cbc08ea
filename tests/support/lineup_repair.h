#pragma once
// The user's line-up put right as a person does on the tactics page: every
// starter and substitute who cannot play is replaced by one of the club's
// squad who can and is not in the line-up yet.

#include <gtest/gtest.h>

#include "people/club.h"
#include "people/club_roster.h"
#include "people/tactic.h"

namespace varnok::test {

// `fit` tells whether a player can play. Fails the test when the squad has
// too few fit players to fill the line-up.
template <class Fit>
void ReplaceUnfitPlayers(Tactic& tactic, const Club& club, Fit fit) {
    RefList squad;
    ASSERT_GT(club.GetRoster()->ListSquadPlayers(&squad), 16);
    const ObjectRef* reserve = squad.begin();
    auto replace = [&](ObjectRef& entry) {
        if (fit(entry)) return;
        while (reserve != squad.end() &&
               (tactic.FindStarter(*reserve) >= 0 || tactic.FindSubstitute(*reserve) >= 0 || !fit(*reserve)))
            ++reserve;
        ASSERT_NE(reserve, squad.end()) << "no fit reserve";
        entry = *reserve;
    };
    for (TacticSlot& slot : tactic.slots) replace(slot.player);
    for (ObjectRef& substitute : tactic.substitutes) replace(substitute);
}

}  // namespace varnok::test
