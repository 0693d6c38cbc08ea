// Free kicks and the penalty kick: the set-ups of the four open-play kinds
// (own half, central, direct with its wall, wide), the taker's run-up and
// run to the ball shared by all five kinds, the kicks, and the penalty's
// set-up and kick.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/random.h"
#include "match/challenge_table.h"
#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "match/live/restart_handlers.h"

namespace varnok {

namespace {

// The distance every player of the side not taking the kick keeps from the
// ball.
constexpr float kBallDistance = pitch::kCentreCircleRadius;
// Within this distance of the goal a direct free kick is shot.
constexpr float kShootingRange = 6666.67f;
// The depth a wide free kick's attacker must stand at to receive the cross.
constexpr float kCrossDepth = 8500.0f + 3666.67f;

// Selects the kicking side, the taker's role and the target formulas inside the shared functions.
// The penalty is not among them, having its own set-up and kick.
enum class Kind { kOwnHalf, kCentral, kDirect, kWide };

// The side the restart-side flag names: the away side for 1, else the home
// side.
MatchSide& RestartSideOf(LiveMatch& m) {
    return m.RestartSide() == 1 ? m.Away() : m.Home();
}

MatchSide& FreeKickSide(LiveMatch& m, Kind kind) {
    if (kind == Kind::kWide) {
        // For a wide kick the fouled player decides the side. Without one, or when he has no side,
        // the restart flag is used as for the other kinds.
        const MatchPlayer* fouled = m.Ball().Live().fouled;
        if (fouled && fouled->side) return *fouled->side;
    }
    return RestartSideOf(m);
}

std::int32_t TakerSlot(const LiveMatch& m, const MatchSide& side, Kind kind) {
    switch (kind) {
        case Kind::kDirect:
            return side.RoleSlot(MatchSide::kDirectFreeKick);
        case Kind::kWide:
            // Two wide roles share the work, split by the half of the pitch's width the ball lies
            // in. The own-half and central kinds share a single role through the default case.
            return side.RoleSlot(m.Ball().Live().restartPoint.x < pitch::kCentreX
                                     ? MatchSide::kWideFreeKick1
                                     : MatchSide::kWideFreeKick2);
        default:
            return side.RoleSlot(MatchSide::kOwnHalfFreeKick);
    }
}

void SetDepth(MatchPlayer& p, MatchVector* point, float depth) {
    // Changes z alone; x stays at what the caller has set, usually the home cell's.
    point->z = ZOfDepth(p, depth);
}

// The line-by-line depths of the own-half and central kinds.
void OwnHalfPoint(MatchPlayer& p, bool kicking, float b, MatchVector* point) {
    // b is the ball's depth in the player's own frame, so for the side not kicking `other` is the
    // ball's depth as the kickers see it. With the ball 4250 deep for the kickers, their
    // midfielders stand at 10000 and their forwards at 11666.67, while the opposing defenders
    // stand at 5333.33 and midfielders at 7000. As the ball moves up, the kickers' midfield and
    // attack go forward with it and their defenders drop back a little.
    const float other = pitch::kLength - b;
    float depth;
    if (p.IsDefender()) {
        depth = kicking ? 8833.33f - pitch::kCentreCircleRadius * b / 8500.0f
                        : 6833.33f - 3000.0f * other / 8500.0f;
    } else if (p.IsMidfielder()) {
        depth = kicking ? 8500.0f + 3000.0f * b / 8500.0f : 8500.0f - 3000.0f * other / 8500.0f;
    } else {
        depth = kicking ? 10166.67f + 3000.0f * b / 8500.0f
                        : 7500.0f + pitch::kCentreCircleRadius * other / 8500.0f;
    }
    SetDepth(p, point, depth);
    // Toward the ball's side: a third of the gap, then a shift with the ball.
    const float bx = CurrentLiveMatch()->Ball().Live().restartPoint.x;
    const float gap = bx - point->x;
    // Sign and size are split and joined again, so the result is a third of the gap in its own
    // direction: a gap of -3300 moves x by -1100.
    point->x += (gap < 0.0f ? -1.0f : 1.0f) * 3666.67f * std::fabs(gap) / 11000.0f;
    // The shift is zero with the ball on a touch line and grows with the ball's distance from it.
    if (bx < pitch::kCentreX) {
        point->x -= pitch::kCentreCircleRadius * bx / 5500.0f;
    } else {
        point->x += pitch::kCentreCircleRadius * (pitch::kWidth - bx) / 5500.0f;
    }
}

void CentralPoint(MatchPlayer& p, bool kicking, float b, MatchVector* point) {
    float depth;
    if (p.IsDefender()) {
        // The opposing defenders fall back as the ball gets closer to their goal, b being small in
        // their frame.
        depth = kicking ? 8500.0f : 6833.33f - 3000.0f * (pitch::kLength - b) / 8500.0f;
    } else if (p.IsMidfielder()) {
        // With the ball at 10200 the kicking midfielders stand at 11500 + 600 = 12100. For the
        // defending side a ball at depth 6800 gives 5500 - 600 = 4900.
        depth = kicking ? 11500.0f + 3000.0f * (b - 8500.0f) / 8500.0f
                        : 5500.0f - 3000.0f * (8500.0f - b) / 8500.0f;
        // One midfielder in three goes 1000 further, forward when kicking and back when defending.
        // The draw is made for midfielders alone, so the line a player belongs to affects how far
        // the global generator advances.
        if (NextGlobalRandom() % 3u == 0u) depth += kicking ? 1000.0f : -1000.0f;
    } else {
        depth = kicking ? 14000.0f : 8500.0f;
    }
    SetDepth(p, point, depth);
}

// A defender of a direct free kick: a wall member stands on the line from
// his anchor on the goal line to the ball; the others by their line.
void DirectDefenderPoint(LiveMatch& m, MatchPlayer& p, float b, MatchVector* point) {
    const MatchVector ball = m.Ball().Live().restartPoint;
    const MatchVector centre = m.Pitch().OwnGoalCentre(p.side);
    const float d = ball.Subtract(centre).GroundLength();
    // The closer the ball, the bigger the wall: five men under 3666.67, four under 4666.67, three
    // under 5333.33 and none beyond.
    const std::int32_t size = d < 3666.67f ? 5 : d < 4666.67f ? 4 : d < 5333.33f ? 3 : 0;
    // The wall is made of the highest shirt slots. A size of 4 takes slots 7 to 10, and j then
    // numbers them from 0 to 3.
    if (size > 0 && p.shirtSlot >= 11 - size) {
        MatchVector post;
        m.Pitch().OwnGoalPosts(p.side, &post, nullptr);
        const float j = static_cast<float>(p.shirtSlot + size - 11);
        const MatchVector step = centre.Subtract(post).Scaled(j / static_cast<float>(size));
        // The wall covers one half of the goal. With the ball on the low-x side the anchors run
        // from the first post toward the centre, otherwise from the centre on by the same steps.
        // In a wall of four, slot 9 has j = 2 and stands for the point halfway through that half.
        const MatchVector anchor = (ball.x < pitch::kCentreX ? post : centre).Add(step);
        MatchVector toAnchor(anchor.x - ball.x, 0.0f, anchor.z - ball.z);
        const float length = toAnchor.GroundLength();
        // Moves the member from the goal line to the required distance from the ball, still on the
        // line to his anchor. With no length there is no direction to scale, and he would be
        // placed on the ball until the caller pushes him off.
        if (length > 0.0f) toAnchor = toAnchor.Scaled(kBallDistance / length);
        point->x = ball.x + toAnchor.x;
        point->z = ball.z + toAnchor.z;
        // Leaves before the scatter below, which would open gaps in the wall.
        return;
    }
    float depth;
    if (p.IsDefender()) {
        // The second limit keeps the line on the goal side of the ball, by the required distance,
        // when the kick is taken close to goal.
        depth = std::min(3000.0f, b - kBallDistance);
    } else if (p.IsMidfielder()) {
        depth = 5750.0f;
    } else {
        depth = 8500.0f;
    }
    SetDepth(p, point, depth);
    Scatter(point, 1.0f);
}

// The common frame of the own-half, central and direct set-ups.
std::int32_t FreeKickSetUp(MatchPlayer* player, Kind kind) {
    // Sends one player to his place and is called for each in turn. Answers -1 without a match, 1
    // for a goalkeeper who stays where he is and 0 once a move has been started.
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    MatchSide& kicking = FreeKickSide(*m, kind);
    const MatchVector start = p.GetPosition();
    MatchVector point = HomeCellPoint(p);
    const MatchVector restart = ball.Live().restartPoint;
    const std::int32_t taker = TakerSlot(*m, kicking, kind);
    // The side has to match as well, because both sides number their players with the same slots.
    // A goalkeeper who is the taker is caught here, before the test that sends goalkeepers away.
    if (p.side == &kicking && taker >= 0 && taker == p.shirtSlot) {
        // The taker goes to the exact spot with no scatter, and is made the ball's receiver.
        point = restart;
        ball.SetReceiver(&p);
        SetPlacedMark(p);
    } else {
        if (p.IsGoalkeeper() && ball.Live().receiver != &p) return 1;
        const bool isKicking = p.side == &kicking;
        // Depth in this player's own frame, so the same ball gives different values for the two
        // sides; the point functions rely on that.
        const float b = DepthOf(p, restart.z);
        switch (kind) {
            case Kind::kOwnHalf:
                OwnHalfPoint(p, isKicking, b, &point);
                Scatter(&point, 0.5f);
                break;
            case Kind::kCentral:
                CentralPoint(p, isKicking, b, &point);
                Scatter(&point, 0.5f);
                break;
            default:
                if (isKicking) {
                    SetDepth(p, &point, p.IsDefender() ? 8500.0f : p.IsMidfielder() ? 11250.0f : 14000.0f);
                    Scatter(&point, 1.0f);
                } else {
                    DirectDefenderPoint(*m, p, b, &point);
                }
                break;
        }
        // Comes after the scatter, which could otherwise carry an opponent back inside the
        // distance.
        if (!isKicking) PushOffPoint(p, &point, restart, kBallDistance);
    }
    StartUnboundedMove(p, start, point);
    return 0;
}

// The total of `fields` 2-bit or wider counts of a set-piece word.
std::uint32_t AttackingTotal(std::uint32_t word) {
    // Five neighbouring two-bit counts from bit 12 up, each 0 to 3, so the total is at most 15.
    // The bits below 12 belong to the defending counts.
    return GetBits(word, 12, 2) + GetBits(word, 14, 2) + GetBits(word, 16, 2) + GetBits(word, 18, 2) +
           GetBits(word, 20, 2);
}

std::uint32_t DefendingTotal(std::uint32_t word) {
    // The widths differ here: 1, 1, 5, 3 and 2 bits, filling bits 0 to 11. The total can reach 43,
    // more than there are players; the caller compares slot numbers with it, so a large total
    // simply brings in every outfield slot.
    return GetBits(word, 0, 1) + GetBits(word, 1, 1) + GetBits(word, 2, 5) + GetBits(word, 7, 3) +
           GetBits(word, 10, 2);
}

std::int32_t OrderIndex(MatchSide& side, std::int32_t slot) {
    const std::array<std::int8_t, 11>& order = side.GetKickOrder(MatchSide::kAttackingOrder);
    for (std::int32_t i = 0; i < 11; ++i) {
        if (order[static_cast<std::size_t>(i)] == slot) return i;
    }
    // A player who isn't in the order. The wide set-up then leaves him at his home cell, apart
    // from the scatter.
    return -1;
}

// A lofted pass with one bounce to R.
float LoftedPassTo(LiveMatch& m, MatchPlayer& receiver, float distance, float divisor) {
    const float flight = PassBallTo(m, receiver, distance, divisor);
    m.Ball().SetLofted(true);
    // The 1 is a flag asking for bounces, not their number. SetBounceCount draws 1 to 3 when the
    // ball comes down near its pass target's destination and 3 to 6 otherwise, so this call also
    // advances the global generator.
    m.Ball().SetBounceCount(1);
    return flight;
}

// A pass to a random one of the taker's `count` nearest team-mates; no pass
// (and no draw) when he has none. Answers the flight time, 0 without a pass.
float PassToNearMate(LiveMatch& m, MatchPlayer& taker, std::int32_t count, float divisor) {
    // Both arrays hold ten entries, so count must not exceed 10. They run in parallel: the index
    // drawn below picks a slot together with its distance.
    std::int32_t slots[10];
    float distances[10];
    const std::int32_t n = taker.NearestTeamMates(slots, distances, count);
    if (n < 1) return 0.0f;
    const std::int32_t r = static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(n));
    return LoftedPassTo(m, taker.side->Player(slots[r]), distances[r], divisor);
}

// Every player's move made a standing one: from where he is to where he is
// going, in no time.
void ResetMove(MatchPlayer& p) {
    const MatchVector from = p.GetPosition();
    const MatchVector to = p.GetDestination();
    p.live.position = from;
    p.live.destination = to;
    // The zero is a starting value: a kicker who then makes a pass puts the flight time in its
    // place.
    p.live.moveTime = 0.0f;
}

MatchVector AttackedGoalCentre(const LiveMatch& m, const MatchSide* side) {
    MatchVector left;
    MatchVector right;
    m.Pitch().AttackedGoalPosts(side, &left, &right);
    // The left post supplies the goal line's z; the x of the centre is the same at both ends.
    return MatchVector(pitch::kGoalCentreX, 0.0f, left.z);
}

// The point on the line from `from` to `to` at the given z (x in
// proportion); `to` itself when the line has no length along z.
MatchVector AlongToZ(const MatchVector& from, const MatchVector& to, float z) {
    const float dz = to.z - from.z;
    // From (5000, 10000) to (6000, 17500) at z 16000 the fraction is 0.8 and x becomes 5800. The
    // fraction is not limited, so a z beyond either end continues the line.
    const float f = dz == 0.0f ? 1.0f : (z - from.z) / dz;
    return MatchVector(from.x + (to.x - from.x) * f, to.y, from.z + (to.z - from.z) * f);
}

float RandomPenaltyX() {
    // Two draws, first the offset of 0 to 3665 and then the side of the centre line.
    const float offset = static_cast<float>(NextGlobalRandom() % 3666u);
    return (NextGlobalRandom() & 1u) == 0u ? pitch::kCentreX + offset : pitch::kCentreX - offset;
}

}  // namespace

