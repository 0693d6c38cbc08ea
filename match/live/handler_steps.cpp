/*
 * Writes the movement, ball and shoot-out changes that situation handlers are built from; it keeps
 * no state of its own and works on the current live match, its ball record and the players' live
 * records. Step duration ties the pieces together: a player's move can only raise it, while a pass
 * assigns it outright. The order of calls therefore matters, as do the steps that read a
 * destination or flight end written by an earlier one.
 */
#include "match/live/handler_steps.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"

namespace varnok {

// A non-null answer also proves that the player and his side exist, so handlers dereference both
// without further checks.
LiveMatch* HandlerMatch(const MatchPlayer* player) {
    if (!player || !player->side) return nullptr;
    return CurrentLiveMatch();
}

namespace {

float StartMove(MatchPlayer& player, const MatchVector& from, const MatchVector& to, float minimum) {
    LiveMatch* m = CurrentLiveMatch();
    const float speed = player.RunSpeed();
    // A slot without a player has no run speed: his move takes the minimum
    // time, never an endless one that would stop the match's clock.
    float duration = speed > 0.0f ? to.Subtract(from).GroundLength() / speed : minimum;
    // The negated test also catches a NaN duration. With a minimum of 1, 30 units at speed 60 give
    // 0.5 and become 1; 300 units give 5 and stay.
    if (!(duration >= minimum)) duration = minimum;
    if (m && duration > m->Live().stepDuration) m->Live().stepDuration = duration;
    player.SetLivePosition(from);
    player.SetLiveDestination(to);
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
    // The old flight end must be saved first. A second call in a row would leave start and end
    // both on the restart point.
    r.flightStart = r.flightEnd;
    r.flightEnd = r.restartPoint;
}

void ClearInvolved(BallStateRecord& r) {
    // The holder is left alone. Call this before choosing a new pass target, or the choice is
    // lost.
    r.passTarget = nullptr;
    r.receiver = nullptr;
    r.taker = nullptr;
    r.fouled = nullptr;
    r.fouling = nullptr;
}

void RestartPause(LiveMatch& match) {
    match.AddPause(static_cast<float>(NextGlobalRandom() % 125u + 125u));
}

void SetPlacedMark(MatchPlayer& player) {
    player.countersB = MatchPlayer::Placed::Set(player.countersB, 1);
}

void MarkReceiver(MatchPlayer& player) {
    SetPlacedMark(player);
    player.SetDone(true);
}

float PassBallTo(LiveMatch& match, MatchPlayer& receiver, float distance, float divisor) {
    MatchBallState& ball = match.Ball();
    MarkReceiver(receiver);
    ball.Live().flightStart = ball.Live().flightEnd;
    // The receiver's destination must already be final here, since a later change to it would not
    // move the ball's end point.
    ball.Live().flightEnd = receiver.GetDestination();
    const float flight = std::max(10.0f, distance / divisor);
    ball.SetFlightDuration(flight);
    // This replaces any longer duration set by earlier moves; moves started afterwards can still
    // lengthen the step.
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
    // A point exactly on the radius stays put. Otherwise, with centre (0, 0), radius 10 and point
    // (3, 4), the distance is 5, the factor 2 and the result (6, 8); height is untouched.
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
    // The matrix starts as the identity, so only the four x and z entries need writing.
    r.m[0] = c;
    r.m[2] = s;
    r.m[6] = -s;
    r.m[8] = c;
    return r;
}

MatchVector YawMatrix::Apply(const MatchVector& v) const {
    return MatrixTimesVector(m, v);
}

void CountShootoutKick(MatchSide& side) {
    side.SetSetPieceWord(MatchSide::ShootoutKicks::Add(side.SetPieceWord(), 1));
}

void MarkShootoutKick(MatchSide& side, std::int32_t kick, std::int32_t scored) {
    if (scored == 0 || kick < 0 || kick > 4) return;
    // Kick 0 sets bit 27 and kick 4 bit 31, which is why the shifted 1 is unsigned. Marking does
    // not count the kick; that is CountShootoutKick's job.
    side.SetSetPieceWord(side.SetPieceWord() | (1u << (27 + kick)));
}

}  // namespace varnok
