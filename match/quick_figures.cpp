/*
 * Turns a player's effective attributes into floats and blends them into role values whose weights
 * add up to 1, so each value stays on the attribute scale.
 */
#include "match/quick_figures.h"

#include "people/player.h"
#include "people/player_ratings.h"

namespace varnok {

float QuickAttribute(const Player& player, std::int32_t k) {
    return static_cast<float>(EffectiveAttribute(player, k));
}

// With 80 in shot stopping and 60 in the rest: 15 + 15 + 32 + 6 = 68.
float QuickKeeperValue(const Player& p) {
    return 0.25f * QuickAttribute(p, kAttributeHandling) + 0.25f * QuickAttribute(p, kAttributeReflexes) +
           0.4f * QuickAttribute(p, kAttributeShotStopping) +
           0.1f * QuickAttribute(p, kAttributeCommandOfArea);
}

float QuickFinishingValue(const Player& p) {
    return 0.4f * QuickAttribute(p, kAttributeFinishing) + 0.4f * QuickAttribute(p, kAttributeShotPower) +
           0.2f * QuickAttribute(p, kAttributeHeading);
}

float QuickDefenderValue(const Player& p) {
    return 0.4f * QuickAttribute(p, kAttributeTackling) + 0.2f * QuickAttribute(p, kAttributeHeading) +
           0.2f * QuickAttribute(p, kAttributePositioning) + 0.2f * QuickAttribute(p, kAttributeStrength);
}

}  // namespace varnok
