#pragma once
// The projection of a quick match: the rest of the match simulated at once
// into the working state, from the committed state's phase. It fixes each
// side's totals, shares them out to the players and writes the timed events
// that the window commits then carry into the committed state.
//
// Every draw is one step of the world's global generator, taken in the
// order the steps give; all arithmetic is single precision.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class QuickSide;
class QuickTeamSheet;
struct QuickSheetEntry;

class QuickProjection {
public:
    // The committed state (its phase sets the match length) and the working
    // state the projection writes.
    QuickProjection(QuickSide& committed, QuickSide& working) : committed_(committed), working_(working) {}

    // A player reference (type 3) of an existing, active, uninjured player
    // whose entry in the working state is neither substituted nor off.
    bool IsInPlay(ObjectRef player) const;

    // Each in-play starter but the keeper: one uniform draw U, then tackles
    // by group from U and C = (a26 + a25 + a24) / 300; added to the side.
    void DistributeTackles(std::int32_t side);
    // 1.0 plus the in-play outfielders' 0.6 a18 + 0.2 a10 + 0.2 a8, over
    // their count and 100; 1.0 when there is none.
    float TeamPassingQuality(std::int32_t side) const;
    // Both sides' pass totals around 225 (two uniform draws, home first),
    // moved by the difference of their passing quality.
    void ComputePassTotals();
    // The side's passes shared out by third and position group, neighbours
    // in a group settling a signed share between them.
    void DistributePasses(std::int32_t side);
    // Each in-play starter's pass completion (one draw each) and the side's
    // average over the players who passed.
    void ComputePassCompletion(std::int32_t side);

    QuickSide& Committed() { return committed_; }
    QuickSide& Working() { return working_; }

private:
    QuickTeamSheet* Sheet(std::int32_t side) const;

    QuickSide& committed_;
    QuickSide& working_;
};

}  // namespace varnok
