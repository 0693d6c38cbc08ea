/*
 * Plays one situation of open play: a run with the ball, a tackle or foul, a race for a loose
 * ball, a clearance or a pass. The handlers answer -1 without a match and, the race excepted, 1
 * without changes when the player is not the holder. Otherwise they set the ball's next flight and
 * the moves of those involved, with durations matched so that runner and ball finish together. A
 * new flight starts where the last one ended. A finished clearance or pass also answers 1, so 1
 * does not mean that nothing happened.
 */
#include "match/live/open_play_handlers.h"

#include <algorithm>

#include "base/random.h"
#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"

namespace varnok {

namespace {

// Goal-area band a run with the ball keeps out of.
constexpr float kGoalAreaDepth = 1000.0f;
// The band between these two x values is tested with strict comparisons, so a point exactly on its
// edge is left alone.
constexpr float kGoalAreaLow = pitch::kGoalCentreX - pitch::kGoalAreaHalfWidth;
constexpr float kGoalAreaHigh = pitch::kGoalCentreX + pitch::kGoalAreaHalfWidth;
// Open passing lanes reach no farther than the penalty area's half-width.
constexpr float kOpenPassReach = pitch::kPenaltyAreaHalfWidth;
// Used only when no lane is open: a team-mate this near may still be passed to although a defender
// covers the way.
constexpr float kCoveredPassReach = 3000.0f;

std::uint32_t Draw() {
    return NextGlobalRandom();
}

// Only z is moved, so a point in front of the goal keeps its x: z 400 becomes 1000. A point behind
// the goal line is brought back to the same depth.
void KeepOutOfGoalAreas(MatchVector* p) {
    if (!(p->x > kGoalAreaLow && p->x < kGoalAreaHigh)) return;
    if (p->z < kGoalAreaDepth) {
        p->z = kGoalAreaDepth;
    } else if (p->z > pitch::kLength - kGoalAreaDepth) {
        p->z = pitch::kLength - kGoalAreaDepth;
    }
}

std::int32_t RunOn(MatchPlayer* player, float scatter, bool bounded) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &p) return 1;
    ClearInvolved(ball.Live());
    const MatchVector start = p.GetPosition();
    MatchVector to = p.GetDestination();
    // The scatter comes first, since a scatter after the goal-area limit could put the point back
    // inside the band.
    Scatter(&to, scatter);
    KeepOutOfGoalAreas(&to);
    float duration = 0.0f;
    if (bounded) {
        duration = StartPlayerMove(p, start, to);
    } else {
        duration = StartUnboundedMove(p, start, to);
        // Only the unbounded run writes the step's duration here; the bounded one uses the
        // duration just for the ball.
        m->Live().stepDuration = duration;
    }
    RollBallTo(ball, to, duration);
    SetPlacedMark(p);
    return 0;
}

// The first of the holder's nearest opponents, or null when the list is
// empty (nobody to tackle).
MatchPlayer* NearestOpponent(const MatchPlayer& holder) {
    std::int32_t slot = -1;
    if (holder.NearestOpponents(&slot, nullptr, 1) < 1 || slot < 0) return nullptr;
    MatchSide* other = holder.GetOpponentSide();
    return other ? &other->Player(slot) : nullptr;
}

// The tackler runs on with the ball from where he is: his destination
// scattered, at least 8 ticks, the situation and the flight lasting as long.
void TakeOver(LiveMatch& m, MatchPlayer& t, float scatter) {
    MatchVector to = t.GetDestination();
    Scatter(&to, scatter);
    const MatchVector from = t.GetPosition();
    // A way of 100 units at a speed of 20 would take 5 ticks and is stretched to 8.
    const float duration = std::max(8.0f, to.Subtract(from).GroundLength() / t.RunSpeed());
    m.Live().stepDuration = duration;
    RollBallTo(m.Ball(), to, duration);
    t.live.position = from;
    t.live.destination = to;
    t.live.moveTime = duration;
    MarkReceiver(t);
}

