// Goal kicks, throw-ins and corners: the set-ups that place both sides, the
// taker's pause, run-up and run to the ball, and the kick or throw.

#include "match/live/restart_handlers.h"

#include <algorithm>
#include <array>

#include "base/random.h"
#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"

namespace varnok {

namespace {

// The side that was not in possession when the ball went out: the home
// side when the away side (1) had it, else the away side.
MatchSide& SideNotInPossession(LiveMatch& m) {
    return m.Ball().GetPossessionSide() == 1 ? m.Home() : m.Away();
}

// The side taking a throw-in or corner: the side of the ball's receiver
// once the taker has been made receiver in this step (which also moves the
// possession side to his side), before that the side not in possession.
MatchSide& RestartTakingSide(LiveMatch& m) {
    // Players are placed one by one, so the answer must stay the same when the taker is named
    // partway through. If the home side had the ball last, the away side takes the restart; once
    // an away taker is receiver the possession side is 1, and SideNotInPossession alone would then
    // answer the home side. Asking the receiver first prevents that flip.
    const MatchPlayer* receiver = m.Ball().Live().receiver;
    return receiver && receiver->side ? *receiver->side : SideNotInPossession(m);
}

// Compares the player object itself, because both sides number their starters by the same slots.
bool IsHolder(LiveMatch& m, const MatchPlayer& p) {
    return m.Ball().GetHolder() == &p;
}

// The restart step of the holder alone: pause, run-up or run to the ball.
std::int32_t HolderPause(MatchPlayer* player, bool anchor, bool receive) {
    // The three pauses differ only in the flags: the goal kick passes neither, the corner anchors
    // the ball, and the throw-in anchors it and names the taker receiver again.
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    // The others answer 0, not 1: on 1 MatchPlayer::Update would send them to their formation
    // positions and undo the places the set-up gave them.
    if (!IsHolder(*m, *player)) return 0;
    if (anchor) AnchorBall(m->Ball());
    if (receive) m->Ball().SetReceiver(player);
    RestartPause(*m);
    SetPlacedMark(*player);
    return 0;
}

// The points of a corner at the attacked goal (the goal line at the ball's
// end): near post on the ball's side of the centre, far post, penalty spot
// and the edge of the penalty area.
struct CornerPoints {
    MatchVector nearPost;
    MatchVector farPost;
    MatchVector spot;
    MatchVector edge;
};

// Worked example for a ball out at x = 0: the near post is at 5500 - 666.67 = 4833.33 and the far
// post at 6166.67; on the other side the two swap. The edge point lies 1000 farther from the goal
// line than the penalty spot, on the same x.
CornerPoints PointsOfCorner(const LiveMatch& m, bool left, bool nearEnd) {
    CornerPoints c;
    const float line = nearEnd ? 0.0f : pitch::kLength;
    const float nearX =
        left ? pitch::kGoalCentreX - pitch::kGoalHalfWidth : pitch::kGoalCentreX + pitch::kGoalHalfWidth;
    const float farX =
        left ? pitch::kGoalCentreX + pitch::kGoalHalfWidth : pitch::kGoalCentreX - pitch::kGoalHalfWidth;
    c.nearPost = MatchVector(nearX, 0.0f, line);
    c.farPost = MatchVector(farX, 0.0f, line);
    m.Pitch().PenaltySpot(nearEnd, &c.spot);
    c.edge = c.spot;
    c.edge.z = nearEnd ? c.spot.z + 1000.0f : c.spot.z - 1000.0f;
    return c;
}

MatchVector CentreSpot() {
    return MatchVector(pitch::kCentreX, 0.0f, pitch::kCentreZ);
}

}  // namespace

// ---------------------------------------------------------------- goal kick

std::int32_t GoalKickSetUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    const MatchVector start = p.GetDestination();
    MatchVector point = HomeCellPoint(p);
    const MatchVector end = ball.Live().flightEnd;
    if (p.IsGoalkeeper()) {
        // The keeper whose goal lies in the ball's half takes the kick.
        const bool ballInLowHalf = end.z <= pitch::kCentreZ;
        // Direction 1 attacks toward high z, so that side's goal is at z = 0 and its keeper takes
        // the kick when the ball is in the low half. The test is true for one direction at a time,
        // so the two keepers cannot both become receiver; the other one goes to his home cell
        // point.
        if ((p.GetSideDirection() == 1) == ballInLowHalf) {
            point = end;
            ball.SetReceiver(&p);
            SetPlacedMark(p);
        }
    } else {
        if (p.IsMidfielder()) {
            point.z = pitch::kCentreZ;
        } else {
            // Defenders and forwards come halfway from their home cell to the halfway line, so
            // both lines close up: a home z of 3000 becomes 5750, and one of 13000 becomes 10750.
            point.z = point.z + (pitch::kCentreZ - point.z) / 2.0f;
        }
        // The outfield shifts 666.67 toward the side of the pitch the ball lies on; a ball exactly
        // on the centre line counts as the high-x side.
        point.x += end.x >= pitch::kCentreX ? pitch::kGoalHalfWidth : -pitch::kGoalHalfWidth;
        Scatter(&point, 1.0f);
    }
    StartPlayerMove(p, start, point);
    return 0;
}

