#pragma once
// A short plain-text summary of a world, for the world runner's --report:
// one "name: value" line per figure, then each league with its clubs. The
// report is a list of sections in a fixed order; a subsystem that has
// something to show adds its section to the table in world_report.cpp.

#include <string>

namespace varnok {

class GameWorld;

// The report of the world as it stands, every line ending in '\n'. While
// the season has no match played (the yearly reset removed the finished
// season's fixtures), the figures the world kept of the last season follow:
// the played matches (goals per match, home, draw and away shares, extra
// time, shoot-outs), the cup winners and each league's form line, each line
// as "last season <line>".
std::string WorldReport(const GameWorld& world);

}  // namespace varnok
