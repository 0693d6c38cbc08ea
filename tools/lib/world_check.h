#pragma once
// Invariants of a running world, checked by the season soak after every day
// and at every season's start. Each check answers an empty text when the
// world holds, else one line naming the broken invariant, the day and the
// objects involved ("<invariant>: <d-m-yyyy>: <objects>"), the first one
// found.

#include <string>

namespace varnok {

class GameWorld;

// After a day's step: every roster member resolves to a live person of his
// type; a player is in his own club's roster and in no other; no club plays
// twice on one day; no fixture of a past day is left unplayed; each league
// table row adds up to the played fixtures of its club; every club has
// eleven squad players and a goalkeeper; a club's money has not wrapped;
// the player and club tables are not full; the busy and request words are 0.
std::string CheckWorldDay(const GameWorld& world);

// The day after the yearly reset: every league has as many clubs as its
// size; no table row of a new season holds a played match yet.
std::string CheckSeasonStart(const GameWorld& world);

}  // namespace varnok
