#pragma once
// The player's skill attributes (indices 7..26 of his packed attribute
// words), named after what the match engines weigh each one for: the quick
// match's projections, the watched match's action skills and rolls, the
// set-piece roles and the screens read them by these indices.

#include <cstdint>

namespace varnok {

enum PlayerAttribute : std::int32_t {
    kAttributeReflexes = 7,        // goalkeeping, with 15, 19 and 20
    kAttributeTechnique = 8,       // passing quality, corners, challenges
    kAttributeTeamwork = 9,        // shown only
    kAttributeWorkRate = 10,       // line strength; a fouled player's injury chance
    kAttributeConsistency = 11,    // shown only
    kAttributeCrossing = 12,       // the holder's action choice and crosses
    kAttributeDribbling = 13,      // above 50 the holder takes players on
    kAttributeShotPower = 14,      // shots and penalties, with finishing
    kAttributeCommandOfArea = 15,  // goalkeeping
    kAttributeHeading = 16,        // clearances, finishing and defending
    kAttributePositioning = 17,    // tackles and clearances
    kAttributePassing = 18,        // passes, line strength, set-piece roles
    kAttributeHandling = 19,       // goalkeeping
    kAttributeShotStopping = 20,   // goalkeeping, weighed most
    kAttributeFinishing = 21,      // shots, penalties, shoot-out order
    kAttributePace = 22,           // running speed
    kAttributeStamina = 23,        // fatigue
    kAttributeStrength = 24,       // tackles; protects a fouled player
    kAttributeTackling = 25,       // tackles and defending; fewer bookings
    kAttributeAggression = 26,     // fouls and bookings; the captaincy
};

inline constexpr std::int32_t kFirstSkillAttribute = kAttributeReflexes;
inline constexpr std::int32_t kLastSkillAttribute = kAttributeAggression;

}  // namespace varnok