// Whether an outfield player other than `self` already acted in this step.
// The runner's own done mark is set before his handler runs, so it says
// nothing about the race: without leaving it out, a step whose first runner
// is an outfield player (his keeper off the pitch) would never run the race
// and the loose ball would stall the match.
bool AnyOutfieldDone(const MatchSide& side, const MatchPlayer* self) {
    for (std::int32_t slot = 1; slot < MatchSide::kStarters; ++slot) {
        const MatchPlayer& p = side.Player(slot);
        if (&p != self && p.IsDone()) return true;
    }
    return false;
}

// Measured from the end of the player's present move, not from his position. The minimum of 5 also
// keeps the loser's time from being zero where the race divides by it.
float RaceTime(MatchPlayer& p, const MatchVector& ball) {
    return std::max(5.0f, ball.Subtract(p.GetDestination()).GroundLength() / p.RunSpeed());
}

// Direction 1 attacks towards larger z. A player level with the holder is not ahead.
bool IsAhead(const MatchPlayer& holder, const MatchVector& from, const MatchVector& at) {
    return holder.GetSideDirection() == 1 ? at.z > from.z : at.z < from.z;
}

}  // namespace

void RollBallTo(MatchBallState& ball, const MatchVector& to, float duration) {
    BallStateRecord& r = ball.Live();
    r.flightDuration = duration;
    // The old end has to be copied before the next line replaces it, or the ball would jump to its
    // new target at once.
    r.flightStart = r.flightEnd;
    r.flightEnd = to;
    ball.ResetFlightFlags();
}

std::int32_t RunWithBall(MatchPlayer* player) {
    return RunOn(player, 0.5f, false);
}

std::int32_t DribbleBall(MatchPlayer* player) {
    return RunOn(player, 1.0f, true);
}

// No chance of failure is rolled here: if any opponent is listed, the nearest one gets the ball.
std::int32_t TackleBall(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != player) return 1;
    MatchPlayer* t = NearestOpponent(*player);
    if (!t) return 1;  // Nobody to tackle: the holder keeps the ball.
    ball.SetHolder(t);
    TakeOver(*m, *t, 0.5f);
    return 0;
}

std::int32_t FoulTackle(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& h = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &h) return 1;
    MatchPlayer* f = NearestOpponent(h);
    if (!f) return 1;  // Nobody to foul him: the situation stays as it was.
    // The restart is fixed from the fouled holder's destination and side, 0 for home and 1 for
    // away, before the fouling player becomes the holder and runs on with the ball.
    ball.SetRestartPoint(h.GetDestination());
    m->SetRestartSide(h.side->IsHomeSide() ? 0 : 1);
    ball.SetHolder(f);
    ball.SetFouledPlayer(&h);
    ball.SetFoulingPlayer(f);
    TakeOver(*m, *f, 0.4f);
    return 0;
}

std::int32_t LooseBallRace(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchBallState& ball = m->Ball();
    BallStateRecord& r = ball.Live();
    // The ball is stopped at the end of its flight before any of the early answers, so it lies
    // still even when no race is run.
    r.flightStart = r.flightEnd;
    r.flightDuration = 0.0f;
    const MatchVector at = r.flightEnd;
    std::int32_t homeSlot = -1;
    std::int32_t awaySlot = -1;
    ball.NearestPlayers(&homeSlot, &awaySlot, 1, false);
    // The runners are marked done further down, so this check keeps the race from being run again
    // for another player later in the same step.
    if (AnyOutfieldDone(*player->side, player)) return 1;
    if (const MatchSide* other = player->GetOpponentSide(); other && AnyOutfieldDone(*other, player))
        return 1;
    if (homeSlot < 0 && awaySlot < 0) return 1;
    ClearInvolved(r);
    MatchPlayer* home = homeSlot >= 0 ? &m->Home().Player(homeSlot) : nullptr;
    MatchPlayer* away = awaySlot >= 0 ? &m->Away().Player(awaySlot) : nullptr;
    // A side without an outfield player able to run leaves the ball to the
    // other side's runner.
    const float tHome = home ? RaceTime(*home, at) : 0.0f;
    const float tAway = away ? RaceTime(*away, at) : 0.0f;
    // A tie goes to the away player. When this is false `away` cannot be null, because the case of
    // two missing runners has already returned.
    const bool homeWins = home && (!away || tHome < tAway);
    MatchPlayer& w = homeWins ? *home : *away;
    MatchPlayer* l = homeWins ? away : home;
    const float tW = homeWins ? tHome : tAway;

    // The end of his last move becomes the start of this one, so it is read before the destination
    // is replaced.
    w.live.position = w.GetDestination();
    w.live.destination = at;
    w.live.moveTime = tW;
    ball.SetHolder(&w);
    SetPlacedMark(w);
    w.SetDone(true);
    if (l) {
        const float tL = homeWins ? tAway : tHome;
        // The loser covers only the share of his way that the winner's time allows. With times of
        // 20 and 25 the share is 0.8, so from 1000 units away he runs 800 and stops short.
        const float f = std::min(1.0f, tW / tL);
        const MatchVector from = l->GetDestination();
        l->live.position = from;
        l->live.destination = from.Add(at.Subtract(from).Scaled(f));
        l->live.moveTime = tW;
        l->SetDone(true);
    }
    m->Live().stepDuration = tW;
    r.flightEnd = at;
    // Both racers have been moved, but only a call made for one of them answers 0.
    return (player == &w || player == l) ? 0 : 1;
}

