#pragma once
// The credits a played match gives a player and his contract, shared by the
// watched match's write-back and the quick simulation's post-match steps.
// None of them draws a random number.

#include <cstdint>

namespace varnok {

class GameWorld;
class Player;
class PlayerContract;

// The player's contract in the world's contract list, looked up only when
// one of his contract-clause flags is set; null otherwise or when none is
// found.
PlayerContract* FindClauseContract(GameWorld* world, const Player& player);

// The player's domestic appearance count := count (7 bits, wraps). A stored
// count above 14 sets the more-than-14 flag; nothing here clears it.
void SetDomesticAppearances(Player& player, std::int32_t count);

// A rated appearance worth `points` (the rating x 100): in a European
// match the European appearance count and rating sum; otherwise the three
// domestic rating sums, the two rated-match counts and the domestic
// appearance count.
void CreditRatedAppearance(Player& player, std::int32_t points, bool european);

// With the contract's goal clause set (flag 0x20), its goal-clause counter
// grows by n (7 bits, wraps); otherwise nothing changes.
void AddGoalClauseCount(PlayerContract& contract, std::int32_t n);

// The player's goals of a match: his clause contract (when one of its
// clause flags is set) counts them, with its goal clause; then his European
// or domestic season goals.
void CreditMatchGoals(GameWorld* world, Player& player, std::int32_t goals, bool european);

// With the contract's appearance clause set (flag 0x40), its
// appearance-clause counter grows by n (7 bits, wraps) and the counter word
// as it was before is answered; otherwise nothing changes and 0 is answered.
std::uint32_t AddAppearanceClauseCount(PlayerContract& contract, std::int32_t n);

}  // namespace varnok
