#include "match/live/shoot_out_handlers.h"

#include <algorithm>
#include <bit>
#include <numbers>

#include "base/random.h"
#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "match/quick_projection.h"

namespace varnok {

namespace {

using SD = MatchSide;

// Every kick goes at the goal on the line z = 0.
const MatchVector kPenaltySpot(pitch::kGoalCentreX, 0.0f, 2.0f * pitch::kGoalAreaDepth);
const MatchVector kGoalCentre(pitch::kGoalCentreX, 0.0f, 0.0f);
// Where the kicking side's goalkeeper waits.
const MatchVector kKeeperWait(8500.0f, 0.0f, 1000.0f);

constexpr std::uint32_t kHomeSpotSeed = 543543u;
constexpr std::uint32_t kAwaySpotSeed = 74845u;
constexpr std::int32_t kSpotRange = 3000;
// Players nearer the goal than this walk back to the halfway line before a kick.
constexpr float kNearGoal = pitch::kCentreZ / 2.0f;
// Where a scorer who ran too far returns to: a third of the half.
constexpr float kScorerReturnZ = 2833.33f;
constexpr float kAimStep = pitch::kGoalAimStep;
constexpr float kAimZ = -pitch::kAimBeyondLine;
constexpr float kLeftPost = pitch::kGoalCentreX - pitch::kGoalHalfWidth;
constexpr float kRightPost = pitch::kGoalCentreX + pitch::kGoalHalfWidth;
constexpr float kMissScale = 1.2f;
constexpr float kSaveReach = pitch::kCentreCircleRadius;
constexpr float kMinimumFlight = 5.0f;

std::uint32_t Draw() {
    return NextGlobalRandom();
}

std::int32_t SuddenDeathKicks(const MatchSide& side) {
    return static_cast<std::int32_t>(SD::SuddenDeathKicks::Get(side.SuddenDeathWord()));
}

std::int32_t SuddenDeathGoals(const MatchSide& side) {
    return std::popcount(SD::SuddenDeathScored::Get(side.SuddenDeathWord()));
}

// Home kicks next when both sides have taken as many kicks.
MatchSide& KickingSide(LiveMatch& m) {
    return ShootoutKicksTaken(m.Away()) < ShootoutKicksTaken(m.Home()) ? m.Away() : m.Home();
}

// The ticks the player needs from his track position to the point at his
// run speed (0 for a player who cannot run).
float Needed(MatchPlayer& p, const MatchVector& to) {
    const float speed = p.RunSpeed();
    if (!(speed > 0.0f)) return 0.0f;
    return to.Subtract(p.GetPosition()).GroundLength() / speed;
}

// Walking: the destination becomes the point (the track position stays) and
// the move lasts what he needs.
float WalkTo(MatchPlayer& p, const MatchVector& to) {
    const float needed = Needed(p, to);
    p.live.destination = to;
    p.live.moveTime = needed;
    return needed;
}

// A break's walk: a step shorter than the walk becomes the walk and 50
// ticks, and the phase ends with it.
void RaiseBreak(LiveMatch& m, float needed) {
    if (m.Live().stepDuration < needed) {
        m.Live().stepDuration = needed + 50.0f;
        m.Live().phaseEnd = m.Clock() + m.Live().stepDuration;
    }
}

// The ball lies where its flight ended.
void BallAtRest(MatchBallState& ball) {
    ball.Live().flightStart = ball.Live().flightEnd;
}

// The ball is put on the spot: it comes from where it lay, in one tick.
void BallToSpot(MatchBallState& ball) {
    AnchorBall(ball);
    ball.SetFlightDuration(1.0f);
}

// The player at the kicking side's turn in its penalty order: entry
// k mod (n + 1); null when that entry is empty (entry n always is), lies
// beyond the order, or names a player who cannot act.
MatchPlayer* TurnTaker(MatchSide& kicking) {
    const MatchSide::KickOrder& order = kicking.GetKickOrder(MatchSide::kPenaltyOrder);
    const std::int32_t n = kicking.CountKickOrder();
    const std::int32_t i = ShootoutKicksTaken(kicking) % (n + 1);
    if (i >= static_cast<std::int32_t>(order.size())) return nullptr;
    const std::int32_t slot = order[static_cast<std::size_t>(i)];
    if (slot < 0 || slot >= MatchSide::kStarters) return nullptr;
    MatchPlayer& taker = kicking.Player(slot);
    return taker.IsActive() ? &taker : nullptr;
}

void SetTurnWithoutTaker(MatchSide& side, bool on) {
    side.SetSuddenDeathWord(SD::TurnWithoutTaker::Set(side.SuddenDeathWord(), on ? 1u : 0u));
}

bool IsBarred(const LiveMatch& m, const MatchSide& side) {
    const std::int32_t barred = QuickProjection::BarredSide(m.GetFixture());
    return (barred == 1 && side.IsHomeSide()) || (barred == 2 && !side.IsHomeSide());
}

// The last starter (highest shirt slot) with this shoot-out result; null
// when there is none.
MatchPlayer* LastWithResult(MatchSide& side, std::uint32_t result) {
    for (std::int32_t i = MatchSide::kStarters - 1; i >= 0; --i) {
        MatchPlayer& p = side.Player(i);
        if (MatchPlayer::ShootoutKick::Get(p.countersB) == result) return &p;
    }
    return nullptr;
}

MatchPlayer* LastActiveWithoutKick(MatchSide& side) {
    for (std::int32_t i = MatchSide::kStarters - 1; i >= 0; --i) {
        MatchPlayer& p = side.Player(i);
        if (p.IsActive() && MatchPlayer::ShootoutKick::Get(p.countersB) == 0) return &p;
    }
    return nullptr;
}

void SetResult(MatchPlayer& p, std::uint32_t result) {
    p.countersB = MatchPlayer::ShootoutKick::Set(p.countersB, result);
}

}  // namespace

std::int32_t ShootoutFirstKicks(const MatchSide& side) {
    return static_cast<std::int32_t>(SD::ShootoutKicks::Get(side.SetPieceWord()));
}

std::int32_t ShootoutFirstGoals(const MatchSide& side) {
    return std::popcount(SD::ShootoutScored::Get(side.SetPieceWord()));
}

// ------------------------------------------------------------------ record

std::int32_t ClubSpotOffset(std::uint32_t clubId, bool homeSide) {
    MinStdRandom spot(clubId + (homeSide ? kHomeSpotSeed : kAwaySpotSeed));
    return static_cast<std::int32_t>(spot.Next() % static_cast<std::uint32_t>(kSpotRange));
}

float ClubSpotX(const MatchSide& side) {
    const bool home = side.IsHomeSide();
    const auto off = static_cast<float>(ClubSpotOffset(side.GetClubRef().index, home));
    return home ? pitch::kCentreX - off : pitch::kCentreX + off;
}

std::int32_t ShootoutKicksTaken(const MatchSide& side) {
    return ShootoutFirstKicks(side) + SuddenDeathKicks(side);
}

std::int32_t ShootoutRecordGoals(const MatchSide& side) {
    return ShootoutFirstGoals(side) + SuddenDeathGoals(side);
}

bool ShootoutKickScored(const MatchSide& side, std::int32_t kick) {
    if (kick < 0 || kick >= ShootoutKicksTaken(side)) return false;
    if (kick < kShootoutFirstKicks) return (SD::ShootoutScored::Get(side.SetPieceWord()) >> kick & 1u) != 0;
    return (SD::SuddenDeathScored::Get(side.SuddenDeathWord()) >> (kick - kShootoutFirstKicks) & 1u) != 0;
}

void CountShootoutTurn(MatchSide& side) {
    if (ShootoutFirstKicks(side) < kShootoutFirstKicks) {
        CountShootoutKick(side);
    } else if (SuddenDeathKicks(side) < kShootoutRounds - kShootoutFirstKicks) {
        side.SetSuddenDeathWord(SD::SuddenDeathKicks::Add(side.SuddenDeathWord(), 1));
    }
}

void MarkLatestShootoutKick(MatchSide& side) {
    const std::int32_t kick = ShootoutKicksTaken(side) - 1;
    if (kick < 0) return;
    if (kick < kShootoutFirstKicks) {
        MarkShootoutKick(side, kick, 1);
        return;
    }
    const std::uint32_t bits = SD::SuddenDeathScored::Get(side.SuddenDeathWord());
    side.SetSuddenDeathWord(
        SD::SuddenDeathScored::Set(side.SuddenDeathWord(), bits | (1u << (kick - kShootoutFirstKicks))));
}

bool IsSuddenDeathDecided(const MatchSide& home, const MatchSide& away) {
    if (ShootoutFirstKicks(home) < kShootoutFirstKicks || ShootoutFirstKicks(away) < kShootoutFirstKicks)
        return false;
    if (ShootoutFirstGoals(home) != ShootoutFirstGoals(away)) return false;
    const std::int32_t rounds = SuddenDeathKicks(home);
    if (rounds == 0 || rounds != SuddenDeathKicks(away)) return false;
    return SuddenDeathGoals(home) != SuddenDeathGoals(away) ||
           rounds >= kShootoutRounds - kShootoutFirstKicks;
}

const MatchSide& ShootoutWinner(const MatchSide& home, const MatchSide& away) {
    return ShootoutRecordGoals(away) > ShootoutRecordGoals(home) ? away : home;
}

void ShowShootoutKick(LiveMatch& match, MatchPlayer* taker) {
    auto shown = [](const MatchSide& s) {
        return static_cast<std::int32_t>(SD::ShownKicks::Get(s.SuddenDeathWord()));
    };
    MatchSide& kicking = shown(match.Away()) < shown(match.Home()) ? match.Away() : match.Home();
    const std::int32_t kick = shown(kicking);
    const bool scored = ShootoutKickScored(kicking, kick);
    if (kick < static_cast<std::int32_t>(SD::ShownKicks::kMax)) {
        kicking.SetSuddenDeathWord(SD::ShownKicks::Add(kicking.SuddenDeathWord(), 1));
    }
    if (!taker || taker->side != &kicking) return;
    SetResult(*taker, scored ? 2u : 1u);
    if (scored) match.RecordEvent(kMatchEventGoal, taker->player);
}

void SettleShootoutMarks(MatchSide& home, MatchSide& away) {
    const bool homeWon = &ShootoutWinner(home, away) == &home;
    MatchSide& winner = homeWon ? home : away;
    MatchSide& loser = homeWon ? away : home;
    for (std::int32_t moves = 0; moves < 2 * MatchSide::kStarters; ++moves) {
        if (winner.CountShootoutGoals() > loser.CountShootoutGoals()) return;
        if (MatchPlayer* p = LastWithResult(loser, 2u)) {
            SetResult(*p, 1u);
        } else if (MatchPlayer* q = LastWithResult(winner, 1u)) {
            SetResult(*q, 2u);
        } else if (MatchPlayer* r = LastActiveWithoutKick(winner)) {
            SetResult(*r, 2u);
        } else {
            return;
        }
    }
}

// ---------------------------------------------------------------- handlers

std::int32_t ExtraTimeBreak(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    const bool home = p.side->IsHomeSide();
    const auto off = static_cast<float>(ClubSpotOffset(p.side->GetClubRef().index, home));
    // Home and away line up on a diagonal through the centre spot.
    MatchVector spot(ClubSpotX(*p.side), 0.0f, home ? pitch::kCentreZ + off : pitch::kCentreZ - off);
    Scatter(&spot, 1.0f);
    RaiseBreak(*m, WalkTo(p, spot));
    return 0;
}

std::int32_t ShootoutLineUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    BallAtRest(ball);
    ball.ResetFlightFlags();
    ball.SetFlightDuration(1.0f);
    ball.Live().holder = nullptr;
    ball.Live().taker = nullptr;
    MatchVector spot(ClubSpotX(*p.side), 0.0f, pitch::kCentreZ);
    Scatter(&spot, 0.5f);
    RaiseBreak(*m, WalkTo(p, spot));
    return 0;
}

