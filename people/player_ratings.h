#pragma once
// A player's effective attributes, fitness, potential, average match rating,
// playing time, morale drift and standing score, all read from and written to
// the packed words of the Player record. Every scaling is computed in single
// precision, as the stored values were made with it.
//
// Two generators feed the random parts: the world's global generator and
// AttributeRandom, a generator of this module alone (fitness draws, potential
// draws and fresh attribute values) that starts at 54321 when the program
// starts and is never saved, restored or reseeded.

#include <cstdint>

#include "people/player_attributes.h"

namespace varnok {

class MinStdRandom;
class Player;

// AttributeRandom: one step, and its state as it stands.
std::uint32_t NextAttributeRandom();
std::uint32_t AttributeRandomState();
// Puts AttributeRandom back to its state at program start (54321): for a
// tool that runs several whole games in one process as separate program
// runs.
void ResetAttributeRandom();
// Puts AttributeRandom at a state a run reported: for a tool that continues
// one program run's game after a load.
void SetAttributeRandomState(std::uint32_t state);

// The unit value of a draw r: ((r >> 12) + 1) / 524288, in (0, 1].
float UnitFromDraw(std::uint32_t r);
// Two steps of the generator (the global one when null): the first gives the
// sign (+ when its bit 16 is set), the second the magnitude UnitFromDraw; the
// result lies in [-1, 1] and is never 0.
float MinStdRandomSignedUnit(MinStdRandom* generator);

// trunc(value x (age factor / 255) + 0.5), clamped to 1..99: a stored value
// as the player's age lets him show it, before any training.
std::int32_t UntrainedAttribute(const Player& player, std::int32_t value);
// UntrainedAttribute plus what the training of the user who manages the
// player's club adds to the skill `index` (PlayerServices::TrainingGain),
// clamped to 1..99.
std::int32_t EffectiveAttribute(const Player& player, std::int32_t value, std::int32_t index);
// The effective value of the player's own stored attribute `index`.
std::int32_t EffectiveAttribute(const Player& player, std::int32_t index);

// The stored value (0..99) whose effective value is at least `value`: the
// ceiling of value / (age factor / 255). A value of 0 or less draws a fresh
// value instead (FreshAttribute). With an age factor of 0 no stored value
// reaches a positive value, and the answer is the top, 99.
std::int32_t AttributeFromEffective(const Player& player, std::int32_t value);
// A fresh stored value for a player of this base ability: base / 5 +
// trunc(3 x MinStdRandomSignedUnit(AttributeRandom)), raised to the floor
// (NextGlobalRandom mod 10) + 5 when below it, at most 99. Two
// AttributeRandom steps, then one global step.
std::int32_t FreshAttribute(std::int32_t baseAbility);

// Stores the value clamped to 0..100 as fitness; 0 stores a fresh fitness of
// 60..95 from one AttributeRandom step.
void SetFitness(Player& player, std::int32_t value);
// The fresh fitness for a draw r: 60 - trunc(UnitFromDraw(r) x -35).
std::int32_t FitnessFromDraw(std::uint32_t r);
// The stored fitness clamped to 1..100.
std::int32_t GetAttribute5Raw(const Player& player);

// A non-zero value is stored as the potential (low 7 bits); 0 stores a
// potential drawn from the base ability with one AttributeRandom step.
void SetPotential(Player& player, std::int32_t value);
// The drawn potential for a draw r: base - trunc(-0.1 x u x base) with
// u = UnitFromDraw(r), at most 100.
std::int32_t PotentialFromDraw(std::uint32_t r, std::int32_t base);

// Scales fitness and attributes 7..26 by potential / base ability, each
// result truncated and kept within the 7-bit field (127 at most). Nothing
// changes when base and potential are equal or the base is 0.
void RescaleAttributes(Player& player);

// This season's average match rating in hundredths: (domestic + European
// rating sums) / (domestic + European appearances); 0 without appearances or
// rating points.
std::int32_t AverageRating(const Player& player);

// Records one match in the recent-match history: the bits move up by one,
// bit 0 says whether he was in the side, and the count rises up to 20.
void RecordRecentMatch(Player& player, bool inSide);
// The share of the recorded matches he was in the side for, in percent;
// 100 while fewer than 10 are recorded.
std::int32_t PlayingTimePercent(const Player& player);

// The player's standing score: trunc(0.25 x the sum of (100 - opinion) over
// four standing questions), the questions depending on whether a human user
// manages his club; a negative sum counts as 0.
std::int32_t GetConfidence(const Player& player);

// One day's fitness recovery for a player who is not injured and not at full
// fitness (the daily update tests both): one global draw.
void RecoverFitness(Player& player);
// One day's morale drift: twice, morale moves by -1, 0 or +1 (one global draw
// each) and is kept within 1..100.
void DriftMorale(Player& player);

}  // namespace varnok
