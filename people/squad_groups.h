#pragma once
// A club's squad grouped by the positions of its formation: one group per
// distinct position of the tactic's eleven slots (positions that suit each
// other at 1.0 or better share a group), with the number of slots the group
// covers and its eight best players scored by rating times suitability. The
// squad review of a computer club and the squad status work from it.

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

struct SquadCandidate {
    float score = 0.0f;
    ObjectRef player;
};

struct SquadGroup {
    static constexpr std::int32_t kCandidates = 8;
    std::uint8_t position = 0;
    std::uint32_t slots = 0;
    // Entries in use, 0..8.
    std::uint32_t players = 0;
    // Highest score first.
    std::array<SquadCandidate, kCandidates> candidates{};
};

struct SquadGroups {
    static constexpr std::int32_t kGroups = 11;
    // Squad players.
    std::uint32_t total = 0;
    // Squad players whose transfer status lacks / has the value 16.
    std::uint32_t notListed = 0;
    std::uint32_t listed = 0;
    // Groups in use, 0..11.
    std::uint32_t groupCount = 0;
    std::array<SquadGroup, kGroups> groups{};
};

}  // namespace varnok
