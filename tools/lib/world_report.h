#pragma once
// A short plain-text summary of a world, for the world runner's --report:
// one "name: value" line per figure, then each league with its clubs. The
// report is a list of sections in a fixed order; a subsystem that has
// something to show adds its section to the table in world_report.cpp.

#include <string>

namespace varnok {

class GameWorld;

// The season's figures: the played matches (goals per match, home, draw and
// away shares, extra time, shoot-outs), the cup winners and each league's
// form line; empty while the season has no match played.
std::string SeasonFigures(const GameWorld& world);

// The report of the world as it stands, every line ending in '\n'. While
// the season has no match played (the yearly reset removed the finished
// season's fixtures), `lastSeason` (SeasonFigures taken before) follows,
// each line as "last season <line>".
std::string WorldReport(const GameWorld& world, const std::string& lastSeason = {});

}  // namespace varnok
