#pragma once
// Reading a player's attributes for the quick match projection: the stored
// value of attribute k as the player's effective value (scaled by his
// condition and held within 1..99).

#include <cstdint>

namespace varnok {

class Player;

float QuickAttribute(const Player& player, std::int32_t k);

}  // namespace varnok
