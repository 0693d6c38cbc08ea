#include "match/quick_figures.h"

#include "people/player.h"
#include "people/player_ratings.h"

namespace varnok {

float QuickAttribute(const Player& player, std::int32_t k) {
    return static_cast<float>(EffectiveAttribute(player, k));
}

float QuickKeeperValue(const Player& p) {
    return 0.25f * QuickAttribute(p, 19) + 0.25f * QuickAttribute(p, 7) + 0.4f * QuickAttribute(p, 20) +
           0.1f * QuickAttribute(p, 15);
}

float QuickFinishingValue(const Player& p) {
    return 0.4f * QuickAttribute(p, 21) + 0.4f * QuickAttribute(p, 14) + 0.2f * QuickAttribute(p, 16);
}

float QuickDefenderValue(const Player& p) {
    return 0.4f * QuickAttribute(p, 25) + 0.2f * QuickAttribute(p, 16) + 0.2f * QuickAttribute(p, 17) +
           0.2f * QuickAttribute(p, 24);
}

}  // namespace varnok
