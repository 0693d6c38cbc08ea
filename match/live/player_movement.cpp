// A player's part of an engine step: his situation handler, the default move
// toward his place (the goalkeeper on the line to the ball, the defending
// side's nearest outfield player chasing it, everyone else to his formation
// target), his kick power, and the proximity lists the handlers choose from.

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "match/live/formation_data.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/player.h"
#include "people/player_ratings.h"

namespace varnok {

namespace {

bool IsPlayingPhase(std::int32_t phase) {
    return phase >= kPhaseFirstHalfKickOffWait && phase <= kPhaseShootout && phase != kPhaseHalfTime &&
           phase != kPhaseMatchOver && phase != kPhaseBreakBeforeExtraTime && phase != kPhaseExtraHalfTime &&
           phase != kPhaseUnusedBeforeShootout;
}

// Slots kept in order of a key: a new slot goes in front of the first key
// strictly greater than its own, so equal keys keep the order they came in.
class NearestList {
public:
    explicit NearestList(float emptyKey) {
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
            keys_[static_cast<std::size_t>(i)] = static_cast<float>(i) + emptyKey;
        }
    }
    void Insert(std::int32_t slot, float key) {
        std::int32_t at = 0;
        while (at < MatchSide::kStarters && !(keys_[static_cast<std::size_t>(at)] > key)) ++at;
        if (at == MatchSide::kStarters) return;
        for (std::int32_t k = MatchSide::kStarters - 1; k > at; --k) {
            keys_[static_cast<std::size_t>(k)] = keys_[static_cast<std::size_t>(k - 1)];
            slots_[static_cast<std::size_t>(k)] = slots_[static_cast<std::size_t>(k - 1)];
        }
        keys_[static_cast<std::size_t>(at)] = key;
        slots_[static_cast<std::size_t>(at)] = slot;
        ++count_;
    }
    // Writes the first min(limit, found) entries; answers how many.
    std::int32_t Write(std::int32_t* slots, float* distances, std::int32_t limit) const {
        const std::int32_t n = std::min(limit, std::min(count_, MatchSide::kStarters));
        for (std::int32_t i = 0; i < n; ++i) {
            slots[i] = slots_[static_cast<std::size_t>(i)];
            if (distances) distances[i] = keys_[static_cast<std::size_t>(i)];
        }
        return n;
    }

private:
    std::array<float, MatchSide::kStarters> keys_{};
    std::array<std::int32_t, MatchSide::kStarters> slots_{};
    std::int32_t count_ = 0;
};

// A starter the proximity lists may name: set, on the pitch and not held.
bool IsCandidate(const MatchPlayer& p) {
    return p.player.IsPlayer() && p.IsActive();
}

}  // namespace

float MatchPlayer::KickPower() {
    if (kickPower != 0.0f) return kickPower;
    const Player* p = GetWorldPlayer();
    if (!p || !CurrentLiveMatch()) return 0.0f;
    const std::int32_t avg =
        (EffectiveAttribute(*p, kAttributePassing) + EffectiveAttribute(*p, kAttributeFinishing)) / 2;
    // The pitch's lengths divided by 25 ticks a second.
    const float low = pitch::kGoalAreaHalfWidth / 25.0f;
    const float top =
        static_cast<float>(avg) / 100.0f * ((2.0f * pitch::kGoalKickSpread + pitch::kCellWidth) / 25.0f) +
        pitch::kPenaltyAreaDepth / 25.0f;
    const auto range = static_cast<std::uint32_t>(std::trunc(top - low));
    const std::uint32_t r = NextGlobalRandom();
    kickPower = (static_cast<float>(r % range) + low) * 0.5f;
    return kickPower;
}

void MatchPlayer::Update() {
    LiveMatch* m = CurrentLiveMatch();
    if (!m || IsDone()) return;
    SetDone(true);
    if (!IsPlayingPhase(m->CurrentPlayState())) return;
    live.moveTime = 1.0f;
    const SituationHandler handler = m->CurrentHandler();
    const std::int32_t result = handler ? handler(this) : -1;
    if (result == -1) return;
    if (result == 1) MoveToFormationPosition();
    MatchVector dest = GetDestination();
    m->Pitch().ClampToPitch(&dest, false, false);
    live.destination = dest;
    playingTime += m->CurrentStepDuration();
    PostCoachRemark();
}