std::int32_t GoalKickPause(MatchPlayer* player) {
    return HolderPause(player, false, false);
}

// The holder backs off 500 against his side's attacking direction while the ball stays anchored,
// which gives him the distance for the run to the ball that follows.
std::int32_t GoalKickRunUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    if (!IsHolder(*m, p)) return 0;
    AnchorBall(m->Ball());
    MatchVector to = p.GetDestination();
    m->Pitch().MoveAgainst(&to, p.GetSideDirection() == 1, 500.0f);
    StartPlayerMove(p, p.GetPosition(), to);
    SetPlacedMark(p);
    return 0;
}

std::int32_t GoalKickRunToBall(MatchPlayer* player) {
    return HolderRunToBall(player, false);
}

// Players without the ball answer 1, and so does the taker once he has kicked, so Update moves
// them into formation in the same step; MoveToFormationPosition itself leaves out whoever holds
// the ball at that moment.
std::int32_t GoalKickLongBall(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    if (!IsHolder(*m, p)) return 1;
    MatchBallState& ball = m->Ball();
    AnchorBall(ball);
    std::int32_t slots[10];
    float distances[10];
    const std::int32_t n = p.NearestTeamMates(slots, distances, 10);
    // A random one of the farther half of the list; with a single team-mate
    // he is the one, and with none no pass is played.
    if (n < 1) return 1;
    // NearestTeamMates sorts by rising distance, so the upper entries are the distant ones. With
    // ten team-mates h is 5 and the entry is 5 to 9. With one, h is 0, and the test below also
    // keeps the modulus from dividing by zero.
    const std::int32_t h = n / 2;
    const std::int32_t entry =
        h == 0 ? 0 : h + static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(h));
    MatchPlayer& receiver = p.side->Player(slots[entry]);
    PassBallTo(*m, receiver, distances[entry], p.KickPower() + 50.0f);
    ball.SetLofted(true);
    ball.SetBounceCount(1);
    return 1;
}

// ----------------------------------------------------------------- throw-in

std::int32_t FindThrowInTaker(MatchPlayer* player, std::int32_t overLineAtZeroX) {
    // The result depends on the side and the touch line, not on which player asks, so all players
    // of a side get the same slot and one of them recognises himself. 0 means no taker, which is
    // free to use because slot 0 is never searched.
    if (!player || !player->side) return 0;
    MatchSide& side = *player->side;
    const std::int32_t backLine = std::clamp(side.BackLineCount(), 0, 10);
    const bool up = side.GetDirection() == 1;
    // The back line is searched from the end that suits the touch line. With four defenders and
    // direction 1, a ball out at x = 11000 (argument 0) tries slots 1, 2, 3, 4, and one out at x =
    // 0 (argument 1) tries 4, 3, 2, 1. For direction 0 the order is reversed.
    const bool upward = (overLineAtZeroX == 0 && up) || (overLineAtZeroX == 1 && !up);
    if (upward) {
        for (std::int32_t slot = 1; slot <= backLine; ++slot) {
            if (side.Player(slot).IsActive()) return slot;
        }
    } else {
        for (std::int32_t slot = backLine; slot >= 1; --slot) {
            if (side.Player(slot).IsActive()) return slot;
        }
    }
    // With no active defender the throw falls to the first active player in front of the back
    // line, in slot order.
    for (std::int32_t slot = backLine + 1; slot <= 10; ++slot) {
        if (side.Player(slot).IsActive()) return slot;
    }
    return 0;
}

