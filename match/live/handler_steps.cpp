#include "match/live/handler_steps.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"

namespace varnok {

LiveMatch* HandlerMatch(const MatchPlayer* player) {
    if (!player || !player->side) return nullptr;
    return CurrentLiveMatch();
}

namespace {

float StartMove(MatchPlayer& player, const MatchVector& from, const MatchVector& to, float minimum) {
    LiveMatch* m = CurrentLiveMatch();
    const float speed = player.RunSpeed();
    float duration = to.Subtract(from).GroundLength() / speed;
    if (!(duration >= minimum)) duration = minimum;
    if (m && duration > m->Live().stepDuration) m->Live().stepDuration = duration;
    player.live.position = from;
    player.live.destination = to;
    player.live.moveTime = duration;
    return duration;
}

}  // namespace

float StartPlayerMove(MatchPlayer& player, const MatchVector& from, const MatchVector& to) {
    return StartMove(player, from, to, 1.0f);
}

float StartUnboundedMove(MatchPlayer& player, const MatchVector& from, const MatchVector& to) {
    return StartMove(player, from, to, 0.0f);
}

void AnchorBall(MatchBallState& ball) {
    BallStateRecord& r = ball.Live();
    r.flightStart = r.flightEnd;
    r.flightEnd = r.restartPoint;
}

void RestartPause(LiveMatch& match) { match.AddPause(static_cast<float>(NextGlobalRandom() % 125u + 125u)); }

void SetPlacedMark(MatchPlayer& player) { player.countersB = MatchPlayer::Placed::Set(player.countersB, 1); }

void MarkReceiver(MatchPlayer& player) {
    SetPlacedMark(player);
    player.SetDone(true);
}

float PassBallTo(LiveMatch& match, MatchPlayer& receiver, float distance, float divisor) {
    MatchBallState& ball = match.Ball();
    MarkReceiver(receiver);
    ball.Live().flightStart = ball.Live().flightEnd;
    ball.Live().flightEnd = receiver.GetDestination();
    const float flight = std::max(10.0f, distance / divisor);
    ball.SetFlightDuration(flight);
    match.Live().stepDuration = flight;
    ball.SetPassTarget(&receiver);
    return flight;
}

std::int32_t HolderRunToBall(MatchPlayer* player, bool receive) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != player) return 0;
    AnchorBall(ball);
    if (receive) ball.SetReceiver(player);
    StartPlayerMove(*player, player->GetPosition(), ball.Live().restartPoint);
    SetPlacedMark(*player);
    return 0;
}

void Scatter(MatchVector* point, float factor) {
    if (const LiveMatch* m = CurrentLiveMatch()) m->Pitch().ScatterPoint(point, factor, 0);
}

MatchVector HomeCellPoint(MatchPlayer& player) {
    MatchVector point = player.GetDestination();
    const LiveMatch* m = CurrentLiveMatch();
    if (!m) return point;
    PitchCell cell;
    player.GetHomeCell(&cell, false);
    m->Pitch().CellCentre(cell, &point.x, &point.z);
    return point;
}

float DepthOf(const MatchPlayer& player, float z) {
    return player.GetSideDirection() == 1 ? z : pitch::kLength - z;
}

float ZOfDepth(const MatchPlayer& player, float depth) {
    return player.GetSideDirection() == 1 ? depth : pitch::kLength - depth;
}

void PushOffPoint(const MatchPlayer& player, MatchVector* point, const MatchVector& centre, float radius) {
    if (!point) return;
    const MatchVector d(point->x - centre.x, 0.0f, point->z - centre.z);
    const float distance = d.GroundLength();
    if (!(distance < radius)) return;
    if (distance == 0.0f) {
        // No direction to push in: straight back toward the own goal.
        point->x = centre.x;
        point->z = player.GetSideDirection() == 1 ? centre.z - radius : centre.z + radius;
        return;
    }
    const float f = radius / distance;
    point->x = centre.x + d.x * f;
    point->z = centre.z + d.z * f;
}

YawMatrix YawMatrix::Rotation(float angle) {
    YawMatrix r;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    r.m[0] = c;
    r.m[2] = s;
    r.m[6] = -s;
    r.m[8] = c;
    return r;
}

MatchVector YawMatrix::Apply(const MatchVector& v) const { return MatrixTimesVector(m, v); }

void CountShootoutKick(MatchSide& side) {
    side.SetSetPieceWord(MatchSide::ShootoutKicks::Add(side.SetPieceWord(), 1));
}

void MarkShootoutKick(MatchSide& side, std::int32_t kick, std::int32_t scored) {
    if (scored == 0 || kick < 0 || kick > 4) return;
    side.SetSetPieceWord(side.SetPieceWord() | (1u << (27 + kick)));
}