std::int32_t ShootoutKickSetup(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    MatchSide& kicking = KickingSide(*m);
    if (p.IsGoalkeeper()) WalkTo(p, p.side == &kicking ? kKeeperWait : kGoalCentre);
    ball.SetRestartPoint(kPenaltySpot);

    // Every handler of the step finds the same taker, so whoever acts first
    // clears a taker left from the previous kick; a turn without a taker is
    // noted for the run-up, which counts it as a miss.
    MatchPlayer* taker = TurnTaker(kicking);
    SetTurnWithoutTaker(kicking, taker == nullptr);
    if (ball.Live().taker != taker) ball.Live().taker = nullptr;
    if (&p == taker) {
        p.live.destination = kPenaltySpot;
        ball.SetTaker(&p);
        ball.Live().flightEnd = ball.Live().restartPoint;
        ball.SetFlightDuration(1.0f);
    }

    if (!p.IsGoalkeeper() && p.GetPosition().z < kNearGoal) {
        MatchVector back(ClubSpotX(*p.side), 0.0f, pitch::kCentreZ);
        Scatter(&back, 0.5f);
        p.live.destination = back;
    }
    const float needed = Needed(p, p.live.destination);
    p.live.moveTime = needed;
    if (m->Live().stepDuration < needed) m->Live().stepDuration = needed + 50.0f;
    return 0;
}