std::int32_t ThrowInSetUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    if (p.IsGoalkeeper()) return 1;
    MatchBallState& ball = m->Ball();
    const MatchVector start = p.GetDestination();
    const MatchVector ballPoint = ball.Live().flightEnd;
    MatchSide* throwing = &RestartTakingSide(*m);
    const bool up = p.GetSideDirection() == 1;
    if (p.side == throwing) {
        // Stays 0 when the ball's end point is on neither touch line; then nobody is made receiver
        // here and the whole side takes the ordinary places below.
        std::int32_t thrower = 0;
        if (ballPoint.x <= 0.0f) thrower = FindThrowInTaker(&p, 1);
        if (ballPoint.x >= pitch::kWidth) thrower = FindThrowInTaker(&p, 0);
        if (thrower != 0 && thrower == p.shirtSlot) {
            ball.SetReceiver(&p);
            SetPlacedMark(p);
            StartPlayerMove(p, start, ballPoint);
            return 0;
        }
    }
    MatchVector point = HomeCellPoint(p);
    if (p.IsDefender()) {
        // Defenders line up with the ball, then drop toward their own goal: 1000 for the throwing
        // side, 2000 for the other, which leaves the side without the throw deeper.
        point.z = ballPoint.z;
        m->Pitch().MoveAgainst(&point, up, p.side == throwing ? 1000.0f : 2000.0f);
        m->Pitch().ClampToPitch(&point, up, true);
    } else if (p.IsMidfielder()) {
        const float bz = ballPoint.z;
        // Squeezes the ball's z from 0..17000 into 3000..14000 around the halfway line, so
        // midfielders follow the play without going as deep as the ball: 0 gives 3000, 4250 gives
        // 5750, 8500 stays 8500 and 17000 gives 14000.
        point.z = bz < pitch::kCentreZ ? 3000.0f + bz * 5500.0f / 8500.0f
                                       : pitch::kCentreZ + (bz - pitch::kCentreZ) * 5500.0f / 8500.0f;
    } else {
        point.z = ballPoint.z;
        m->Pitch().MoveAlong(&point, up, pitch::kCentreCircleRadius);
    }
    Scatter(&point, 1.0f);
    m->Pitch().ClampToPitch(&point, false, false);
    // Places close to a goal line, where the clamp may have put several players, are moved infield
    // by a random 0 to 999 so that they do not stand in one row. The random number is drawn only
    // when the test holds, so the count of draws varies with the positions.
    if (point.z < 500.0f) point.z += static_cast<float>(NextGlobalRandom() % 1000u);
    if (point.z > 16500.0f) point.z -= static_cast<float>(NextGlobalRandom() % 1000u);
    StartPlayerMove(p, start, point);
    return 0;
}

std::int32_t TakerHoldPause(MatchPlayer* player) {
    return HolderPause(player, true, true);
}

std::int32_t ThrowInThrow(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    if (!IsHolder(*m, p)) return 1;
    AnchorBall(m->Ball());
    std::int32_t slot = -1;
    float distance = 0.0f;
    // Covers both the -1 for bad input and a count of 0 without an active team-mate; the ball is
    // then left anchored with no throw made.
    if (p.NearestTeamMates(&slot, &distance, 1) < 1) return 1;
    PassBallTo(*m, p.side->Player(slot), distance, p.KickPower() + 35.0f);
    return 1;
}

// ------------------------------------------------------------------- corner