// ------------------------------------------------------------------ set-ups

std::int32_t OwnHalfFreeKickSetUp(MatchPlayer* player) {
    return FreeKickSetUp(player, Kind::kOwnHalf);
}

std::int32_t CentralFreeKickSetUp(MatchPlayer* player) {
    return FreeKickSetUp(player, Kind::kCentral);
}

std::int32_t DirectFreeKickSetUp(MatchPlayer* player) {
    return FreeKickSetUp(player, Kind::kDirect);
}

std::int32_t WideFreeKickSetUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    MatchSide& kicking = FreeKickSide(*m, Kind::kWide);
    const MatchVector start = p.GetDestination();
    const MatchVector restart = ball.Live().restartPoint;
    // Tells which goal line the ball is nearer to. Attackers and defenders are both sent to the
    // area line at that end.
    const bool nearEnd = restart.z < pitch::kCentreZ;
    MatchVector point = HomeCellPoint(p);
    MatchPlayer* marker = nullptr;
    if (p.side == &kicking) {
        const std::int32_t taker = TakerSlot(*m, kicking, Kind::kWide);
        if (taker >= 0 && taker == p.shirtSlot) {
            point = restart;
            ball.SetReceiver(&p);
            SetPlacedMark(p);
        } else if (p.IsGoalkeeper()) {
            point = start;
        } else {
            const std::int32_t i = OrderIndex(kicking, p.shirtSlot);
            // The first entries of the attacking order go forward, as many as the set-piece word
            // asks for. With a total of 4, indices 0 to 3 attack and the rest of the order wait
            // around the centre spot.
            if (i >= 0 && static_cast<std::uint32_t>(i) < AttackingTotal(kicking.SetPieceWord())) {
                m->Pitch().RandomPointOnAreaLine(false, nearEnd, &point);
                // One attacker in three stands further out, away from the goal line at whichever
                // end is being attacked.
                if (NextGlobalRandom() % 3u == 0u) point.z += nearEnd ? kBallDistance : -kBallDistance;
                // Markers are starters on the pitch: an index past slot 9
                // has none, nor has an empty or sent-off slot.
                if (i + 1 <= 10 && kicking.GetOpponentSide()->Player(i + 1).IsActive())
                    marker = &kicking.GetOpponentSide()->Player(i + 1);
            } else if (i >= 0) {
                point = MatchVector(pitch::kCentreX, 0.0f, pitch::kCentreZ);
            }
            Scatter(&point, 0.5f);
        }
    } else if (p.IsGoalkeeper()) {
        point = m->Pitch().OwnGoalCentre(p.side);
        m->Pitch().MoveAlong(&point, p.GetSideDirection() == 1, 250.0f);
    } else {
        const std::uint32_t k = static_cast<std::uint32_t>(p.shirtSlot - 1);
        // Defenders are chosen by shirt slot and not by an order: a total of 4 brings back slots 1
        // to 4, and the others stay around the centre spot with a wider scatter.
        if (k < DefendingTotal(p.side->SetPieceWord())) {
            m->Pitch().RandomPointOnAreaLine(false, nearEnd, &point);
        } else {
            point = MatchVector(pitch::kCentreX, 0.0f, pitch::kCentreZ);
            Scatter(&point, 2.0f);
            m->Pitch().ClampToPitch(&point, p.GetSideDirection() == 1, true);
        }
        Scatter(&point, 0.5f);
    }
    const float ballFromLine = nearEnd ? restart.z : pitch::kLength - restart.z;
    if (ballFromLine < 3000.0f) {
        const float fromLine = 1000.0f + pitch::kCentreCircleRadius * ballFromLine / 3000.0f;
        point.z = nearEnd ? fromLine : pitch::kLength - fromLine;
    }
    m->Pitch().ClampToPitch(&point, false, false);
    StartPlayerMove(p, start, point);
    // Done last, because the marker shares the attacker's final point, after the scatter and the
    // clamp to the pitch.
    if (marker) {
        StartUnboundedMove(*marker, marker->GetPosition(), point);
        marker->SetDone(true);
    }
    return 0;
}