std::int32_t PressuredClearance(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &p) return 1;
    BallStateRecord& r = ball.Live();
    const MatchVector s = r.flightStart;
    const MatchVector e = r.flightEnd;
    ClearInvolved(r);
    SetPlacedMark(p);

    const std::int32_t roll = static_cast<std::int32_t>(Draw() % 100u);
    const std::int32_t skill = p.SkillFor(MatchPlayer::kSkillDefending);
    std::int32_t slot = -1;
    // With no opponent listed the distance stays huge, so the skill is not reduced.
    float d = 1.0e10f;
    p.NearestOpponents(&slot, &d, 1);
    std::int32_t v = skill;
    if (ball.IsNearOwnGoalLine(&p)) {
        // Pressure counts only near his own goal line. A skill of 80 with an opponent at 100 units
        // gives v 20: rolls 0 to 19 are controlled, 20 to 39 go over the touch line and 40 to 99
        // over the goal line. From v 50 upwards the goal line cannot come up.
        if (d < 166.66667f) {
            v = skill / 4;
        } else if (d < 1000.0f) {
            v = skill / 2;
        }
    }
    const bool up = p.GetSideDirection() == 1;
    const bool lowX = e.x < pitch::kCentreX;
    MatchVector landing(0.0f, e.y, 0.0f);
    if (roll < v) {
        // Controlled: somewhere in the opponents' half short of their area.
        const auto depth = static_cast<float>(Draw() % 5500u);
        landing.z = up ? 14000.0f - depth : 3000.0f + depth;
        const auto across = static_cast<float>(Draw() % 5500u);
        // The ball stays on the side of the pitch it was on. Only this branch clears the holder.
        landing.x = lowX ? across : pitch::kCentreX + across;
        r.holder = nullptr;
    } else if (roll < 2 * v) {
        // Miskicked out over the touch line in his own half.
        const auto depth = static_cast<float>(Draw() % 8500u);
        landing.z = up ? pitch::kCentreZ - depth : pitch::kCentreZ + depth;
        landing.x = lowX ? -1000.0f : pitch::kWidth + 1000.0f;
    } else {
        // Miskicked out over his own goal line.
        landing.z = up ? -1000.0f : pitch::kLength + 1000.0f;
        landing.x = static_cast<float>(Draw() % 11000u);
    }
    ball.SetLofted(true);
    r.passTarget = nullptr;
    ball.SetBounceCount(1);
    r.flightStart = e;
    r.flightEnd = landing;
    const float t = landing.Subtract(s).GroundLength() / (p.KickPower() + 25.0f);
    r.flightDuration = t;
    // The step is lengthened to cover the flight but never shortened.
    if (m->Live().stepDuration < t) m->Live().stepDuration = t;
    return 1;
}