std::int32_t CornerSetUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    const MatchVector start = p.GetDestination();
    // The starting point is also the fallback: an attacking keeper who is not the taker, and an
    // attacker missing from the kick order, stay where they were heading.
    MatchVector point = start;
    const MatchVector end = ball.Live().flightEnd;
    const bool left = end.x < pitch::kCentreX;
    const bool nearEnd = end.z < pitch::kCentreZ;
    const CornerPoints at = PointsOfCorner(*m, left, nearEnd);
    MatchSide& attacking = RestartTakingSide(*m);
    if (p.side == &attacking) {
        const std::int32_t taker = attacking.CornerTaker(left ? 0 : 1);
        if (taker >= 0 && taker == p.shirtSlot) {
            point = end;
            ball.SetReceiver(&p);
            SetPlacedMark(p);
        } else if (!p.IsGoalkeeper()) {
            const std::array<std::int8_t, 11>& order = attacking.GetKickOrder(MatchSide::kAttackingOrder);
            std::int32_t index = -1;
            for (std::int32_t i = 0; i < 11; ++i) {
                if (order[static_cast<std::size_t>(i)] == static_cast<std::int8_t>(p.shirtSlot)) {
                    index = i;
                    break;
                }
            }
            if (index >= 0) {
                // One word per side holds both corner plans as counts of players per place: the
                // attacking counts sit in bits 12 to 21, two bits each and so at most 3, and the
                // defending counts read further down use bits 0 to 11.
                const std::uint32_t word = attacking.SetPieceWord();
                const MatchPlayer& keeper = attacking.GetOpponentSide()->Player(0);
                const std::uint32_t counts[5] = {GetBits(word, 18, 2), GetBits(word, 14, 2),
                                                 GetBits(word, 16, 2), GetBits(word, 12, 2),
                                                 GetBits(word, 20, 2)};
                const MatchVector places[5] = {at.spot, at.nearPost, at.farPost, keeper.GetDestination(),
                                               at.edge};
                std::uint32_t total = 0;
                bool placed = false;
                // The running total turns the player's index in the kick order into a place. With
                // counts 2, 1, 1, 1, 1, indexes 0 and 1 go to the spot, 2 to the near post, 3 to
                // the far post, 4 to the opposing keeper, 5 to the edge, and later ones to the
                // centre spot.
                for (std::int32_t k = 0; k < 5 && !placed; ++k) {
                    total += counts[k];
                    if (total > static_cast<std::uint32_t>(index)) {
                        point = places[k];
                        placed = true;
                    }
                }
                if (!placed) {
                    point = CentreSpot();
                    Scatter(&point, 2.0f);
                }
                Scatter(&point, 2.0f);
            }
        }
    } else if (p.IsGoalkeeper()) {
        point = m->Pitch().OwnGoalCentre(p.side);
        m->Pitch().MoveAlong(&point, p.GetSideDirection() == 1, 250.0f);
    } else {
        const std::uint32_t word = p.side->SetPieceWord();
        const std::uint32_t counts[5] = {GetBits(word, 2, 5), GetBits(word, 0, 1), GetBits(word, 1, 1),
                                         GetBits(word, 7, 3), GetBits(word, 10, 2)};
        // Defenders fill their places by slot, not by a kick order, and slot 1 counts as 0. With
        // counts 4, 1, 1, 2, 1, slots 1 to 4 take the spot, 5 the near post, 6 the far post, 7 and
        // 8 the loosely scattered spot, 9 the edge, and 10 goes to the centre.
        const std::uint32_t k = static_cast<std::uint32_t>(p.shirtSlot - 1);
        std::uint32_t total = 0;
        // 5 lies past the last count and selects the default case, for players the plan leaves
        // over.
        std::int32_t place = 5;
        for (std::int32_t i = 0; i < 5; ++i) {
            total += counts[i];
            if (total > k) {
                place = i;
                break;
            }
        }
        switch (place) {
            case 0:
                point = at.spot;
                break;
            case 1:
                point = at.nearPost;
                break;
            case 2:
                point = at.farPost;
                break;
            case 3:
                point = at.spot;
                Scatter(&point, 0.3f);
                break;
            case 4:
                point = at.edge;
                break;
            default:
                point = CentreSpot();
                Scatter(&point, 2.0f);
                m->Pitch().ClampToPitch(&point, p.GetSideDirection() == 1, true);
                break;
        }
        Scatter(&point, 2.0f);
    }
    m->Pitch().ClampToPitch(&point, false, false);
    StartPlayerMove(p, start, point);
    return 0;
}

std::int32_t CornerPause(MatchPlayer* player) {
    return HolderPause(player, true, false);
}

std::int32_t CornerRunUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    if (!IsHolder(*m, p)) return 0;
    MatchBallState& ball = m->Ball();
    AnchorBall(ball);
    const bool left = ball.Live().restartPoint.x < pitch::kCentreX;
    MatchVector to = p.GetDestination();
    // Steps outward, away from the middle of the pitch, so that the run to the ball leads back
    // infield.
    to.x += left ? -500.0f : 500.0f;
    // A left-sided taker steps back toward lower z on the left, higher z on
    // the right; any other taker the other way.
    const bool lower = p.IsLeftSidedPlayer() == left;
    to.z += lower ? -500.0f : 500.0f;
    StartPlayerMove(p, p.GetPosition(), to);
    SetPlacedMark(p);
    return 0;
}

std::int32_t CornerRunToBall(MatchPlayer* player) {
    return HolderRunToBall(player, false);
}

float CornerAccuracyFactor(std::int32_t s) {
    // The limits are strict, so -50 gives 1.6 and not 2.0. A skill of 60 against a roll of 95
    // gives -35 and a factor of 1.4; a result above 0 tightens the scatter to 0.8.
    return s < -50 ? 2.0f : s < -40 ? 1.6f : s < -30 ? 1.4f : s < -20 ? 1.2f : s <= 0 ? 1.0f : 0.8f;
}

