// The ball between the two ends of its flight: where it is shown at each
// frame, how high a lofted ball flies and bounces, and how a kicked ball's
// end point is scattered.

#include <cmath>
#include <cstdint>

#include "base/random.h"
#include "match/live/live_match.h"
#include "match/live/match_ball_state.h"
#include "match/live/match_player.h"

namespace varnok {

// The quadrant is drawn first and the axis offsets after it, so a scale of 0 still uses one draw
// of the global generator. A scale of 0.5 gives offsets of 0 to 499 on each axis.
void MatchBallState::ScatterTarget(float scale) {
    if (!owner_) return;
    const float s = scale;
    const std::int32_t rangeX = static_cast<std::int32_t>(s * 1000.0f);
    const std::int32_t rangeZ = static_cast<std::int32_t>(s * 1000.0f);
    const std::uint32_t quadrant = NextGlobalRandom() % 4u;
    // A range of 0 (or below) leaves that axis where it is: nothing to draw
    // a modulo of.
    const float dx =
        rangeX > 0 ? static_cast<float>(NextGlobalRandom() % static_cast<std::uint32_t>(rangeX)) : 0.0f;
    const float dz =
        rangeZ > 0 ? static_cast<float>(NextGlobalRandom() % static_cast<std::uint32_t>(rangeZ)) : 0.0f;
    // Quadrant 0 leaves both offsets positive, 1 turns x, 2 turns z and 3 turns both.
    live_.flightEnd.x += (quadrant == 1u || quadrant == 3u) ? -dx : dx;
    live_.flightEnd.z += (quadrant == 2u || quadrant == 3u) ? -dz : dz;
}

std::int32_t MatchBallState::SetBounceCount(std::int32_t flag) {
    std::int32_t n = 0;
    if (flag != 0) {
        const BallStateRecord& r = View();
        // A ball played to a player's feet bounces less than one sent into
        // space or at nobody in particular.
        const bool toFeet =
            r.passTarget && r.passTarget->GetDestination().Subtract(r.flightEnd).GroundLength() < 100.0f;
        // Drawn before the situation is checked, so a shot over the bar uses up the generator just
        // as other kicks do. To feet it gives 1 to 3 bounces, otherwise 3 to 6.
        const std::uint32_t draw = NextGlobalRandom();
        n = toFeet ? 1 + static_cast<std::int32_t>(draw % 3u) : 3 + static_cast<std::int32_t>(draw % 4u);
        // A shot over the bar drops once behind the goal.
        if (owner_ && owner_->CurrentSituation() == kSituationShotOver) n = 1;
    }
    StoreBounceCount(n);
    return n;
}

namespace {

bool IsCarried(std::int32_t situation) {
    return situation == kSituationRunWithBall || situation == kSituationDribbleBall ||
           situation == kSituationCarryBallToPosition || situation == kSituationKeeperCarryAfterSave ||
           situation == kSituationKeeperCarryAfterPickUp;
}

}  // namespace

MatchVector MatchBallState::UpdateDisplayPosition(bool store) {
    if (!owner_) return MatchVector();
    const BallStateRecord& r = View();
    MatchPlayer* holder = r.holder;
    if (IsCarried(owner_->CurrentSituation()) && holder) {
        const MatchVector at = holder->GetDisplayPosition();
        if (store) SetDisplayPosition(at);
        return at;
    }
    const float t = owner_->Clock() - owner_->CurrentStepStart();
    const float total = owner_->CurrentStepDuration();
    const float a = 0.1f * total;
    const float c = 0.7f * total;
    const float d = total - c;
    // The speed rises over the first tenth of the step, holds until seven tenths and falls to zero
    // at the end. w is the time less half of both ramps, so cruising for w covers the whole
    // distance. With a total of 10, a is 1, d is 3 and w is 8: a kick of 8000 cruises at 1000.
    const float w = total - (d + a) / 2.0f;
    const MatchVector s = r.flightStart;
    const MatchVector e = r.flightEnd;
    const MatchVector v = w > 0.0f ? e.Subtract(s).Scaled(1.0f / w) : MatchVector();
    MatchVector at;
    if (a <= t && t <= c) {
        at = s.Add(v.Scaled(t - a)).Add(v.Scaled(a / 2.0f));
    } else if (t < a) {
        at = t == 0.0f ? s : (a > 0.0f ? s.Add(v.Scaled(t * t / (2.0f * a))) : s);
    } else {
        const float rest = total - t;
        // Measured back from the end, so that the ball comes to rest on it. In the same example 3
        // before the end is 1500 short, at 6500, where the cruise phase also stops.
        at = rest == 0.0f ? e : (d > 0.0f ? e.Subtract(v.Scaled(rest * rest / (2.0f * d))) : e);
    }
    BallHeight(&at);
    if (store) {
        SetDisplayPosition(at);
        UpdateOverviewPoint();
    }
    return at;
}

float MatchBallState::BallHeight(MatchVector* point) {
    if (!owner_ || !point) return 0.0f;
    const BallStateRecord& r = View();
    if (!r.Lofted()) return 0.0f;
    arcHeight_ = r.flightEnd.Subtract(r.flightStart).GroundLength() / 6.0f;
    const float total = owner_->CurrentStepDuration();
    const float f = total > 0.0f ? (owner_->Clock() - owner_->CurrentStepStart()) / total : 0.0f;
    if (f == 0.0f) return 0.0f;
    const float pace = f * r.arcPace;
    const std::int32_t n = r.BounceCount();
    float height = 0.0f;
    if (n > 0 && pace <= 1.0f) {
        // The fraction of the pace at which a hop ends, i counting down to 0. With n = 2 the hops
        // end at 0.875 and 1, so the second is much shorter.
        const auto boundary = [n](std::int32_t i) {
            return 1.0f - static_cast<float>(i * i) / static_cast<float>(2 * n * n);
        };
        float start = 0.0f;
        for (std::int32_t i = n - 1; i >= 0; --i) {
            const float end = boundary(i);
            if (pace <= end) {
                const float length = end - start;
                const float q = pace - start;
                // p runs from 0 to 200 over the hop and u from 100 through 0 to -100, which makes
                // a parabola: zero at both ends, the peak halfway. A quarter into the hop u is 50
                // and the height three quarters of the peak.
                const auto p = static_cast<std::int32_t>(std::trunc(q / (length / 2.0f) * 100.0f));
                const auto u = static_cast<float>(100 - p);
                // The first hop gets the full arc height and later ones shrink with their length:
                // for n = 2 the second rises to 0.125 / 0.875, a seventh.
                const float peak = length / boundary(n - 1) * arcHeight_;
                height = peak - u * u * (peak / 100.0f / 100.0f);
                break;
            }
            start = end;
        }
    }
    point->y = height;
    return height;
}

}  // namespace varnok