std::int32_t CarryBallToPosition(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &p) return 1;
    ClearInvolved(ball.Live());
    MatchVector to = p.GetDestination();
    m->Pitch().ScatterPoint(&to, 0.1f, 0);
    // As in the other runs, the limit follows the scatter so that the final point respects it.
    KeepOutOfGoalAreas(&to);
    float d = StartPlayerMove(p, p.GetPosition(), to);
    while (d < 10.0f) d *= 2.0f;
    m->Live().stepDuration = d;
    RollBallTo(ball, to, d);
    SetPlacedMark(p);
    return 0;
}

// Looks for open lanes among up to eight near team-mates and prefers one who is ahead. If all
// lanes are closed it passes to a near team-mate at random, and with nobody near the holder keeps
// the ball.
std::int32_t BallHolderDecision(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& h = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &h) return 1;
    ClearInvolved(ball.Live());

    std::int32_t slots[8];
    float distances[8];
    std::int32_t count = h.NearestTeamMates(slots, distances, 8);
    if (count < 0) count = 0;
    const MatchVector from = h.GetDestination();
    std::int32_t open[8];
    std::int32_t openCount = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        MatchPlayer& mate = h.side->Player(slots[i]);
        if (mate.IsGoalkeeper() || distances[i] > kOpenPassReach) continue;
        if (m->Pitch().FindDefenderOnPath(from, mate.GetDestination())) continue;
        open[openCount++] = slots[i];
    }

    std::int32_t receiverSlot = -1;
    if (openCount == 0) {
        // The count stops at the first distance beyond the reach, so it relies on the list being
        // ordered from near to far. Unlike the open lanes, these candidates may include the
        // goalkeeper.
        std::int32_t n = 0;
        while (n < count && distances[n] <= kCoveredPassReach) ++n;
        if (n == 0) {
            if (Draw() % 2u == 0u) {
                // The situation is changed before the other handler runs, so the match state names
                // what is really played in this step.
                m->Live().situation = kSituationDribbleBall;
                return DribbleBall(player);
            }
            m->Live().situation = kSituationRunWithBall;
            return RunWithBall(player);
        }
        receiverSlot = slots[Draw() % static_cast<std::uint32_t>(n)];
    } else {
        // The first open team-mate ahead wins in list order; the random choice serves only when
        // none is ahead.
        for (std::int32_t i = 0; i < openCount && receiverSlot < 0; ++i) {
            if (IsAhead(h, from, h.side->Player(open[i]).GetDestination())) receiverSlot = open[i];
        }
        if (receiverSlot < 0) receiverSlot = open[Draw() % static_cast<std::uint32_t>(openCount)];
    }
    MatchPlayer& receiver = h.side->Player(receiverSlot);

    const std::uint32_t roll = Draw() % 100u;
    // A passing skill of 50 gives 55 + 20 = 75, so rolls 0 to 74 are accurate.
    const bool accurate =
        static_cast<std::int32_t>(roll) < 55 + (40 * h.SkillFor(MatchPlayer::kSkillPass)) / 100;

    MatchVector run = receiver.GetDestination();
    m->Pitch().ScatterPoint(&run, 0.5f, 0);
    m->Pitch().ClampToPitch(&run, false, false);
    // The receiver runs to the intended spot; an inaccurate pass moves only the ball's target
    // afterwards.
    receiver.live.destination = run;

    BallStateRecord& r = ball.Live();
    r.flightStart = r.flightEnd;
    r.flightEnd = run;
    // The roll also sets the size of the miss: 90 gives 0.91, so a worse roll strays farther.
    if (!accurate) ball.ScatterTarget(static_cast<float>(roll + 1u) / 100.0f);

    ball.SetPossessionSide(receiver.side->IsHomeSide() ? 0 : 1);
    ball.SetPassTarget(&receiver);
    MarkReceiver(receiver);

    // The time comes from the intended spot, with a minimum of 10 ticks: 600 units at a kick power
    // of 40 take 15, while 200 units take 10 instead of 5. Step, flight, holder and receiver share
    // it.
    const float t = std::max(10.0f, run.Subtract(from).GroundLength() / h.KickPower());
    ball.SetFlightDuration(t);
    m->Live().stepDuration = t;
    h.live.moveTime = t;
    receiver.live.moveTime = t;
    return 1;
}

}  // namespace varnok