std::int32_t CornerDelivery(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    const bool holder = IsHolder(*m, p);
    if (p.IsGoalkeeper() && !holder) return 1;
    if (!holder) {
        // The other outfield players shuffle around the places they took in the set-up instead of
        // returning to formation, and use the whole step for it.
        MatchVector to = p.GetDestination();
        Scatter(&to, 0.5f);
        m->Pitch().ClampToPitch(&to, false, false);
        p.live.destination = to;
        p.live.moveTime = m->Live().stepDuration;
        return 0;
    }
    AnchorBall(ball);
    const MatchVector restart = ball.Live().restartPoint;
    const bool left = restart.x < pitch::kCentreX;
    const bool nearEnd = restart.z < pitch::kCentreZ;
    std::int32_t kind = p.side->CornerKind();
    // In two cases out of five the side's chosen kind gives way to a random 1 to 5, so kind 0, the
    // near post, comes only from the side's own setting. Kinds 3 and 5 have no case below and go
    // to the penalty spot.
    if (NextGlobalRandom() % 5u < 2u) kind = static_cast<std::int32_t>(NextGlobalRandom() % 5u) + 1;
    const CornerPoints at = PointsOfCorner(*m, left, nearEnd);
    const float inward = nearEnd ? 100.0f : -100.0f;
    MatchVector aim;
    switch (kind) {
        case 0:
            aim = at.nearPost;
            aim.z += inward;
            break;
        case 1:
            aim = at.farPost;
            aim.z += inward;
            break;
        case 2:
            aim = MatchVector(pitch::kGoalCentreX, 0.0f, nearEnd ? 0.0f : pitch::kLength);
            aim.z += inward;
            break;
        case 4:
            aim.x =
                pitch::kCentreX - pitch::kGoalAreaHalfWidth + static_cast<float>(NextGlobalRandom() % 3666u);
            aim.z = nearEnd ? pitch::kPenaltyAreaDepth : pitch::kLength - pitch::kPenaltyAreaDepth;
            break;
        default:
            aim = at.spot;
            break;
    }
    ball.Live().flightStart = restart;
    ball.Live().flightEnd = aim;
    const std::int32_t s =
        p.SkillFor(MatchPlayer::kSkillDelivery) - static_cast<std::int32_t>(NextGlobalRandom() % 100u);
    m->Pitch().ScatterPoint(&ball.Live().flightEnd, CornerAccuracyFactor(s), 0);
    MatchVector& end = ball.Live().flightEnd;
    // The scatter can carry the ball over the goal line or right up to it, so the end point is
    // held at least 166.67 inside. Even an unscattered aim 100 inside the line is moved out to
    // that distance.
    if (nearEnd) {
        end.z = std::max(end.z, pitch::kGoalKickSpread);
    } else {
        end.z = std::min(end.z, pitch::kLength - pitch::kGoalKickSpread);
    }
    // Distance over speed in ticks: 4000 units at a kick power of 55 plus 25 take 50 ticks. A
    // short delivery still takes 10, and the step is set to the same length so that it ends as the
    // ball arrives.
    const float flight = std::max(10.0f, end.Subtract(restart).GroundLength() / (p.KickPower() + 25.0f));
    ball.SetFlightDuration(flight);
    m->Live().stepDuration = flight;

    std::int32_t home[3] = {-1, -1, -1};
    std::int32_t away[3] = {-1, -1, -1};
    ball.NearestPlayers(home, away, 3, false);
    const std::int32_t* mine = p.side->IsHomeSide() ? home : away;
    // One of the side's three nearest players is drawn at random. An entry still at -1 means no
    // target is set, but the ball flies all the same.
    const std::int32_t slot = mine[NextGlobalRandom() % 3u];
    if (slot >= 0) {
        MatchPlayer& receiver = p.side->Player(slot);
        const MatchVector from = receiver.GetDestination();
        const float reach = end.Subtract(from).GroundLength() / receiver.RunSpeed();
        // The share of the run he can finish before the ball lands: needing 80 ticks with a flight
        // of 50, he covers 0.625 of the way. If he already stands on the end point the division
        // gives infinity, since the flight is at least 10, and the minimum turns that into 1.
        const float f = std::min(1.0f, flight / reach);
        // One who reaches the flight end in time stands exactly on it.
        const MatchVector to = f >= 1.0f ? end : from.Add(end.Subtract(from).Scaled(f));
        receiver.live.position = to;
        receiver.live.destination = to;
        receiver.live.moveTime = flight;
        MarkReceiver(receiver);
        ball.SetPassTarget(&receiver);
    }
    ball.SetLofted(true);
    ball.SetBounceCount(1);
    return 0;
}

}  // namespace varnok
