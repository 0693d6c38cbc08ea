#pragma once
// A short plain-text summary of a world, for the world runner's --report:
// one "name: value" line per figure, then each league with its clubs. The
// report is a list of sections in a fixed order; a subsystem that has
// something to show adds its section to the table in world_report.cpp.

#include <string>

namespace varnok {

class GameWorld;

// The report of the world as it stands, every line ending in '\n'.
std::string WorldReport(const GameWorld& world);

}  // namespace varnok
