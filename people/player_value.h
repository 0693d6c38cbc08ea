#pragma once
// A player's market value: the value table and its age, position and
// rounding factors, the computation from his potential and current rating,
// and the cached value kept in his value word. The contract rules that set
// new contract dates and refresh the cached value come with it.

#include <cstdint>

#include "people/player_contract.h"

namespace varnok {

class Player;

// The amount for a value index (0..101); an index above 101 takes the top
// amount and one below 0 the bottom one.
float ValueTableAmount(std::int32_t index);
// 0.8 up to 20, 0.9 up to 23, 1.0 up to 28, 1.1 up to 30, 1.3 up to 33,
// 1.5 above.
float AgeValueFactor(std::int32_t age);
// By position group: defender and goalkeeper 1.0, midfielder 1.1, attacker
// 1.2; 0 for any other group.
float PositionValueFactor(std::uint8_t position);
// 100 below 150; otherwise the nearest multiple of 250 up to 1,000, of 500 up
// to 10,000, of 1,000 up to 20,000 and of 5,000 above (an exact half rounds
// down).
float RoundPlayerValue(float value);

// The value computed afresh: the value-table index (x + 4 x rating) / 5, with
// x his potential before his decline age and his current rating from then,
// scaled by the age and position factors and rounded.
float ComputeValue(const Player& player);
// The cached value; when none is cached, ComputeValue truncated, of which the
// low 18 bits are cached and answered.
std::int32_t GetValue(Player& player);

}  // namespace varnok
