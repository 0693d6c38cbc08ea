#pragma once
// A season's fixture demand against the fixture table: the fixtures each
// competition's schedule (fixture_schedules.cpp) makes in a season once its
// table holds team_amount clubs, on the calendar's match days.

#include <cstdint>
#include <string>

namespace varnok {

class Competition;
class CompetitionSystem;

// The fixtures the competition's schedule makes in a season (replays left
// out): the cup pairing's, the round robin's, the five-club table's and both
// phases of the split league; a pool and a plain competition make none.
std::int32_t SeasonFixtureCount(const Competition& competition);

// Whether a season's fixtures fit the fixture table: the counts of every
// active competition, summed in slot order, against the 7,499 fixture ids.
// When they do not, `problem` says how many the season needs and names the
// competition whose fixtures pass the limit.
bool SeasonFixturesFit(const CompetitionSystem& system, std::string* problem);

}  // namespace varnok
