#pragma once
// The breaks before and inside extra time and the penalty shoot-out of the
// watched match: the eight situation handlers, each club's fixed spot on the
// halfway line, and the shoot-out record of a side.
//
// The record keeps the first five kicks of a side in its set-piece word (a
// 3-bit kick count that stops at 5 and a scored bit per kick). A shoot-out
// still level after five kicks each goes to sudden death, kept in the side's
// sudden-death word beside it: the kicks after the fifth and a scored bit for
// each. Sudden death ends with the first round that one side wins, or, after
// kShootoutRounds rounds in all, with the home side winning (the quick
// shoot-out's tie rule).

#include <cstdint>

namespace varnok {

class LiveMatch;
class MatchPlayer;
class MatchSide;

// Rounds a shoot-out lasts at most: five regular kicks a side, then six
// rounds of sudden death, one kick for each of eleven starters.
inline constexpr std::int32_t kShootoutFirstKicks = 5;
inline constexpr std::int32_t kShootoutRounds = 11;

// The club's offset from the centre spot, 0..2999: one step of the
// minimal-standard generator on a private state seeded with club id + 543543
// (home side) or club id + 74845 (away side), mod 3000. The global generator
// is not touched.
std::int32_t ClubSpotOffset(std::uint32_t clubId, bool homeSide);
// The side's x on the halfway line: 5500 - offset at home, 5500 + offset away.
float ClubSpotX(const MatchSide& side);

// The side's shoot-out record: the first five kicks' count and goals, as
// the set-piece word records them, then all kicks with sudden death.
std::int32_t ShootoutFirstKicks(const MatchSide& side);
std::int32_t ShootoutFirstGoals(const MatchSide& side);
std::int32_t ShootoutKicksTaken(const MatchSide& side);
std::int32_t ShootoutRecordGoals(const MatchSide& side);
// Whether the side's kick (0 the first) scored; false for a kick not taken
// or beyond the record.
bool ShootoutKickScored(const MatchSide& side, std::int32_t kick);
// A kick is taken (raised at the run-up): the 3-bit count up to five, then
// the sudden-death count (which stops at the cap).
void CountShootoutTurn(MatchSide& side);
// The side's latest kick scored.
void MarkLatestShootoutKick(MatchSide& side);
// Both sides have taken their five kicks and are level on them: decided when
// both have taken the same number of sudden-death kicks (at least one) and
// the goals differ, or when the round cap is reached.
bool IsSuddenDeathDecided(const MatchSide& home, const MatchSide& away);
// The side the record makes the winner: more goals, or the home side on
// level goals (only possible after the round cap).
const MatchSide& ShootoutWinner(const MatchSide& home, const MatchSide& away);

// What the screen books when it shows a kick (situation 73): the kicking
// side follows from the kicks shown so far (home first, then turn about),
// the shown kick's result is read from its record and the taker, when there
// was one, gets his shoot-out result; a scored kick is event 55.
void ShowShootoutKick(LiveMatch& match, MatchPlayer* taker);
// When the screen shows the end of the shoot-out (situation 75): the
// players' shoot-out results, which are all the match record keeps, are
// brought in line with the winner: while the winner does not have more
// players marked scored than the loser, the loser's last scorer (highest
// shirt slot) is marked missed, or when it has none the winner's last missed
// kick is marked scored, or when it has none its last active starter without
// a kick is.
void SettleShootoutMarks(MatchSide& home, MatchSide& away);

// The handlers of situations 68-75.
std::int32_t ExtraTimeBreak(MatchPlayer* player);
std::int32_t ShootoutLineUp(MatchPlayer* player);
std::int32_t ShootoutKickSetup(MatchPlayer* player);
std::int32_t ShootoutRunUp(MatchPlayer* player);
std::int32_t ShootoutApproach(MatchPlayer* player);
std::int32_t ShootoutKick(MatchPlayer* player);
std::int32_t ShootoutScoredReturn(MatchPlayer* player);
std::int32_t ShootoutFinish(MatchPlayer* player);

}  // namespace varnok
