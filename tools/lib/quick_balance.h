#pragma once
// The quick match's balance between home and away: every club of a league
// meets every other club of its league at home and away, the given number of
// rounds, so that each pairing is played in both orientations and the
// sides' strengths even out; what is left between the home and the away
// figures comes from the match rules. Measured twice: on the sides as the
// world has them, and on equal sides (every player given the average
// attributes of the players of his position group, so that every club has
// the same keeper, back line, midfield and forwards).
//
// Each fixture is first projected once (the pitch balance, the shot totals,
// the players' chances and the open-play goals of the first projection, and
// the defence a side's chances meet), then played to its end through the
// fixture's own play routine. Injuries are healed before each fixture so
// that every round fields the same squads. The world's players and tables
// are changed: measure a world that is thrown away afterwards.

#include <cstdint>
#include <string>

namespace varnok {

class GameWorld;

struct QuickBalanceFigures {
    std::int64_t matches = 0;
    std::int64_t goals[2] = {};
    std::int64_t homeWins = 0;
    std::int64_t draws = 0;
    std::int64_t awayWins = 0;
    // Sums over the first projections, home [0] and away [1].
    std::int64_t projections = 0;
    double control[2][3] = {};
    double share[3] = {};
    double shots[2] = {};
    double chances[2] = {};
    double openPlayGoals[2] = {};
    // The defence each side's chances meet: its keeper's and its
    // defenders' average value and its rating with the side's own weights.
    double keeperValue[2] = {};
    double defenderValue[2] = {};
    double defenceRating[2] = {};
};

struct QuickBalance {
    QuickBalanceFigures sample;
    QuickBalanceFigures equal;
};

// Plays `rounds` rounds of every league's home and away pairings from the
// generator state `seed`, first with the world's sides, then with equal
// sides.
QuickBalance MeasureQuickBalance(GameWorld& world, std::int32_t rounds, std::uint32_t seed);

// Two lines a set: the results, then the first projections' means.
std::string QuickBalanceText(const QuickBalance& balance);

}  // namespace varnok
