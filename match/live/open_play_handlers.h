#pragma once
// The open-play situation handlers: the holder running or dribbling with the
// ball, the tackle that wins it, the foul that stops play, the race for a
// loose ball and the holder's choice between a pass and a run. Each acts for
// one player in its situation: -1 without player, side or live match, 0 done
// (the move is what the handler set), 1 done and the player then takes his
// formation position.

#include <cstdint>

namespace varnok {

class MatchBallState;
class MatchPlayer;
struct MatchVector;

// The ball rolls along the ground from where its last flight ended to `to`
// in `duration`: one bounce, not lofted, no arc, arc pace 1.2.
void RollBallTo(MatchBallState& ball, const MatchVector& to, float duration);

// Situation 44: the holder runs on toward his destination (scattered up to
// 499), the situation lasting exactly the run.
std::int32_t RunWithBall(MatchPlayer* player);
// Situation 49: as the run, scattered up to 999, the run lasting at least a
// tick and lengthening the situation.
std::int32_t DribbleBall(MatchPlayer* player);
// Situation 50: the holder's nearest opponent takes the ball and runs on
// with it for at least 8 ticks.
std::int32_t TackleBall(MatchPlayer* player);
// Situation 51: the holder's nearest opponent fouls him; the free kick goes
// to the holder's side from where he was going.
std::int32_t FoulTackle(MatchPlayer* player);
// Situation 53: the nearest outfield player of each side runs to the loose
// ball; the one there first (the away side on a tie) gets it.
std::int32_t LooseBallRace(MatchPlayer* player);
// Situation 45: the holder passes to an open team-mate (ahead first), to a
// covered one close by, or runs with the ball.
std::int32_t BallHolderDecision(MatchPlayer* player);
// Lofted balls forward. Situation 48: a cross to a team-mate in the box the
// side attacks, scattered by the holder's crossing skill (without anybody
// there: a dribble or the pass-or-run choice at even odds). Situation 46:
// from the own half, a hard long ball into the most advanced open space,
// the covering runner stopping a tenth short (in the attacking half: the
// cross; without open space: the through ball). Situation 47: outside the
// attacking third, a softer ball into that space, the runner who reaches it
// its target (in the attacking third: the cross; without open space: the
// pass-or-run choice). A covering defender, or the nearest outfield players
// when nobody covers the space, chase it.
std::int32_t LongBallIntoSpace(MatchPlayer* player);
std::int32_t ThroughBallIntoSpace(MatchPlayer* player);
std::int32_t CrossIntoBox(MatchPlayer* player);
// Situation 55: the holder shoots. On target the keeper saves (situation 56)
// or the ball goes in (the situation stays); off target it goes wide (57)
// or over (58).
std::int32_t ShootAtGoal(MatchPlayer* player);
// Situation 52: a holder under pressure clears the ball: into the
// opponents' half when his skill roll succeeds, else out over the touch line
// or his own goal line. Situation 54: the holder carries the ball at his own
// pace to where he was going, the step lasting at least 10 ticks.
std::int32_t PressuredClearance(MatchPlayer* player);
std::int32_t CarryBallToPosition(MatchPlayer* player);

// Stoppages. Situation 61: everybody stops for 50 ticks after a goal.
std::int32_t GoalScoredPause(MatchPlayer* player);
// Situations 62 (after a save, 125 or 150 ticks) and 63 (after a pick-up,
// 125..250 ticks): the keeper walks the ball out to the edge of his area,
// the others take goal-kick positions within the carry's time.
std::int32_t KeeperCarryAfterSave(MatchPlayer* player);
std::int32_t KeeperCarryAfterPickUp(MatchPlayer* player);
// Situation 64: a 5-tick pause, nobody moving on his own.
std::int32_t BookingPause(MatchPlayer* player);
// Situations 65 and 66: the fouling (sent off) or the fouled (injured)
// player walks to the touch line at halfway and is held out of play.
std::int32_t SentOffPlayerLeaves(MatchPlayer* player);
std::int32_t InjuredPlayerLeaves(MatchPlayer* player);

}  // namespace varnok
