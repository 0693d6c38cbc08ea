#include "match/quick_figures.h"

#include "people/player.h"
#include "people/player_ratings.h"

namespace varnok {

float QuickAttribute(const Player& player, std::int32_t k) {
    return static_cast<float>(EffectiveAttribute(player, k));
}

}  // namespace varnok
