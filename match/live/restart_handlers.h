#pragma once
// The situation handlers of the kick-off, the walk off at a break and the
// restarts: goal kicks, throw-ins, corners, free kicks and the penalty kick.
// Each acts for one player in its situation: -1 without player, side or live
// match, 0 done (the move is what the handler set), 1 done and the player
// then takes his formation position.

#include <cstdint>

namespace varnok {

class MatchPlayer;

// Kick-off and breaks.
std::int32_t KickOffLineUp(MatchPlayer* player);
std::int32_t KickOffPass(MatchPlayer* player);
std::int32_t WalkToTunnel(MatchPlayer* player);

// Goal kick.
std::int32_t GoalKickSetUp(MatchPlayer* player);
std::int32_t GoalKickPause(MatchPlayer* player);
std::int32_t GoalKickRunUp(MatchPlayer* player);
std::int32_t GoalKickRunToBall(MatchPlayer* player);
std::int32_t GoalKickLongBall(MatchPlayer* player);

// Throw-in. The shirt slot (1..10) of the thrower of the player's side, or 0
// when nobody can act; `overLineAtZeroX` is 1 for the touch line at x = 0.
std::int32_t FindThrowInTaker(MatchPlayer* player, std::int32_t overLineAtZeroX);
std::int32_t ThrowInSetUp(MatchPlayer* player);
std::int32_t TakerHoldPause(MatchPlayer* player);
std::int32_t ThrowInThrow(MatchPlayer* player);

// Corner kick.
std::int32_t CornerSetUp(MatchPlayer* player);
std::int32_t CornerPause(MatchPlayer* player);
std::int32_t CornerRunUp(MatchPlayer* player);
std::int32_t CornerRunToBall(MatchPlayer* player);
std::int32_t CornerDelivery(MatchPlayer* player);
// The scatter factor of a corner delivery from the taker's skill less a
// roll of 0..99: 2.0 below -50 down to 0.8 above 0.
float CornerAccuracyFactor(std::int32_t s);

// Free-kick set-ups and the taker's run-up.
std::int32_t DirectFreeKickSetUp(MatchPlayer* player);
std::int32_t CentralFreeKickSetUp(MatchPlayer* player);
std::int32_t OwnHalfFreeKickSetUp(MatchPlayer* player);
std::int32_t WideFreeKickSetUp(MatchPlayer* player);
std::int32_t FreeKickRunUp(MatchPlayer* player);
std::int32_t FreeKickRunToBall(MatchPlayer* player);

// Free kicks and the penalty kick.
std::int32_t DirectFreeKickShot(MatchPlayer* player);
std::int32_t CentralFreeKickPass(MatchPlayer* player);
std::int32_t OwnHalfFreeKickPass(MatchPlayer* player);
std::int32_t WideFreeKickCross(MatchPlayer* player);
std::int32_t PenaltySetUp(MatchPlayer* player);
std::int32_t PenaltyKick(MatchPlayer* player);

}  // namespace varnok
