#pragma once
// Reading a player's attributes for the quick match projection: the stored
// value of attribute k as the player's effective value (scaled by his
// condition and held within 1..99).

#include <cstdint>

#include "people/player_attributes.h"

namespace varnok {

class Player;

float QuickAttribute(const Player& player, std::int32_t k);

// The player's worth in the three roles the projection rates him in: as a
// goalkeeper (0.25 a19 + 0.25 a7 + 0.4 a20 + 0.1 a15), as a finisher
// (0.4 a21 + 0.4 a14 + 0.2 a16) and as a defender (0.4 a25 + 0.2 a16 +
// 0.2 a17 + 0.2 a24).
float QuickKeeperValue(const Player& player);
float QuickFinishingValue(const Player& player);
float QuickDefenderValue(const Player& player);

}  // namespace varnok
