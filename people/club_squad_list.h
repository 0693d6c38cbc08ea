#pragma once
// The players of a club's squad (roster members of type 3 that exist, are
// active and are not away on loan), in roster order, for the club's
// decisions that walk the squad.

#include <vector>

#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "world/object_resolve.h"

namespace varnok {

inline std::vector<Player*> SquadPlayerList(const Club& club) {
    std::vector<Player*> players;
    const ClubRoster* roster = club.GetRoster();
    if (!roster) return players;
    RefList list;
    roster->ListSquadPlayers(&list);
    for (const ObjectRef& ref : list) {
        if (Player* player = refs::ToPlayer(ref)) players.push_back(player);
    }
    return players;
}

}  // namespace varnok
