#pragma once
// A player and his clubs: the parent club he belongs to and the club he may
// play for on loan. The club questions other code asks of a player (a human
// manager, his home nation, the club he plays for, the team roles he holds),
// the loan refresh and relative rating at the start of the competitions, and
// the seeded answer to whether he can play another position.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class Player;

// Answers of CanPlayPosition.
inline constexpr std::int32_t kPositionCanPlay = 1;
inline constexpr std::int32_t kPositionCannotPlay = 2;
inline constexpr std::int32_t kPositionHisOwn = 3;

// His club (the loan club while on loan) exists and a human manages it.
bool IsAtHumanClub(const Player& player);
// On loan: the reference is his loan club; otherwise his club.
bool PlaysFor(const Player& player, ObjectRef club);
// His club's country is his own (or the club's country is 29 and his is 94,
// 76, 64 or 71); false without a club.
bool IsHomeNation(const Player& player);
// The team roles he holds at his club; false without one.
bool HoldsRole0(const Player& player);
bool HoldsRole7(const Player& player);
bool HoldsRole3To5(const Player& player);
bool HoldsRole6(const Player& player);
bool HoldsRole1Or2(const Player& player);

// 3 for position 0 or his own; otherwise 1 (can) or 2 (cannot) from two
// steps of a generator seeded from his reference and the world seed, by the
// line and side suitability tables. The same player always answers the same
// for the same position.
std::int32_t CanPlayPosition(const Player& player, std::uint8_t target);
// The line-against-line and side-against-side percentages.
std::int32_t LineSuitabilityPercent(std::int32_t ownLine, std::int32_t targetLine);
std::int32_t SideSuitabilityPercent(std::uint8_t ownPosition, std::uint8_t targetPosition);

// For a player on loan at the start of the competitions: 1 when he has no
// club. While the loan club exists he moves from his parent club's roster to
// the loan club's (his club stays the parent club) and onto its loan list;
// a loan club that has gone ends his loan and puts him back on his parent
// club's roster. 0 otherwise.
std::int32_t RefreshLoan(Player& player);
// At a valid club: status 16384 when on loan, the relative rating against
// the club's strength and the better-than-team bit. Without one he leaves
// his club.
void UpdateRelativeRating(Player& player);

}  // namespace varnok
