#pragma once
// The credits a played match gives a player and his contract, shared by the
// watched match's write-back and the quick simulation's post-match steps.
// None of them draws a random number.

#include <cstdint>

namespace varnok {

class Player;
class PlayerContract;

// The player's domestic appearance count := count (7 bits, wraps). A stored
// count above 14 sets the more-than-14 flag; nothing here clears it.
void SetDomesticAppearances(Player& player, std::int32_t count);

// With the contract's goal clause set (flag 0x20), its goal-clause counter
// grows by n (7 bits, wraps); otherwise nothing changes.
void AddGoalClauseCount(PlayerContract& contract, std::int32_t n);

// With the contract's appearance clause set (flag 0x40), its
// appearance-clause counter grows by n (7 bits, wraps) and the counter word
// as it was before is answered; otherwise nothing changes and 0 is answered.
std::uint32_t AddAppearanceClauseCount(PlayerContract& contract, std::int32_t n);

}  // namespace varnok
