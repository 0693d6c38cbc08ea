#pragma once
// A player's career: the ages at which he peaks, starts to decline and
// retires (all recomputed from his own seed byte, so they never change), the
// potential fixed for an age, the age factor (the share of the potential he
// realises now), the season-end update, the early-retirement test and the
// reuse of a retired player's record as a new teenager or, rarely, as a new
// computer manager.
//
// Club, roster, loan, contract, name-pool and manager-table work goes through
// PlayerServices.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class Player;

// The bonus an age takes off the room to grow or to fall: 20 at 16 falling by
// 4 a year to 0 at 21..31, rising by 4 a year to 20 at 36, 3 x age - 93 from
// 37; 0 below 16.
std::int32_t AgeBonus(std::int32_t age);

// The age at which he reaches his peak: 24..31 for a goalkeeper, 21..28 for
// anyone else.
std::int32_t PeakAge(const Player& player);
// The age from which he declines: peak + 1..11, at most 31.
std::int32_t DeclineAge(const Player& player);
// The age at which he retires: 36..38 for a goalkeeper, 34..38 for others.
std::int32_t RetirementAge(const Player& player);

// His age in whole 365-day years at a clock minute (unsigned, as GetAge).
std::int32_t AgeAt(const Player& player, std::uint32_t now);

// The potential fixed for an age: the base ability raised towards 100 before
// the peak and after the decline age, within base..99. Records the age as the
// player's recorded age unless he is a generated player.
std::int32_t PotentialForAge(Player& player, std::int32_t age);

// Fixes the age factor byte for the clock minute `now` (single precision);
// the result lies in 25..255. A potential of 0 leaves nothing to realise and
// gives 255.
void AgeFactor(Player& player, std::uint32_t now);

// The season-end update of a player who is not a generated player: the age
// factor moves on, from 2007 a player who reached his retirement age (and is
// not on loan) retires, his relative rating is refreshed at a club and the
// recent-match record is cleared.
void SeasonEnd(Player& player);

// The 1 July test: past his decline age, no appearances this season, rated 35
// or less, and either without a club or at a computer club whose league has
// no flag bit 0 (or no league definition at all).
bool ShouldRetireEarly(const Player& player);

// Reuses a retired player's record as a new 16- to 20-year-old; he keeps his
// attributes, potential, position and seed byte.
void Regenerate(Player& player);
// A career's end (at a season's end, early on 1 July, after an injury that
// never healed, or made a manager): the player services learn of it, then
// the record is regenerated.
void EndCareer(Player& player);

// Makes a new computer manager of the player, then reuses his record; the
// manager's reference, empty when no manager could be made.
ObjectRef RetireToManager(Player& player);

}  // namespace varnok