std::int32_t FreeKickRunUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    // The function runs for players without the ball too; they answer 0 and nothing changes.
    if (ball.GetHolder() != &p) return 0;
    AnchorBall(ball);
    ball.SetReceiver(&p);
    // Points from the goal toward the taker, so that adding it to the ball's place puts him on the
    // far side of the ball from goal.
    MatchVector v = p.GetDestination().Subtract(AttackedGoalCentre(*m, p.side));
    const float length = v.Length();
    if (length > 0.0f) v = v.Scaled(500.0f / length);
    const float quarter = static_cast<float>(std::numbers::pi / 4.0);
    // Turns the 500 run-up by 45 degrees, one way for a left-sided player and the other way for
    // the rest, so he comes at the ball from an angle. A straight run-up of 500 along z becomes
    // about 354 along each axis.
    v = YawMatrix::Rotation(p.IsLeftSidedPlayer() ? -quarter : quarter).Apply(v);
    StartPlayerMove(p, p.GetPosition(), ball.Live().restartPoint.Add(v));
    SetPlacedMark(p);
    return 0;
}

std::int32_t FreeKickRunToBall(MatchPlayer* player) {
    return HolderRunToBall(player, true);
}

// -------------------------------------------------------------------- kicks

std::int32_t CentralFreeKickPass(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    // Applied to whoever is passed in, holder or not; the pass below is for the holder alone.
    ResetMove(p);
    if (m->Ball().GetHolder() == &p) {
        const float flight = PassToNearMate(*m, p, 8, p.KickPower());
        // No flight means no team-mate was found, and the taker keeps the zero move time.
        if (flight > 0.0f) p.live.moveTime = flight;
    }
    return 1;
}

