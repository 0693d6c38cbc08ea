// The handlers that run while play is stopped: after a goal, while the
// goalkeeper carries the ball out, at a booking and while a sent-off or
// injured player walks off.

#include "base/random.h"
#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/open_play_handlers.h"
#include "match/live/pitch_constants.h"
#include "match/live/restart_handlers.h"

namespace varnok {

namespace {

constexpr float kGoalPause = 50.0f;
constexpr float kBookingPause = 5.0f;
// How far from his goal line a keeper carrying the ball goes at the least.
constexpr float kCarryFromLine = pitch::kCentreCircleRadius;
constexpr float kGoalLeftX = pitch::kGoalCentreX - pitch::kGoalHalfWidth;

std::uint32_t Draw() {
    return NextGlobalRandom();
}

// The keeper carries the ball to the edge of his area over (draw mod
// `steps` + 5) x 25 ticks, at a depth of the area plus draw mod `depth`;
// the others take their goal-kick positions, cut to the carry's time.
std::int32_t KeeperCarry(MatchPlayer* player, std::uint32_t steps, std::uint32_t depth) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &p) {
        const float d = m->Live().stepDuration;
        GoalKickSetUp(player);
        m->Live().stepDuration = d;
        if (p.live.moveTime > 0.0f && d / p.live.moveTime < 1.0f) p.ScaleMove(d / p.live.moveTime);
        return 0;
    }
    const MatchVector t = p.GetDestination();
    ClearInvolved(ball.Live());
    const float duration = static_cast<float>((Draw() % steps + 5u) * 25u);
    const float r = static_cast<float>(Draw() % depth);
    const float z = t.z > pitch::kCentreZ ? pitch::kLength - (kCarryFromLine + r) : kCarryFromLine + r;
    const float x = kGoalLeftX + static_cast<float>(Draw() % 1333u);
    p.live.position = t;
    p.live.destination = MatchVector(x, t.y, z);
    p.live.moveTime = duration;
    SetPlacedMark(p);
    BallStateRecord& b = ball.Live();
    b.flightStart = b.flightEnd;
    b.flightEnd = p.live.destination;
    ball.SetLofted(false);
    b.flightDuration = duration;
    m->Live().stepDuration = duration;
    return 0;
}

// The fouling or fouled player walks off to the touch line at halfway.
std::int32_t LeavePitch(MatchPlayer* player, bool fouling) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    const MatchPlayer* leaving = fouling ? m->Ball().GetFoulingPlayer() : m->Ball().GetFouledPlayer();
    if (leaving != &p) return 0;
    StartPlayerMove(p, p.GetPosition(), MatchVector(0.0f, p.GetDestination().y, pitch::kCentreZ));
    p.countersB = MatchPlayer::Held::Set(p.countersB, 1);
    return 0;
}

}  // namespace

std::int32_t GoalScoredPause(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    BallStateRecord& b = m->Ball().Live();
    m->Live().stepDuration = kGoalPause;
    b.flightDuration = kGoalPause;
    b.flightStart = b.flightEnd;
    b.holder = nullptr;
    b.passTarget = nullptr;
    b.receiver = nullptr;
    b.fouled = nullptr;
    b.fouling = nullptr;
    p.live.position = p.GetDestination();
    SetPlacedMark(p);
    p.live.moveTime = kGoalPause;
    return 1;
}

std::int32_t KeeperCarryAfterSave(MatchPlayer* player) {
    return KeeperCarry(player, 2u, 1000u);
}

std::int32_t KeeperCarryAfterPickUp(MatchPlayer* player) {
    return KeeperCarry(player, 6u, 1666u);
}

std::int32_t BookingPause(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchBallState& ball = m->Ball();
    m->Live().stepDuration = kBookingPause;
    ball.Live().flightDuration = kBookingPause;
    ball.Live().flightStart = ball.Live().flightEnd;
    ball.SetHolder(ball.Live().holder);
    SetPlacedMark(*player);
    return 0;
}

std::int32_t SentOffPlayerLeaves(MatchPlayer* player) {
    return LeavePitch(player, true);
}

std::int32_t InjuredPlayerLeaves(MatchPlayer* player) {
    return LeavePitch(player, false);
}

}  // namespace varnok
