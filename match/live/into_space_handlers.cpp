// The holder's lofted balls forward instead of a pass to a team-mate's feet:
// the cross to a team-mate waiting in the box, and the long and the through
// ball into the most advanced open space of the control grid, with a runner
// of each side chasing it. Each hands over to the next fitting play when its
// own cannot be played.

#include <algorithm>
#include <cstdint>

#include "base/random.h"
#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/open_play_handlers.h"
#include "match/live/pitch_constants.h"

namespace varnok {

namespace {

constexpr std::int32_t kColumns = 33;
constexpr std::int32_t kRows = 51;
// Control value of kind 3 for a cell neither side reaches.
constexpr std::int32_t kUncovered = -1;
// How far beyond the open cell's centre a ball into space is played.
constexpr float kLongBallLead = pitch::kCentreCircleRadius;
constexpr float kThroughBallLead = pitch::kGoalHalfWidth;
constexpr std::uint32_t kLeadSpread = 1666u;
// A keeper's long kick is kept out of the opponents' penalty area three
// times in four.
constexpr float kAreaLineFar = 14000.0f;
constexpr float kAreaLineNear = 3000.0f;
constexpr float kShortestSpaceBall = 10.0f;
constexpr float kLongBallRunnerShare = 0.9f;

std::uint32_t Draw() {
    return NextGlobalRandom();
}

// The holder's play becomes another situation's, run for him at once.
std::int32_t HandOver(LiveMatch& m, std::int32_t situation, SituationHandler handler, MatchPlayer* player) {
    m.Live().situation = situation;
    return handler(player);
}

// The time the player needs from his destination to `to` at his run speed;
// 0 when he is there or cannot run.
float NeededTime(MatchPlayer& p, const MatchVector& to) {
    const float speed = p.RunSpeed();
    const float distance = to.Subtract(p.GetDestination()).GroundLength();
    return speed > 0.0f ? distance / speed : 0.0f;
}

// The share of the way from his destination to `to` the player covers in
// `t` ticks, at most `cap`: all of it (the cap) when he is already there,
// none when he cannot run.
float ShareInTime(MatchPlayer& p, const MatchVector& to, float t, float cap) {
    if (to.Subtract(p.GetDestination()).GroundLength() <= 0.0f) return cap;
    const float needed = NeededTime(p, to);
    if (!(needed > 0.0f)) return 0.0f;
    return std::min(cap, t / needed);
}

// The player runs from his destination the share of the way to `to`, the
// run lasting `t`.
void RunShare(MatchPlayer& p, const MatchVector& to, float share, float t) {
    const MatchVector from = p.GetDestination();
    p.live.position = from;
    p.live.destination = from.Add(to.Subtract(from).Scaled(share));
    p.live.moveTime = t;
}

// The most advanced open space for a side attacking up (toward z = 17000)
// or down: the grid is walked from the far end row by row. Attacking up, the
// highest row holding a cell the side reaches at least as well as the other
// wins, and in it the strongest cell. Attacking down, every cell either side
// reaches is weighed: a stronger cell, or any cell the side controls in a
// lower row (nearer the goal it attacks), takes over. False when no cell
// qualifies.
bool FindOpenSpace(MatchBall& pitch, bool up, PitchCell* out) {
    std::int32_t best = kUncovered;
    bool found = false;
    PitchCell at;
    for (std::int32_t row = kRows - 1; row >= 0; --row) {
        for (std::int32_t column = 0; column < kColumns; ++column) {
            if (up && found && row < at.row) {
                *out = at;
                return true;
            }
            const PitchCell cell{static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), 1};
            const std::int32_t v = pitch.ControlValue(cell, 3);
            if (v == kUncovered) continue;
            if (up && !(v > best)) continue;
            if (!found || v > best || (!up && v > 0 && row < at.row)) {
                at = cell;
                best = v;
                found = true;
            }
        }
    }
    if (found) *out = at;
    return found;
}

std::int32_t SpaceBall(MatchPlayer* player, bool longBall) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& h = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &h) return 1;
    BallStateRecord& r = ball.Live();
    ClearInvolved(r);
    if (longBall ? ball.IsInAttackingHalf(&h) : ball.IsInAttackingThird(&h)) {
        return HandOver(*m, 48, CrossIntoBox, player);
    }
    const bool up = h.GetSideDirection() == 1;
    MatchBall& pitch = m->Pitch();
    PitchCell space;
    if (!FindOpenSpace(pitch, up, &space)) {
        return longBall ? HandOver(*m, 47, ThroughBallIntoSpace, player)
                        : HandOver(*m, 45, BallHolderDecision, player);
    }

    MatchVector landing(0.0f, h.GetDestination().y, 0.0f);
    pitch.FineCellCentre(space, &landing.x, &landing.z);
    const float lead =
        (longBall ? kLongBallLead : kThroughBallLead) + static_cast<float>(Draw() % kLeadSpread);
    pitch.MoveAlong(&landing, up, lead);

    MatchSide& own = *h.side;
    MatchSide* other = h.GetOpponentSide();
    MatchPlayer* runner = nullptr;
    if (const std::int32_t slot = pitch.CoveringSlot(space); slot >= 0 && &own.Player(slot) != &h) {
        runner = &own.Player(slot);
    }
    MatchPlayer* defender = nullptr;
    if (const std::int32_t slot = pitch.CoveringDefenderSlot(space); slot > 0 && other) {
        defender = &other->Player(slot);
    }

    if (longBall && Draw() % 4u != 0u && h.IsGoalkeeper()) {
        if (up && landing.z > kAreaLineFar) {
            landing.z = kAreaLineFar - static_cast<float>(Draw() % kLeadSpread);
        } else if (!up && landing.z < kAreaLineNear) {
            landing.z = kAreaLineNear + static_cast<float>(Draw() % kLeadSpread);
        }
    }

    r.flightStart = r.flightEnd;
    r.flightEnd = landing;
    ball.SetLofted(true);
    if (!longBall) r.holder = nullptr;
    r.passTarget = nullptr;
    ball.SetBounceCount(1);

    const float speed = longBall ? 2.0f * h.KickPower() : h.KickPower() + 35.0f;
    const float distance = landing.Subtract(h.GetPosition()).GroundLength();
    float t = speed > 0.0f ? distance / speed : kShortestSpaceBall;
    if (!(t >= kShortestSpaceBall)) t = kShortestSpaceBall;
    r.flightDuration = t;
    m->Live().stepDuration = t;

    // Without a runner of his own in the cell, the nearest outfield players
    // of both sides chase the ball; without a defender there, the other
    // side's nearest outfield player does.
    if (!runner || !defender) {
        std::int32_t home[3] = {-1, -1, -1};
        std::int32_t away[3] = {-1, -1, -1};
        ball.NearestPlayers(home, away, 3, false);
        const std::int32_t* mine = own.IsHomeSide() ? home : away;
        const std::int32_t* theirs = own.IsHomeSide() ? away : home;
        if (!runner) {
            std::int32_t slot = mine[0];
            if (slot >= 0 && &own.Player(slot) == &h) slot = mine[1];
            runner = slot >= 0 ? &own.Player(slot) : nullptr;
        }
        defender = theirs[0] >= 0 && other ? &other->Player(theirs[0]) : nullptr;
    }

    // The long ball is hit away from everybody: the holder has played it and
    // nobody is its target.
    if (longBall) {
        r.holder = nullptr;
        r.passTarget = nullptr;
    }
    if (runner) {
        float share = ShareInTime(*runner, landing, t, longBall ? kLongBallRunnerShare : 1.0f);
        if (!longBall && share >= 1.0f) {
            share = 1.0f;
            ball.SetPassTarget(runner);
        }
        RunShare(*runner, landing, share, t);
        MarkReceiver(*runner);
    }
    if (defender) {
        RunShare(*defender, landing, ShareInTime(*defender, landing, t, 1.0f), t);
        defender->SetDone(true);
    }
    return 1;
}

}  // namespace