std::int32_t OwnHalfFreeKickPass(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    if (m->Ball().GetHolder() == &p) {
        AnchorBall(m->Ball());
        // Passes with a divisor 35 above that of the central kick, and leaves the moves of the
        // players as they are.
        PassToNearMate(*m, p, 8, p.KickPower() + 35.0f);
    }
    return 1;
}

std::int32_t WideFreeKickCross(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    if (m->Ball().GetHolder() != &p) return 1;
    AnchorBall(m->Ball());
    std::int32_t slots[8];
    float distances[8];
    const std::int32_t n = p.NearestTeamMates(slots, distances, 8);
    if (n < 1) return 1;
    // Indexes the nearest team-mates found, n of them, which may be fewer than the 8 asked for.
    auto draw = [n]() {
        return static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(n));
    };
    std::int32_t r = draw();
    // At most 51 checks; the draw after the last failed one stands.
    for (std::int32_t check = 0; check < 51; ++check) {
        const MatchPlayer& mate = p.side->Player(slots[r]);
        // A mate deep enough ends the search. The limit on checks matters when nobody is: the
        // cross then goes to whoever was drawn last instead of looping forever.
        if (DepthOf(mate, mate.GetPosition().z) >= kCrossDepth) break;
        r = draw();
    }
    LoftedPassTo(*m, p.side->Player(slots[r]), distances[r], p.KickPower());
    return 1;
}

