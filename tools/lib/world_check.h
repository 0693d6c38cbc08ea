#pragma once
// Invariants of a running world, checked by the season soak after every day
// and at every season's start. Each check answers an empty text when the
// world holds, else one line naming the broken invariant, the day and the
// objects involved ("<invariant>: <d-m-yyyy>: <objects>"), the first one
// found.

#include <cstdint>
#include <string>

namespace varnok {

class GameWorld;

// After a day's step: every roster member resolves to a live person of his
// type; a player is in his own club's roster and in no other; no club plays
// twice on one day; no fixture of a past day is left unplayed; every
// fixture's clubs and competition resolve; a played fixture's score equals
// its report's goals, and in each match of the day just played every
// computer club fielded eleven with a goalkeeper among them; each league table row names
// a live club and adds up to the played fixtures of its club; every club
// has eleven squad players; a club's money has not wrapped; the player and
// club tables are not full; the busy and request words are 0.
std::string CheckWorldDay(const GameWorld& world);

// The bounds of a club's players at a season's start: a sample squad holds
// 22 to 25 and clubs buy and sell through the season, but a club always
// keeps a team.
inline constexpr std::int32_t kFewestSeasonPlayers = 11;
inline constexpr std::int32_t kMostSeasonPlayers = 45;

// The day after the yearly reset: every league has as many clubs as its
// size and its new season's fixtures to come; no table row of a new season
// holds a played match yet; every club holds kFewestSeasonPlayers ..
// kMostSeasonPlayers players.
std::string CheckSeasonStart(const GameWorld& world);

// The eve of the yearly reset (19 June), when every competition of the
// season has ended: each competition in play, pools apart, has ended, had
// its fixtures made and holds as many clubs in its final table as its size
// (a round whose draw came up short gets no fixtures and is never played).
inline constexpr unsigned kSeasonEndMonth = 6;
inline constexpr unsigned kSeasonEndDay = 19;
std::string CheckSeasonEnd(const GameWorld& world);

}  // namespace varnok
