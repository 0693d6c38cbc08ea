// How a kicked ball's end point is scattered.

#include <cstdint>

#include "base/random.h"
#include "match/live/live_match.h"
#include "match/live/match_ball_state.h"

namespace varnok {

void MatchBallState::ScatterTarget(float scale) {
    if (!owner_) return;
    const float s = scale;
    const std::int32_t rangeX = static_cast<std::int32_t>(s * 1000.0f);
    const std::int32_t rangeZ = static_cast<std::int32_t>(s * 1000.0f);
    const std::uint32_t quadrant = NextGlobalRandom() % 4u;
    // A range of 0 (or below) leaves that axis where it is: nothing to draw
    // a modulo of.
    const float dx = rangeX > 0 ? static_cast<float>(NextGlobalRandom() % static_cast<std::uint32_t>(rangeX)) : 0.0f;
    const float dz = rangeZ > 0 ? static_cast<float>(NextGlobalRandom() % static_cast<std::uint32_t>(rangeZ)) : 0.0f;
    live_.flightEnd.x += (quadrant == 1u || quadrant == 3u) ? -dx : dx;
    live_.flightEnd.z += (quadrant == 2u || quadrant == 3u) ? -dz : dz;
}

}  // namespace varnok
