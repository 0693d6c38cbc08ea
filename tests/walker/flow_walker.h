#pragma once
// The flow walker: the sample game as a person plays it, through the real
// flow chart headless (the sample's project, scenes, world and core worker,
// as the sample flow tests drive them). From the title screen, at each step
// it picks at random, from its seed, one of the things a person can do on the
// screen on view (walk_actions.h): a click on a shown button, text, tick
// box, list row or spinner arrow, a list row's or an object's menu (the right
// button), a row of an open pop-up menu, a row of the hub, a key, two inputs
// within one frame, or a moment's wait. Clicks are sent at a point of the
// screen and reach whatever the view finds under it, through the view's own
// button handling. After every step (and every frame) it checks the rules a
// person relies on whatever he does (walk_rules.h); the first broken rule
// ends the walk, and the steps that led to it are printed so that the same
// seed replays them.

#include <cstdint>
#include <string>
#include <vector>

namespace varnok::frontend {

struct WalkOptions {
    std::uint32_t seed = 1;
    std::int32_t steps = 500;
    // Go on past a broken rule (each different break is reported once).
    bool keepGoing = false;
    // Print every step as it is taken.
    bool trace = false;
};

// One step as the person took it: on which screen and game day, and what.
struct WalkStep {
    std::int32_t number = 0;
    std::string screen;
    std::string date;
    std::string action;
};

// A broken rule: the step after which it was seen, the rule, and what broke it.
struct WalkFinding {
    std::int32_t step = 0;
    std::string rule;
    std::string detail;
};

struct WalkResult {
    std::vector<WalkStep> steps;
    std::vector<WalkFinding> findings;
    // Screens seen, game days passed (and the latest date reached) and
    // matches of the user's club played.
    std::int32_t screens = 0;
    std::int32_t days = 0;
    std::string latest;
    std::int32_t matches = 0;
    std::int32_t watched = 0;
};

// Walks a new gtest case of the walker with these options (registered as
// "FlowWalker.Seed<seed>"); the result is printed, and the case fails on a
// broken rule.
void RegisterFlowWalk(const WalkOptions& options);

}  // namespace varnok::frontend
