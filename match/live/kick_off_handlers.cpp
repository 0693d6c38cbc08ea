// The kick-off line-up and pass, and the walk to the tunnel at a break.

#include <algorithm>

#include "match/live/handler_steps.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "match/live/restart_handlers.h"

namespace varnok {

namespace {

constexpr float kCircleRadius = pitch::kCentreCircleRadius;

// The touch line at the halfway line, at the player's height.
MatchVector TunnelPoint(float y) {
    return MatchVector(0.0f, y, pitch::kCentreZ);
}

// CellCentre is given only x and z to write, so the height stays that of `from`.
MatchVector CellPoint(const LiveMatch& m, std::int16_t column, std::int16_t row, const MatchVector& from) {
    MatchVector p = from;
    m.Pitch().CellCentre(PitchCell{column, row, 0}, &p.x, &p.z);
    return p;
}

// The first two players able to act, in the kick-off slot order; null for a
// place nobody fills.
void KickOffPair(MatchSide& side, MatchPlayer** first, MatchPlayer** second) {
    // The order ranks the slots: with slot 8 inactive, 9 becomes the first and 10 the second. With
    // a single active player `second` stays null.
    static constexpr std::int32_t kOrder[6] = {8, 9, 10, 6, 5, 7};
    *first = *second = nullptr;
    for (const std::int32_t slot : kOrder) {
        MatchPlayer& p = side.Player(slot);
        if (!p.IsActive()) continue;
        if (!*first) {
            *first = &p;
        } else {
            *second = &p;
            return;
        }
    }
}

}  // namespace

// Works from the home cell's point, shifts it by position code, scatters and clamps it, then
// replaces it for the kicking pair or pushes it off the centre for the other side. The answer 0
// leaves the player on this spot instead of sending him to his formation position.
std::int32_t KickOffLineUp(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    const std::int32_t phase = m->Live().phase;
    const bool up = p.GetSideDirection() == 1;
    const bool fromTunnel = phase == kPhaseFirstHalfKickOffWait || phase == kPhaseSecondHalfKickOffWait;
    const MatchVector start = fromTunnel ? TunnelPoint(p.GetPosition().y) : p.GetDestination();

    PitchCell home;
    p.GetHomeCell(&home, false);
    MatchVector spot = HomeCellPoint(p);
    if (p.IsGoalkeeper()) m->Pitch().MoveAlong(&spot, up, 1000.0f);
    switch (p.positionCode) {
        case 6:
        case 15:
            // Column 3 becomes 4 and column 8 becomes 6, both in row 8; column 5 keeps its home
            // point.
            if (home.column < 5) spot = CellPoint(*m, 4, 8, spot);
            if (home.column > 5) spot = CellPoint(*m, 6, 8, spot);
            break;
        case 9:
        case 10:
        case 11:
            m->Pitch().MoveAgainst(&spot, up, 1000.0f);
            break;
        case 14:
            m->Pitch().MoveAgainst(&spot, up, 3000.0f);
            break;
        case 18:
            m->Pitch().MoveAgainst(&spot, up, 2000.0f);
            break;
        case 12:
        case 13:
        case 16:
        case 17:
            spot = CellPoint(*m, home.column, 8, spot);
            break;
        default:
            break;
    }
    // Kept before the scatter, so that the first kicker's place is exact.
    const MatchVector lineSpot = spot;
    Scatter(&spot, p.IsGoalkeeper() ? 0.2f : 1.0f);
    m->Pitch().ClampToPitch(&spot, up, true);

    MatchSide& kickingSide = m->RestartSide() == 1 ? m->Home() : m->Away();
    if (p.side == &kickingSide) {
        MatchPlayer* first = nullptr;
        MatchPlayer* second = nullptr;
        KickOffPair(kickingSide, &first, &second);
        // Compares addresses, so the player has to be the side's own object; a null place never
        // matches.
        if (&p == first || &p == second) {
            MatchVector centre = home.column != 5 ? CellPoint(*m, 5, 8, lineSpot) : lineSpot;
            if (&p == first) {
                centre.x -= 250.0f;
                spot = centre;
            } else {
                MatchBallState& ball = m->Ball();
                // The ball goes to the centre spot before its flightEnd is read, since that point
                // is this player's target. As the holder he is the one KickOffPass lets pass.
                ball.PlaceAtCentreSpot();
                ball.SetHolder(&p);
                ball.SetReceiver(&p);
                spot = ball.Live().flightEnd;
                SetPlacedMark(p);
            }
        }
    } else {
        PushOffPoint(p, &spot, MatchVector(pitch::kCentreX, 0.0f, pitch::kCentreZ), kCircleRadius);
    }
    StartPlayerMove(p, start, spot);
    // Outside the wait phases the phase end is left alone here. At clock 1000 with a step duration
    // of 200 it becomes 1200.
    if (IsKickOffWaitPhase(phase)) m->Live().phaseEnd = m->Clock() + m->Live().stepDuration;
    return 0;
}

// A player who is not the holder leaves at once with 1, and so takes his formation position.
std::int32_t KickOffPass(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    MatchBallState& ball = m->Ball();
    if (ball.GetHolder() != &p) return 1;
    std::int32_t slot = -1;
    float distance = 0.0f;
    // Without a team mate `slot` may still be -1, which must not reach Player().
    if (p.NearestTeamMates(&slot, &distance, 1) < 1) return 1;
    ball.PlaceAtCentreSpot();
    PassBallTo(*m, p.side->Player(slot), distance, p.KickPower());
    return 1;
}

std::int32_t WalkToTunnel(MatchPlayer* player) {
    LiveMatch* m = HandlerMatch(player);
    if (!m) return -1;
    MatchPlayer& p = *player;
    // The walk starts where his last move was to end, and keeps that height.
    const MatchVector start = p.GetDestination();
    StartPlayerMove(p, start, TunnelPoint(start.y));
    m->Live().phaseEnd = m->Clock() + m->Live().stepDuration;
    return 0;
}

}  // namespace varnok
