#pragma once
// The steps the situation handlers share: starting a player's move (which
// lengthens the situation to the longest move), anchoring the ball at its
// restart point, the restart pause, the receiver's marks, scatter, the yaw
// matrix of the run-ups, pushing a point off the ball and the shoot-out
// record kept in a side's set-piece word.

#include <cstdint>

#include "match/live/match_vector.h"

namespace varnok {

struct BallStateRecord;
class LiveMatch;
class MatchBallState;
class MatchPlayer;
class MatchSide;

// The live match a handler may act in for the player: null when there is
// no player, the player has no side or there is no live match (the handler
// then answers -1).
LiveMatch* HandlerMatch(const MatchPlayer* player);

// Moves the player from `from` to `to` at his run speed: duration = ground
// distance / run speed, at least 1.0; the situation's duration is raised to
// it. The move start, destination and duration are written; answers the
// duration.
float StartPlayerMove(MatchPlayer& player, const MatchVector& from, const MatchVector& to);
// A move of ground distance / run speed (no minimum) that raises the
// situation's duration; answers the duration.
float StartUnboundedMove(MatchPlayer& player, const MatchVector& from, const MatchVector& to);

// Flight start := flight end, flight end := restart point.
void AnchorBall(MatchBallState& ball);
// Empties the ball record's pass target, receiver, taker, fouled and
// fouling player: nobody but the holder stays involved.
void ClearInvolved(BallStateRecord& r);
// The clock moves on by 125..249 ticks (one draw) and the live step starts
// there.
void RestartPause(LiveMatch& match);

void SetPlacedMark(MatchPlayer& player);
// The receiver of a pass or throw: placed and done, so his own handler does
// not run in this step.
void MarkReceiver(MatchPlayer& player);

// A pass from the ball's flight end to the receiver's destination: the
// receiver marked and made the pass target, the flight lasting distance /
// divisor ticks, at least 10, for the ball and the situation; answers the
// flight time.
float PassBallTo(LiveMatch& match, MatchPlayer& receiver, float distance, float divisor);
// The ball holder's run to the restart point (anchored first, made the
// ball's receiver when `receive` is set), with the placed mark; 0 for every
// other player, -1 without player, side or match.
std::int32_t HolderRunToBall(MatchPlayer* player, bool receive);

// The point moved by random amounts below factor x 1000 in x and z, in one
// of the four diagonal directions.
void Scatter(MatchVector* point, float factor);

// The centre of the player's home cell in his side's orientation, with the
// height of his present destination; his present destination when he has no
// home cell.
MatchVector HomeCellPoint(MatchPlayer& player);
// The player's own goal line seen as a depth: the point's distance from it.
float DepthOf(const MatchPlayer& player, float z);
// The z of a depth from the player's own goal line.
float ZOfDepth(const MatchPlayer& player, float depth);

// A point closer than `radius` (ground distance) to `centre` moves out along
// the line from the centre to exactly `radius`; a point on the centre itself
// goes straight back toward the player's own goal.
void PushOffPoint(const MatchPlayer& player, MatchVector* point, const MatchVector& centre, float radius);

// A 3 x 3 matrix in rows: constructed and reset as the identity, or the
// rotation about the vertical axis by an angle in radians, rows (cos, 0,
// sin), (0, 1, 0), (-sin, 0, cos).
struct YawMatrix {
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    static YawMatrix Rotation(float angle);
    void Reset() { *this = YawMatrix(); }
    MatchVector Apply(const MatchVector& v) const;
};

// The shoot-out record in the set-piece word: a kick counted (3-bit count,
// wrapping from 7 to 0) and kick k (0..4) marked as scored; a scored value
// of 0 marks nothing.
void CountShootoutKick(MatchSide& side);
void MarkShootoutKick(MatchSide& side, std::int32_t kick, std::int32_t scored);

}  // namespace varnok