std::int32_t ShootoutRunUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (!ball.Live().taker) {
        // Nobody takes this turn: the first of the side to act counts it.
        if (SD::TurnWithoutTaker::Get(p.side->SuddenDeathWord()) != 0) {
            CountShootoutTurn(*p.side);
            SetTurnWithoutTaker(*p.side, false);
        }
        return 0;
    }
    if (ball.Live().taker != &p) return 0;
    CountShootoutTurn(*p.side);
    BallToSpot(ball);
    // 500 units straight back from the goal, turned 45 degrees to his
    // stronger side.
    MatchVector toGoal = kGoalCentre.Subtract(p.GetDestination());
    toGoal.y = 0.0f;
    const float length = toGoal.GroundLength();
    MatchVector back = length > 0.0f ? toGoal.Scaled(-500.0f / length) : MatchVector(0.0f, 0.0f, 500.0f);
    const float quarter = std::numbers::pi_v<float> / 4.0f;
    back = YawMatrix::Rotation(p.IsLeftSidedPlayer() ? -quarter : quarter).Apply(back);
    StartPlayerMove(p, p.GetPosition(), ball.Live().restartPoint.Add(back));
    return 0;
}

std::int32_t ShootoutApproach(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.Live().taker != &p) return 0;
    BallToSpot(ball);
    StartPlayerMove(p, p.GetPosition(), ball.Live().restartPoint);
    return 0;
}