std::int32_t NearestTeamMatesOf(MatchPlayer& player, std::int32_t* slots, float* distances, std::int32_t count) {
    if (!slots || count <= 0 || !player.side) return -1;
    float keys[MatchSide::kStarters];
    std::int32_t order[MatchSide::kStarters];
    for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
        keys[i] = static_cast<float>(i) + 1.0e10f;
        order[i] = -1;
    }
    std::int32_t found = 0;
    const MatchVector own = player.GetDestination();
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        if (slot == player.shirtSlot) continue;
        const MatchPlayer& mate = player.side->Player(slot);
        if (!mate.IsActive()) continue;
        const float d = mate.GetDestination().Subtract(own).GroundLength();
        std::int32_t at = 0;
        while (at < MatchSide::kStarters && !(keys[at] > d)) ++at;
        for (std::int32_t k = MatchSide::kStarters - 1; k > at; --k) {
            keys[k] = keys[k - 1];
            order[k] = order[k - 1];
        }
        keys[at] = d;
        order[at] = slot;
        ++found;
    }
    const std::int32_t n = std::min(count, found);
    for (std::int32_t i = 0; i < n; ++i) {
        slots[i] = order[i];
        if (distances) distances[i] = keys[i];
    }
    return n;
}

float KickPowerOf(MatchPlayer& player) {
    if (player.kickPower != 0.0f) return player.kickPower;
    const Player* p = player.GetWorldPlayer();
    if (!p || !CurrentLiveMatch()) return 0.0f;
    const std::int32_t passing = EffectiveAttribute(*p, p->GetStoredAttribute(18), 18);
    const std::int32_t shooting = EffectiveAttribute(*p, p->GetStoredAttribute(21), 21);
    const float average = static_cast<float>((passing + shooting) / 2);
    const float low = pitch::kGoalAreaHalfWidth / 25.0f;
    const float top = average / 100.0f * ((2.0f * pitch::kGoalKickSpread + pitch::kCellWidth) / 25.0f) +
                      pitch::kPenaltyAreaDepth / 25.0f;
    const std::uint32_t range = static_cast<std::uint32_t>(top - low);
    const std::uint32_t r = NextGlobalRandom();
    player.kickPower = (static_cast<float>(range == 0 ? 0u : r % range) + low) * 0.5f;
    return player.kickPower;
}

std::int32_t ActionSkillOf(MatchPlayer& player, std::int32_t type) {
    const Player* p = player.GetWorldPlayer();
    if (!p) return 0;
    if (MatchPlayer::FullSkill::Get(player.countersB) != 0) return 100;
    auto a = [p](std::int32_t k) { return EffectiveAttribute(*p, p->GetStoredAttribute(k), k); };
    auto f = [&a](std::int32_t k) { return static_cast<float>(a(k)); };
    std::int32_t b = 0;
    switch (type) {
        case 1: b = (a(24) + a(25) + a(17)) / 3; break;
        case 2: b = (a(21) + a(14)) / 2; break;
        case 3: b = a(18); break;
        case 4: {
            float sum = 0.3f * f(16);
            sum = sum + 0.3f * f(25);
            sum = sum + 0.1f * f(18);
            b = 60 + static_cast<std::int32_t>(sum + 0.3f * f(17)) * 40 / 100;
            break;
        }
        case 5: {
            const float shooting = 0.15f * f(21);
            b = static_cast<std::int32_t>(0.6f * f(18) + shooting + 0.25f * f(8));
            break;
        }
        case 6: b = (a(8) + a(24) + a(13)) / 3; break;
        case 7: b = static_cast<std::int32_t>(0.5f * f(18) + 0.25f * f(12) + 0.25f * f(8)); break;
        case 9: b = (a(20) + a(19) + a(15) + a(7)) / 4; break;
        case 10: b = (a(26) + 100 - a(25)) / 2; break;
        case 11: b = (200 + a(10) - 2 * a(24)) / 12; break;
        default: b = 0; break;
    }
    if (type != 10 && type != 11) {
        const float suitability =
            std::min(1.0f, PositionSuitability(player.positionCode, p->GetPosition().Code()));
        b = static_cast<std::int32_t>(static_cast<float>(b) * suitability);
    }
    std::int32_t condition = std::clamp(p->GetStoredAttribute(5), 1, 100);
    const float conditionFactor = static_cast<float>(condition) / 100.0f / 2.0f + 0.5f;
    b = static_cast<std::int32_t>(static_cast<float>(b) * conditionFactor);
    if (const Club* club = player.side ? player.side->GetClub() : nullptr) {
        return (b + (club->TeamStrength() & 0xFF)) / 2;
    }
    return b;
}

}  // namespace varnok