void MatchPlayer::MoveToFormationPosition() {
    LiveMatch* m = CurrentLiveMatch();
    if (!m || !side || m->Ball().GetHolder() == this) return;
    const MatchVector position = GetPosition();
    const float speed = RunSpeed();
    const float duration = m->CurrentStepDuration();
    float reach = duration * speed;
    if (reach == 0.0f) reach = 3.0f * speed;
    const MatchVector ball = m->Ball().GetFlightEnd();

    if (shirtSlot == 0) {
        // The goalkeeper stands on the line from his goal's centre to the
        // ball, the penalty area's depth along the pitch's length of it.
        const MatchVector goal = m->Pitch().OwnGoalCentre(side);
        const float share = std::min(1.0f, pitch::kPenaltyAreaDepth / pitch::kLength);
        const MatchVector target = goal.Add(ball.Subtract(goal).Scaled(share));
        const MatchVector v = target.Subtract(position);
        const float t = v.GroundLength() / speed;
        live.destination = duration < t ? position.Add(v.Scaled(duration / t)) : target;
        live.moveTime = duration;
        return;
    }

    MatchVector goal = GetDestination();
    bool chase = false;
    if (!side->HasBall()) {
        std::int32_t home[3] = {-1, -1, -1};
        std::int32_t away[3] = {-1, -1, -1};
        m->Ball().NearestPlayers(home, away, 3, false);
        const std::int32_t nearest = side->IsHomeSide() ? home[0] : away[0];
        // While the holder carries the ball to a position the nearest
        // defender chases one time in four.
        chase = nearest == shirtSlot &&
                (m->CurrentSituation() != kSituationCarryBallToPosition || NextGlobalRandom() % 4 == 0);
    }
    if (chase) {
        const MatchVector toBall = ball.Subtract(position);
        goal = position.Add(toBall.Scaled(std::min(1.0f, reach / toBall.GroundLength())));
        goal.y = 0.0f;
        live.position.y = 0.0f;
    } else {
        const bool mirror = side->GetDirection() == 0;
        PitchCell home;
        GetHomeCell(&home, false);
        PitchCell target;
        m->Formations().LookUpTarget(side->HasBall(), home.Mirrored(mirror), ball, mirror, &target);
        // Without a target cell he keeps the target he has.
        if (target.column >= 0 && target.row >= 0) {
            m->Pitch().CellCentre(target, &goal.x, &goal.z);
            AdjustFormationTarget(&goal, side->Shape(), !mirror, this);
            m->Pitch().ScatterPoint(&goal, 0.5f, 0);
        }
    }

    const MatchVector from = GetPosition();
    const MatchVector u = goal.Subtract(from);
    const float distance = u.GroundLength();
    // A target within one step is reached early; one he stands on at once.
    float f = 1.0f;
    float moveTime = 0.0f;
    if (distance > 0.0f) {
        f = reach / distance;
        moveTime = duration;
        if (f > 1.0f) {
            moveTime = duration / f;
            f = 1.0f;
        }
    }
    live.destination = from.Add(u.Scaled(f));
    live.moveTime = moveTime;
}

PitchCell MatchPlayer::GetDisplayCell() const {
    const LiveMatch* m = CurrentLiveMatch();
    if (!m) return PitchCell{0, 0, 0};
    return m->Pitch().CoarseCellOf(displayPosition.x, displayPosition.z);
}

std::int32_t MatchPlayer::NearestTeamMates(std::int32_t* slots, float* distances, std::int32_t count) const {
    if (!slots || count <= 0 || !side) return -1;
    NearestList list(1.0e10f);
    const MatchVector& own = GetDestination();
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        const MatchPlayer& mate = side->Player(slot);
        if (slot == shirtSlot || !IsCandidate(mate)) continue;
        list.Insert(slot, mate.GetDestination().Subtract(own).GroundLength());
    }
    return list.Write(slots, distances, count);
}

std::int32_t MatchPlayer::NearestOpponents(std::int32_t* slots, float* distances, std::int32_t count) const {
    const MatchSide* opponents = GetOpponentSide();
    if (!slots || count <= 0 || !side || !opponents) return -1;
    NearestList list(1.0e10f);
    const MatchVector& own = GetDestination();
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        const MatchPlayer& other = opponents->Player(slot);
        if (!IsCandidate(other)) continue;
        list.Insert(slot, other.GetDestination().Subtract(own).GroundLength());
    }
    return list.Write(slots, distances, count);
}

std::int32_t MatchPlayer::TeamMatesAhead(std::int32_t* slots, float* distances, float margin) const {
    if (!slots || margin < 0.0f || !side) return 0;
    NearestList list(1.0e9f);
    const MatchVector& own = GetDestination();
    const bool up = side->GetDirection() == 1;
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        const MatchPlayer& mate = side->Player(slot);
        if (slot == shirtSlot || !IsCandidate(mate)) continue;
        const MatchVector& at = mate.GetDestination();
        const bool ahead = up ? at.z - margin >= own.z : at.z + margin <= own.z;
        if (ahead) list.Insert(slot, at.Subtract(own).GroundLength());
    }
    return list.Write(slots, distances, MatchSide::kStarters - 1);
}

}  // namespace varnok