std::int32_t ShootoutKick(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    BallStateRecord& b = ball.Live();
    MatchSide* opponents = p.GetOpponentSide();
    if (b.taker != &p || !opponents) return 0;

    const bool plus = (Draw() & 1u) != 0u;
    const float step = kAimStep * static_cast<float>(Draw() % 8u);
    const MatchVector aim(plus ? pitch::kGoalCentreX + step : pitch::kGoalCentreX - step, 0.0f, kAimZ);
    const std::int32_t s = p.SkillFor(MatchPlayer::kSkillShot);
    const float reach = aim.Subtract(p.GetDestination()).GroundLength();
    bool onTarget = static_cast<std::int32_t>(Draw() % 100u) < 80 + (20 * s) / 100;

    // The fifth kicks are made to decide the shoot-out: level after the
    // home side's fifth, the away side's fifth scores; one behind, it does
    // not. A side barred from scoring in the fixture never scores.
    const MatchSide& home = m->Home();
    const MatchSide& away = m->Away();
    const bool fifth =
        ShootoutKicksTaken(home) == kShootoutFirstKicks && ShootoutKicksTaken(away) == kShootoutFirstKicks;
    const bool forcedIn = fifth && ShootoutFirstGoals(home) == ShootoutFirstGoals(away);
    const bool forcedOut =
        (fifth && ShootoutFirstGoals(home) == ShootoutFirstGoals(away) + 1) || IsBarred(*m, *p.side);
    if (forcedIn) onTarget = true;

    MatchVector end;
    MatchPlayer* keeper = nullptr;
    if (!onTarget) {
        float x = 0.0f;
        if ((Draw() & 1u) != 0u) {
            x = kLeftPost + static_cast<float>(Draw() % 1333u);
        } else if ((Draw() & 1u) == 0u) {
            x = kLeftPost - static_cast<float>(Draw() % 4833u + 10u);
        } else {
            x = kRightPost + static_cast<float>(Draw() % 4833u) + 10.0f;
        }
        end = MatchVector(kMissScale * x, 0.0f, kMissScale * kAimZ);
        ball.SetLofted(false);
        ball.SetArcHeight(0.0f);
        ball.SetArcPace(1.2f);
    } else {
        keeper = &opponents->Player(0);
        const std::int32_t w = std::clamp(s - keeper->SkillFor(MatchPlayer::kSkillGoalkeeping) + 100, 0, 200);
        const auto r = static_cast<std::int32_t>(Draw() % 100u);
        const bool saved = (r >= w / 4 + 50 && !forcedIn) || forcedOut;
        if (saved) {
            const float depth = kSaveReach * reach / 8500.0f;
            const float span = aim.z - b.flightStart.z;
            const float f = span == 0.0f ? 1.0f : (depth - b.flightStart.z) / span;
            end = MatchVector(b.restartPoint.x + (aim.x - b.restartPoint.x) * f, 0.0f, depth);
            keeper->live.position = keeper->GetDestination();
            keeper->live.destination = end;
        } else {
            // The keeper dives anyway: the right way too late, the wrong
            // way, or not at all.
            const std::uint32_t j = Draw() % 3u;
            if (j != 0u) {
                const MatchVector at = keeper->GetDestination();
                keeper->live.position = at;
                keeper->live.destination = MatchVector(j == 1u ? aim.x : pitch::kWidth - aim.x, 0.0f, at.z);
            }
            MarkLatestShootoutKick(*p.side);
            end = aim;
        }
    }

    const float power = 2.5f * p.KickPower();
    float t = power > 0.0f ? end.Subtract(p.GetDestination()).GroundLength() / power : kMinimumFlight;
    t = std::max(kMinimumFlight, t);
    m->Live().stepDuration = t;
    ball.SetFlightDuration(t);
    if (keeper) {
        keeper->SetDone(true);
        keeper->live.moveTime = t;
    }
    b.holder = nullptr;
    b.flightStart = b.flightEnd;
    b.flightEnd = end;
    m->SetRestartSide(0);
    p.live.moveTime = t;
    return 0;
}

std::int32_t ShootoutScoredReturn(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.Live().taker != &p) {
        p.live.moveTime = 0.0f;
        return 0;
    }
    MatchVector to = p.GetDestination();
    Scatter(&to, 3.0f);
    if (to.z > kNearGoal) to.z = kScorerReturnZ;
    m->Live().stepDuration = Needed(p, to);
    BallAtRest(ball);
    WalkTo(p, to);
    return 0;
}

std::int32_t ShootoutFinish(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    BallAtRest(m->Ball());
    // The winner comes from the live record: the players' own results are
    // booked only when the screen shows the kicks, some steps later.
    if (&ShootoutWinner(m->Home(), m->Away()) != p.side) {
        p.live.moveTime = 0.0f;
        return 0;
    }
    MatchVector to;
    if (p.IsGoalkeeper()) {
        to = p.GetDestination();
        Scatter(&to, 3.0f);
        m->Pitch().ClampToPitch(&to, false, false);
    } else {
        to = p.side->Player(0).live.destination;
        Scatter(&to, 1.0f);
    }
    const float needed = WalkTo(p, to);
    if (m->Live().stepDuration < needed + 150.0f) m->Live().stepDuration = needed + 150.0f;
    return 0;
}

}  // namespace varnok
