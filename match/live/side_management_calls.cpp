// The side-management steps the engine calls during play: the coach's remark
// about a player, the manager's remark about the match, the automatic
// substitution of a tired player and the side's injury list. They belong to
// the side-management rules (remarks, substitutions and injuries); until
// those are part of the engine these steps change nothing.

#include "match/live/match_player.h"
#include "match/live/match_side.h"

namespace varnok {

void MatchPlayer::PostCoachRemark() {}

void MatchSide::PostManagerRemark() {}

void MatchSide::AutoSubstituteTired() {}

void MatchSide::AddInjury(MatchPlayer* /*injured*/, MatchPlayer* /*fouler*/) {}

}  // namespace varnok