std::int32_t DirectFreeKickShot(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    ResetMove(p);
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &p) return 1;
    AnchorBall(ball);
    ball.SetTaker(&p);
    // One speed serves both outcomes below, the long pass and the shot.
    const float speed = p.KickPower() + 75.0f;
    MatchPlayer& keeper = p.GetOpponentSide()->Player(0);
    MatchVector post1;
    MatchVector post2;
    m->Pitch().AttackedGoalPosts(p.side, &post1, &post2);
    const MatchVector restart = ball.Live().restartPoint;
    const float v = restart.Subtract(AttackedGoalCentre(*m, p.side)).GroundLength();
    // Too far out to shoot: the kick becomes a pass to a near team-mate and the goalkeeper is left
    // alone.
    if (v >= kShootingRange) {
        const float flight = PassToNearMate(*m, p, 8, speed);
        if (flight > 0.0f) p.live.moveTime = flight;
        return 1;
    }
    SetPlacedMark(p);
    const std::int32_t a = p.SkillFor(MatchPlayer::kSkillShot);
    const std::int32_t r = static_cast<std::int32_t>(NextGlobalRandom() % 100u);
    // The chance in percent of hitting the target, a quarter of the skill plus a bonus for
    // closeness. Skill 80 from 4000 away gives 20 + 15 = 35.
    const std::int32_t c = a / 4 + (v < 3666.67f ? 25 : v < 4666.67f ? 15 : v < 5666.67f ? 5 : 0);
    const bool farGoal = post1.z == pitch::kLength;
    MatchVector aim(0.0f, 0.0f, farGoal ? pitch::kLength + pitch::kAimBeyondLine : -pitch::kAimBeyondLine);
    // The same roll decides whether the shot is on target, which post it goes to and how far from
    // it, so the results are linked: a low roll is on target and close to a post.
    const float spread = static_cast<float>(10 * r);
    const bool onTarget = r < c;
    if (onTarget) {
        // A roll of 12 that is on target lands 120 inside the second post; an odd roll is measured
        // from the first.
        aim.x = r % 2 == 0 ? post2.x - spread : post1.x + spread;
    } else {
        // Misses go outside the posts. Since r is at least c here, a better chance also means a
        // wider miss: with c = 35 the ball is at least 350 outside.
        aim.x = r % 2 == 1 ? post1.x - spread : post2.x + spread;
    }
    ball.Live().flightEnd = aim;
    if (onTarget) {
        // Skills that are equal meet at 100, the middle of the table. A shooter of 80 against a
        // keeper of 60 reads entry 120.
        const std::int32_t index =
            std::clamp(a - keeper.SkillFor(MatchPlayer::kSkillGoalkeeping) + 100, 0, 199);
        const float t = static_cast<float>(ChallengeTable(index)) / 200.0f;
        // True means the shot is stopped, in spite of the name. The larger the table value, the
        // rarer the stop.
        const bool beaten = RandomUnit() > t;
        // A side whose goal count is already 8 or more has its on-target shots stopped whatever
        // the roll.
        if (beaten || p.side->CountGoals(-1, -1) > 7) {
            // The keeper stops it where the flight crosses his depth.
            const float depth = kBallDistance * v / 8500.0f;
            // Shortens the flight to end at the keeper. His depth grows with the distance of the
            // kick, so he meets a longer shot further out from his line.
            aim = AlongToZ(ball.Live().flightStart, aim, ZOfDepth(keeper, depth));
            keeper.live.position = keeper.GetDestination();
            keeper.live.destination = aim;
            ball.Live().flightEnd = aim;
            ball.SetPassTarget(&keeper);
        }
    }
    // Measured to the flight's end as it now stands, so a stopped shot takes less time. The step
    // and the keeper's move get the same duration, and ball and keeper finish together.
    const float flight = ball.Live().flightEnd.Subtract(restart).GroundLength() / speed;
    ball.SetFlightDuration(flight);
    m->Live().stepDuration = flight;
    keeper.SetDone(true);
    keeper.live.moveTime = flight;
    return 1;
}