std::int32_t CrossIntoBox(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& h = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &h) return 1;
    BallStateRecord& r = ball.Live();
    ClearInvolved(r);

    std::int32_t box[MatchSide::kStarters];
    const std::int32_t c = h.side->ListPlayersInArea(box, &h);
    if (c <= 0) {
        if (Draw() % 2u == 0u) return HandOver(*m, 49, DribbleBall, player);
        return HandOver(*m, 45, BallHolderDecision, player);
    }
    const auto d = static_cast<std::int32_t>(Draw() % 100u);
    const std::int32_t s = h.SkillFor(MatchPlayer::kSkillCross);
    const float scale = d < s ? 1.0f : (d < s + 25 ? 2.0f : 3.0f);
    MatchPlayer& receiver = h.side->Player(box[d % c]);

    MatchVector p = receiver.GetDestination();
    m->Pitch().ScatterPoint(&p, scale, 0);

    const MatchVector from = r.flightEnd;
    const float t = p.Subtract(from).GroundLength() / (h.KickPower() + 25.0f);
    r.flightStart = from;
    r.flightEnd = p;
    r.flightDuration = t;
    m->Live().stepDuration = t;

    const float needed = NeededTime(receiver, p);
    RunShare(receiver, p, ShareInTime(receiver, p, t, 1.0f), t);
    ball.SetPassTarget(&receiver);
    MarkReceiver(receiver);

    ball.SetLofted(true);
    ball.SetBounceCount(1);
    h.live.moveTime = needed;
    return 1;
}

std::int32_t LongBallIntoSpace(MatchPlayer* player) {
    return SpaceBall(player, true);
}

std::int32_t ThroughBallIntoSpace(MatchPlayer* player) {
    return SpaceBall(player, false);
}

}  // namespace varnok
