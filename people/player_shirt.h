#pragma once
// The number a player wears: his loan club's squad number while he is on
// loan, else his own club's.

#include <cstdint>

#include "people/player.h"

namespace varnok {

inline std::uint8_t GetShirtNumber(const Player& player) {
    return player.GetLoanClub() != 0 ? player.GetLoanSquadNumber() : player.GetSquadNumber();
}

}  // namespace varnok