// ------------------------------------------------------------------ penalty

std::int32_t PenaltySetUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    MatchSide& penaltySide = RestartSideOf(*m);
    const MatchVector start = p.GetPosition();
    MatchVector point = HomeCellPoint(p);
    const std::int32_t taker = penaltySide.RoleSlot(MatchSide::kPenaltyTaker);
    const bool takes = p.side == &penaltySide && taker >= 0 && taker == p.shirtSlot;
    if (p.side == &penaltySide) {
        // The kicking side holds back according to the opponents' forward count. Against two
        // forwards, defenders in slots 1 and 2 stay at 8500, the one in slot 3 stands at 12750 and
        // the remaining outfield players go to 14000 at random places across.
        const std::int32_t f = p.GetOpponentSide()->ForwardCount();
        if (p.IsGoalkeeper()) {
            // The goalkeeper keeps his place unless he takes the penalty
            // himself (the taker may be any starter): then he only walks to
            // the spot below.
            if (!takes) return 1;
        } else if (p.IsDefender() && p.shirtSlot < f + 1) {
            SetDepth(p, &point, 8500.0f);
        } else if (p.IsDefender() && p.shirtSlot == f + 1) {
            SetDepth(p, &point, 12750.0f);
        } else {
            SetDepth(p, &point, 14000.0f);
            point.x = RandomPenaltyX();
        }
    } else if (p.IsGoalkeeper()) {
        point = m->Pitch().OwnGoalCentre(p.side);
    } else if (p.IsMidfielder()) {
        SetDepth(p, &point, 3000.0f);
        point.x = RandomPenaltyX();
    } else if (!p.IsDefender()) {
        // What is left here is the opposing forwards. Defenders of that side match no branch and
        // keep the point of their home cell.
        SetDepth(p, &point, 8500.0f);
        point.x = RandomPenaltyX();
    }
    StartUnboundedMove(p, start, point);
    if (takes) {
        ball.SetReceiver(&p);
        SetPlacedMark(p);
        // The taker has also been through the placing above; this later call is the one that sends
        // him to the spot.
        StartUnboundedMove(p, start, ball.Live().restartPoint);
    }
    return 0;
}

