#pragma once
// A short plain-text summary of a world, for the world runner's --report:
// one "name: value" line per figure, then each league with its clubs. The
// report is a list of sections in a fixed order; a subsystem that has
// something to show adds its section to the table in world_report.cpp.

#include <string>

namespace varnok {

class GameWorld;

// The figures the world kept of the last season that had a match played
// (the played matches with goals per match, home, draw and away shares,
// extra time and shoot-outs, the cup and European winners, each league's form line), as
// report lines; empty while none are kept.
std::string LastSeasonFigures(const GameWorld& world);

// The report of the world as it stands, every line ending in '\n'. While
// the season has no match played (the yearly reset removed the finished
// season's fixtures), LastSeasonFigures follow, each line as "last season
// <line>".
std::string WorldReport(const GameWorld& world);

}  // namespace varnok