std::int32_t PenaltyKick(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &p) return 0;
    AnchorBall(ball);
    ball.SetTaker(&p);
    SetPlacedMark(p);
    // The ball lies where its last flight ended. Kept here because the aim line starts from it and
    // the flight's ends are rewritten at the bottom.
    const MatchVector kickSpot = ball.Live().flightEnd;
    MatchVector post1;
    MatchVector post2;
    m->Pitch().AttackedGoalPosts(p.side, &post1, &post2);
    const MatchVector goal = AttackedGoalCentre(*m, p.side);
    const bool plus = (NextGlobalRandom() & 1u) != 0u;
    // The provisional aim is 0 to 7 steps to one side of the goal's centre. The branches below
    // keep it for a goal, cut it short for a save or replace its coordinates for a miss.
    const float offset = pitch::kGoalAimStep * static_cast<float>(NextGlobalRandom() % 8u);
    MatchVector aim(plus ? goal.x + offset : goal.x - offset, 0.0f,
                    goal.z == 0.0f ? -pitch::kAimBeyondLine : pitch::kLength + pitch::kAimBeyondLine);
    const MatchVector from = p.GetDestination();
    const float w = aim.Subtract(from).GroundLength();
    const std::int32_t a = p.SkillFor(MatchPlayer::kSkillShot);
    MatchPlayer& keeper = p.GetOpponentSide()->Player(0);
    MatchPlayer* involved = nullptr;
    bool over = false;
    // The chance of hitting the target is 80 percent plus a fifth of the skill: skill 50 gives 90.
    if (static_cast<std::int32_t>(NextGlobalRandom() % 100u) < a * 20 / 100 + 80) {
        const std::int32_t i = std::clamp(a - keeper.SkillFor(MatchPlayer::kSkillGoalkeeping) + 100, 0, 200);
        involved = &keeper;
        // Skill 80 against 60 gives i = 120 and a scoring chance of 30 + 50 = 80 percent. The
        // clamp on i keeps the chance between 50 and 100.
        const bool scores = static_cast<std::int32_t>(NextGlobalRandom() % 100u) < i / 4 + 50;
        // The goal count has the last word: from 8 goals on, a penalty that would have scored is
        // saved.
        if (scores && p.side->CountGoals(-1, -1) < 8) {
            // The keeper dives anyway, to the right side too late, to the
            // wrong side, or not at all.
            const std::uint32_t j = NextGlobalRandom() % 3u;
            const MatchVector at = keeper.GetDestination();
            keeper.live.position = at;
            MatchVector dive = at;
            if (j == 1u) dive.x = aim.x;
            // Mirrors the aim about the centre line: a ball going 300 to one side sends him 300 to
            // the other. With j = 0 he stays put.
            if (j == 2u) dive.x = pitch::kCentreX + (pitch::kCentreX - aim.x);
            keeper.live.destination = dive;
        } else {
            m->Live().situation = kSituationShotSaved;
            const float depth = kBallDistance * w / 8500.0f;
            const float z = keeper.GetSideDirection() == 1 ? depth : pitch::kLength - depth;
            // The ball ends on its own line at the keeper's depth, and he is sent to that same
            // point.
            aim = AlongToZ(kickSpot, aim, z);
            keeper.live.position = keeper.GetDestination();
            keeper.live.destination = aim;
        }
    } else if ((NextGlobalRandom() & 1u) == 0u) {
        m->Live().situation = kSituationShotWide;
        const bool low = (NextGlobalRandom() & 1u) == 0u;
        // The remainder is taken before the 10 is added, so the miss is 10 to 9 more than the
        // first post's x. That x must be at least 1 for the remainder to exist.
        const float miss = static_cast<float>(
            NextGlobalRandom() % static_cast<std::uint32_t>(static_cast<std::int32_t>(post1.x)) + 10u);
        const MatchVector& post = low ? post1 : post2;
        aim.x = low ? post1.x - miss : post2.x + miss;
        aim.z = post.z == 0.0f ? -pitch::kAimBeyondLine : post.z + pitch::kAimBeyondLine;
        aim = MatchVector(aim.x * 1.2f, 0.0f, aim.z * 1.2f);
    } else {
        m->Live().situation = kSituationShotOver;
        over = true;
        const std::uint32_t width = static_cast<std::uint32_t>(static_cast<std::int32_t>(post2.x - post1.x));
        aim.x = post1.x + static_cast<float>(NextGlobalRandom() % width);
        aim.z = post1.z == 0.0f ? -pitch::kAimBeyondLine : post1.z + pitch::kAimBeyondLine;
        aim = MatchVector(aim.x * 1.2f, 0.0f, aim.z * 1.2f);
    }
    // Flies at twice the kick power, with at least 5 for the flight so that a short saved shot can
    // still be followed. At a power of 100, a distance of 1500 takes 7.5, while 800 would take 4
    // and is raised to 5.
    const float flight = std::max(5.0f, aim.Subtract(from).GroundLength() / (2.0f * p.KickPower()));
    m->Live().stepDuration = flight;
    // Set for a shot on target, saved or not. After a wide or high one the keeper gets no move
    // from here.
    if (involved) {
        involved->live.moveTime = flight;
        ball.SetPassTarget(involved);
        involved->SetDone(true);
    }
    MatchVector follow = from;
    Scatter(&follow, 1.0f);
    ball.Live().holder = nullptr;
    // The old end becomes the new start and has to be copied before the next line overwrites it.
    ball.Live().flightStart = ball.Live().flightEnd;
    ball.Live().flightEnd = aim;
    ball.ResetFlightFlags();
    ball.SetFlightDuration(flight);
    if (over) {
        // The 1 is a flag again; SetBounceCount reads the situation and gives a single bounce for
        // a shot over the bar. Both settings come after ResetFlightFlags, so the reset can't undo
        // them.
        ball.SetBounceCount(1);
        ball.SetLofted(true);
    }
    // Uses the coding RestartSideOf reads: 0 for the home side, 1 for the away side.
    m->SetRestartSide(p.side->IsHomeSide() ? 0 : 1);
    p.live.position = p.GetPosition();
    // The taker drifts to a scattered point near where he stands while the ball is in flight.
    p.live.destination = follow;
    p.live.moveTime = flight;
    return 0;
}

}  // namespace varnok
